// A walking character's model as the animator drives it: the locomotion parameters follow the
// motion frame by frame and settle, jumps and landings reach the state machine, steps are heard
// only from clips blended in enough, the model turns with the extra rotation, and a new model
// keeps what the old one held.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "CharacterFixture.h"
#include "ScenarioRun.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Avatar.h"
#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/characters/CharacterAnimator.h"
#include "storyloom/characters/CharacterAnimatorEvents.h"
#include "storyloom/characters/CharacterAttachments.h"
#include "storyloom/characters/CharacterState.h"
#include "support/AllocationCounter.h"
#include "support/AnimationFixture.h"
#include "support/TempDir.h"

namespace {

using Storyloom::Characters::Character;
using Storyloom::Characters::CharacterAnimation;
using Storyloom::Characters::CharacterAnimator;
using Storyloom::Characters::CharacterAttachments;
using Storyloom::Characters::CharacterLocomotion;
using Type = Engine::AnimatorControllerParameterType;

// A state machine with every parameter the animator writes and one looping state.
std::shared_ptr<Engine::AnimatorController> LocomotionController() {
    auto c = std::make_shared<Engine::AnimatorController>();
    for (int p = 0; p < CharacterAnimator::PARAM_COUNT; ++p)
        c->parameters.push_back(Testing::Param(
            CharacterAnimator::ParamName(static_cast<CharacterAnimator::Param>(p)), Type::Float));
    c->parameters.push_back(Testing::Param("TimeScale", Type::Float));
    c->parameters.push_back(Testing::Param("Jump", Type::Trigger));
    c->parameters.push_back(Testing::Param("Land", Type::Trigger));
    c->parameters.push_back(Testing::Param("JumpChain", Type::Int));
    c->layers = {Testing::Layer("Base", 1, {Testing::State("Locomotion", Testing::Clip("idle", 1))})};
    return c;
}

// A clip with events: at `time`, `function` is called on the model (with `seconds`, for holds).
struct Cue {
    float time;
    const char* function;
    float seconds = 0;
};
std::shared_ptr<Engine::AnimationClip> ClipWith(const std::string& name, float length, bool loop,
                                                const std::vector<Cue>& cues) {
    auto clip = Testing::Clip(name, length, loop);
    for (const Cue& cue : cues) {
        Engine::AnimationEvent& e = clip->events.emplace_back();
        e.time = cue.time;
        e.functionName = cue.function;
        e.floatParameter = cue.seconds;
    }
    return clip;
}

class CharacterAnimatorTest : public Testing::CharacterTest {
protected:
    CharacterAnimatorTest() { dt = 1.0f / 60; }
    void SetUp() override {
        CharacterTest::SetUp();
        hero = MakeCharacter({0, 0, 0});
        Engine::SceneObject* model = Make("Model", &hero->GetTransform());
        animator = model->AddComponent<Engine::Animator>();
        animator->controller = LocomotionController();
        driver = hero->GetSceneObject()->AddComponent<CharacterAnimator>();
        Settle(40);  // past the least time between two jumps
    }
    float Param(CharacterAnimator::Param p) const {
        return animator->GetFloat(CharacterAnimator::ParamId(p));
    }

    Character* hero = nullptr;
    Engine::Animator* animator = nullptr;
    CharacterAnimator* driver = nullptr;
};

// A default state without a controller for its type is named when the scene is checked, and the
// model plays its own state machine instead.
TEST_F(CharacterAnimatorTest, ADefaultStateWithoutItsControllerIsNamedAndTheModelPlaysItsOwn) {
    Character* other = MakeCharacter({4, 0, 0});
    other->GetSceneObject()->SetActive(false);  // woken once its default state is set
    Engine::Animator* model = Make("Model", &other->GetTransform())->AddComponent<Engine::Animator>();
    model->controller = LocomotionController();
    auto* otherDriver = other->GetSceneObject()->AddComponent<CharacterAnimator>();
    otherDriver->defaultState = std::make_shared<Storyloom::Characters::CharacterState>();
    otherDriver->defaultState->type = Storyloom::Characters::CharacterState::StateType::Locomotion;
    const Engine::Problems problems = Engine::CheckComponents({other->GetSceneObject()});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("defaultState: the character state has no controller for its type Locomotion "
                               "(rtcLocomotion); the model plays its own state machine"),
              std::string::npos)
        << problems[0];
    other->GetSceneObject()->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(model->CurrentStateName(0), "Locomotion");
    EXPECT_NE(model->DrivingGraph(), nullptr);
}

