#include "platform/core/Object.h"

#include "platform/core/ObjectTable.h"

namespace Engine {

Object::Object() {
    ObjectTable& table = ObjectTable::Current();
    tableId_ = table.Id();
    handle_ = table.Acquire(this, instanceId_);
}

Object::~Object() { ReleaseHandle(); }

std::string Object::LogName() const { return "object #" + std::to_string(instanceId_); }

void Object::ReleaseHandle() {
    if (handle_.IsNull()) return;
    // The table may be gone already (its World ended first): then there is nothing to release.
    if (ObjectTable* table = ObjectTable::FindLive(tableId_)) table->Release(handle_);
    handle_ = {};
}

}  // namespace Engine
