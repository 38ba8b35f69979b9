/*
 * Exercises the core services through a simulated world: singleton managers, the event bus,
 * layered time scale, easing curves, scene hooks, global ids and the serializable dictionary.
 * Tests on the fixture advance time only through RunFrames, and they run a frame after each
 * Destroy or scene unload before checking its effect. Managers are fetched through Instance(),
 * which creates one on demand or adopts one already placed in the scene. The dictionary needs no
 * world, so its test is a plain TEST.
 */
#include <gtest/gtest.h>

#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/services/Easing.h"
#include "storyloom/core/services/SerializableDictionaryBase.h"
#include "storyloom/core/services/EventDispatchManager.h"
#include "storyloom/core/services/RoutinesManager.h"
#include "storyloom/core/services/TimeManager.h"
#include "support/world/TestWorld.h"

#include <regex>

using namespace Storyloom::Core;

namespace {
class Services : public Testing::TestWorld {};
}  // namespace

TEST_F(Services, CreatedOnceHiddenAndSurviveSceneLoadsNotRecreatedWhileQuitting) {
    RoutinesManager* first = RoutinesManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSceneObject()->name, "RoutinesManager(singleton)");
    EXPECT_TRUE(first->GetSceneObject()->GetScene()->IsPersistent());
    EXPECT_EQ(RoutinesManager::Instance(), first);
    world->UnloadScene(*world->ActiveScene());
    RunFrames(1);
    EXPECT_EQ(RoutinesManager::Instance(), first);
    world->Destroy(first->GetSceneObject());
    RunFrames(1);
    // The service is destroyed before Quit, so a null Instance() afterwards shows that asking for
    // it while quitting creates no replacement.
    world->Quit();
    EXPECT_EQ(RoutinesManager::Instance(), nullptr);
    EXPECT_TRUE(RoutinesManager::IsExiting());
}

TEST_F(Services, AServiceInTheSceneIsAdoptedAndADuplicateDoesNotClearIt) {
    auto* placed = Make("Placed")->AddComponent<EventDispatchManager>();
    EXPECT_EQ(EventDispatchManager::Instance(), placed);
    EXPECT_TRUE(placed->GetSceneObject()->GetScene()->IsPersistent());
    auto* duplicate = Make("Duplicate")->AddComponent<EventDispatchManager>();
    // Only the duplicate goes. Its clean-up must not reset the shared instance, which still
    // belongs to the placed one.
    world->Destroy(duplicate->GetSceneObject());
    RunFrames(1);
    EXPECT_EQ(EventDispatchManager::Instance(), placed);
}

TEST_F(Services, EventNamesAreNormalised) {
    auto* bus = EventDispatchManager::Instance();
    std::vector<std::string> got;
    auto token = bus->Subscribe("Door Open", [&](Engine::SceneObject* o) { got.push_back(o ? o->name : "none"); });
    bus->Dispatch("door-open", Make("Player"));
    bus->Dispatch("  DOOR OPEN ", nullptr);
    // Case, outer spaces and the space-or-hyphen difference vanish in the key, but the exclamation
    // mark stays. This is therefore another event, "door-open!", and the subscriber does not hear
    // it.
    bus->Dispatch("door open!", nullptr);
    bus->Unsubscribe("door-open", token);
    bus->Dispatch("door-open", nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"Player", "none"}));
    // Keys stay listed after their last listener leaves, and dispatching to a name nobody
    // subscribed to also adds its key.
    EXPECT_EQ(bus->GetSubscribedKeys(), (std::vector<std::string>{"door-open", "door-open!"}));
}

TEST_F(Services, TimeLayersTheSlowestWins) {
    auto* tm = TimeManager::Instance();
    tm->SetTimeScale(0.5f, 1);
    tm->SetTimeScale(0.2f, 2);
    EXPECT_FLOAT_EQ(world->GetTime().TimeScale(), 0.2f);
    // The physics step shrinks with the scale: a 0.02 step times 0.2 gives 0.004.
    EXPECT_FLOAT_EQ(world->GetTime().FixedDeltaTime(), 0.004f);
    // Setting layer 2 back to 1 leaves layer 1's 0.5 as the smallest value, so the scale rises to
    // 0.5 and not to 1.
    tm->SetTimeScale(1.0f, 2);
    EXPECT_FLOAT_EQ(world->GetTime().TimeScale(), 0.5f);
    tm->SetTimeScale(0.0f, 3);
    EXPECT_FLOAT_EQ(world->GetTime().TimeScale(), 0.0f);
    EXPECT_FLOAT_EQ(world->GetTime().FixedDeltaTime(), 0.01f);  // keeps its last positive value
}

TEST_F(Services, SmoothTimeScaleHalfwayAndLandsOnItsTarget) {
    auto* tm = TimeManager::Instance();
    RunFrames(1);  // the service starts updating
    dt = 0.01f;
    tm->SetSmoothTimeScale(0.5f, 2.0f, 1);
    // Game time runs slower as the scale falls; step until 1 s of game time has passed.
    while (world->GetTime().GameTime() < 0.02f + 1.0f - 1e-4f) RunFrames(1);
    // Half of the 2 s have passed, so the scale is midway between 1 and 0.5. The tolerance is
    // there because frames need not land exactly on that moment.
    EXPECT_NEAR(world->GetTime().TimeScale(), 0.75f, 0.01f);
    while (world->GetTime().GameTime() < 0.02f + 2.1f) RunFrames(1);
    EXPECT_FLOAT_EQ(world->GetTime().TimeScale(), 0.5f);
    EXPECT_FLOAT_EQ(world->GetTime().FixedDeltaTime(), 0.01f);
}