TEST_F(CharacterAnimatorTest, LocomotionParametersFollowTheWalkAndSettle) {
    EXPECT_EQ(driver->animator.Get(), animator);  // found on the model
    EXPECT_EQ(Param(CharacterAnimator::IsGrounded), 1.0f);
    // Running straight ahead: MoveForward and Movement rise every frame to 1; nothing sideways.
    float last = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Loco(hero).SetDirectionalDirection({0, 0, 1});
        RunFrames(1);
        const float forward = Param(CharacterAnimator::MoveForward);
        EXPECT_GE(forward, last - 1e-5f) << frame;
        last = forward;
        EXPECT_EQ(Param(CharacterAnimator::MoveSides), 0.0f) << frame;
    }
    EXPECT_NEAR(Param(CharacterAnimator::MoveForward), 1.0f, 0.02f);
    EXPECT_NEAR(Param(CharacterAnimator::Movement), 1.0f, 0.02f);
    EXPECT_NEAR(Param(CharacterAnimator::NormalY), 1.0f, 1e-4f);
    EXPECT_EQ(animator->GetFloat("TimeScale"), 1.0f);
    // Standing still settles at exactly 0.
    Loco(hero).SetDirectionalDirection({0, 0, 0});
    RunFrames(90);
    EXPECT_EQ(Param(CharacterAnimator::MoveForward), 0.0f);
    EXPECT_EQ(Param(CharacterAnimator::Movement), 0.0f);
}

TEST_F(CharacterAnimatorTest, JumpsAndLandingsReachTheStateMachine) {
    hero->Jump();
    EXPECT_TRUE(animator->GetBool("Jump"));
    EXPECT_EQ(animator->GetInteger("JumpChain"), 1);
    RunFrames(120);  // up and down again: a jump from standing is a short fall
    animator->ResetTrigger("Land");

    // A fall from 6 m lands at more than 10 m/s: full force, decaying with smooth time 2 s
    // (critically damped from rest: (1 + t) e^-t of it after t seconds).
    hero->characterLocomotion.Teleport({0, 6, 0});
    for (int frame = 0; frame < 120 && !animator->GetBool("Land"); ++frame) RunFrames(1);
    ASSERT_TRUE(animator->GetBool("Land"));
    const float force = Param(CharacterAnimator::LandForce);
    EXPECT_GT(force, 0.97f);
    RunFrames(60);
    EXPECT_NEAR(Param(CharacterAnimator::LandForce), force * 2 / std::exp(1.0f), 0.03f);

    // Without procedural landing no trigger fires.
    animator->ResetTrigger("Land");
    driver->useProceduralLanding = false;
    hero->characterLocomotion.Teleport({0, 6, 0});
    RunFrames(120);
    EXPECT_FALSE(animator->GetBool("Land"));
}

TEST_F(CharacterAnimatorTest, StepsAreHeardOnlyFromClipsBlendedInAtLeastFourTenths) {
    auto walk = ClipWith("walk", 1.0f, true, {{0.25f, "Event_LeftStep"}, {0.75f, "Event_RightStep"}});
    std::vector<CharacterLocomotion::STEP> steps;
    hero->onStep.Subscribe([&steps](CharacterLocomotion::STEP s) { steps.push_back(s); });
    driver->SetState(walk, nullptr, 0.3f, 0, 1, CharacterAnimation::Layer::Layer1);
    RunFrames(120);
    EXPECT_TRUE(steps.empty());
    driver->ChangeStateWeight(CharacterAnimation::Layer::Layer1, 0.5f);
    RunFrames(60);
    EXPECT_EQ(steps, (std::vector<CharacterLocomotion::STEP>{CharacterLocomotion::STEP::Left,
                                                             CharacterLocomotion::STEP::Right}));
}

