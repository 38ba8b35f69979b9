// A character's play graph as the animator drives it: gestures fading in and out over their
// clip, cross-fades that hold the old pose, states stacked by layer and faded by weight, entries
// removed without breaking the chain, and the base controller still answering parameters.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/PlayGraph.h"
#include "storyloom/characters/CharacterAnimation.h"
#include "storyloom/characters/CharacterState.h"
#include "support/AnimationFixture.h"

namespace {

using Storyloom::Characters::CharacterAnimation;
using Storyloom::Characters::CharacterState;
using Testing::Clip;
using Layer = CharacterAnimation::Layer;

class CharacterAnimationTest : public Testing::AnimationTest {
protected:
    CharacterAnimationTest() { dt = 0.1f; }
    void SetUp() override {
        base = std::make_shared<Engine::AnimatorController>();
        base->parameters = {Testing::Param("Speed", Engine::AnimatorControllerParameterType::Float)};
        base->layers = {Testing::Layer("Base", 1, {Testing::State("Idle", Clip("idle", 2))})};
        animator = Animated("Hero", base);
        ASSERT_TRUE(animation.Setup(animator).Ok());
    }
    // One frame as the character animator runs it: the graph advances, then the entries update.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            RunFrames(1);
            animation.Update();
        }
    }
    Engine::PlayGraph& Graph() { return *animation.Graph(); }
    // A posture with its own controller and the clip it plays when left.
    static std::shared_ptr<CharacterState> Posture(const std::string& name,
                                                   std::shared_ptr<Engine::AnimationClip> exit) {
        auto state = std::make_shared<CharacterState>();
        state->type = CharacterState::StateType::Other;
        state->rtcOther = std::make_shared<Engine::AnimatorController>();
        state->rtcOther->layers = {Testing::Layer("Base", 1, {Testing::State(name, Clip(name, 1))})};
        state->exitClip = std::move(exit);
        return state;
    }
    float Weight(const CharacterAnimation::AnimEntryBase& e) { return Graph().InputWeight(e.mixer, 1); }
    // The chain below `entry`, one mixer down.
    Engine::PlayNode Below(const CharacterAnimation::AnimEntryBase& e) { return Graph().Input(e.mixer, 0); }

    std::shared_ptr<Engine::AnimatorController> base;
    Engine::Animator* animator = nullptr;
    CharacterAnimation animation;
};

TEST_F(CharacterAnimationTest, AGestureFadesInOverItsStartAndOutOverItsEnd) {
    animation.PlayGesture(Clip("wave", 1.0f, false), nullptr, 0.2f, 0.3f, 1);
    ASSERT_EQ(animation.Gestures().size(), 1u);
    const auto& wave = *animation.Gestures()[0];
    // time: 0.1 … 0.9; fade in to 0.2, full, then out over the last 0.3 s.
    const float expected[] = {0.5f, 1, 1, 1, 1, 1, 1, 2 / 3.0f, 1 / 3.0f};
    for (float w : expected) {
        Step();
        ASSERT_EQ(animation.Gestures().size(), 1u);
        EXPECT_NEAR(Weight(wave), w, 1e-4f) << Graph().Time(wave.player);
    }
    EXPECT_GT(animator->ClipWeight("wave"), 0.0f);  // it reaches the model
    Step();                                         // at its end it is done and goes
    EXPECT_TRUE(animation.Gestures().empty());
    Step(2);
    EXPECT_EQ(animator->ClipWeight("wave"), 0.0f);
    EXPECT_EQ(animator->ClipWeight("idle"), 1.0f);

    // Fades of zero are whole at once; a stop shortens it to now + the fade.
    animation.PlayGesture(Clip("nod", 1.0f, false), nullptr, 0, 0, 1);
    Step();
    EXPECT_EQ(Weight(*animation.Gestures()[0]), 1.0f);
    animation.StopGesture(0.2f);
    EXPECT_NEAR(Graph().Duration(animation.Gestures()[0]->player), 0.3, 1e-6);
    Step(2);
    EXPECT_TRUE(animation.Gestures().empty());
}

