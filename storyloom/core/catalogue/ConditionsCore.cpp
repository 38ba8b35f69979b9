/*
 * Answers yes-or-no questions about objects, components, input and a stored pattern, and registers
 * each condition with its fields. Most checks resolve a target or reference first and give a fixed
 * answer when there is none. The key and mouse conditions share one input lookup. The checks given
 * at registration report setups whose answer is fixed, so their messages must agree with what the
 * Check methods return.
 */
#include "storyloom/core/catalogue/ConditionsCore.h"

#include "storyloom/core/catalogue/ActionsObjects.h"

#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

bool ConditionSimple::Check(Engine::SceneObject*) {
    return satisfied;
}

bool ConditionExistsObject::Check(Engine::SceneObject* invoker) {
    return target.GetSceneObject(invoker) != nullptr;
}

bool ConditionActiveObject::Check(Engine::SceneObject* invoker) {
    Engine::SceneObject* object = target.GetSceneObject(invoker);
    // The null test comes first, so a missing object is false even when isActive is false. An
    // object that is active itself under an inactive parent reads false on the left, and so
    // matches isActive false.
    return object && object->ActiveInHierarchy() == isActive.GetValue(invoker);
}

bool ConditionTag::Check(Engine::SceneObject* invoker) {
    Engine::SceneObject* object = targetSceneObject.GetSceneObject(invoker);
    return object && object->CompareTag(conditionTag);
}

bool ConditionEnabledComponent::Check(Engine::SceneObject*) {
    Engine::Component* c = component.Get();
    if (!c) return false;
    // An enabled component on an inactive object gives false on the left: IsEnabled then compares
    // false with true and answers false, while IsDisabled compares false with false and answers
    // true.
    return c->IsActiveAndEnabled() == (state == CheckStatus::IsEnabled);
}

bool ConditionRigidbody::Check(Engine::SceneObject* invoker) {
    Engine::SceneObject* object = target.GetSceneObject(invoker);
    // No object answers true, but an object without a body answers false below, so the two null
    // tests cannot be merged.
    if (!object) return true;
    const Engine::Rigidbody* body = object->GetComponent<Engine::Rigidbody>();
    if (!body) return false;
    // Any value other than IsKinematic is read as asleep, so a new enumerator needs a branch of
    // its own here.
    return condition == Condition::IsKinematic ? body->isKinematic : body->IsSleeping();
}

namespace {

// Serves both the key and the mouse condition, which differ only in how they arrive at the key
// code. Without a current input, each state gives false, JustReleased included.
bool InState(Engine::KeyCode key, ConditionInputKey::STATE state) {
    const Engine::Input* input = Engine::Input::Current();
    if (!input) return false;
    switch (state) {
        case ConditionInputKey::STATE::BeingPressed:
            return input->GetKey(key);
        case ConditionInputKey::STATE::JustPressed:
            return input->GetKeyDown(key);
        case ConditionInputKey::STATE::JustReleased:
            return input->GetKeyUp(key);
    }
    return false;
}

}  // namespace

bool ConditionInputKey::Check(Engine::SceneObject*) {
    return InState(key, state);
}

bool ConditionInputMouse::Check(Engine::SceneObject*) {
    // The enumerator's number is passed on as the button index: LeftButton gives 0, RightButton 1
    // and MiddleButton 2. Renumbering MOUSE_BUTTON would make the condition read another button.
    return InState(Engine::MouseButtonKey(static_cast<int>(button)), state);
}

// With the default pattern of True, False, the first call reads index 0, stores 1 and answers
// true; the second reads 1, stores 0 and answers false. Each call uses up an entry, so an extra
// call shifts the later answers.
bool ConditionPattern::Check(Engine::SceneObject*) {
    const int length = static_cast<int>(pattern.size());
    // Has to come before the remainder below, since % by a zero length is undefined.
    if (length == 0) return false;
    // The position may come from anywhere (a copy of a longer pattern, a list edited while the
    // game runs): it is brought into the pattern before it is read.
    int at = patternIndex % length;
    // The remainder keeps the sign of its left operand: with length 3, an index of -1 stays -1 and
    // becomes 2 here, while 5 already gave 2.
    if (at < 0) at += length;
    patternIndex = at + 1 == length ? 0 : at + 1;
    return pattern[static_cast<size_t>(at)] == Value::True;
}

