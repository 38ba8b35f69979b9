#pragma once
/// `Ref<T>`: a weak, generation-checked handle to an engine object. It reads null once its target
/// is destroyed, so it is safe to keep across frames (a raw pointer is not).

#include <cstddef>
#include <type_traits>

#include "platform/core/ObjectTable.h"

namespace Engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? object->Handle() : ObjectHandle{}) {}
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : handle_(other.Handle()) {}

    /// Builds a Ref from a handle known to name a T (or nothing).
    static Ref FromHandle(ObjectHandle h) {
        Ref r;
        r.handle_ = h;
        return r;
    }

    T* Get() const { return static_cast<T*>(ObjectTable::ResolveCurrent(handle_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    /// Checked downcast: null if the target is gone or is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

    ObjectHandle Handle() const { return handle_; }
    void Reset() { handle_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.handle_ == b.handle_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    ObjectHandle handle_;
};

}  // namespace Engine