TEST_F(CharacterAnimatorTest, AClipEventHoldsTheCharacterInPlaceForItsTime) {
    auto vault = ClipWith("vault", 2.0f, false, {{0.1f, "Event_KeepPosition", 0.5f}});
    driver->PlayGesture(vault, 1, nullptr, 0, 0);
    using C = CharacterLocomotion::ANIM_CONSTRAINT;
    RunFrames(9);
    EXPECT_EQ(Loco(hero).animatorConstraint, C::KEEP_POSITION);
    RunFrames(24);  // 0.4 s later: still held
    EXPECT_EQ(Loco(hero).animatorConstraint, C::KEEP_POSITION);
    RunFrames(8);
    EXPECT_EQ(Loco(hero).animatorConstraint, C::NONE);
    // The character destroyed while held: the hold ends with it, quietly.
    driver->PlayGesture(vault, 1, nullptr, 0, 0);
    RunFrames(9);
    world->Destroy(hero->GetSceneObject());
    logCapture->Clear();
    RunFrames(40);
    EXPECT_TRUE(logCapture->Errors().empty());
}

TEST_F(CharacterAnimatorTest, TheModelTurnsWithTheExtraRotationAndHidesOnRequest) {
    driver->SetRotationYaw(90);
    RunFrames(6);  // the follower is on its target 0.1 s after it was set
    EXPECT_NEAR(driver->GetCurrentRotation().y, Engine::Euler(0, 90, 0).y, 1e-4f);
    // The model's yaw follows with a one-second smoothing.
    const float early = Engine::EulerAngles(animator->GetTransform().LocalRotation()).y;
    RunFrames(300);
    const float late = Engine::EulerAngles(animator->GetTransform().LocalRotation()).y;
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(early, 60.0f);
    EXPECT_NEAR(late, 90.0f, 0.5f);
    driver->SetVisibility(false);
    EXPECT_FALSE(animator->GetSceneObject()->ActiveSelf());
}

