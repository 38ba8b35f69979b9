#pragma once
/// Slot table behind `Ref<T>`: a slot holds an object pointer and a generation; releasing a slot
/// bumps its generation so that stale handles resolve to null. A handle carries the id of the
/// table that issued it and resolves in no other. Owned by the World (the current table is the
/// current World's, see Context.h); a process default table serves code that runs without a World.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Object.h"

namespace Engine {

class ObjectTable {
public:
    ObjectTable();
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    /// Tells tables apart after they are gone: an object that outlives its World (an asset held
    /// past the end of a test) releases its handle into nothing instead of freed memory.
    uint32_t Id() const { return id_; }
    /// The live table with this id, or null once it is destroyed.
    static ObjectTable* FindLive(uint32_t id);

    ObjectHandle Acquire(Object* object, int& instanceId);
    void Release(ObjectHandle handle);

    Object* Resolve(const ObjectHandle& handle) const {
        if (handle.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[handle.index];
        return SameStamp(s, handle) ? s.object : nullptr;
    }

    /// Linear search for a live object by instance id (used when loading saved references).
    Object* FindByInstanceID(int instanceId) const;
    size_t LiveCount() const { return live_; }
    /// How many handles this table has released so far. While it stays the same, every handle
    /// resolves as it did when it was read: a cache of resolved handles can trust itself.
    uint64_t ReleaseCount() const { return releases_; }

    /// The current World's table, else the process default.
    static ObjectTable& Current() { return currentTable_ ? *currentTable_ : Context::Current().Objects(); }
    static Object* ResolveCurrent(const ObjectHandle& handle) { return Current().Resolve(handle); }

private:
    // The current context's table, kept by Context beside its own pointer: every Ref resolves
    // through it, and one load is cheaper than two.
    friend class Context;
    static inline ObjectTable* currentTable_ = nullptr;

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t table = 0;  ///< this table's id (fills what was padding)
    };
    // Each slot carries its table's id right after its generation, as a handle does: the pair is
    // compared as one 8-byte word, so telling tables apart costs a Ref nothing.
    static bool SameStamp(const Slot& s, const ObjectHandle& h) {
        static_assert(offsetof(Slot, table) == offsetof(Slot, generation) + 4);
        static_assert(offsetof(ObjectHandle, table) == offsetof(ObjectHandle, generation) + 4);
        return std::memcmp(&s.generation, &h.generation, 8) == 0;
    }

    uint32_t id_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    uint64_t releases_ = 0;
    int nextInstanceId_ = 1;
};

}  // namespace Engine
