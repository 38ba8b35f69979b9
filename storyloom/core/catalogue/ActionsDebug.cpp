/*
 * Reports on a running action list through two channels: the message and name actions write to the
 * log, while break and pause emit an event into the world's trace. No action here waits or halts
 * anything, so adding one to a list leaves the flow of the other actions as it was.
 */
#include "storyloom/core/catalogue/ActionsDebug.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

bool ActionDebugMessage::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    // The context is the object that holds this action, not the target the list runs on, so a log
    // line leads back to where the message was set up.
    const Engine::SceneObject* context = GetSceneObject();
    // There is no default case: a level outside the three named ones writes nothing, and the
    // action still finishes.
    switch (logType) {
        case LogType::NORMAL:
            Engine::Log::Info(message, context);
            break;
        case LogType::WARNING:
            Engine::Log::Warning(message, context);
            break;
        case LogType::ERROR:
            Engine::Log::Error(message, context);
            break;
    }
    return true;
}

bool ActionDebugName::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    // The name comes from the object resolved against the target, while the context stays the
    // action's own object. The two can differ: an action on a door triggered by a player logs the
    // player's name with the door as context.
    if (const Engine::SceneObject* object = _object.GetSceneObject(target))
        Engine::Log::Info(object->name, GetSceneObject());
    return true;
}

bool ActionDebugBreak::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    // When disabled, the action leaves no event in the trace, so its absence there does not prove
    // that the list never got this far.
    if (isEnabled) GetWorld().GetTrace().Emit("debug.break", this);
    return true;
}

bool ActionDebugPause::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    GetWorld().GetTrace().Emit("debug.pause", this);
    return true;
}

// Returning true marks the action as finished, so the list moves on with nothing done.
bool ActionDebugBeep::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// Each enumerator is paired by hand with its registered name. A new level needs a row here as well
// as a case in the switch of InstantExecute.
const EnumRegistrar<ActionDebugMessage::LogType> kLogType("Storyloom.Core.ActionDebugMessage.LogType",
                                                          {{"NORMAL", ActionDebugMessage::LogType::NORMAL},
                                                           {"WARNING", ActionDebugMessage::LogType::WARNING},
                                                           {"ERROR", ActionDebugMessage::LogType::ERROR}});

const TypeRegistrar<ActionDebugMessage, IAction> kActionDebugMessage(
    "Storyloom.Core.ActionDebugMessage", [](auto& t) {
        t.Summary("Writes a message to the log as information, a warning or an error.");
        t.Field("logType", &ActionDebugMessage::logType);
        t.Field("message", &ActionDebugMessage::message);
    });
const TypeRegistrar<ActionDebugName, IAction> kActionDebugName("Storyloom.Core.ActionDebugName", [](auto& t) {
    t.Summary("Writes the name of an object to the log.");
    t.Field("_object", &ActionDebugName::_object);
});
const TypeRegistrar<ActionDebugBreak, IAction> kActionDebugBreak(
    "Storyloom.Core.ActionDebugBreak", [](auto& t) {
        t.Summary("Pauses the editor when enabled; the runner notes it in the trace and goes on.");
        t.Field("isEnabled", &ActionDebugBreak::isEnabled);
    });
// Unlike the break action, this one has no enabling flag, so there is no field to register.
const TypeRegistrar<ActionDebugPause, IAction> kActionDebugPause(
    "Storyloom.Core.ActionDebugPause",
    [](auto& t) { t.Summary("Pauses the editor; the runner notes it in the trace and goes on."); });
const TypeRegistrar<ActionDebugBeep, IAction> kActionDebugBeep("Storyloom.Core.ActionDebugBeep", [](auto& t) {
    t.Summary("Does nothing: the editor's beep has no sound here.");
});
}  // namespace

}  // namespace Storyloom::Core
