/*
 * Drives animators and blend shapes from an action list. The two animator actions finish inside
 * InstantExecute by handing one value to the engine, while the blend shape action is a routine
 * that first collects the renderers it will change, then writes an eased weight to them frame by
 * frame and ends on the exact target. At run time a missing object is skipped in silence, so the
 * check functions further down report what can be known from the data alone. The registrars at the
 * end tie each type name to its fields and its check during static initialisation.
 */
#include "storyloom/core/catalogue/ActionsAnimation.h"

#include <vector>

#include "platform/animation/Animator.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/core/services/Easing.h"

namespace Storyloom::Core {

using Engine::AnimatorControllerParameterType;

// The animator is looked up through the target on each run, so one action can serve different
// objects. A missing animator still returns true, which counts the action as finished instead of
// holding up the list.
bool ActionAnimate::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    Engine::Animator* a = animator.GetComponent<Engine::Animator>(target);
    if (!a) return true;
    // parameterType decides which of the three value fields is read. With Int, only
    // parameterInteger is sent and the float and bool are ignored; a trigger carries no value at
    // all.
    switch (parameterType) {
        case AnimatorControllerParameterType::Float:
            a->SetFloat(parameterName, parameterFloat);
            break;
        case AnimatorControllerParameterType::Int:
            a->SetInteger(parameterName, parameterInteger);
            break;
        case AnimatorControllerParameterType::Bool:
            a->SetBool(parameterName, parameterBool);
            break;
        case AnimatorControllerParameterType::Trigger:
            a->SetTrigger(parameterName);
            break;
    }
    return true;
}

bool ActionAnimatorLayer::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    // This animator is a direct reference, not resolved from the target, so the same animator is
    // changed whoever set off the list.
    if (Engine::Animator* a = animator.Get()) a->SetLayerWeight(layerIndex, weight);
    return true;
}

