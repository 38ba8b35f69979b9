/*
 * Applies the behaviour actions to their target, answers the distance and angle conditions, and
 * describes these types to the type registry. The actions share one InstantExecute, which resolves
 * the target against the invoker and hands the Behavior it finds to the subclass's Apply. The
 * registrars are namespace-scope constants, so they are built during static initialisation. Their
 * checks report a fixed target left without an object, a case that passes silently when the action
 * or condition runs.
 */
#include "storyloom/behavior/BehaviorActions.h"

#include "platform/math/Vector.h"
#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Behavior {

// Gives true whether or not a Behavior was found, so a caller cannot tell from the result that
// nothing was applied.
bool ActionBehavior::InstantExecute(Engine::SceneObject* invoker, const Core::ActionArray&, int) {
    if (Behavior* target = behavior.GetComponent<Behavior>(invoker)) Apply(*target);
    return true;
}

// The frequency is copied only along with SetFrequency: a target at 4 ticks a second that is
// switched to EveryFrame still holds 4 afterwards.
void ActionSetUpdateBehavior::Apply(Behavior& target) {
    target.update = update;
    if (update == Behavior::UpdateTime::SetFrequency) target.frequency = frequency;
}

// The limit itself counts as near enough: objects at (0, 0, 0) and (3, 4, 0) are 5 apart and pass
// the default distance of 5.
bool ConditionDistanceBelow::Check(Engine::SceneObject* invoker) {
    Engine::Transform* a = objectA.GetTransform(invoker);
    Engine::Transform* b = objectB.GetTransform(invoker);
    if (!a || !b) return false;
    return glm::distance(a->Position(), b->Position()) <= distance.GetValue(invoker);
}

bool ConditionRelativeAngle::Check(Engine::SceneObject* invoker) {
    Engine::Transform* from = observer.GetTransform(invoker);
    Engine::Transform* to = otherObject.GetTransform(invoker);
    if (!from || !to) return false;
    // The direction must run from the observer to the other object. With the other object 1 unit
    // ahead and 1 to the side the angle is 45 degrees and passes the default 90; straight behind
    // it is 180 and fails.
    const float between = Engine::Angle(from->Forward(), to->Position() - from->Position());
    return between <= angle.GetValue(invoker);
}

namespace {
using Engine::TypeRegistrar;

/// A fixed target without its object can never be resolved.
void CheckTarget(const char* field, const Core::TargetSceneObject& target, const char* what,
                 Engine::Problems& out) {
    // Only the SceneObject kind carries its object in the data, so Invoker and Player are not
    // reported here.
    if (target.target == Core::TargetSceneObject::Target::SceneObject && !target.sceneObject)
        out.push_back(std::string(field) + ": no object set; " + what);
}
template <class A>
void BehaviorField(auto& t) {
    t.Field("behavior", &A::behavior);
    t.Check([](const A& a, Engine::Problems& out) {
        CheckTarget("behavior", a.behavior, "the action does nothing", out);
    });
}

// Constants in one source file are initialised from top to bottom, so this base is registered
// before the actions that name it as theirs.
const TypeRegistrar<ActionBehavior, Core::IAction> kActionBehavior(
    "Storyloom.Behavior.ActionBehavior",
    [](auto& t) { t.Summary("Base of the actions that control a Behavior."); });
const TypeRegistrar<ActionStartBehavior, ActionBehavior> kStart(
    "Storyloom.Behavior.ActionStartBehavior", [](auto& t) {
        t.Summary("Starts the object's behaviour graph, with cleared states, unless it is running.");
        BehaviorField<ActionStartBehavior>(t);
    });
const TypeRegistrar<ActionStopBehavior, ActionBehavior> kStop(
    "Storyloom.Behavior.ActionStopBehavior", [](auto& t) {
        t.Summary("Makes the object's behaviour idle; nothing running is stopped.");
        BehaviorField<ActionStopBehavior>(t);
    });
const TypeRegistrar<ActionResetBehavior, ActionBehavior> kReset(
    "Storyloom.Behavior.ActionResetBehavior", [](auto& t) {
        t.Summary("Clears every node state of the object's behaviour before its next tick.");
        BehaviorField<ActionResetBehavior>(t);
    });
const TypeRegistrar<ActionForceUpdateBehavior, ActionBehavior> kForce(
    "Storyloom.Behavior.ActionForceUpdateBehavior", [](auto& t) {
        t.Summary("Ticks the object's behaviour graph once now, also when it is idle.");
        BehaviorField<ActionForceUpdateBehavior>(t);
    });
const TypeRegistrar<ActionSetUpdateBehavior, ActionBehavior> kSetUpdate(
    "Storyloom.Behavior.ActionSetUpdateBehavior", [](auto& t) {
        t.Summary("Makes the object's behaviour tick every frame, or frequency times a second.");
        BehaviorField<ActionSetUpdateBehavior>(t);
        t.Field("update", &ActionSetUpdateBehavior::update);
        t.Field("frequency", &ActionSetUpdateBehavior::frequency).Unit("ticks per second").Min(1);
    });
const TypeRegistrar<ConditionDistanceBelow, Core::ICondition> kDistance(
    "Storyloom.Behavior.ConditionDistanceBelow", [](auto& t) {
        t.Summary("True when the two objects are at most distance apart.");
        t.Field("objectA", &ConditionDistanceBelow::objectA);
        t.Field("distance", &ConditionDistanceBelow::distance).Unit("world units");
        t.Field("objectB", &ConditionDistanceBelow::objectB);
        // Each end is checked separately, so one condition can give two problems; the defaults,
        // Invoker and Player, give none.
        t.Check([](const ConditionDistanceBelow& c, Engine::Problems& out) {
            CheckTarget("objectA", c.objectA, "the condition is always false", out);
            CheckTarget("objectB", c.objectB, "the condition is always false", out);
        });
    });
const TypeRegistrar<ConditionRelativeAngle, Core::ICondition> kAngle(
    "Storyloom.Behavior.ConditionRelativeAngle", [](auto& t) {
        t.Summary(
            "True when the other object lies within angle degrees of the observer's forward direction.");
        t.Field("observer", &ConditionRelativeAngle::observer);
        t.Field("otherObject", &ConditionRelativeAngle::otherObject);
        t.Field("angle", &ConditionRelativeAngle::angle).Unit("degrees");
        t.Check([](const ConditionRelativeAngle& c, Engine::Problems& out) {
            CheckTarget("observer", c.observer, "the condition is always false", out);
            CheckTarget("otherObject", c.otherObject, "the condition is always false", out);
        });
    });
}  // namespace

}  // namespace Storyloom::Behavior
