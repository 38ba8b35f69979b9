/*
 * Starts an action list behind two gates, the list's own `isExecuting` and a blocking flag shared
 * by the whole World, and tidies up when the run ends. `Execute` takes the flag, fires the start
 * events and hands the list a completion callback that leads to `OnFinish`. The flag is given back
 * by `OnFinish`, by `OnDestroy`, or by `Execute` itself when the run could not start.
 * `tookBlockingFlag_` records which component owes that release.
 */
#include "storyloom/core/actions/Actions.h"

#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Core {

namespace {
struct BlockingFlag {
    bool running = false;
};
}  // namespace

// Without a current World this reads as false, and the setter below does nothing.
bool Actions::IS_BLOCKING_ACTION_RUNNING() {
    Engine::World* world = Engine::World::Current();
    return world && world->Local<BlockingFlag>().running;
}

void Actions::SetBlockingActionRunning(bool running) {
    if (Engine::World* world = Engine::World::Current()) world->Local<BlockingFlag>().running = running;
}

// An existing reference wins, even over a list on this object; otherwise the object's list is
// found or added, then remembered in `actionsList`.
IActionsList* Actions::GetList() {
    if (IActionsList* list = actionsList.Get()) return list;
    Engine::SceneObject* object = GetSceneObject();
    if (!object || object->IsDestroying()) return nullptr;
    IActionsList* list = object->GetComponent<IActionsList>();
    if (!list) list = object->AddComponent<IActionsList>();
    actionsList = list;
    return list;
}

void Actions::Execute(Engine::SceneObject* target, const Engine::Parameters& parameters) {
    IActionsList* list = GetList();
    if (!list) return;
    if (list->isExecuting) return;  // dropped, not queued
    // Tested before the flag is taken, so this return cannot leave the World blocked.
    if (!RoutinesManager::Instance()) return;  // quitting: nothing can run
    if (!runInBackground) {
        if (IS_BLOCKING_ACTION_RUNNING()) return;
        SetBlockingActionRunning(true);
        // The release goes by this member, not by `runInBackground`, which may be changed during a
        // run.
        tookBlockingFlag_ = true;
    }
    onExecute.Invoke(target);
    onExecuteCallbacks.Invoke(Engine::ObjectArgument(target));
    if (GetWorld().GetTrace().Enabled())
        GetWorld().GetTrace().Emit("list.started", this, {{"invoker", target ? target->name : std::string()}});
    Engine::Ref<Actions> self(this);
    list->Execute(
        target,
        [self] {
            // A destroyed Actions has already given its blocking flag back; nothing else applies.
            if (Actions* a = self.Get()) a->OnFinish();
        },
        parameters);
    // The start handlers may have run while the routines manager went away. Then no finish
    // callback comes, so the flag is returned here. A run that already finished has cleared
    // `tookBlockingFlag_` in `OnFinish`.
    if (!list->isExecuting && tookBlockingFlag_ && !RoutinesManager::Instance()) {
        SetBlockingActionRunning(false);
        tookBlockingFlag_ = false;
    }
}

void Actions::OnFinish() {
    if (GetWorld().GetTrace().Enabled()) GetWorld().GetTrace().Emit("list.finished", this);
    // Finish handlers still see the blocking flag set; it is released only after them.
    onFinish.Invoke();
    onFinishCallbacks.Invoke();
    if (tookBlockingFlag_) {
        SetBlockingActionRunning(false);
        tookBlockingFlag_ = false;
    }
    // Destruction comes last, and is skipped if a finish handler has already destroyed the object.
    if (destroyAfterFinishing && !isDestroyed) {
        if (Engine::SceneObject* object = GetSceneObject(); object && !object->IsDestroying()) GetWorld().Destroy(object);
    }
}

void Actions::Stop() {
    // Reads the reference directly instead of calling `GetList`, so stopping never creates a list.
    if (IActionsList* list = actionsList.Get()) list->Stop();
}

void Actions::OnDestroy() {
    isDestroyed = true;
    if (tookBlockingFlag_) {
        SetBlockingActionRunning(false);
        tookBlockingFlag_ = false;
    }
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<Actions, Component> kActions("Storyloom.Core.Actions", [](auto& t) {
    t.Field("actionsList", &Actions::actionsList);
    t.Field("runInBackground", &Actions::runInBackground);
    t.Field("destroyAfterFinishing", &Actions::destroyAfterFinishing);
    // The registered name `onExecute` stands for the callback list, not for the C++ event of the
    // same name; `onFinish` works alike.
    t.Field("onExecute", &Actions::onExecuteCallbacks);
    t.Field("onFinish", &Actions::onFinishCallbacks);
    t.State("isDestroyed", &Actions::isDestroyed);
    t.Message("Execute", &Actions::ExecuteMessage);
    t.Message("Stop", &Actions::Stop);
    t.Check([](const Actions& a, Engine::Problems& out) {
        Engine::CheckCallbacks(a.onExecuteCallbacks, "onExecute", out);
        Engine::CheckCallbacks(a.onFinishCallbacks, "onFinish", out);
    });
});

}  // namespace
}  // namespace Storyloom::Core
