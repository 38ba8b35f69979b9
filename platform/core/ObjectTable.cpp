/*
 * Issues and revokes the handles behind Ref, and keeps a list of live tables so that a table id
 * can be checked before its table is touched. Acquire takes a freed slot before it grows the
 * vector. Release clears the slot and bumps its generation, so handles to the earlier object stop
 * matching.
 */
#include "platform/core/ObjectTable.h"

#include "platform/core/Log.h"

namespace Engine {

namespace {
// The live tables: a World's, the process default, and any a test makes. A handful at most.
std::vector<ObjectTable*>& LiveTables() {
    static std::vector<ObjectTable*> tables;
    return tables;
}
uint32_t g_nextTableId = 1;
}  // namespace

ObjectTable::ObjectTable() : id_(g_nextTableId++) {
    LiveTables().push_back(this);
}

ObjectTable::~ObjectTable() {
    auto& tables = LiveTables();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        if (*it == this) {
            tables.erase(it);
            break;
        }
    }
}

ObjectTable* ObjectTable::FindLive(uint32_t id) {
    for (ObjectTable* t : LiveTables())
        if (t->id_ == id) return t;
    return nullptr;
}

ObjectHandle ObjectTable::Acquire(Object* object, int& instanceId) {
    instanceId = nextInstanceId_++;
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({nullptr, 1, id_});
    }
    slots_[index].object = object;
    ++live_;
    // If slot 0 at generation 1 is released and acquired again, this returns index 0 with
    // generation 2.
    return {index, slots_[index].generation, id_};
}

void ObjectTable::Release(ObjectHandle handle) {
    // Also stops a second release of one handle, which would put its index in free_ twice and let
    // two objects share a slot.
    if (Resolve(handle) == nullptr) return;
    Slot& s = slots_[handle.index];
    s.object = nullptr;
    // Generation 0 means "no object", so skip it when the counter wraps.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(handle.index);
    --live_;
    ++releases_;
}

Object* ObjectTable::FindByInstanceID(int instanceId) const {
    for (const Slot& s : slots_) {
        if (s.object && s.object->GetInstanceID() == instanceId) return s.object;
    }
    return nullptr;
}

}  // namespace Engine
