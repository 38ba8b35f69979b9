// Test-only actions and a starter component for scenario scenes, registered as "Test.*".
#include "platform/physics/CharacterMover.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/services/EventDispatchManager.h"

namespace ScenarioTest {

using namespace Storyloom::Core;

/// Instant: writes "test.say" with its text to the trace.
struct Say : IAction {
    std::string text;
    bool InstantExecute(Engine::SceneObject* target, const ActionArray&, int) override {
        GetWorld().GetTrace().Emit("test.say", this,
                                   {{"text", text}, {"invoker", target ? target->name : ""}});
        return true;
    }
};

/// A routine: waits `frames` frames, then ends with `result` as its last step value.
struct WaitFrames : IAction {
    int frames = 1;
    int result = 0;
    Engine::Routine Execute(Engine::SceneObject*, const ActionArray&, int) override {
        for (int i = 1; i < frames; ++i) co_yield nullptr;
        co_yield result;
    }
};

/// Starts an Actions list on its first frame, with this object as the invoker.
struct StartList : Engine::Component {
    Engine::Ref<Actions> list;
    void Start() override {
        if (Actions* a = list.Get()) a->ExecuteWithTarget(GetSceneObject());
    }
};

/// Moves its object's character mover by `velocity` (world units per second) every frame.
struct Walker : Engine::Component {
    glm::vec3 velocity{0.0f};
    void Update() override {
        if (auto* mover = GetSceneObject()->GetComponent<Engine::CharacterMover>())
            mover->Move(velocity * GetWorld().GetTime().DeltaTime());
    }
};

/// Instant: dispatches the named event with the invoker.
struct Dispatch : IAction {
    std::string eventName;
    bool InstantExecute(Engine::SceneObject* target, const ActionArray&, int) override {
        if (auto* bus = EventDispatchManager::Instance()) bus->Dispatch(eventName, target);
        return true;
    }
};
const Engine::TypeRegistrar<Dispatch, IAction> kDispatch("Test.Dispatch", [](auto& t) {
    t.Field("eventName", &Dispatch::eventName);
});

const Engine::TypeRegistrar<Walker, Engine::Component> kWalker("Test.Walker", [](auto& t) {
    t.Field("velocity", &Walker::velocity);
});
const Engine::TypeRegistrar<Say, IAction> kSay("Test.Say", [](auto& t) { t.Field("text", &Say::text); });
const Engine::TypeRegistrar<WaitFrames, IAction> kWait("Test.WaitFrames", [](auto& t) {
    t.Field("frames", &WaitFrames::frames);
    t.Field("result", &WaitFrames::result);
});
const Engine::TypeRegistrar<StartList, Engine::Component> kStart("Test.StartList", [](auto& t) {
    t.Field("list", &StartList::list);
});

}  // namespace ScenarioTest
