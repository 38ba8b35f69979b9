#include "platform/core/ObjectTable.h"

#include "platform/core/Log.h"

namespace Engine {

ObjectHandle ObjectTable::Acquire(Object* object, int& instanceId) {
    instanceId = nextInstanceId_++;
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    ++live_;
    return {index, slots_[index].generation};
}

void ObjectTable::Release(ObjectHandle handle) {
    if (Resolve(handle) == nullptr) return;
    Slot& s = slots_[handle.index];
    s.object = nullptr;
    // Generation 0 means "no object", so skip it when the counter wraps.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(handle.index);
    --live_;
}

Object* ObjectTable::FindByInstanceID(int instanceId) const {
    for (const Slot& s : slots_) {
        if (s.object && s.object->GetInstanceID() == instanceId) return s.object;
    }
    return nullptr;
}

ObjectTable* ObjectTable::SetCurrent(ObjectTable* table) {
    ObjectTable* old = current_;
    current_ = table;
    return old;
}

ObjectTable& ObjectTable::DefaultTable() {
    static ObjectTable table;
    return table;
}

}  // namespace Engine
