#include <gtest/gtest.h>

#include "TestActions.h"
#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/triggers/Igniters.h"
#include "storyloom/core/triggers/IgnitersPhysics.h"
#include "storyloom/core/triggers/Trigger.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using Testing::Journal;

namespace {

class IgniterScenes : public Testing::TestWorld {
protected:
    IgniterScenes() {
        Engine::PhysicsWorld::Of(*world);
        input = Engine::Input::Of(*world).SetSource(std::make_unique<Engine::ManualInputSource>());
    }
    // A trigger on `o` with one igniter of type T and an Actions recording `label`.
    template <class T>
    T* Triggered(Engine::SceneObject* o, const std::string& label) {
        bool wasActive = o->ActiveSelf();
        o->SetActive(false);
        auto* trigger = o->AddComponent<Trigger>();
        auto* actions = Testing::MakeActions(*world, label + " actions");
        Testing::AddAction<Testing::RecordAction>(*actions, journal, label);
        trigger->items.push_back({Trigger::ItemOpts::Actions, {}, actions});
        auto* ig = o->AddComponent<T>();
        ig->SetEnabled(false);
        trigger->igniters.Set(Trigger::ALL_PLATFORMS_KEY, ig);
        o->SetActive(wasActive);
        return ig;
    }
    Engine::ManualInputSource* input = nullptr;
    Journal journal;
};

}  // namespace

// A stay timeout fires once per stay, after strictly more than its duration, and re-arms when
// the player comes back.
TEST_F(IgniterScenes, PlayerStayTimeoutFiresOnceAndRearmsOnReentry) {
    auto* player = Make("Player");
    player->AddComponent<HookPlayer>();
    auto* playerCollider = player->AddComponent<Engine::BoxCollider>();
    auto* volume = Make("Volume");
    auto* stay = Triggered<IgniterPlayerStayTimeout>(volume, "stayed");
    stay->duration = 0.1f;
    RunFrames(1);
    stay->OnTriggerEnter(*playerCollider);
    for (int i = 0; i < 20; ++i) {
        RunFrames(1);
        stay->OnTriggerStay(*playerCollider);
    }
    EXPECT_EQ(journal, (Journal{"stayed@Player"}));
    stay->OnTriggerExit(*playerCollider);
    stay->OnTriggerEnter(*playerCollider);
    for (int i = 0; i < 4; ++i) {  // 0.08 s: not yet
        RunFrames(1);
        stay->OnTriggerStay(*playerCollider);
    }
    EXPECT_EQ(journal.size(), 1u);
    for (int i = 0; i < 3; ++i) {
        RunFrames(1);
        stay->OnTriggerStay(*playerCollider);
    }
    EXPECT_EQ(journal, (Journal{"stayed@Player", "stayed@Player"}));
    // Someone else staying does not count.
    auto* other = Make("Crate")->AddComponent<Engine::BoxCollider>();
    stay->OnTriggerEnter(*other);
    EXPECT_EQ(journal.size(), 2u);
}

// The pointer over a collider seen by the main camera: enter and exit once each, and a click.
TEST_F(IgniterScenes, PointerEntersLeavesAndClicksAColliderThroughTheCamera) {
    Engine::Screen::Of(*world).SetResolution(800, 600);
    auto* camera = Make("Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Engine::Camera>();
    auto* box = Make("Box");
    box->GetTransform().SetPosition({0, 0, 5});
    box->AddComponent<Engine::BoxCollider>();
    Triggered<IgniterMouseEnter>(box, "enter");
    Triggered<IgniterMouseExit>(box, "exit");
    Triggered<IgniterMouseLeftClick>(box, "click");
    world->GetSceneManager().NotifyLoaded(*world->ActiveScene(), Engine::LoadSceneMode::Single);
    ASSERT_NE(HookCamera::Instance(), nullptr);
    RunFrames(1);
    input->MoveMouse({400, 300});  // the middle of the screen: the box
    RunFrames(2);
    input->PressMouse(0);
    RunFrames(1);
    input->ReleaseMouse(0);
    RunFrames(1);
    input->MoveMouse({10, 10});  // a corner: nothing there
    RunFrames(2);
    EXPECT_EQ(journal, (Journal{"enter@Box", "click@Box", "exit@Box"}));
}
