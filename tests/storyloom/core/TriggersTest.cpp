/*
 * Drives triggers from waking to running: which igniter is chosen for the platform, what is warned
 * about, and when key, click, distance and event igniters fire. MakeTrigger builds a sleeping
 * trigger whose item writes to the journal, AddIgniter registers an igniter with it, and Wake
 * activates the object once everything is set. Input and time are fed by hand through the manual
 * source and RunFrames, so each journal entry can be tied to a known frame. Entries read
 * "label@invoker", which also shows whom the trigger passed on.
 */
#include <gtest/gtest.h>

#include <optional>

#include "TestActions.h"
#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/triggers/Igniters.h"
#include "storyloom/core/triggers/Platform.h"
#include "storyloom/core/triggers/Trigger.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using Engine::KeyCode;
using Testing::AddAction;
using Testing::Journal;
using Testing::RecordAction;

namespace {

class Triggers : public Testing::TestWorld {
protected:
    // The world's input takes ownership of the source. The raw pointer kept here lets tests press
    // and release keys, and the change is seen by the frames run afterwards.
    Triggers() { input = Engine::Input::Of(*world).SetSource(std::make_unique<Engine::ManualInputSource>()); }

    // A trigger on a new object whose one item runs an Actions recording `label` (with invoker).
    Trigger* MakeTrigger(const std::string& name, const std::string& label, Engine::SceneObject* object = nullptr) {
        // The returned trigger is still asleep, so the caller adds igniters and settings first and
        // then calls Wake. The Actions component sits on an object of its own, so destroying the
        // trigger's object does not destroy it.
        auto* o = object ? object : Make(name);
        o->SetActive(false);  // set everything up before the trigger wakes, as a scene file does
        auto* trigger = o->AddComponent<Trigger>();
        auto* actions = Testing::MakeActions(*world, name + " actions");
        AddAction<RecordAction>(*actions, journal, label);
        trigger->items.push_back({Trigger::ItemOpts::Actions, {}, actions});
        return trigger;
    }
    template <class T>
    T* AddIgniter(Trigger* trigger, int platform = Trigger::ALL_PLATFORMS_KEY) {
        auto* ig = trigger->GetSceneObject()->AddComponent<T>();
        ig->SetEnabled(false);  // igniters do nothing until their trigger enables them
        // With the default key the igniter serves every platform. Without any usable entry, waking
        // would add an IgniterStart and the trigger would run by itself.
        trigger->igniters.Set(platform, ig);
        return ig;
    }
    void Wake(Trigger* t) { t->GetSceneObject()->SetActive(true); }

    Engine::ManualInputSource* input = nullptr;
    // The recording actions hold a reference to this vector, so tests that reuse it clear it
    // between steps.
    Journal journal;
};

}  // namespace

TEST_F(Triggers, WithoutIgnitersItRunsOnItsFirstFrame) {
    Trigger* t = MakeTrigger("T", "ran");
    Wake(t);
    // The fallback igniter is added during waking itself, but it fires only once frames run, so
    // the journal is still empty here. Three frames give a single entry, because it starts the
    // trigger once.
    ASSERT_NE(t->GetSceneObject()->GetComponent<IgniterStart>(), nullptr);
    EXPECT_TRUE(journal.empty());
    RunFrames(3);
    EXPECT_EQ(journal, (Journal{"ran@T"}));
}

