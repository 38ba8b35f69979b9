/*
 * Supplies the shared behaviour of components: pooled memory, enabling and disabling, names for
 * logs, and routines tied to their owner. Enabling updates the byte that frame passes test, then
 * runs the lifecycle callback if the component is awake and its object allows it. Routine calls
 * are passed to the scheduler of the component's world, which is looked up even after the owner is
 * gone.
 */
#include "platform/scene/Component.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

#include "platform/core/BlockPool.h"
#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/internal/WorldAccess.h"

namespace Engine {

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}

void* Component::operator new(size_t size) {
    return BlockPool::Allocate(size);
}
void Component::operator delete(void* p, size_t size) noexcept {
    BlockPool::Free(p, size);
}
// Over-aligned types bypass the block pool, so their memory must go back through the aligned
// delete below, never through BlockPool::Free.
void* Component::operator new(size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
void Component::operator delete(void* p, size_t size, std::align_val_t align) noexcept {
    ::operator delete(p, align);  // the unsized form: not every compiler declares the sized one
}

World* Component::FindWorld() const {
    if (owner_) return &owner_->GetWorld();
    // Destroyed (or never added): the World it was made in, while that lives, else the current one.
    if (World* own = World::WithTable(TableId())) return own;
    return World::Current();
}

World& Component::GetWorld() const {
    return *FindWorld();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Comes before the early return below, so the frame passes see the new flag even when no
    // lifecycle callback is due.
    RefreshRunnable();
    if (enabled && owner_) owner_->GetWorld().NoteComponentEnabled();
    if (!owner_ || destroying_ || !IsAlive() || !awoken_) return;
    if (enabled) {
        if (owner_->ActiveInHierarchy() && !enabledCalled_) {
            // Set before the call, so an OnEnable that disables its own component still gets the
            // matching OnDisable.
            enabledCalled_ = true;
            OnEnable();
            if (!started_) WorldAccess::QueueStart(owner_->GetWorld(), this);
        }
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

namespace {
Component::TypeNameProvider g_typeNameProvider = nullptr;  // set once at start-up, then read only
}

void Component::SetTypeNameProvider(TypeNameProvider provider) {
    g_typeNameProvider = provider;
}

std::string Component::TypeName() const {
    if (g_typeNameProvider) {
        std::string registered = g_typeNameProvider(*this);
        if (!registered.empty()) return registered;
    }
    // An unregistered type falls back to its C++ name, for example "N6Engine9ComponentE" gives
    // "Engine::Component". The demangler allocates its result with malloc, hence the free after
    // copying; on failure the pointer is null and the mangled name is used.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return out;
}

std::string Component::LogName() const {
    std::string type = TypeName();
    return owner_ ? owner_->Path() + " (" + type + ")" : type;
}

std::string Component::Name() const {
    return owner_ ? owner_->name : std::string();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // The condition does not look at `enabled_`: a disabled component on an active object can
    // still start routines.
    SL_CHECK_V(owner_ && owner_->ActiveInHierarchy() && !destroying_ && IsAlive(), RoutineHandle{},
               "StartRoutine: the routine was not started because the object is inactive or destroyed", this);
    return owner_->GetWorld().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (World* world = FindWorld()) world->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (World* world = FindWorld()) world->Routines().StopAllOwnedBy(this);
}

void Component::FixedUpdate() {
    // Clears one bit for this instance: from the initial 31, removing 4 leaves 27, so RunsCallback
    // is false for it from then on. RefreshRunnable changes only the runnable bit and does not
    // bring it back.
    callbacks_ &= ~kFixedUpdate;
}
void Component::Update() {
    callbacks_ &= ~kUpdate;
}
void Component::LateUpdate() {
    callbacks_ &= ~kLateUpdate;
}
void Component::OnTriggerStay(Collider&) {
    callbacks_ &= ~kTriggerStay;
}
void Component::OnCollisionStay(const Collision&) {
    callbacks_ &= ~kCollisionStay;
}

}  // namespace Engine