TEST_F(CharacterAnimationTest, ACrossFadeNearTheEndHoldsTheOldPoseWhileTheNewOneFadesIn) {
    animation.CrossFadeGesture(Clip("wave", 1.0f, false), nullptr, 0.1f, 0.1f, 1);
    Step(9);  // 0.1 s left
    animation.CrossFadeGesture(Clip("bow", 2.0f, false), nullptr, 0.3f, 0.1f, 1);
    ASSERT_EQ(animation.Gestures().size(), 2u);
    const auto* wave = animation.Gestures()[0].get();
    const auto& bow = *animation.Gestures()[1];
    EXPECT_EQ(Below(bow), wave->mixer);  // the new one stacks on the old
    for (int frame = 0; frame < 2; ++frame) {
        Step();
        ASSERT_EQ(animation.Gestures().size(), 2u) << frame;
        EXPECT_NEAR(Graph().Time(wave->player), 0.9, 1e-6);  // frozen
    }
    Step();  // 0.3 s after the cross-fade: the old one is gone, the new one fully in
    ASSERT_EQ(animation.Gestures().size(), 1u);
    EXPECT_NEAR(Weight(bow), 1.0f, 1e-4f);
    // A plain play stops the others first.
    animation.PlayGesture(Clip("clap", 1.0f, false), nullptr, 0.1f, 0.1f, 1);
    EXPECT_NEAR(Graph().Duration(bow.player), Graph().Time(bow.player) + 0.1, 1e-6);
}