TEST_F(CharacterAnimatorTest, ANewModelKeepsWhatTheOldOneHeldOnTheSameBones) {
    Testing::TempDir dir;
    auto write = [&](const std::string& path, const std::string& text) {
        const auto file = dir.Path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    };
    const std::string avatar = R"({"type": "Engine.Avatar", "fields": {"bones": [
        {"bone": "Hips", "path": "Hips"}, {"bone": "RightHand", "path": "Hips/Hand"}]}})";
    write("Models/Avatar.json", avatar);
    write("Models/Knight.json", R"({"type": "Engine.Template", "objects": [{"name": "Knight", "components": [
        {"type": "Engine.Animator", "fields": {"avatar": "Models/Avatar"}}],
        "children": [{"name": "Hips", "children": [{"name": "Hand", "position": [0.4, 1.2, 0]}]}]}]})");
    write("Models/Sword.json", R"({"type": "Engine.Template", "objects": [{"name": "Sword"}]})");
    Engine::Resources resources(dir.Path());
    // The first model holds a sword; the old model gives way to the knight, sword in hand.
    animator->avatar = resources.Load<Engine::Avatar>("Models/Avatar");
    Engine::SceneObject* hips = Make("Hips", &animator->GetTransform());
    Make("Hand", &hips->GetTransform());
    animator->Rebind();
    RunFrames(1);
    CharacterAttachments* held = driver->GetCharacterAttachments();
    ASSERT_NE(held, nullptr);
    Engine::SceneObject* sword =
        held->Attach(Engine::HumanBodyBones::RightHand, resources.Load<Engine::Template>("Models/Sword"),
                     {0, 0.1f, 0}, Engine::Euler(0, 0, 90), CharacterAttachments::Space::Self);
    ASSERT_NE(sword, nullptr);
    const Engine::Ref<Engine::SceneObject> oldModel(animator->GetSceneObject());
    sword->GetTransform().SetLocalPosition({0.3f, 0, 0});  // knocked aside: it goes back as attached

    driver->ChangeModel(resources.Load<Engine::Template>("Models/Knight"));
    RunFrames(1);
    EXPECT_EQ(oldModel.Get(), nullptr);  // destroyed with the frame
    Engine::Animator* knight = driver->animator.Get();
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->GetSceneObject()->name, "Knight");
    EXPECT_EQ(knight->GetTransform().Parent(), &hero->GetTransform());
    ASSERT_TRUE(sword->IsAlive());
    EXPECT_EQ(sword->GetTransform().Parent(), knight->GetBoneTransform(Engine::HumanBodyBones::RightHand));
    EXPECT_NEAR(glm::length(sword->GetTransform().LocalPosition() - glm::vec3(0, 0.1f, 0)), 0, 1e-5f);
    ASSERT_NE(driver->GetCharacterAttachments(), nullptr);
    EXPECT_EQ(driver->GetCharacterAttachments()->attachments().at(Engine::HumanBodyBones::RightHand).size(),
              1u);
    // The play graph now drives the knight.
    EXPECT_NE(knight->DrivingGraph(), nullptr);
}

}  // namespace

namespace {

// A walking, animated character with a state and a gesture in its play graph allocates nothing
// in steady frames: parameters, followers, the graph and the animation pass reuse what they have.
TEST_F(CharacterAnimatorTest, SteadyFramesOfAnAnimatedCharacterAllocateNothing) {
    driver->SetState(Testing::Clip("carry", 1.0f, true), nullptr, 1, 0.2f, 1,
                     CharacterAnimation::Layer::Layer2);
    driver->PlayGesture(Testing::Clip("wave", 5.0f, false), 1, nullptr, 0.2f, 0.2f);
    Loco(hero).SetDirectionalDirection({0.3f, 0, 1});
    RunFrames(20);
    for (int f = 0; f < 40; ++f) {
        Testing::AllocationScope scope;
        world->Step(1.0f / 60.0f);
        EXPECT_EQ(scope.Count(), 0u) << "frame " << f;
    }
    EXPECT_GT(Param(CharacterAnimator::MoveForward), 0.1f);
}

}  // namespace

namespace {

// A rotation that is not a number (a designer's formula dividing by zero) is ignored: the model
// keeps turning to the last good one, and the locomotion parameters stay numbers.
TEST_F(CharacterAnimatorTest, ARotationThatIsNotANumberNeverReachesTheModel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    driver->SetRotationYaw(40);
    driver->SetRotationPitch(nan);
    driver->SetRotationRoll(nan);
    RunFrames(10);
    driver->SetRotation(glm::quat(nan, nan, nan, nan));
    driver->SetRotationYaw(nan);
    Loco(hero).SetDirectionalDirection({0, 0, 1});
    RunFrames(300);
    const glm::quat turned = animator->GetTransform().LocalRotation();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(std::isfinite(turned[i])) << i;
    EXPECT_NEAR(Engine::EulerAngles(turned).y, 40.0f, 0.5f);
    EXPECT_NEAR(Engine::EulerAngles(driver->GetTargetRotation()).y, 40.0f, 1e-3f);
    EXPECT_GT(Param(CharacterAnimator::MoveForward), 0.5f);
}

}  // namespace

