/*
 * Places, scales and turns scene objects, at once or over a run of frames, and registers the
 * action types with their fields. The timed kinds share one coroutine, Execute: it resolves the
 * target, takes a Span of start and end pose from the subclass's Capture, passes it to Blend frame
 * by frame and to Finish when the time is up. The span is fixed for the run, so a destination or
 * look point that moves later is not followed. Stop reaches the loop only through forceStop, which
 * Execute clears as it starts.
 */
#include "storyloom/core/catalogue/ActionsTransform.h"

#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

namespace {

float GameTime() {
    return Engine::World::Current()->GetTime().GameTime();
}

/// The rotation that faces from `from` to `point` with world up; the current one when they meet.
glm::quat Facing(const Engine::Transform& transform, const glm::vec3& point) {
    // Both points are in world space, so the result is a world rotation: write it with
    // SetRotation, not SetLocalRotation.
    return Engine::LookRotation(point - transform.Position(), Engine::Vector::Up, transform.Rotation());
}

}  // namespace

// The parent is settled first because local position and rotation are relative to it; in another
// order the local values would be applied under the old parent. No target counts as finished, with
// nothing changed.
bool ActionTransform::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::Transform* transform = target.GetTransform(invoker);
    if (!transform) return true;
    if (changeParent == PARENT::ClearParent) {
        transform->SetParent(nullptr);
    } else if (changeParent == PARENT::ChangeParent) {
        if (Engine::Transform* parent = newParent.GetTransform(invoker)) transform->SetParent(parent);
    }
    if (changePosition) {
        // The same numbers serve both modes: (0, 2, 0) is a world position for Global and an
        // offset in the parent's frame for Local.
        glm::vec3 point = position.GetPosition(invoker, Engine::Space::World);
        if (positionRelativity == RELATIVE::Global)
            transform->SetPosition(point);
        else
            transform->SetLocalPosition(point);
    }
    if (changeRotation) {
        glm::quat q = Engine::Euler(rotation);
        if (rotationRelativity == RELATIVE::Global)
            transform->SetRotation(q);
        else
            transform->SetLocalRotation(q);
    }
    if (changeScale) transform->SetLocalScale(scale);
    return true;
}

// Turns fully in world space, then edits the local Euler angles. A frozen axis ends at zero, not
// at its former angle: with the default freeze, local angles (20, 135, 5) become (0, 135, 0).
bool ActionLookAt::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::Transform* transform = target.GetTransform(invoker);
    if (!transform) return true;
    transform->SetRotation(Facing(*transform, lookAtPosition.GetPosition(invoker)));
    // Read back after SetRotation, which gives the new facing relative to the parent; read
    // earlier, these would be the old angles.
    glm::vec3 angles = Engine::EulerAngles(transform->LocalRotation());
    for (int axis = 0; axis < 3; ++axis)
        if (!Engine::Approximately(freezeRotation[axis], 0.0f)) angles[axis] = 0.0f;
    transform->SetLocalRotation(Engine::Euler(angles));
    return true;
}

// With a duration of 2, a resume 0.5 seconds after the start blends at the eased value of 0.25. A
// duration of zero or less skips the loop and goes straight to Finish.
Engine::Routine TimedTransformAction::Execute(Engine::SceneObject* invoker, const ActionArray&, int) {
    // The action's fields are read to the end even when its object goes while the move runs.
    Engine::SceneObject* own = GetSceneObject();
    const auto self = own ? own->KeepAlive(this) : nullptr;
    // Cleared here so that a Stop from an earlier run does not end this one.
    forceStop = false;
    Engine::Ref<Engine::SceneObject> object(target.GetSceneObject(invoker));
    if (!object) {
        co_yield 0;
        co_return;
    }
    const Span span = Capture(object->GetTransform(), invoker);
    const float seconds = duration.GetValue(invoker);
    const float start = GameTime();
    // Elapsed time is the difference from start, so uneven frames add up no error. The body runs
    // only while it is below seconds, which keeps the divisor above zero and the fraction below 1.
    for (float elapsed = 0.0f; elapsed < seconds; elapsed = GameTime() - start) {
        if (forceStop || !object) break;
        Blend(object->GetTransform(), span, Easing::GetEase(easing, 0.0f, 1.0f, elapsed / seconds));
        co_yield nullptr;
    }
    // Stopped (now or during the last frame's wait) or gone: the last blended pose stays.
    if (!forceStop && object) Finish(object->GetTransform(), span);
    co_yield 0;
}

// Unclamped so that a curve that overshoots is shown: t = 1.1 turns a tenth past the end.
void TimedTransformAction::Blend(Engine::Transform& transform, const Span& span, float t) const {
    transform.SetRotation(Engine::SlerpUnclamped(span.startRotation, span.endRotation, t));
}

// Needed because the last blend falls short of the end: with a duration of 1 and frames 0.3 apart
// it is at 0.9.
void TimedTransformAction::Finish(Engine::Transform& transform, const Span& span) const {
    transform.SetRotation(span.endRotation);
}

TimedTransformAction::Span ActionTransformMove::Capture(Engine::Transform& transform,
                                                        Engine::SceneObject* invoker) const {
    Span span;
    span.startPosition = transform.Position();
    span.endPosition = moveTo.GetPosition(invoker, Engine::Space::World);
    // Only a fixed point is taken as local, and it is converted once, before the object moves. An
    // unrotated, unscaled object at (5, 0, 0) with (0, 0, 3) ends at (5, 0, 3).
    if (moveTo.target == TargetPosition::Target::Position && space == Engine::Space::Self)
        span.endPosition = transform.TransformPoint(span.endPosition);
    const glm::vec3 look =
        lookAt.target == TargetPosition::Target::Invoker ? span.endPosition : lookAt.GetPosition(invoker);
    span.startRotation = transform.Rotation();
    span.endRotation = Facing(transform, look);
    return span;
}

