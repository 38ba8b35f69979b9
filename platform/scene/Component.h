#pragma once
/// Base of every component. A component belongs to one scene object, which owns it; the World
/// calls its lifecycle methods in the frame order (see World.h). Override what you need:
///
///   Awake       once, when the object is first active (at once if it already is)
///   OnEnable    each time it becomes active and enabled
///   Start       once, before its first Update (on the frame after it was created during Update)
///   FixedUpdate every fixed step; Update every frame; LateUpdate after all Updates
///   OnDisable   each time it stops being active and enabled (also before OnDestroy)
///   OnDestroy   once, when destroyed (at the end of the frame it was destroyed in)
///
/// Do not call the base Update, LateUpdate, FixedUpdate, OnTriggerStay or OnCollisionStay: the
/// base versions tell the World (or the physics world) that the component does not use that
/// callback, and it stops calling it.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Keep.h"

namespace Engine {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // Components come from the block pool, so components of one type created in a row sit next
    // to each other: that is what the per-frame passes over them walk. Hold them through Keep.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    static void* operator new(size_t size, std::align_val_t align);
    static void operator delete(void* p, size_t size, std::align_val_t align) noexcept;

    /// The owning scene object; null once the component is destroyed.
    SceneObject* GetSceneObject() const { return owner_; }
    /// The owner's transform. Only valid while the component is alive.
    Transform& GetTransform() const;
    /// The world that owns this component; once destroyed, the World it was made in while that
    /// lives. Only a component made outside every World and never added has none: do not ask then.
    World& GetWorld() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, alive, not being destroyed, and its object active in the hierarchy. Reads only the
    /// component itself: it runs for every component on every frame.
    bool IsActiveAndEnabled() const { return enabled_ && ownerLive_ && !destroying_ && IsAlive(); }
    bool IsStarted() const { return started_; }
    /// Destroy was called (it goes at the end of the frame) or it is gone.
    bool IsDestroying() const { return destroying_ || !IsAlive(); }

    /// The component's type name, for logs and files. Types registered by name report that name.
    virtual std::string TypeName() const;
    /// Installed by the type registry (a layer above): gives a component's registered name, or
    /// empty for an unregistered type.
    using TypeNameProvider = std::string (*)(const Component&);
    static void SetTypeNameProvider(TypeNameProvider provider);
    /// "Path/To/Object (TypeName)".
    std::string LogName() const override;
    /// Its object's name (empty once destroyed).
    std::string Name() const override;

    /// Starts a routine owned by this component: it stops when the object is deactivated or
    /// destroyed. Refused (with a warning) while the component is not active.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Lifecycle (see above).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics callbacks, sent to every component of the objects involved.
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other);
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision);
    virtual void OnCollisionExit(const Collision& collision) {}

    // Application callbacks.
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    /// Bits of the per-frame callbacks the World still calls, and of the stay callbacks that the
    /// physics world still calls on every step a pair touches.
    enum Callback : uint8_t {
        kUpdate = 1,
        kLateUpdate = 2,
        kFixedUpdate = 4,
        kTriggerStay = 8,
        kCollisionStay = 16
    };
    /// False once the base version of that callback has run: the type does not override it.
    bool UsesCallback(Callback bit) const { return (callbacks_ & bit) != 0; }

private:
    friend class SceneObject;
    friend struct ComponentLifecycle;  // internal/Lifecycle.h: what the World's passes drive
    template <class>
    friend class Keep;
    void AddKeep() { ++keeps_; }
    void DropKeep() {
        if (--keeps_ == 0) delete this;
    }

    /// Set in `callbacks_` while IsActiveAndEnabled() holds: the frame passes then decide with one
    /// byte per component whether to call it. Refreshed wherever one of its inputs changes.
    static constexpr uint8_t kRunnable = 0x80;
    World* FindWorld() const;
    void RefreshRunnable() {
        callbacks_ = IsActiveAndEnabled() ? (callbacks_ | kRunnable) : (callbacks_ & ~kRunnable);
    }
    /// Whether a frame pass calls the callback `bit` now.
    bool RunsCallback(uint8_t bit) const { return (callbacks_ & (bit | kRunnable)) == (bit | kRunnable); }

    // Kept small: a frame pass reads a component's first bytes (its vtable and `callbacks_`),
    // and every byte here is paid by every component in those passes.
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool ownerLive_ = false;  ///< mirrors: owner active in hierarchy and not being destroyed
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  ///< OnEnable ran without a matching OnDisable
    bool destroying_ = false;
    bool startQueued_ = false;
    uint8_t callbacks_ = kUpdate | kLateUpdate | kFixedUpdate | kTriggerStay | kCollisionStay;
    uint32_t keeps_ = 0;  ///< Keep<> shares of this component's memory
};

}  // namespace Engine
