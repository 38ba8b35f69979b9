#include "Demo.h"

#include "platform/reflect/TypeRegistry.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/ControlFlowActions.h"
#include "storyloom/core/catalogue/ActionsDebug.h"
#include "storyloom/core/catalogue/ActionsObjects.h"
#include "storyloom/core/catalogue/ActionsTransform.h"
#include "storyloom/core/triggers/Igniters.h"
#include "storyloom/core/triggers/Trigger.h"

namespace Runner {

namespace {

using namespace Storyloom::Core;

/// Gives `object` a list that runs on its first frame, with the object as invoker (a trigger with
/// an IgniterStart, as a scene file writes it), and returns the list to fill.
IActionsList& RunOnStart(Engine::SceneObject& object) {
    auto* trigger = object.AddComponent<Trigger>();
    auto* start = object.AddComponent<IgniterStart>();
    start->SetEnabled(false);  // the trigger enables it
    trigger->igniters.Set(Trigger::ALL_PLATFORMS_KEY, start);
    auto* actions = object.AddComponent<Actions>();
    trigger->items.push_back({Trigger::ItemOpts::Actions, {}, actions});
    return *actions->GetList();
}

template <class A>
A& Add(Engine::SceneObject& object, IActionsList& list) {
    A* action = object.AddComponent<A>();
    list.actions.push_back(Engine::Ref<IAction>(action));
    return *action;
}

void Say(Engine::SceneObject& object, IActionsList& list, const char* message) {
    Add<ActionDebugMessage>(object, list).message = message;
}

}  // namespace

void BuildDemo(Engine::World& world) {
    // The door waits half a second, then swings open 90 degrees in a second.
    auto* door = world.CreateObject("Door");
    door->GetTransform().SetPosition({0, 0, 5});
    IActionsList& swing = RunOnStart(*door);
    Add<ActionWait>(*door, swing).waitTime = 0.5f;
    Say(*door, swing, "The door swings open");
    auto& turn = Add<ActionTransformRotate>(*door, swing);
    turn.target = TargetSceneObject(TargetSceneObject::Target::Invoker);
    turn.space = Engine::Space::World;
    turn.rotation = {0, 90, 0};
    turn.duration.value = 1.0f;
    turn.easing = Easing::EaseType::Linear;
    Say(*door, swing, "The door is open");

    // The lamp switches its bulb on and off, a quarter of a second apart, for as long as it runs.
    auto* lamp = world.CreateObject("Lamp");
    lamp->GetTransform().SetPosition({2, 3, 5});
    IActionsList& blink = RunOnStart(*lamp);
    Add<ActionWait>(*lamp, blink).waitTime = 0.25f;
    auto& toggle = Add<ActionToggleActive>(*lamp, blink);
    Add<ActionRestartActions>(*lamp, blink);
    auto* bulb = world.CreateObject("Bulb", &lamp->GetTransform());
    bulb->SetActive(false);
    toggle.target.sceneObject = bulb;

    // The visitor walks to a metre before the door in two seconds.
    auto* visitor = world.CreateObject("Visitor");
    IActionsList& walk = RunOnStart(*visitor);
    auto& move = Add<ActionTransformMove>(*visitor, walk);
    move.target = TargetSceneObject(TargetSceneObject::Target::Invoker);
    move.moveTo = TargetPosition(TargetPosition::Target::Position);
    move.moveTo.targetPosition = {0, 0, 4};
    move.rotate = false;
    move.duration.value = 2.0f;
    move.easing = Easing::EaseType::Linear;
    Say(*visitor, walk, "The visitor reaches the door");
}

}  // namespace Runner
