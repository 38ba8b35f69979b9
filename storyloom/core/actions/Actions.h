#pragma once
/// The component designers put on an object to run a list of actions: a gated start (a second
/// start while running is dropped; only one blocking list at a time), start and finish events,
/// and optional destruction of its object when the run finishes.

#include "platform/core/Event.h"
#include "platform/reflect/CallbackList.h"
#include "storyloom/core/actions/IActionsList.h"

namespace Storyloom::Core {

class Actions : public Engine::Component {
public:
    /// The list on the same object; created when missing.
    Engine::Ref<IActionsList> actionsList;
    /// False makes the list blocking: no other blocking list starts while it runs.
    bool runInBackground = true;
    bool destroyAfterFinishing = false;
    bool isDestroyed = false;
    /// Invoked with the invoker before a run: code subscribes to the event, files bind the list
    /// (field `onExecute`, given the invoker as argument).
    Engine::Event<Engine::SceneObject*> onExecute;
    Engine::CallbackList onExecuteCallbacks;
    /// Invoked when a run finishes (field `onFinish`, without argument).
    Engine::Event<> onFinish;
    Engine::CallbackList onFinishCallbacks;

    /// True while a blocking list runs (one per World).
    static bool IS_BLOCKING_ACTION_RUNNING();
    static void SetBlockingActionRunning(bool running);

    virtual void Execute(Engine::SceneObject* target, const Engine::Parameters& parameters);
    virtual void Execute(const Engine::Parameters& parameters) { Execute(nullptr, parameters); }
    virtual void Execute() { Execute(nullptr, {}); }
    virtual void ExecuteWithTarget(Engine::SceneObject* target) { Execute(target, {}); }
    virtual void OnFinish();
    virtual void Stop();
    /// The by-name message "Execute": runs with the object the argument holds as invoker (none
    /// when it holds no object).
    void ExecuteMessage(const Engine::Value& argument) { ExecuteWithTarget(Engine::ObjectOf(argument)); }

    /// The list, created on this object if missing (null on a destroyed object).
    IActionsList* GetList();

    void Awake() override { GetList(); }
    void OnEnable() override { GetList(); }
    void OnDestroy() override;

private:
    bool tookBlockingFlag_ = false;
};

}  // namespace Storyloom::Core