// ---------------------------------------------------------------------------------------------

namespace {

/// A fixed target with no object set can never resolve: the condition always gives `answer`.
void CheckFixedTarget(const char* field, const TargetSceneObject& target, const char* answer,
                      Engine::Problems& out) {
    // Other kinds of target are passed over, whatever sceneObject holds. The caller supplies the
    // answer text, which has to agree with what its condition's Check returns for a null object.
    if (target.target == TargetSceneObject::Target::SceneObject && !target.sceneObject)
        out.push_back(std::string(field) + ": no object set; the condition is always " + answer);
}

/// A tag no object of the loaded scene carries, and no ActionChangeTag of it gives, is most
/// likely misspelt.
void CheckTagIsUsed(const ConditionTag& c, Engine::Problems& out) {
    if (!c.GetSceneObject() || TagInScene(c.GetWorld(), c.conditionTag)) return;
    out.push_back("conditionTag: no object in the scene has the tag \"" + c.conditionTag +
                  "\", nor is it given by an ActionChangeTag; the condition is false until one has");
}

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// The strings are separate from the C++ identifiers: renaming an enumerator leaves its registered
// name as it was, and a new enumerator has to be added to its table by hand.
const EnumRegistrar<ConditionEnabledComponent::CheckStatus> kCheckStatus(
    "Storyloom.Core.ConditionEnabledComponent.CheckStatus",
    {{"IsEnabled", ConditionEnabledComponent::CheckStatus::IsEnabled},
     {"IsDisabled", ConditionEnabledComponent::CheckStatus::IsDisabled}});
const EnumRegistrar<ConditionRigidbody::Condition> kRigidbodyCondition(
    "Storyloom.Core.ConditionRigidbody.Condition",
    {{"IsKinematic", ConditionRigidbody::Condition::IsKinematic},
     {"IsSleeping", ConditionRigidbody::Condition::IsSleeping}});
// ConditionInputMouse::STATE is an alias of this same type, so the mouse condition's state field
// needs no table of its own.
const EnumRegistrar<ConditionInputKey::STATE> kInputState(
    "Storyloom.Core.ConditionInputKey.STATE", {{"BeingPressed", ConditionInputKey::STATE::BeingPressed},
                                               {"JustPressed", ConditionInputKey::STATE::JustPressed},
                                               {"JustReleased", ConditionInputKey::STATE::JustReleased}});
const EnumRegistrar<ConditionInputMouse::MOUSE_BUTTON> kMouseButton(
    "Storyloom.Core.ConditionInputMouse.MOUSE_BUTTON",
    {{"LeftButton", ConditionInputMouse::MOUSE_BUTTON::LeftButton},
     {"RightButton", ConditionInputMouse::MOUSE_BUTTON::RightButton},
     {"MiddleButton", ConditionInputMouse::MOUSE_BUTTON::MiddleButton}});
const EnumRegistrar<ConditionPattern::Value> kPatternValue("Storyloom.Core.ConditionPattern.Value",
                                                           {{"True", ConditionPattern::Value::True},
                                                            {"False", ConditionPattern::Value::False}});

const TypeRegistrar<ConditionSimple, ICondition> kConditionSimple(
    "Storyloom.Core.ConditionSimple", [](auto& t) {
        t.Summary("True when satisfied is set: a fixed answer.");
        t.Field("satisfied", &ConditionSimple::satisfied);
    });
const TypeRegistrar<ConditionExistsObject, ICondition> kConditionExistsObject(
    "Storyloom.Core.ConditionExistsObject", [](auto& t) {
        t.Summary("True when the target object exists.");
        t.Field("target", &ConditionExistsObject::target);
        t.Check([](const ConditionExistsObject& c, Engine::Problems& out) {
            CheckFixedTarget("target", c.target, "false", out);
        });
    });
const TypeRegistrar<ConditionActiveObject, ICondition> kConditionActiveObject(
    "Storyloom.Core.ConditionActiveObject", [](auto& t) {
        t.Summary("True when the target object exists and is active in the hierarchy as isActive says.");
        t.Field("target", &ConditionActiveObject::target);
        t.Field("isActive", &ConditionActiveObject::isActive);
        t.Check([](const ConditionActiveObject& c, Engine::Problems& out) {
            CheckFixedTarget("target", c.target, "false", out);
        });
    });
const TypeRegistrar<ConditionTag, ICondition> kConditionTag("Storyloom.Core.ConditionTag", [](auto& t) {
    t.Summary("True when the target object exists and has the tag.");
    t.Field("targetSceneObject", &ConditionTag::targetSceneObject);
    t.Field("conditionTag", &ConditionTag::conditionTag);
    t.Check([](const ConditionTag& c, Engine::Problems& out) {
        CheckFixedTarget("targetSceneObject", c.targetSceneObject, "false", out);
        CheckTagIsUsed(c, out);
    });
});
const TypeRegistrar<ConditionEnabledComponent, ICondition> kConditionEnabledComponent(
    "Storyloom.Core.ConditionEnabledComponent", [](auto& t) {
        t.Summary(
            "True when the component is enabled on an active object (or, with IsDisabled, when it is not).");
        t.Field("component", &ConditionEnabledComponent::component);
        t.Field("state", &ConditionEnabledComponent::state);
        // Check returns false on a null component before it looks at state, so one message fits
        // both IsEnabled and IsDisabled.
        t.Check([](const ConditionEnabledComponent& c, Engine::Problems& out) {
            if (!c.component) out.push_back("component: not set; the condition is always false");
        });
    });
const TypeRegistrar<ConditionRigidbody, ICondition> kConditionRigidbody(
    "Storyloom.Core.ConditionRigidbody", [](auto& t) {
        t.Summary("True when the target's rigid body is kinematic, or asleep.");
        t.Field("target", &ConditionRigidbody::target);
        t.Field("condition", &ConditionRigidbody::condition);
        // Passes "true", unlike the other users of CheckFixedTarget, because this condition's
        // Check returns true when there is no object.
        t.Check([](const ConditionRigidbody& c, Engine::Problems& out) {
            CheckFixedTarget("target", c.target, "true", out);
        });
    });
const TypeRegistrar<ConditionInputKey, ICondition> kConditionInputKey(
    "Storyloom.Core.ConditionInputKey", [](auto& t) {
        t.Summary("True when the key is held, went down or came up this frame.");
        t.Field("key", &ConditionInputKey::key);
        t.Field("state", &ConditionInputKey::state);
    });
const TypeRegistrar<ConditionInputMouse, ICondition> kConditionInputMouse(
    "Storyloom.Core.ConditionInputMouse", [](auto& t) {
        t.Summary("True when the mouse button is held, went down or came up this frame.");
        t.Field("button", &ConditionInputMouse::button);
        t.Field("state", &ConditionInputMouse::state);
    });
const TypeRegistrar<ConditionPattern, ICondition> kConditionPattern(
    "Storyloom.Core.ConditionPattern", [](auto& t) {
        t.Summary("Answers from a repeating pattern of true and false, one entry per check.");
        t.Field("pattern", &ConditionPattern::pattern);
        t.Check([](const ConditionPattern& c, Engine::Problems& out) {
            if (c.pattern.empty()) out.push_back("pattern: empty; the condition is always false");
        });
        // Registered through State and not Field: it is the running position that Check moves, not
        // part of the setup as pattern is.
        t.State("patternIndex", &ConditionPattern::patternIndex);
    });
}  // namespace

}  // namespace Storyloom::Core