// The World's platform setting (Desktop unless set) picks the igniter; nothing is added.
TEST_F(Triggers, ThePlatformEntryIsEnabledAndNothingIsAdded) {
    struct Case {
        std::optional<Platforms> setting;
        int enabled;  // index into the igniters below
    };
    // The unset case has to come first: the cases share one world, and nothing takes a platform
    // setting back once it is made. The indices follow the igniters array below, so 0 is Mobile, 1
    // is Desktop and 2 is Switch.
    const Case cases[] = {
        {std::nullopt, 1}, {Platforms::Desktop, 1}, {Platforms::Mobile, 0}, {Platforms::Switch, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? PlatformName(static_cast<int>(*c.setting)) : "not set");
        if (c.setting) SetCurrentPlatform(*world, *c.setting);
        Trigger* t = MakeTrigger("T", "ran");
        Igniter* igniters[] = {AddIgniter<IgniterKeyDown>(t, static_cast<int>(Platforms::Mobile)),
                               AddIgniter<IgniterKeyUp>(t, static_cast<int>(Platforms::Desktop)),
                               AddIgniter<IgniterWhileKeyDown>(t, static_cast<int>(Platforms::Switch))};
        Wake(t);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(igniters[i]->Enabled(), i == c.enabled) << i;
        EXPECT_EQ(t->GetSceneObject()->GetComponent<IgniterStart>(), nullptr);
        // Nobody set this link in the test. Waking the trigger fills it in on the igniter it
        // enables.
        EXPECT_EQ(igniters[c.enabled]->trigger.Get(), t);
        EXPECT_EQ(Trigger::CURRENT_PLATFORM(), c.setting.value_or(Platforms::Desktop));
        EXPECT_TRUE(log.Warnings().empty()) << log.Warnings()[0];
        // Removed at once, without waiting for a frame, so the next case begins without the old
        // trigger.
        world->DestroyImmediate(t->GetSceneObject());
    }
}

// A trigger that falls back to an IgniterStart nobody declared says so, naming itself, and so do
// keys that are no platform and keys without values. What behaves stays quiet.
TEST_F(Triggers, AnIgniterItWasNotGivenOrAKeyThatIsNoPlatformIsWarnedAbout) {
    const std::string added = ", so an IgniterStart was added: it runs on its first frame";
    const std::string notHere = "has no igniter for Desktop (3) nor one for every platform (-1)" + added;
    struct Case {
        std::vector<int> keys;
        size_t values;  // igniters given, in key order
        std::vector<std::string> warnings;
        bool startAdded;
    };
    // The platform is Desktop (3) throughout. Keys 0 and 7 name other platforms, so the trigger
    // falls back to an IgniterStart; 999 adds a complaint about the key itself ahead of that. With
    // keys -1 and 2 but one value, the pair for -1 is still usable, so there is only the length
    // warning. With 0 and -1, the entry for every platform steps in quietly.
    const Case cases[] = {
        {{}, 0, {"has no igniters" + added}, true},
        {{0}, 1, {notHere}, true},
        {{7}, 1, {notHere}, true},
        {{999},
         1,
         {"igniters.keys[0] is 999, which is no platform (-1 is every platform; 0 to 7 are Editor, Mobile, "
          "tvOS, "
          "Desktop, PS4, XBoxOne, WiiU, Switch)",
          notHere},
         true},
        {{-1, 2}, 1, {"igniters has 2 keys but 1 values: they are read in pairs"}, false},
        {{-1}, 1, {}, false},
        {{3}, 1, {}, false},
        {{0, -1}, 2, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        log.Clear();
        journal.clear();
        Trigger* t = MakeTrigger("T", "ran");
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // Keys and values are filled directly instead of through Set, because some cases need
            // lists of different lengths.
            t->igniters.keys.push_back(c.keys[i]);
            if (i < c.values) {
                auto* ig = t->GetSceneObject()->AddComponent<IgniterKeyDown>();
                ig->SetEnabled(false);
                t->igniters.values.emplace_back(ig);
            }
        }
        Wake(t);
        EXPECT_EQ(log.Warnings(), c.warnings);
        for (const auto& entry : log.Entries()) EXPECT_EQ(entry.object, Engine::LogNameOf(t));
        EXPECT_EQ(t->GetSceneObject()->GetComponent<IgniterStart>() != nullptr, c.startAdded);
        RunFrames(2);
        // No key is ever pressed, so the IgniterKeyDown components stay silent and an entry can
        // come only from the added IgniterStart.
        EXPECT_EQ(journal, c.startAdded ? Journal{"ran@T"} : Journal{});
        world->DestroyImmediate(t->GetSceneObject());
    }
}

