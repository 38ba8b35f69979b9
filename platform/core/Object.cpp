#include "platform/core/Object.h"

#include "platform/core/ObjectTable.h"

namespace Engine {

Object::Object() : table_(&ObjectTable::Current()) { handle_ = table_->Acquire(this, instanceId_); }

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
    if (handle_.IsNull()) return;
    table_->Release(handle_);
    handle_ = {};
}

}  // namespace Engine
