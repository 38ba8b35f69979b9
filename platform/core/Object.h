#pragma once
/// Base of every engine object that others may refer to (scene objects, components, assets).
/// Each object gets an instance id that is never reused within a run, and a generational handle
/// in the current ObjectTable; a `Ref<T>` to it reads null once the object is destroyed.

#include <cstdint>
#include <string>

namespace Engine {

class ObjectTable;

/// Names an object in one table: a handle from another World's table never resolves here.
struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0 means no object
    uint32_t table = 0;       ///< id of the table that issued it
    bool IsNull() const { return generation == 0; }
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// Unique among all objects of this run (never reused), positive.
    int GetInstanceID() const { return instanceId_; }
    ObjectHandle Handle() const { return handle_; }
    /// Id of the object table it was registered in (its World's), also after it is destroyed.
    uint32_t TableId() const { return tableId_; }
    /// False once the object is destroyed (its handle released), even if its memory is still held.
    bool IsAlive() const { return !handle_.IsNull(); }

    /// Its name: a scene object's own, a component's object's, a data asset's. Empty by default.
    virtual std::string Name() const { return {}; }
    /// What the log prints for this object (a scene object's path, a component's path and type).
    virtual std::string LogName() const;

protected:
    /// Releases the handle: every Ref to this object reads null from now on. Idempotent.
    void ReleaseHandle();

private:
    uint32_t tableId_;  ///< the table the handle came from (the current one at construction)
    ObjectHandle handle_;
    int instanceId_ = 0;
};

}  // namespace Engine
