#pragma once
/// Base of every event watcher. An igniter sits (hidden) on its trigger's object, watches for one
/// kind of event and calls the trigger with the object that caused it as the invoker.

#include "platform/core/Value.h"
#include "platform/scene/Component.h"

namespace Engine {
class SceneObject;
class Collider;
}  // namespace Engine

namespace Storyloom::Core {

class Trigger;

class Igniter : public Engine::Component {
public:
    /// Set by Setup.
    Engine::Ref<Trigger> trigger;
    bool isExitingApplication = false;

    /// The empty parameter array.
    static const Engine::Parameters& NO_OBJECT();

    virtual void Setup(Trigger* owner);
    virtual void ExecuteTrigger() { ExecuteTrigger(nullptr); }
    virtual void ExecuteTrigger(Engine::SceneObject* target) { ExecuteTrigger(target, NO_OBJECT()); }
    /// No target: the igniter's own object. No trigger: nothing happens.
    virtual void ExecuteTrigger(Engine::SceneObject* target, const Engine::Parameters& parameters);

    /// True when a player hook exists and `collider` belongs to the player hook's object.
    static bool IsColliderPlayer(const Engine::Collider* collider);
    /// The same test for an object.
    static bool IsPlayer(const Engine::SceneObject* object);

    /// Warns when `trigger` is set (by a file) to a trigger that does not list this igniter: that
    /// trigger never enables it. Subclasses that wake up call this first.
    void Awake() override;
    void OnEnable() override {}  // lets every igniter be switched on and off
    void OnApplicationQuit() override { isExitingApplication = true; }
};

}  // namespace Storyloom::Core
