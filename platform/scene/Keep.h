#pragma once
/// `Keep<T>`: an owning handle to a component's memory. A scene object's list of components holds
/// one per component; code that must go on using a component past its destruction (an action
/// list's run, queued physics events) takes another through `SceneObject::KeepAlive`. The last
/// Keep to go frees the component. Keeping does not keep a component alive in the game sense: a
/// destroyed component reads as destroyed to every Ref and gets no more callbacks.
///
/// The count lives in the component itself (no separate control block), so a component costs only
/// its own bytes in the frame passes that walk thousands of them.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Engine {

class Component;
class SceneObject;
template <class T>
class Keep;
template <class T, class... Args>
Keep<T> MakeComponent(Args&&... args);

template <class T>
class Keep {
public:
    Keep() = default;
    Keep(std::nullptr_t) {}
    Keep(const Keep& other) : object_(other.object_) { Acquire(); }
    Keep(Keep&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Keep(Keep<U> other)
    noexcept : object_(other.Release()) {}
    Keep& operator=(Keep other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Keep() { Drop(); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() { Keep().swap(*this); }
    void swap(Keep& other) noexcept { std::swap(object_, other.object_); }

    friend bool operator==(const Keep& a, const Keep& b) { return a.object_ == b.object_; }
    friend bool operator==(const Keep& a, std::nullptr_t) { return a.object_ == nullptr; }

private:
    template <class>
    friend class Keep;
    // Shares are made only where the pointer is known to be a component from `new` (the first
    // share adopts it) or one already held: by MakeComponent and SceneObject::KeepAlive.
    template <class U, class... Args>
    friend Keep<U> MakeComponent(Args&&... args);
    friend class SceneObject;
    explicit Keep(T* object) : object_(object) { Acquire(); }

    /// Hands the share over without touching the count.
    T* Release() { return std::exchange(object_, nullptr); }
    void Acquire() {
        if (object_) object_->AddKeep();
    }
    void Drop() {
        if (object_) std::exchange(object_, nullptr)->DropKeep();
    }

    T* object_ = nullptr;
};

/// A new component of type T, not yet attached to any object.
template <class T, class... Args>
Keep<T> MakeComponent(Args&&... args) {
    return Keep<T>(new T(std::forward<Args>(args)...));
}

}  // namespace Engine
