#include "platform/core/Object.h"

#include "platform/core/ObjectTable.h"

namespace Engine {

Object::Object() { handle_ = ObjectTable::Current().Acquire(this, instanceId_); }

Object::~Object() { ReleaseHandle(); }

void Object::ReleaseHandle() {
    if (handle_.IsNull()) return;
    ObjectTable::Current().Release(handle_);
    handle_ = {};
}

}  // namespace Engine
