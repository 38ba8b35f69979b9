#pragma once
/// A pointer with four bits of data in its low bits, for the routine scheduler's two hot words.
///
/// Why: a frame pass touches, per waiting routine, one queue entry and the routine's promise.
/// Keeping a small tag inside the pointer instead of beside it keeps a queue entry at 8 bytes (the
/// step kind a routine waits with rides on its frame's address, so a pass decides from the entry
/// alone) and the promise at 24 bytes (its flags ride on the state's address, so the frame of a
/// small routine fits one 64-byte pool block). Coroutine frames and routine states are 16-byte
/// aligned, which leaves the four low bits free. Nothing outside platform/routines uses this.

#include <cassert>
#include <cstdint>

namespace Engine::RoutinesInternal {

template <class T>
class TaggedPointer {
public:
    static constexpr uintptr_t kTagMask = 15;

    TaggedPointer() = default;
    TaggedPointer(T* pointer, unsigned tag) : bits_(Address(pointer) | (tag & kTagMask)) {}

    T* Pointer() const { return reinterpret_cast<T*>(bits_ & ~kTagMask); }
    unsigned Tag() const { return static_cast<unsigned>(bits_ & kTagMask); }
    void SetPointer(T* pointer) { bits_ = Address(pointer) | (bits_ & kTagMask); }
    bool HasBits(unsigned bits) const { return (bits_ & bits) != 0; }
    void SetBits(unsigned bits, bool on) { bits_ = on ? bits_ | bits : bits_ & ~uintptr_t{bits}; }
    /// False for the empty value (no pointer, no tag).
    explicit operator bool() const { return bits_ != 0; }

private:
    static uintptr_t Address(T* pointer) {
        const auto address = reinterpret_cast<uintptr_t>(pointer);
        assert((address & kTagMask) == 0 && "a tagged pointer needs a 16-byte aligned object");
        return address;
    }
    uintptr_t bits_ = 0;
};

}  // namespace Engine::RoutinesInternal