TEST_F(CharacterAnimationTest, StatesStackByLayerAndAReplacedStateEndsAfterItsTransition) {
    animation.SetState(Clip("crouch", 1), nullptr, 1, 0.5f, 1, Layer::Layer1);
    animation.SetState(Clip("aim", 1), nullptr, 1, 0.5f, 1, Layer::Layer3);
    animation.SetState(Clip("limp", 1), nullptr, 1, 0.5f, 1, Layer::Layer2);
    auto layers = [&] {
        std::vector<int> out;
        for (const auto& s : animation.States()) out.push_back(s->layer);
        return out;
    };
    ASSERT_EQ(layers(), (std::vector<int>{2, 1, 0}));
    const auto& states = animation.States();
    EXPECT_EQ(Below(*states[0]), states[1]->mixer);  // aim over limp over crouch
    EXPECT_EQ(Below(*states[1]), states[2]->mixer);

    // Weights rise by a frame's share of the fade and stop on the target.
    const float rising[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f};
    for (float w : rising) {
        Step();
        EXPECT_NEAR(Weight(*states[2]), w, 1e-5f);
    }

    // Another state on layer 2 goes above the old one, which ends 0.5 s later.
    auto* oldLimp = states[1].get();
    animation.SetState(Clip("run-hurt", 1), nullptr, 1, 0.5f, 1, Layer::Layer2);
    ASSERT_EQ(layers(), (std::vector<int>{2, 1, 1, 0}));
    EXPECT_EQ(states[2].get(), oldLimp);
    Step(4);
    EXPECT_EQ(states.size(), 4u);
    Step(2);
    ASSERT_EQ(layers(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Below(*states[1]), states[2]->mixer);  // the chain closed over the gap

    // A reset fades the layer out and removes it; a weight change fades to the new weight.
    animation.ResetState(0.2f, Layer::Layer1);
    animation.ChangeStateWeight(Layer::Layer3, 0.5f);
    Step(2);
    ASSERT_EQ(layers(), (std::vector<int>{2, 1}));
    Step(2);
    EXPECT_NEAR(states[0]->currentWeight, 0.5f, 1e-5f);
    EXPECT_EQ(Below(*states[1]), Graph().Output(animation.RuntimeControllerPlayable()));
    EXPECT_GT(animator->ClipWeight("run-hurt"), 0.0f);

    // Parameters still reach the base controller under all of it.
    animator->SetFloat("Speed", 2.5f);
    EXPECT_EQ(Graph()
                  .Controller(animation.RuntimeControllerPlayable())
                  ->GetFloat(Engine::Animator::StringToHash("Speed")),
              2.5f);
}

TEST_F(CharacterAnimationTest, ACharacterStatePlaysItsControllerWithItsEnterAndExitClips) {
    auto crouch = std::make_shared<CharacterState>();
    crouch->type = CharacterState::StateType::Other;
    crouch->rtcOther = std::make_shared<Engine::AnimatorController>();
    crouch->rtcOther->layers = {Testing::Layer("Base", 1, {Testing::State("Crouch", Clip("crouch", 1))})};
    crouch->enterClip = Clip("kneel", 0.5f, false);
    crouch->exitClip = Clip("rise", 0.5f, false);
    Step(3);
    animation.SetState(crouch, nullptr, 1, 0.25f, 1, Layer::Layer2);
    EXPECT_EQ(animation.GetState(Layer::Layer2), crouch);
    EXPECT_EQ(animation.GetState(Layer::Layer1), nullptr);
    // It starts in step with the base controller, and its enter clip plays as a gesture.
    EXPECT_NEAR(Graph().Time(animation.States()[0]->player),
                Graph().Time(animation.RuntimeControllerPlayable()), 1e-6);
    ASSERT_EQ(animation.Gestures().size(), 1u);
    EXPECT_EQ(Graph().Duration(animation.Gestures()[0]->player), 0.5);
    Step(6);
    EXPECT_TRUE(animation.Gestures().empty());
    animation.ResetState(0.25f, Layer::Layer2);
    ASSERT_EQ(animation.Gestures().size(), 1u);  // the exit clip
    Step(6);
    EXPECT_TRUE(animation.States().empty());
    EXPECT_TRUE(animation.Gestures().empty());

    // A state without a controller for its type sets nothing, and says so.
    auto lying = Posture("lying", nullptr);
    lying->type = CharacterState::StateType::Locomotion;
    logCapture->Clear();
    animation.SetState(lying, nullptr, 1, 0.25f, 1, Layer::Layer1);
    EXPECT_TRUE(animation.States().empty());
    EXPECT_EQ(logCapture->Warnings(),
              (std::vector<std::string>{"SetState: the character state has no controller for its type "
                                        "Locomotion (rtcLocomotion); no state is set"}));

    // Without a controller there is nothing to build on.
    CharacterAnimation bare;
    auto result = bare.Setup(Animated("Nobody", nullptr));
    ASSERT_FALSE(result.Ok());
    EXPECT_EQ(result.Error(), CharacterAnimation::ERR_NORTC);
}

// Leaving a layer while its replaced state is still ending plays the exit clip of the state
// being left: the replaced one played its own when it was replaced, and does not play it again.
TEST_F(CharacterAnimationTest, AResetDuringAReplacementPlaysTheExitOfTheStateBeingLeft) {
    animation.SetState(Posture("crouch", Clip("rise", 0.5f, false)), nullptr, 1, 0.5f, 1, Layer::Layer2);
    Step(2);
    animation.SetState(Posture("prone", Clip("get-up", 1.0f, false)), nullptr, 1, 0.5f, 1, Layer::Layer2);
    Step();  // crouch is rising out and ends in 0.4 s
    animation.ResetState(0.25f, Layer::Layer2);
    Step(3);
    EXPECT_GT(animator->ClipWeight("get-up"), 0.0f);
    EXPECT_EQ(animator->ClipWeight("rise"), 0.0f);
}

// Times and weights that are not numbers (a designer's formula dividing by zero) neither leave
// entries in the graph for ever nor make a weight stick.
TEST_F(CharacterAnimationTest, TimesAndWeightsThatAreNotNumbersNeitherLeakEntriesNorStick) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // A replacement with a transition time that is not a number ends the old state at once.
    animation.SetState(Clip("crouch", 1), nullptr, 1, 0.2f, 1, Layer::Layer1);
    Step(3);
    animation.SetState(Clip("prone", 1), nullptr, 1, nan, 1, Layer::Layer1);
    Step(2);
    ASSERT_EQ(animation.States().size(), 1u);
    EXPECT_EQ(animation.States()[0]->animationClip->name, "prone");
    EXPECT_EQ(Weight(*animation.States()[0]), 1.0f);

    // A weight that is not a number changes nothing; an endless weight counts as full and still
    // fades out when the layer is reset.
    animation.ChangeStateWeight(Layer::Layer1, nan);
    Step();
    EXPECT_EQ(Weight(*animation.States()[0]), 1.0f);
    animation.SetState(Clip("aim", 1), nullptr, inf, 0, 1, Layer::Layer3);
    Step();
    EXPECT_EQ(animation.States()[0]->currentWeight, 1.0f);
    animation.ResetState(0.2f, Layer::Layer3);
    Step(3);
    ASSERT_EQ(animation.States().size(), 1u);

    // A gesture stopped with a fade that is not a number ends at once.
    animation.PlayGesture(Clip("wave", 2.0f, false), nullptr, 0.1f, 0.1f, 1);
    Step();
    animation.StopGesture(nan);
    Step(2);
    EXPECT_TRUE(animation.Gestures().empty());
}

