// The behaviour actions, run through real action lists, and the distance and angle conditions.
#include <gtest/gtest.h>

#include <cmath>

#include "BehaviorFixture.h"
#include "storyloom/behavior/BehaviorActions.h"
#include "storyloom/core/hooks/IHook.h"

using namespace Storyloom::Behavior;
using Storyloom::Core::TargetSceneObject;

namespace {

// Runs behaviour actions through real action lists and checks the distance and angle conditions
// directly. RunAction puts an action and its list on one new object, lets the caller fill in the
// action, then executes the list; On uses it to aim an action at a Behavior's object. The tests
// then read the Behavior's fields, some at once and some after further frames. The condition tests
// need no list: they move or destroy the player and call Check with the guard as invoker.
class BehaviorActions : public Testing::BehaviorFixture {
protected:
    /// Runs one action in a list, with `invoker`.
    template <class A>
    A* RunAction(Engine::SceneObject* invoker, const std::function<void(A&)>& set) {
        Engine::SceneObject* object = Make("List");
        auto* action = object->AddComponent<A>();
        set(*action);
        auto* actions = object->AddComponent<Storyloom::Core::Actions>();
        actions->GetList()->actions.push_back(Engine::Ref<Storyloom::Core::IAction>(action));
        // The setup callback has already run, so the action executes with its target in place.
        // Callers read the effects right after this returns, without running a frame.
        actions->Execute(invoker, {});
        return action;
    }
    // The invoker is null here, so the action has only its own scene object field to find the
    // Behavior by.
    template <class A>
    void On(Behavior* target) {
        RunAction<A>(nullptr, [target](A& a) {
            a.behavior.sceneObject = Engine::Ref<Engine::SceneObject>(target->GetSceneObject());
        });
    }
};

TEST_F(BehaviorActions, StartStopAndResetTheTargetsBehaviour) {
    Node* leaf = Leaf("Count", "T");
    auto* pattern = leaf->GetSceneObject()->GetComponent<Storyloom::Core::ConditionPattern>();
    // A hundred entries keep the index from wrapping, so patternIndex counts the ticks: 2 after
    // two frames, still 2 while stopped, 3 after the restart. The Running decorator around the
    // leaf keeps the graph from completing.
    pattern->pattern.assign(100, Storyloom::Core::ConditionPattern::Value::True);
    Behavior* guard = Character("Guard", Graph(Decorate<NodeDecoratorRunning>("Keep", leaf)));
    RunFrames(2);
    EXPECT_EQ(pattern->patternIndex, 2);
    On<ActionStopBehavior>(guard);
    RunFrames(2);
    EXPECT_FALSE(guard->isExecuting);
    EXPECT_EQ(pattern->patternIndex, 2) << "idle: no ticks";
    On<ActionStartBehavior>(guard);
    EXPECT_TRUE(guard->isExecuting);
    EXPECT_TRUE(guard->resetStates);
    RunFrames(1);
    EXPECT_EQ(pattern->patternIndex, 3);
    On<ActionResetBehavior>(guard);
    // The reset is only requested here; the next tick carries it out and clears the flag.
    EXPECT_TRUE(guard->resetStates);
    RunFrames(1);
    EXPECT_FALSE(guard->resetStates);
}

TEST_F(BehaviorActions, ForceUpdateTicksAStoppedBehaviourAndAppliesOnComplete) {
    // The frame takes the F and stops the behaviour, which leaves the T for the forced tick.
    Behavior* guard = Character("Guard", Graph(Leaf("Look", "FT")), Behavior::OnComplete::RepeatWhileSuccess);
    RunFrames(1);
    EXPECT_FALSE(guard->isExecuting) << "the first tick failed";
    On<ActionForceUpdateBehavior>(guard);
    EXPECT_TRUE(guard->isExecuting) << "the forced tick succeeded: repeat while success";
}

TEST_F(BehaviorActions, SetUpdateSwitchesBetweenEveryFrameAndAFrequency) {
    Behavior* guard = Character("Guard", Graph(Leaf("Look", "T")));
    // The update field is left at its default, which the expectation below shows to be
    // SetFrequency.
    RunAction<ActionSetUpdateBehavior>(nullptr, [guard](ActionSetUpdateBehavior& a) {
        a.behavior.sceneObject = Engine::Ref<Engine::SceneObject>(guard->GetSceneObject());
        a.frequency = 4;
    });
    EXPECT_EQ(guard->update, Behavior::UpdateTime::SetFrequency);
    EXPECT_EQ(guard->frequency, 4);
    RunAction<ActionSetUpdateBehavior>(nullptr, [guard](ActionSetUpdateBehavior& a) {
        a.behavior.sceneObject = Engine::Ref<Engine::SceneObject>(guard->GetSceneObject());
        a.update = Behavior::UpdateTime::EveryFrame;
        a.frequency = 9;
    });
    EXPECT_EQ(guard->update, Behavior::UpdateTime::EveryFrame);
    EXPECT_EQ(guard->frequency, 4) << "EveryFrame leaves the frequency alone";
}

TEST_F(BehaviorActions, WithoutBehaviourTheyDoNothingAndTheListGoesOn) {
    Engine::SceneObject* plain = Make("Plain");
    auto* action = RunAction<ActionForceUpdateBehavior>(nullptr, [plain](ActionForceUpdateBehavior& a) {
        a.behavior.sceneObject = Engine::Ref<Engine::SceneObject>(plain);
    });
    // RunAction puts the list on the action's own object, so it can be reached from there. A list
    // still executing would mean that the action never finished.
    EXPECT_FALSE(action->GetSceneObject()->GetComponent<Storyloom::Core::Actions>()->GetList()->isExecuting);
}

class DistanceAndAngle : public Testing::TestWorld {};

TEST_F(DistanceAndAngle, DistanceBelowIsInclusive) {
    Engine::SceneObject* guard = Make("Guard");
    Engine::SceneObject* player = Make("Player");
    player->AddComponent<Storyloom::Core::HookPlayer>();
    auto* condition = Make("Check")->AddComponent<ConditionDistanceBelow>();
    // The limit is the condition's default, 5 units: (3, 4, 0) is exactly 5 away and counts as
    // near, 5.001 does not.
    struct Case {
        glm::vec3 player;
        bool near;
    } cases[] = {{{0, 0, 5}, true},
                 {{3, 4, 0}, true},
                 {{0, 0, 5.001f}, false},
                 {{0, 0, 0}, true},
                 {{-10, 0, 0}, false}};
    for (const Case& c : cases) {
        player->GetTransform().SetPosition(c.player);
        EXPECT_EQ(condition->Check(guard, {}), c.near)
            << c.player.x << "," << c.player.y << "," << c.player.z;
    }
    EXPECT_FALSE(condition->Check(nullptr, {})) << "no invoker: objectA is missing";
    world->DestroyImmediate(player);
    EXPECT_FALSE(condition->Check(guard, {})) << "no player";
}

TEST_F(DistanceAndAngle, RelativeAngleComparesTheFullAngle) {
    Engine::SceneObject* guard = Make("Guard");
    guard->GetTransform().SetPosition({1, 0, 1});
    Engine::SceneObject* player = Make("Player");
    player->AddComponent<Storyloom::Core::HookPlayer>();
    auto* condition = Make("Check")->AddComponent<ConditionRelativeAngle>();
    // The angle is the largest allowed turn to either side of +Z, not a cone split in half: an
    // offset of (4, 0, 0) is 90 degrees off and passes with 90, while (3, 0, -1) is about 108 off
    // and fails. At 45, (4, 0, 4) just passes and (4, 0, 3.9), about 45.7 off, does not.
    struct Case {
        glm::vec3 offset;  ///< from the guard, which looks along +Z
        float angle;
        bool inside;
    } cases[] = {
        {{0, 0, 4}, 90, true},   {{4, 0, 0}, 90, true}, {{-4, 0, 0}, 90, true},    {{0, 0, -4}, 90, false},
        {{3, 0, -1}, 90, false}, {{4, 0, 4}, 45, true}, {{4, 0, 3.9f}, 45, false}, {{4, 0, 4}, 30, false},
    };
    for (const Case& c : cases) {
        // The guard stands away from the origin, so the direction has to be taken from the guard
        // to the player.
        player->GetTransform().SetPosition(glm::vec3(1, 0, 1) + c.offset);
        condition->angle = Storyloom::Variables::NumberProperty(c.angle);
        EXPECT_EQ(condition->Check(guard, {}), c.inside)
            << c.offset.x << "," << c.offset.z << " within " << c.angle;
    }
    world->DestroyImmediate(player);
    EXPECT_FALSE(condition->Check(guard, {}));
}

}  // namespace