namespace {

// Spans of a clip that overlap hold the character through all of them: the end of an earlier
// span does not let go while a later one still holds.
TEST_F(CharacterAnimatorTest, OverlappingHoldSpansHoldUntilTheLastOneEnds) {
    auto combo = ClipWith("combo", 3.0f, false,
                          {{0.1f, "Event_KeepPosition", 0.5f}, {0.4f, "Event_KeepMovement", 0.5f}});
    driver->PlayGesture(combo, 1, nullptr, 0, 0);
    using C = CharacterLocomotion::ANIM_CONSTRAINT;
    RunFrames(12);  // 0.2 s: the first span holds
    EXPECT_EQ(Loco(hero).animatorConstraint, C::KEEP_POSITION);
    RunFrames(30);  // 0.7 s: the first span is over, the second holds
    EXPECT_EQ(Loco(hero).animatorConstraint, C::KEEP_MOVEMENT);
    RunFrames(15);  // 0.95 s: both are over
    EXPECT_EQ(Loco(hero).animatorConstraint, C::NONE);

    // A span whose length is not a number is a span of none: it lets go of nothing.
    auto slip = ClipWith("slip", 3.0f, false,
                         {{0.1f, "Event_KeepPosition", 0.5f},
                          {0.2f, "Event_KeepPosition", std::numeric_limits<float>::quiet_NaN()}});
    driver->PlayGesture(slip, 1, nullptr, 0, 0);
    RunFrames(24);  // 0.4 s
    EXPECT_EQ(Loco(hero).animatorConstraint, C::KEEP_POSITION);
    RunFrames(18);  // 0.7 s
    EXPECT_EQ(Loco(hero).animatorConstraint, C::NONE);
}

}  // namespace

namespace {

// A prop moved from one hand to the other is held by the second hand only: clearing the first
// hand leaves it be, listeners hear it leave the first, and a new model carries it once.
TEST_F(CharacterAnimatorTest, APropMovedToTheOtherHandIsHeldThereOnly) {
    using Bone = Engine::HumanBodyBones;
    auto avatar = std::make_shared<Engine::Avatar>();
    avatar->bones = {{Bone::Hips, "Hips"}, {Bone::RightHand, "Hips/Right"}, {Bone::LeftHand, "Hips/Left"}};
    animator->avatar = avatar;
    Engine::SceneObject* hips = Make("Hips", &animator->GetTransform());
    Make("Right", &hips->GetTransform());
    Make("Left", &hips->GetTransform());
    animator->Rebind();
    RunFrames(1);
    CharacterAttachments* held = driver->GetCharacterAttachments();
    ASSERT_NE(held, nullptr);
    std::vector<std::pair<Bone, bool>> detached;
    held->onDetach.Subscribe([&detached](const CharacterAttachments::EventData& e) {
        detached.push_back({e.bone, e.isDestroy});
    });
    Engine::SceneObject* torch = Make("Torch");
    held->Attach(Bone::RightHand, torch, {}, {1, 0, 0, 0}, CharacterAttachments::Space::Self);
    held->Attach(Bone::LeftHand, torch, {}, {1, 0, 0, 0}, CharacterAttachments::Space::Self);
    EXPECT_EQ(detached, (std::vector<std::pair<Bone, bool>>{{Bone::RightHand, false}}));
    EXPECT_EQ(held->attachments().count(Bone::RightHand), 0u);
    EXPECT_TRUE(held->Remove(Bone::RightHand).empty());
    RunFrames(1);
    ASSERT_TRUE(torch->IsAlive());
    EXPECT_EQ(torch->GetTransform().Parent(), animator->GetBoneTransform(Bone::LeftHand));

    // A listener that destroys what leaves a hand: the move is dropped, nothing holds it.
    held->onDetach.Subscribe(
        [this](const CharacterAttachments::EventData& e) { world->Destroy(e.attachment); });
    EXPECT_EQ(held->Attach(Bone::RightHand, torch, {}, {1, 0, 0, 0}, CharacterAttachments::Space::Self),
              nullptr);
    EXPECT_TRUE(held->attachments().empty());
}

}  // namespace

