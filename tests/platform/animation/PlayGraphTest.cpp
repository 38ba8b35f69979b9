// Play graphs as the character code builds them: clip players that report done at their end,
// controller players, layer mixers with per-input weights and masks, pass-through mixers, and
// connections that can be undone and refused.
#include <gtest/gtest.h>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/PlayGraph.h"
#include "platform/scene/SceneObject.h"
#include "support/AnimationFixture.h"

namespace {

using namespace Engine;
using Testing::Clip;
using Testing::Layer;
using Testing::State;
using Part = AvatarMaskBodyPart;

class PlayGraphTest : public Testing::AnimationTest {
protected:
    PlayGraphTest() { dt = 0.25f; }
    PlayGraph& Graph() { return AnimationSystem::Of(*world).CreateGraph("Character Graph"); }
};

TEST_F(PlayGraphTest, AClipPlayerIsDoneOnceItsTimeReachesItsDuration) {
    Animator* a = Animated("Hero", nullptr);
    PlayGraph& g = Graph();
    const PlayNode wave = g.CreateClipPlayer(Clip("wave", 1, false));
    g.SetOutput(wave, a);
    g.Play();
    EXPECT_DOUBLE_EQ(g.Duration(wave), 1.0);
    const bool done[] = {false, false, false, true};
    for (bool expected : done) {
        RunFrames(1);
        EXPECT_EQ(g.IsDone(wave), expected) << g.Time(wave);
    }
    // Shortened (a stop with a fade-out), and at half speed.
    g.SetTime(wave, 0.0);
    g.SetDuration(wave, 0.25);
    g.SetSpeed(wave, 0.5);
    RunFrames(1);
    EXPECT_DOUBLE_EQ(g.Time(wave), 0.125);
    EXPECT_FALSE(g.IsDone(wave));
    RunFrames(1);
    EXPECT_TRUE(g.IsDone(wave));
    // A looping clip plays on until told otherwise; a graph that is stopped holds its time.
    const PlayNode loop = g.CreateClipPlayer(Clip("idle", 1, true));
    EXPECT_EQ(g.Duration(loop), PlayGraph::kUnbounded);
    g.Stop();
    RunFrames(2);
    EXPECT_DOUBLE_EQ(g.Time(loop), 0.0);
}

TEST_F(PlayGraphTest, LayerMixerInputsOverrideTheirMaskedPartsByTheirWeight) {
    auto base = std::make_shared<AnimatorController>();
    base->layers = {Layer("Base", 1, {State("Walk", Clip("walk", 1))})};
    Animator* a = Animated("Hero", nullptr);
    PlayGraph& g = Graph();
    // controller → pass-through → layer mixer (input 1: a gesture on the arms at 0.5) → pass-through
    const PlayNode controller = g.CreateControllerPlayer(base);
    const PlayNode statesIn = g.CreateMixer(1);
    const PlayNode gesture = g.CreateLayerMixer(2);
    const PlayNode out = g.CreateMixer(1);
    const PlayNode wave = g.CreateClipPlayer(Clip("wave", 2, false));
    ASSERT_TRUE(g.Connect(controller, statesIn, 0));
    ASSERT_TRUE(g.Connect(statesIn, gesture, 0));
    ASSERT_TRUE(g.Connect(wave, gesture, 1, 0.5f));
    ASSERT_TRUE(g.Connect(gesture, out, 0));
    g.SetLayerMask(gesture, 1, Testing::Mask({Part::LeftArm, Part::RightArm}));
    g.SetOutput(out, a);
    g.Play();
    RunFrames(1);
    EXPECT_FLOAT_EQ(a->ClipWeight("walk", Part::LeftLeg), 1.0f);
    EXPECT_FLOAT_EQ(a->ClipWeight("walk", Part::LeftArm), 0.5f);
    EXPECT_FLOAT_EQ(a->ClipWeight("wave", Part::LeftArm), 0.5f);
    EXPECT_FLOAT_EQ(a->ClipWeight("wave", Part::LeftLeg), 0.0f);
    // Parameter calls reach the graph's controller player; its state advanced with the graph.
    EXPECT_EQ(a->CurrentStateName(0), "Walk");
    EXPECT_EQ(a->Parameters(), g.Controller(controller));
    // In step with another player: the controller's states jump to its time.
    g.SetTime(controller, 0.75);
    EXPECT_FLOAT_EQ(a->Parameters()->NormalizedTime(0), 0.75f);

    g.SetInputWeight(gesture, 1, 1.0f);
    RunFrames(1);
    EXPECT_FLOAT_EQ(a->ClipWeight("walk", Part::LeftArm), 0.0f);
    EXPECT_FLOAT_EQ(a->ClipWeight("wave", Part::LeftArm), 1.0f);

    // A gesture taken out: the chain below is connected straight to the one above.
    g.Disconnect(out, 0);
    g.Disconnect(gesture, 0);
    g.DestroyNode(gesture);
    EXPECT_FALSE(g.IsValid(gesture));
    EXPECT_TRUE(g.Output(wave).IsNull());
    ASSERT_TRUE(g.Connect(statesIn, out, 0));
    RunFrames(1);
    EXPECT_FLOAT_EQ(a->ClipWeight("walk", Part::LeftArm), 1.0f);
    EXPECT_FLOAT_EQ(a->ClipWeight("wave", Part::LeftArm), 0.0f);
}

// The output skips chains of pass-through mixers; each change of weight or connection along
// the chain is seen the next frame.
TEST_F(PlayGraphTest, APassThroughChainFollowsEveryChangeOfItsWeightsAndConnections) {
    Animator* a = Animated("Hero", nullptr);
    PlayGraph& g = Graph();
    const PlayNode walk = g.CreateClipPlayer(Clip("walk", 1, true));
    const PlayNode low = g.CreateMixer(1), mid = g.CreateMixer(1), top = g.CreateMixer(1);
    ASSERT_TRUE(g.Connect(walk, low, 0));
    ASSERT_TRUE(g.Connect(low, mid, 0));
    ASSERT_TRUE(g.Connect(mid, top, 0));
    g.SetOutput(top, a);
    g.Play();
    auto weight = [&] {
        RunFrames(1);
        return a->ClipWeight("walk", Part::Body);
    };
    EXPECT_FLOAT_EQ(weight(), 1.0f);
    g.SetInputWeight(mid, 0, 0.5f);  // no longer a pass-through
    EXPECT_FLOAT_EQ(weight(), 0.5f);
    g.SetInputWeight(low, 0, 0.5f);
    EXPECT_FLOAT_EQ(weight(), 0.25f);
    g.SetInputWeight(mid, 0, 1.0f);
    g.SetInputWeight(low, 0, 1.0f);
    EXPECT_FLOAT_EQ(weight(), 1.0f);
    g.SetInputCount(low, 2);  // two inputs: a mixer that adds, here the clip alone
    EXPECT_FLOAT_EQ(weight(), 1.0f);
    g.SetInputCount(low, 1);
    g.Disconnect(low, 0);  // the chain ends in an empty input
    EXPECT_FLOAT_EQ(weight(), 0.0f);
    ASSERT_TRUE(g.Connect(walk, low, 0));
    EXPECT_FLOAT_EQ(weight(), 1.0f);
    g.DestroyNode(walk);  // its consumer's input empties
    EXPECT_FLOAT_EQ(weight(), 0.0f);
    const PlayNode run = g.CreateClipPlayer(Clip("run", 1, true));
    ASSERT_TRUE(g.Connect(run, low, 0));
    RunFrames(1);
    EXPECT_FLOAT_EQ(a->ClipWeight("run", Part::Body), 1.0f);
}

TEST_F(PlayGraphTest, ConnectionsThatCannotBeMadeAreRefusedAndChangeNothing) {
    PlayGraph& g = Graph();
    const PlayNode clip = g.CreateClipPlayer(Clip("a", 1));
    const PlayNode other = g.CreateClipPlayer(Clip("b", 1));
    const PlayNode mixer = g.CreateMixer(1);
    const PlayNode top = g.CreateMixer(2);
    ASSERT_TRUE(g.Connect(clip, mixer, 0));
    ASSERT_TRUE(g.Connect(mixer, top, 0));
    const PlayNode gone = g.CreateMixer(1);
    g.DestroyNode(gone);
    struct Case {
        PlayNode source, destination;
        int input;
        const char* error;
    };
    const Case cases[] = {
        {other, mixer, 1, "input 1 out of range (the node has 1)"},
        {other, mixer, 0, "input 0 is taken"},
        {clip, top, 1, "the source feeds another node already"},
        {top, top, 1, "the connection would close a loop"},
        {gone, top, 1, "a node that does not exist (destroyed?)"},
    };
    for (const Case& c : cases) {
        Result<void> r = g.Connect(c.source, c.destination, c.input);
        EXPECT_EQ(r.Error(), std::string("Connect: play graph \"Character Graph\": ") + c.error);
    }
    EXPECT_EQ(g.Input(mixer, 0), clip);
    EXPECT_TRUE(g.Output(other).IsNull());
    // A loop through a chain: the top cannot feed the bottom mixer's new input.
    g.SetInputCount(mixer, 2);
    EXPECT_EQ(g.Connect(top, mixer, 1).Error(),
              "Connect: play graph \"Character Graph\": the connection would close a loop");
    // A freed slot is reused with a new generation: the old handle stays invalid.
    const PlayNode reused = g.CreateMixer(1);
    EXPECT_EQ(reused.index, gone.index);
    EXPECT_FALSE(g.IsValid(gone));
}

TEST_F(PlayGraphTest, ADestroyedGraphGivesTheAnimatorBackItsOwnStateMachine) {
    auto own = std::make_shared<AnimatorController>();
    own->layers = {Layer("Base", 1, {State("Idle", Clip("idle", 1))})};
    Animator* a = Animated("Hero", own);
    PlayGraph& g = Graph();
    const PlayNode wave = g.CreateClipPlayer(Clip("wave", 1));
    g.SetOutput(wave, a);
    g.Play();
    Ref<PlayGraph> ref(&g);
    RunFrames(1);
    EXPECT_FLOAT_EQ(a->ClipWeight("wave"), 1.0f);
    EXPECT_FLOAT_EQ(a->ClipWeight("idle"), 0.0f);
    g.Destroy();
    EXPECT_FALSE(ref);
    EXPECT_EQ(a->DrivingGraph(), nullptr);
    RunFrames(1);
    EXPECT_FLOAT_EQ(a->ClipWeight("idle"), 1.0f);
    EXPECT_FLOAT_EQ(a->ClipWeight("wave"), 0.0f);
}

}  // namespace