// Eases every matching renderer from its own present weight to one shared target weight, all on
// the same clock, so they arrive together however far apart they began.
Engine::Routine ActionBlendShape::Execute(Engine::SceneObject* target, const ActionArray&, int) {
    // Everything the routine needs is read now: it never touches the action again, so it runs
    // on safely when the action's object goes.
    struct Shape {
        // A handle and not a raw pointer, because the renderer may be destroyed between two
        // frames. Get() has to be tested again after each yield.
        Engine::Ref<Engine::SkinnedMeshRenderer> renderer;
        // The index is stored per renderer, since one shape name can sit at different positions in
        // different meshes.
        int index;
        float from;
    };
    std::vector<Shape> shapes;
    const std::string name = blendShape.GetValue(target);
    const float to = weight.GetValue(target);
    const float length = duration;
    if (Engine::SceneObject* o = skinnedMeshRenderer.GetSceneObject(target)) {
        for (Engine::SkinnedMeshRenderer* r : o->GetComponentsInChildren<Engine::SkinnedMeshRenderer>()) {
            const int index = r->GetBlendShapeIndex(name);
            // A negative index means that this mesh has no shape of that name. Such renderers are
            // left out here, so the later loops need no index test.
            if (index >= 0)
                shapes.push_back(
                    {Engine::Ref<Engine::SkinnedMeshRenderer>(r), index, r->GetBlendShapeWeight(index)});
        }
    }
    const Engine::Time& time = Engine::World::Current()->GetTime();
    const float start = time.GameTime();
    bool any = !shapes.empty();
    // With no matching shape the loop is skipped at once. A duration of zero or less skips it too,
    // because an elapsed time of 0 is not below it, and so the division by length never meets a
    // zero. With a length of 0.2 and 0.1 seconds gone, t is 0.5.
    while (any && time.GameTime() - start < length) {
        const float t = (time.GameTime() - start) / length;
        // Cleared and worked out afresh each frame: one surviving renderer sets it again, and once
        // all of them are gone the routine stops waiting for the rest of the duration.
        any = false;
        for (const Shape& s : shapes) {
            if (Engine::SkinnedMeshRenderer* r = s.renderer.Get()) {
                r->SetBlendShapeWeight(s.index, Easing::GetEase(Easing::EaseType::QuadInOut, s.from, to, t));
                any = true;
            }
        }
        co_yield nullptr;
    }
    // Inside the loop t stays below 1, so the exact target is written here. For a duration of zero
    // this is the only write.
    for (const Shape& s : shapes)
        if (Engine::SkinnedMeshRenderer* r = s.renderer.Get()) r->SetBlendShapeWeight(s.index, to);
    co_yield 0;
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::Problems;
using Engine::TypeRegistrar;

// The animator a check can see: on the fixed object the field names; null otherwise.
const Engine::Animator* FixedAnimator(const TargetSceneObject& target) {
    if (target.target != TargetSceneObject::Target::SceneObject) return nullptr;
    const Engine::SceneObject* o = target.sceneObject.Get();
    return o ? o->GetComponent<Engine::Animator>() : nullptr;
}

// Adds at most one problem, going from the outermost cause inwards: no animator, then no such
// parameter, then a parameter of another type.
void CheckAnimate(const ActionAnimate& a, Problems& out) {
    const Engine::Animator* animator = FixedAnimator(a.animator);
    // FixedAnimator gives null for a target that is not fixed, for an empty reference and for an
    // object without an animator. Only the last is reported, so the other two are ruled out here,
    // which also makes the Name() call below valid.
    if (!animator && a.animator.target == TargetSceneObject::Target::SceneObject && a.animator.sceneObject) {
        out.push_back("animator: " + a.animator.sceneObject->Name() +
                      " has no Engine.Animator; the action does nothing");
        return;
    }
    // Without a controller there is no parameter list to compare the name with, so nothing is
    // reported.
    if (!animator || !animator->controller) return;
    const Engine::AnimatorController& c = *animator->controller;
    const int index = c.FindParameter(a.parameterName);
    // The negative result must be dealt with first, as the next branch uses the index as a
    // subscript.
    if (index < 0) {
        out.push_back("parameterName: no parameter \"" + a.parameterName + "\" in the state machine " +
                      c.LogName() + "; the action does nothing");
    } else if (c.parameters[index].type != a.parameterType) {
        out.push_back(std::string("parameterType: \"") + a.parameterName + "\" is a " +
                      ToString(c.parameters[index].type) + " parameter, not a " + ToString(a.parameterType) +
                      "; the action does nothing");
    }
}

void CheckLayer(const ActionAnimatorLayer& a, Problems& out) {
    const Engine::Animator* animator = a.animator.Get();
    if (!animator || !animator->controller) return;
    const int count = static_cast<int>(animator->controller->layers.size());
    // With two layers only index 1 passes: 0 gets the first message, while -1 and 2 get the
    // second.
    if (a.layerIndex == 0)
        out.push_back("layerIndex: the first layer always plays at weight 1; the action does nothing");
    else if (a.layerIndex < 0 || a.layerIndex >= count)
        out.push_back("layerIndex: no layer " + std::to_string(a.layerIndex) + " in the state machine " +
                      animator->controller->LogName() + " (it has " + std::to_string(count) +
                      "); the action does nothing");
}

void CheckBlendShape(const ActionBlendShape& a, Problems& out) {
    // A target or shape name that is resolved during a run cannot be judged beforehand, so only a
    // fixed object with a literal name is examined.
    if (a.skinnedMeshRenderer.target != TargetSceneObject::Target::SceneObject ||
        a.blendShape.optionIndex != Variables::PropertyOption::Value)
        return;
    const Engine::SceneObject* o = a.skinnedMeshRenderer.sceneObject.Get();
    if (!o) return;
    // One renderer with the shape is enough for the action to have an effect, so the first match
    // ends the check without a warning.
    for (const Engine::SkinnedMeshRenderer* r : o->GetComponentsInChildren<Engine::SkinnedMeshRenderer>(true))
        if (r->GetBlendShapeIndex(a.blendShape.value) >= 0) return;
    out.push_back("blendShape: no skinned mesh renderer on " + o->Name() +
                  " or below it has a blend shape \"" + a.blendShape.value + "\"; the action does nothing");
}

// Each field is registered by a string and a member pointer. Renaming the C++ member therefore
// does not change the registered name; that is a separate edit.
const TypeRegistrar<ActionAnimate, IAction> kActionAnimate("Storyloom.Core.ActionAnimate", [](auto& t) {
    t.Summary("Sets a parameter of the object's animator, or fires its trigger.");
    t.Field("animator", &ActionAnimate::animator);
    t.Field("parameterName", &ActionAnimate::parameterName);
    t.Field("parameterType", &ActionAnimate::parameterType);
    t.Field("parameterInteger", &ActionAnimate::parameterInteger);
    t.Field("parameterFloat", &ActionAnimate::parameterFloat);
    t.Field("parameterBool", &ActionAnimate::parameterBool);
    t.Check(&CheckAnimate);
});

const TypeRegistrar<ActionAnimatorLayer, IAction> kActionAnimatorLayer(
    "Storyloom.Core.ActionAnimatorLayer", [](auto& t) {
        t.Summary("Sets the weight of one layer of an animator.");
        t.Field("animator", &ActionAnimatorLayer::animator);
        t.Field("layerIndex", &ActionAnimatorLayer::layerIndex);
        t.Field("weight", &ActionAnimatorLayer::weight);
        t.Check(&CheckLayer);
    });

const TypeRegistrar<ActionBlendShape, IAction> kActionBlendShape(
    "Storyloom.Core.ActionBlendShape", [](auto& t) {
        t.Summary(
            "Eases a blend shape of every skinned mesh on an object and below it to a weight over time.");
        t.Field("skinnedMeshRenderer", &ActionBlendShape::skinnedMeshRenderer);
        t.Field("blendShape", &ActionBlendShape::blendShape);
        // The minimum belongs to the field's description. Execute does not depend on it, since a
        // negative duration jumps straight to the target weight just as zero does.
        t.Field("duration", &ActionBlendShape::duration).Unit("seconds").Min(0);
        t.Field("weight", &ActionBlendShape::weight);
        t.Check(&CheckBlendShape);
    });
}  // namespace

}  // namespace Storyloom::Core
