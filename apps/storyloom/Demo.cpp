#include "Demo.h"

#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/reflect/TypeRegistry.h"

namespace Runner::Demo {

using Engine::Routine;
namespace Wait = Engine::Wait;

// Swings open 90 degrees at `speed` degrees per second, `delay` seconds after it starts.
class Door : public Engine::Component {
public:
    float delay = 0.5f;
    float speed = 90.0f;

    void Start() override { StartRoutine(Open()); }

private:
    Routine Open() {
        co_yield Wait::Seconds(delay);
        GetWorld().GetTrace().Emit("door.opening", this);
        const glm::quat open = Engine::Euler(0, 90, 0);
        while (Engine::Angle(GetTransform().LocalRotation(), open) > 0.01f) {
            float step = speed * GetWorld().GetTime().DeltaTime();
            GetTransform().SetLocalRotation(Engine::RotateTowards(GetTransform().LocalRotation(), open, step));
            co_yield nullptr;
        }
        GetWorld().GetTrace().Emit("door.opened", this, {{"yaw", Engine::EulerAngles(GetTransform().Rotation()).y}});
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
        glm::vec3 next = Engine::MoveTowards(GetTransform().Position(), to, speed * GetWorld().GetTime().DeltaTime());
        GetTransform().SetPosition(next);
        if (Engine::Distance(next, to) <= reach) {
            arrived_ = true;
            GetWorld().GetTrace().Emit("visitor.arrived", this, {{"position", next}});
        }
    }

private:
    bool arrived_ = false;
};

const Engine::TypeRegistrar<Door, Engine::Component> kDoor("Demo.Door", [](auto& t) {
    t.Field("delay", &Door::delay);
    t.Field("speed", &Door::speed);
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