namespace {

// The documented locomotion state machine on a scripted hero, run through the runner: it walks
// with footsteps heard, stops, and its jump and landing reach the state machine.
TEST(CharacterAnimatorScenario, AScriptedHeroWalksStopsAndJumpsThroughItsStateMachine) {
    Runner::LoadedScene loaded =
        Runner::LoadSceneFile(Testing::CharacterScene("animated-walk"), "", 0, false);
    ASSERT_TRUE(loaded.Ok()) << (loaded.problems.empty() ? "" : loaded.problems[0]);
    EXPECT_TRUE(loaded.warnings.empty()) << (loaded.warnings.empty() ? "" : loaded.warnings[0]);
    Engine::World& world = *loaded.world;
    Storyloom::Core::DataProviderDefault::SetStore(world, std::make_shared<Engine::MemoryKeyValueStore>());
    Character* hero = world.Find("Hero")->GetComponent<Character>();
    const Engine::Animator* model = world.Find("Model")->GetComponent<Engine::Animator>();
    int steps = 0;
    hero->onStep.Subscribe([&steps](CharacterLocomotion::STEP) { ++steps; });
    std::ostringstream trace, out;
    auto runUntil = [&](float seconds) {
        Runner::RunOptions options;
        options.seconds = seconds - world.GetTime().GameTime();
        Runner::Run(world, options, &trace, out);
    };
    struct Moment {
        float time;
        const char* state;
        bool stepping;  ///< footsteps heard since the moment before
    };
    const Moment moments[] = {
        {1.2f, "Walk", true}, {2.4f, "Idle", true}, {2.8f, "Jump", false}, {4.0f, "Idle", false}};
    for (const Moment& m : moments) {
        steps = 0;
        runUntil(m.time);
        EXPECT_EQ(model->CurrentStateName(0), m.state) << m.time;
        EXPECT_EQ(steps > 0, m.stepping) << m.time;
    }
    const std::string lines = trace.str();
    EXPECT_NE(lines.find("\"kind\":\"character.jump\""), std::string::npos);
    EXPECT_NE(lines.find("\"kind\":\"character.land\""), std::string::npos);
    EXPECT_EQ(world.GetLogger().Count(Engine::LogLevel::Error), 0u);
}

}  // namespace

namespace {

// An animator with no character on its object, or with no state machine to drive, says so once
// (not every frame) and its frame step does nothing; the frame goes on.
TEST_F(CharacterAnimatorTest, AMissingCharacterOrStateMachineIsSaidOnce) {
    logCapture->Clear();
    Engine::SceneObject* lone = Make("Lone");
    Make("Model", &lone->GetTransform())->AddComponent<Engine::Animator>()->controller =
        LocomotionController();
    lone->AddComponent<CharacterAnimator>();
    Character* bare = MakeCharacter({6, 0, 0});  // a character without a model
    bare->GetSceneObject()->AddComponent<CharacterAnimator>();
    RunFrames(5);
    EXPECT_EQ(logCapture->Errors(), (std::vector<std::string>{CharacterAnimator::EXC_NO_CHARACTER,
                                                              CharacterAnimator::EXC_NO_ANIMATOR}));
    EXPECT_TRUE(driver->animator.Get());  // the hero's animator is untouched and runs on
    EXPECT_EQ(Param(CharacterAnimator::IsGrounded), 1.0f);
}

// The animator destroyed on its own takes its play graph and its model with it.
TEST_F(CharacterAnimatorTest, AnAnimatorDestroyedTakesItsGraphAndModelWithIt) {
    const Engine::Ref<Engine::PlayGraph> graph(driver->characterAnimation.Graph());
    const Engine::Ref<Engine::SceneObject> model(animator->GetSceneObject());
    world->Destroy(driver);
    RunFrames(1);
    EXPECT_EQ(graph.Get(), nullptr);
    EXPECT_EQ(model.Get(), nullptr);
    EXPECT_EQ(hero->animator.Get(), nullptr);
}

}  // namespace