// With rotate off the rotation is not written, so other code may turn the object during the move.
// Finish must make the same test, or the object would snap round at the end.
void ActionTransformMove::Blend(Engine::Transform& transform, const Span& span, float t) const {
    transform.SetPosition(Engine::LerpUnclamped(span.startPosition, span.endPosition, t));
    if (rotate) TimedTransformAction::Blend(transform, span, t);
}

void ActionTransformMove::Finish(Engine::Transform& transform, const Span& span) const {
    transform.SetPosition(span.endPosition);
    if (rotate) TimedTransformAction::Finish(transform, span);
}

TimedTransformAction::Span ActionTransformRotate::Capture(Engine::Transform& transform,
                                                          Engine::SceneObject*) const {
    Span span;
    span.startRotation = transform.Rotation();
    // Multiplying on the right turns about the object's own axes: from a yaw of 90, (0, 90, 0)
    // ends at a yaw of 180.
    span.endRotation = space == Engine::Space::World ? Engine::Euler(rotation)
                                                     : span.startRotation * Engine::Euler(rotation);
    return span;
}

// The span's positions keep their defaults, as the inherited Blend and Finish touch only the
// rotation.
TimedTransformAction::Span ActionTransformRotateTowards::Capture(Engine::Transform& transform,
                                                                 Engine::SceneObject* invoker) const {
    Span span;
    span.startRotation = transform.Rotation();
    span.endRotation = Facing(transform, lookAt.GetPosition(invoker));
    return span;
}

namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

const EnumRegistrar<ActionTransform::PARENT> kParent("Storyloom.Core.ActionTransform.PARENT",
                                                     {{"DontChange", ActionTransform::PARENT::DontChange},
                                                      {"ChangeParent", ActionTransform::PARENT::ChangeParent},
                                                      {"ClearParent", ActionTransform::PARENT::ClearParent}});
const EnumRegistrar<ActionTransform::RELATIVE> kRelative("Storyloom.Core.ActionTransform.RELATIVE",
                                                         {{"Local", ActionTransform::RELATIVE::Local},
                                                          {"Global", ActionTransform::RELATIVE::Global}});

const TypeRegistrar<ActionTransform, IAction> kActionTransform("Storyloom.Core.ActionTransform", [](auto& t) {
    t.Summary("Sets an object's parent, position, rotation and scale, each when its flag is on.");
    t.Field("target", &ActionTransform::target);
    t.Field("changeParent", &ActionTransform::changeParent);
    t.Field("newParent", &ActionTransform::newParent);
    t.Field("changePosition", &ActionTransform::changePosition);
    t.Field("positionRelativity", &ActionTransform::positionRelativity);
    t.Field("position", &ActionTransform::position);
    t.Field("changeRotation", &ActionTransform::changeRotation);
    t.Field("rotationRelativity", &ActionTransform::rotationRelativity);
    t.Field("rotation", &ActionTransform::rotation).Unit("degrees");
    t.Field("changeScale", &ActionTransform::changeScale);
    t.Field("scale", &ActionTransform::scale);
});
const TypeRegistrar<ActionLookAt, IAction> kActionLookAt("Storyloom.Core.ActionLookAt", [](auto& t) {
    t.Summary("Turns an object to face a point, keeping the turn only about the axes not frozen.");
    t.Field("target", &ActionLookAt::target);
    t.Field("lookAtPosition", &ActionLookAt::lookAtPosition);
    t.Field("freezeRotation", &ActionLookAt::freezeRotation);
});

// The timed actions list their fields in the order designers read them; the shared part is not a
// type of its own in files.
template <class T>
void TimedFields(Engine::TypeBuilder<T>& t) {
    t.Field("duration", &T::duration).Unit("seconds");
    t.Field("easing", &T::easing);
    // Goes through State rather than Field because it belongs to a run, not to the action's
    // settings.
    t.State("forceStop", &T::forceStop);
}

const TypeRegistrar<ActionTransformMove, IAction> kActionTransformMove(
    "Storyloom.Core.ActionTransformMove", [](auto& t) {
        t.Summary("Moves an object to a point over time, turning it towards a look point on the way.");
        t.Field("target", &ActionTransformMove::target);
        t.Field("moveTo", &ActionTransformMove::moveTo);
        t.Field("rotate", &ActionTransformMove::rotate);
        t.Field("lookAt", &ActionTransformMove::lookAt);
        t.Field("space", &ActionTransformMove::space);
        TimedFields(t);
    });
const TypeRegistrar<ActionTransformRotate, IAction> kActionTransformRotate(
    "Storyloom.Core.ActionTransformRotate", [](auto& t) {
        t.Summary("Turns an object to (or, in self space, by) an Euler rotation over time.");
        t.Field("target", &ActionTransformRotate::target);
        t.Field("space", &ActionTransformRotate::space);
        t.Field("rotation", &ActionTransformRotate::rotation).Unit("degrees");
        TimedFields(t);
    });
const TypeRegistrar<ActionTransformRotateTowards, IAction> kActionTransformRotateTowards(
    "Storyloom.Core.ActionTransformRotateTowards", [](auto& t) {
        t.Summary("Turns an object over time to face a point.");
        t.Field("target", &ActionTransformRotateTowards::target);
        t.Field("lookAt", &ActionTransformRotateTowards::lookAt);
        TimedFields(t);
    });

}  // namespace

}  // namespace Storyloom::Core
