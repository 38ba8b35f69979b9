#pragma once
/// Actions that help a designer follow a run: a log line at a chosen level, the name of an
/// object, and the editor's break, pause and beep. The headless engine has no editor: a break or
/// a pause is noted in the trace and the run goes on.

#include <string>

#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetSceneObject.h"

namespace Storyloom::Core {

/// Writes `message` to the log at `logType`, naming the action's own object.
class ActionDebugMessage : public IAction {
public:
    enum class LogType { NORMAL = 0, WARNING = 1, ERROR = 2 };

    LogType logType = LogType::NORMAL;
    std::string message = "debug message";

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

/// Writes the name of `_object` to the log, naming the action's own object; nothing when it
/// resolves to no object.
class ActionDebugName : public IAction {
public:
    TargetSceneObject _object{TargetSceneObject::Target::Invoker};

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

/// Pauses the editor when enabled; here it notes "debug.break" in the trace.
class ActionDebugBreak : public IAction {
public:
    bool isEnabled = true;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

/// Pauses the editor; here it notes "debug.pause" in the trace.
class ActionDebugPause : public IAction {
public:
    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

/// Does nothing (a beep has no sound here).
class ActionDebugBeep : public IAction {
public:
    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Core