// An igniter whose trigger (set in the file) does not list it is never enabled by that trigger.
TEST_F(Triggers, AnIgniterItsTriggerDoesNotListIsWarnedAbout) {
    Trigger* t = MakeTrigger("T", "ran");
    auto* listed = AddIgniter<IgniterKeyDown>(t);
    listed->trigger = t;
    auto* stray = t->GetSceneObject()->AddComponent<IgniterKeyUp>();
    stray->SetEnabled(false);
    // The stray igniter points at the trigger, but the trigger's igniters have no entry for it.
    // The link has to exist in both directions for the igniter to work, and the warning is logged
    // under the igniter's name, not the trigger's.
    stray->trigger = t;
    Wake(t);
    ASSERT_EQ(log.Warnings(),
              (std::vector<std::string>{"its trigger (" + Engine::LogNameOf(t) +
                                        ") does not list it among its igniters, so it never enables it"}));
    EXPECT_EQ(log.Entries()[0].object, Engine::LogNameOf(stray));
    EXPECT_TRUE(listed->Enabled());
    EXPECT_FALSE(stray->Enabled());
}

TEST_F(Triggers, DistanceToThePlayerRule) {
    struct Case {
        const char* name;
        bool player;
        float distance;
        bool runs;
    };
    // The limit is inclusive, so 5 still runs and 5.0001 does not. Without a player there is
    // nothing to measure against, and the rule lets the trigger run.
    const Case cases[] = {{"exactly at the limit", true, 5.0f, true},
                          {"a hair further", true, 5.0001f, false},
                          {"no player", false, 100.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        Engine::SceneObject* player = nullptr;
        if (c.player) {
            player = Make("Player");
            player->AddComponent<HookPlayer>();
            player->GetTransform().SetPosition({c.distance, 0, 0});
        }
        Trigger* t = MakeTrigger("T", "ran");
        // This igniter waits to be called, and having one keeps waking from adding an IgniterStart
        // that would run the trigger on its own.
        AddIgniter<IgniterInvoke>(t);
        // Only the rule is switched on here. The limit keeps its default, which the cases show to
        // be 5.
        t->minDistance = true;
        Wake(t);
        t->Execute();
        EXPECT_EQ(!journal.empty(), c.runs);
        world->Destroy(t->GetSceneObject());
        if (player) world->Destroy(player);
        // Destruction takes effect with the frame. Without it, the player of the second case would
        // still be found in the "no player" case.
        RunFrames(1);
    }
}

TEST_F(Triggers, KeyHoldFiresStrictlyAfterTheHoldTime) {
    dt = 0.25f;  // times are exact in binary: 0.25, 0.5, 0.75 ...
    for (ReleaseType mode : {ReleaseType::OnKeyUp, ReleaseType::OnTimeout}) {
        SCOPED_TRACE(mode == ReleaseType::OnKeyUp ? "on release" : "on timeout");
        Trigger* t = MakeTrigger("Hold", "held");
        auto* hold = AddIgniter<IgniterKeyHold>(t);
        hold->keyCode = KeyCode::E;
        hold->execute = mode;
        Wake(t);
        RunFrames(1);
        // Pressed at the first of these frames and held 0.75 s: the timeout form fires then, the
        // release form when the key comes up a frame later.
        journal.clear();
        input->Press(KeyCode::E);
        // With a hold time of 0.5 s, the press is seen in the first frame and the key has been
        // down for 0.25, 0.5 and 0.75 s in the next three. At 0.5 the limit is only reached, not
        // passed, so the timeout form fires in the fourth frame.
        RunFrames(4);
        EXPECT_EQ(journal.size(), mode == ReleaseType::OnTimeout ? 1u : 0u);
        input->Release(KeyCode::E);
        RunFrames(1);
        // One entry for both modes: the release form has just fired, and the timeout form must not
        // fire a second time when the key comes up.
        EXPECT_EQ(journal, (Journal{"held@Hold"}));
        // Exactly at the hold time, released: nothing for either mode.
        journal.clear();
        input->Press(KeyCode::E);
        RunFrames(2);
        // The press is seen in the first of the two frames and the release in the frame after
        // them, so the key was down for exactly 2 x 0.25 = 0.5 s.
        input->Release(KeyCode::E);
        RunFrames(1);
        EXPECT_TRUE(journal.empty());
        // On timeout it fires once per press even when the key stays down.
        if (mode == ReleaseType::OnTimeout) {
            input->Press(KeyCode::E);
            RunFrames(10);
            EXPECT_EQ(journal, (Journal{"held@Hold"}));
            input->Release(KeyCode::E);
            RunFrames(1);
        }
        world->Destroy(t->GetSceneObject());
        RunFrames(1);
    }
}

TEST_F(Triggers, DoubleClickWithinHalfASecond) {
    dt = 0.1f;
    Trigger* t = MakeTrigger("Button", "double");
    auto* click = AddIgniter<IgniterMouseLeftClick>(t);
    click->clickType = ClickType::DoubleClick;
    Wake(t);
    Engine::PointerEventData data;
    data.button = Engine::PointerButton::Left;
    RunFrames(1);
    // Clicks are handed straight to the igniter, so only the frames run between them, at 0.1 s
    // each, decide how far apart they are.
    click->OnPointerClick(data);  // sets the time
    RunFrames(3);
    click->OnPointerClick(data);  // 0.3 s later: fires
    RunFrames(1);
    click->OnPointerClick(data);  // 0.4 s after the first: fires again
    RunFrames(5);
    click->OnPointerClick(data);  // 0.9 s: only sets the time
    // This click comes no time at all after a left click, so it would count as a double click if
    // the button were not checked.
    data.button = Engine::PointerButton::Right;
    click->OnPointerClick(data);  // another button: ignored
    EXPECT_EQ(journal, (Journal{"double@Button", "double@Button"}));
}

TEST_F(Triggers, EventReceiveHandsOnTheInvokerAndUnsubscribesWhenDestroyed) {
    Trigger* t = MakeTrigger("Listener", "heard");
    auto* receive = AddIgniter<IgniterEventReceive>(t);
    receive->eventName = "Door Open";
    Wake(t);
    RunFrames(1);  // subscribes on its first frame
    auto* bus = EventDispatchManager::Instance();
    bus->Dispatch("door-open", Make("Guard"));
    // The invoker is the object sent with the event, Guard, and not the listener's own object. The
    // event name also matches although it is written differently on each side.
    EXPECT_EQ(journal, (Journal{"heard@Guard"}));
    EXPECT_EQ(bus->ListenerCount("door-open"), 1u);
    world->Destroy(t->GetSceneObject());
    RunFrames(1);
    EXPECT_EQ(bus->ListenerCount("door-open"), 0u);
}

TEST_F(Triggers, NoUnsubscriptionAttemptWhileQuitting) {
    Trigger* t = MakeTrigger("Listener", "heard");
    AddIgniter<IgniterEventReceive>(t);
    Wake(t);
    RunFrames(1);
    // The bus goes first, so when the listener is destroyed during quitting there is no bus to
    // unsubscribe from, and asking for one must not bring it back.
    world->Destroy(EventDispatchManager::Instance()->GetSceneObject());
    RunFrames(1);
    world->Quit();
    world->Destroy(t->GetSceneObject());
    RunFrames(1);
    EXPECT_EQ(EventDispatchManager::Existing(), nullptr);  // not recreated to unsubscribe
}

TEST_F(Triggers, KeyDownAndItemsOfBothKinds) {
    Trigger* t = MakeTrigger("Door", "actions");
    auto* conditions = Make("C")->AddComponent<Conditions>();
    auto* fallback = Testing::MakeActions(*world, "fallback");
    AddAction<RecordAction>(*fallback, journal, "conditions");
    // The component has no conditions of its own, so running it ends in these default actions.
    conditions->defaultActions = fallback;
    t->items.push_back({Trigger::ItemOpts::Conditions, conditions, {}});
    t->items.push_back({Trigger::ItemOpts::Actions, {}, {}});  // empty item: skipped
    auto* key = AddIgniter<IgniterKeyDown>(t);
    key->keyCode = KeyCode::Space;
    int executes = 0;
    t->onExecute.Subscribe([&](Engine::SceneObject*) { ++executes; });
    Wake(t);
    RunFrames(1);
    input->Press(KeyCode::Space);
    RunFrames(1);
    input->Release(KeyCode::Space);
    RunFrames(2);
    // Items run in list order, and both kinds receive the same invoker. The empty item between
    // runs is passed over without stopping the trigger.
    EXPECT_EQ(journal, (Journal{"actions@Door", "conditions@Door"}));
    // The event is raised once per run of the trigger, not once per item.
    EXPECT_EQ(executes, 1);
    // A disabled trigger refuses to run.
    t->SetEnabled(false);
    // The key was released before, so this is a fresh press that would run the trigger if it were
    // enabled.
    input->Press(KeyCode::Space);
    RunFrames(1);
    EXPECT_EQ(executes, 1);
}