// A gesture played frozen (speed 0) or backwards never reaches its end by itself; stopping it
// still ends it within its fade, so that it does not stay in the graph for ever.
TEST_F(CharacterAnimationTest, AFrozenOrBackwardGestureStillEndsWhenStopped) {
    for (float speed : {0.0f, -1.0f}) {
        animation.PlayGesture(Clip("pose", 1.0f, false), nullptr, 0, 0, speed);
        Step(3);
        ASSERT_EQ(animation.Gestures().size(), 1u) << speed;
        animation.PlayGesture(Clip("wave", 1.0f, false), nullptr, 0, 0.2f, 1);  // stops the others
        Step(3);
        ASSERT_EQ(animation.Gestures().size(), 1u) << speed;
        EXPECT_EQ(animator->ClipWeight("pose"), 0.0f) << speed;
        animation.StopGesture(0);
        Step();
    }
}

// Our graph takes the model over: a graph that drove it before is destroyed, not left running
// unseen beside ours.
TEST_F(CharacterAnimationTest, SettingUpOnAModelDestroysTheGraphThatDroveItBefore) {
    auto crouch = Posture("crouch", nullptr);
    animation.SetState(crouch, nullptr, 1, 0.2f, 1, Layer::Layer1);
    animation.PlayGesture(Clip("wave", 1.0f, false), nullptr, 0.1f, 0.1f, 1);
    Step();
    const Engine::Ref<Engine::PlayGraph> before(animation.Graph());
    CharacterAnimation other;
    ASSERT_TRUE(other.Setup(animator).Ok());
    EXPECT_EQ(before.Get(), nullptr);
    EXPECT_EQ(animator->DrivingGraph(), other.Graph());
    // The one that lost its graph forgets what it played, and takes requests quietly.
    Step();
    EXPECT_EQ(animation.GetState(Layer::Layer1), nullptr);
    animation.PlayGesture(Clip("wave", 1.0f, false), nullptr, 0.1f, 0.1f, 1);
    animation.SetState(Clip("crouch", 1), nullptr, 1, 0.2f, 1, Layer::Layer1);
    Step(2);
    EXPECT_TRUE(animation.Gestures().empty());
    EXPECT_TRUE(animation.States().empty());
}

}  // namespace
