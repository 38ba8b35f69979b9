#include "Demo.h"

#include "platform/input/Input.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/physics/CharacterMover.h"
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/variables/VariableProperty.h"

namespace Runner::Demo {

using Engine::Routine;
namespace Wait = Engine::Wait;

// Swings open 90 degrees at `speed` degrees per second: `delay` seconds after it starts when
// `openOnStart`, otherwise when told to Open.
class Door : public Engine::Component {
public:
    float delay = 0.5f;
    float speed = 90.0f;
    bool openOnStart = true;

    void Start() override {
        if (openOnStart) StartRoutine(Swing());
    }
    void Open() {
        if (opening_ || !GetSceneObject() || !GetSceneObject()->ActiveInHierarchy()) return;
        delay = 0.0f;
        StartRoutine(Swing());
    }

private:
    bool opening_ = false;
    Routine Swing() {
        opening_ = true;
        co_yield Wait::Seconds(delay);
        GetWorld().GetTrace().Emit("door.opening", this);
        const glm::quat open = Engine::Euler(0, 90, 0);
        while (Engine::Angle(GetTransform().LocalRotation(), open) > 0.01f) {
            float step = speed * GetWorld().GetTime().DeltaTime();
            GetTransform().SetLocalRotation(
                Engine::RotateTowards(GetTransform().LocalRotation(), open, step));
            co_yield nullptr;
        }
        GetWorld().GetTrace().Emit("door.opened", this,
                                   {{"yaw", Engine::EulerAngles(GetTransform().Rotation()).y}});
    }
};

// Switches its first child on and off every `period` seconds, `times` times.
class Lamp : public Engine::Component {
public:
    float period = 0.25f;
    int times = 4;

    void Start() override { StartRoutine(Blink()); }

private:
    Routine Blink() {
        Engine::Transform* bulb = GetTransform().GetChild(0);
        if (!bulb) co_return;
        for (int i = 0; i < times; ++i) {
            co_yield Wait::Seconds(period);
            bool on = !bulb->GetSceneObject().ActiveSelf();
            bulb->GetSceneObject().SetActive(on);
            GetWorld().GetTrace().Emit(on ? "lamp.on" : "lamp.off", this);
        }
    }
};

// Walks towards a target object at `speed` m/s and reports arriving within `reach` metres.
class Visitor : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> target;
    float speed = 2.0f;
    float reach = 1.0f;

    void Update() override {
        if (arrived_ || !target) return;
        glm::vec3 to = target->GetTransform().Position();
        glm::vec3 next =
            Engine::MoveTowards(GetTransform().Position(), to, speed * GetWorld().GetTime().DeltaTime());
        GetTransform().SetPosition(next);
        if (Engine::Distance(next, to) <= reach) {
            arrived_ = true;
            GetWorld().GetTrace().Emit("visitor.arrived", this, {{"position", next}});
        }
    }

private:
    bool arrived_ = false;
};

// Walks its character mover with the "Horizontal" and "Vertical" axes (arrows or WASD), under
// gravity, at `speed` metres per second.
class KeyboardWalker : public Engine::Component {
public:
    float speed = 3.0f;
    void Update() override {
        auto* mover = GetSceneObject()->GetComponent<Engine::CharacterMover>();
        Engine::Input* in = Engine::Input::Current();
        if (!mover || !in) return;
        glm::vec3 direction(in->GetAxis("Horizontal"), 0.0f, in->GetAxis("Vertical"));
        mover->SimpleMove(Engine::ClampMagnitude(direction, 1.0f) * speed);
    }
};

using Storyloom::Core::ActionArray;
using Storyloom::Core::IAction;

// Adds one to a number variable and tells the story.
class CountVisit : public IAction {
public:
    Storyloom::Variables::VariableProperty counter;
    bool InstantExecute(Engine::SceneObject* target, const ActionArray&, int) override {
        float visits = counter.Get(target).AsNumber() + 1.0f;
        counter.Set(Engine::Value(visits), target);
        GetWorld().GetTrace().Emit("demo.say", this,
                                   {{"text", "Visit number " + std::to_string(static_cast<int>(visits))}});
        return true;
    }
};

// Opens a door.
class OpenDoor : public IAction {
public:
    Engine::Ref<Door> door;
    bool InstantExecute(Engine::SceneObject*, const ActionArray&, int) override {
        if (Door* d = door.Get()) d->Open();
        return true;
    }
};

// Saves the game into a profile.
class SaveGame : public IAction {
public:
    int profile = 1;
    bool InstantExecute(Engine::SceneObject*, const ActionArray&, int) override {
        auto* manager = Storyloom::Core::SaveLoadManager::Instance();
        bool saved = manager && manager->Save(profile);
        GetWorld().GetTrace().Emit("demo.say", this,
                                   {{"text", saved ? "Game saved to profile " + std::to_string(profile)
                                                   : std::string("The game could not be saved")}});
        return true;
    }
};

const Engine::TypeRegistrar<Door, Engine::Component> kDoor("Demo.Door", [](auto& t) {
    t.Field("delay", &Door::delay);
    t.Field("speed", &Door::speed);
    t.Field("openOnStart", &Door::openOnStart);
    t.Message("Open", &Door::Open);
});
const Engine::TypeRegistrar<KeyboardWalker, Engine::Component> kWalker("Demo.KeyboardWalker", [](auto& t) {
    t.Field("speed", &KeyboardWalker::speed);
});
const Engine::TypeRegistrar<CountVisit, IAction> kCount("Demo.CountVisit", [](auto& t) {
    t.Field("counter", &CountVisit::counter);
});
const Engine::TypeRegistrar<OpenDoor, IAction> kOpenDoor("Demo.OpenDoor",
                                                         [](auto& t) { t.Field("door", &OpenDoor::door); });
const Engine::TypeRegistrar<SaveGame, IAction> kSaveGame("Demo.SaveGame", [](auto& t) {
    t.Field("profile", &SaveGame::profile);
});
const Engine::TypeRegistrar<Lamp, Engine::Component> kLamp("Demo.Lamp", [](auto& t) {
    t.Field("period", &Lamp::period);
    t.Field("times", &Lamp::times);
});
const Engine::TypeRegistrar<Visitor, Engine::Component> kVisitor("Demo.Visitor", [](auto& t) {
    t.Field("target", &Visitor::target);
    t.Field("speed", &Visitor::speed);
    t.Field("reach", &Visitor::reach);
});

}  // namespace Runner::Demo

namespace Runner {

void BuildDemo(Engine::World& world) {
    using namespace Demo;
    auto* door = world.CreateObject("Door");
    door->GetTransform().SetPosition({0, 0, 5});
    door->AddComponent<Door>();

    auto* lamp = world.CreateObject("Lamp");
    lamp->GetTransform().SetPosition({2, 3, 5});
    world.CreateObject("Bulb", &lamp->GetTransform())->SetActive(false);
    lamp->AddComponent<Lamp>();

    auto* visitor = world.CreateObject("Visitor");
    visitor->AddComponent<Visitor>()->target = door;
}

}  // namespace Runner