TEST_F(Services, EasingCurves) {
    using E = Easing::EaseType;
    struct Case {
        E type;
        float from, to, t, expected;
    };
    // Curves may leave the range on the way: BackIn at 0.5 is about -0.088 and ElasticOut at 0.5
    // is 1.015625. Time itself is clamped, so 1.5 gives the end value 4 and -1 gives the start
    // value 2. QuadOutIn at 0.25 is halfway through a QuadOut over the first half: 0.75 of 5 is
    // 3.75.
    const Case cases[] = {
        {E::Linear, 0, 10, 0.5f, 5},        {E::QuadIn, 0, 10, 0.5f, 2.5f},   {E::QuadOut, 0, 10, 0.5f, 7.5f},
        {E::QuadInOut, 0, 10, 0.5f, 5},     {E::QuadInOut, 0, 10, 0.25f, 1.25f},
        {E::QuadOutIn, 0, 10, 0.25f, 3.75f}, {E::CubicIn, 0, 1, 0.5f, 0.125f}, {E::QuartIn, 0, 1, 0.5f, 0.0625f},
        {E::QuintIn, 0, 1, 0.5f, 0.03125f},  {E::SineIn, 0, 1, 0.5f, 1.0f - 0.70710678f},
        {E::ExpoIn, 0, 1, 0.5f, 0.03125f},   {E::CircIn, 0, 1, 0.5f, 1.0f - 0.8660254f},
        {E::BackIn, 0, 1, 0.5f, 0.25f * (2.70158f * 0.5f - 1.70158f)},
        {E::BounceOut, 0, 1, 1.0f, 1.0f},    {E::BounceOut, 0, 1, 0.0f, 0.0f},
        {E::BounceOut, 0, 1, 0.5f, 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f},
        {E::ElasticOut, 0, 1, 0.5f, 1.0f + std::pow(2.0f, -5.0f) * std::sin((-0.5f - 0.075f) * 6.2831853f / 0.3f)},
        {E::QuadIn, 2, 4, 1.5f, 4},          {E::QuadIn, 2, 4, -1.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Easing::Name(c.type));
        EXPECT_NEAR(Easing::GetEase(c.type, c.from, c.to, c.t), c.expected, 1e-5f);
    }
    // Every curve starts at `from` and ends exactly at `to`.
    for (int i = 0; i < Easing::EASE_TYPE_COUNT; ++i) {
        // Compared exactly, not nearly, so a curve whose formula only approaches its ends must
        // still return them unrounded.
        EXPECT_EQ(Easing::GetEase(i, 3, 7, 0.0f), 3.0f) << i;
        EXPECT_EQ(Easing::GetEase(i, 3, 7, 1.0f), 7.0f) << i;
    }
    EXPECT_EQ(Easing::GetEase(41, 0, 1, 0.5f), 0.0f);
    EXPECT_EQ(Easing::GetEase(-1, 0, 1, 0.5f), 0.0f);
}

TEST_F(Services, HooksTheLastCreatedWinsAndGetCachesOnlyWhatItFinds) {
    struct Marker : Engine::Component {};
    auto* first = Make("P1")->AddComponent<HookPlayer>();
    auto* second = Make("P2")->AddComponent<HookPlayer>();
    EXPECT_EQ(HookPlayer::Instance(), second);
    EXPECT_EQ(second->Get<Marker>(), nullptr);
    // The failed lookup must leave no entry behind, or the Marker added next would stay hidden by
    // a remembered null.
    EXPECT_TRUE(second->components.empty());
    auto* marker = second->GetSceneObject()->AddComponent<Marker>();
    EXPECT_EQ(second->Get<Marker>(), marker);
    world->Destroy(marker);
    RunFrames(1);
    EXPECT_EQ(second->Get<Marker>(), nullptr);
    world->Destroy(second->GetSceneObject());
    RunFrames(1);
    // The first hook is still alive, yet it does not take over when the latest one goes.
    EXPECT_EQ(HookPlayer::Instance(), nullptr);  // a destroyed hook reads as absent
    EXPECT_EQ(HookCamera::Instance(), nullptr);
    (void)first;
}

TEST_F(Services, GlobalIdIsAssignedOnceInTheGuidForm) {
    auto* fresh = Make("A")->AddComponent<GlobalID>();
    EXPECT_TRUE(std::regex_match(fresh->GetID(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    auto* o = Make("B");
    o->SetActive(false);
    auto* kept = o->AddComponent<GlobalID>();
    // The object is inactive here, so the id is already filled in when it wakes, and waking must
    // keep it.
    kept->gid = "fixed";
    o->SetActive(true);
    EXPECT_EQ(kept->GetID(), "fixed");
    EXPECT_NE(Make("C")->AddComponent<GlobalID>()->GetID(), fresh->GetID());
}

TEST(SerializableDictionary, SurvivesTheArraysRoundTripAndMissingValuesCountAsEmpty) {
    Storyloom::Core::SerializableDictionaryBase<std::string, int> d;
    d.OnBeforeSerialize();
    EXPECT_FALSE(d.keys.has_value());
    d.Add("b", 2);
    d.Add("a", 1);
    EXPECT_THROW(d.Add("a", 3), std::invalid_argument);
    EXPECT_THROW((void)d["missing"], std::out_of_range);
    d.OnBeforeSerialize();
    // Keys come out sorted, not in the order they were added.
    EXPECT_EQ(*d.keys, (std::vector<std::string>{"a", "b"}));
    d.Clear();
    d.keys->push_back("c");  // a key without its value
    // The arrays survived Clear, so they now hold keys a, b, c and values 1, 2. Loading pairs them
    // up, gives "c" the default 0 and then releases the arrays.
    d.OnAfterDeserialize();
    EXPECT_EQ(d.Count(), 3u);
    EXPECT_EQ(d["c"], 0);
    EXPECT_FALSE(d.values.has_value());
}
