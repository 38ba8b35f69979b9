// Steady frames of characters allocate nothing: steering, tank, turning in place, walking to a
// point, following and dashing reuse what they have.

#include "CharacterFixture.h"
#include "support/AllocationCounter.h"

using namespace Storyloom::Characters;
using Testing::CharacterTest;

// Gives characters in lanes 5 apart one movement order each, lets the orders take hold, then
// counts the allocations of each of 40 world steps on its own. The orders are given once and must
// outlast the count.
TEST_F(CharacterTest, SteadyFramesOfMovingCharactersAllocateNothing) {
    Character* steering = MakeCharacter({0, 0.05f, 0}, "Steering");
    Character* tank = MakeCharacter({5, 0.05f, 0}, "Tank");
    Character* turning = MakeCharacter({10, 0.05f, 0}, "Turning");
    Character* walking = MakeCharacter({15, 0.05f, 0}, "Walking");
    Character* leader = MakeCharacter({20, 0.05f, 10}, "Leader");
    Character* follower = MakeCharacter({20, 0.05f, 0}, "Follower");
    Character* dasher = MakeCharacter({25, 0.05f, 0}, "Dasher");
    Settle();
    steering->characterLocomotion.SetDirectionalDirection({0, 0, 1});
    tank->characterLocomotion.SetTankDirection({0, 0, 1}, 0.3f);
    turning->characterLocomotion.SetRotation({-1, 0, -1});
    // 60 ahead, too far to reach within the frames below, so the walk never ends mid-count.
    walking->characterLocomotion.SetTarget({15, 0, 60}, nullptr, 0.1f);
    leader->characterLocomotion.SetDirectionalDirection({0, 0, 1});
    follower->characterLocomotion.FollowTarget(&leader->GetTransform(), 1.5f, 2.5f);
    dasher->Dash({0, 0, 1}, 20.0f, 1.0f, 10.0f);
    // First-use allocations of the new orders may fall in these frames, which are not counted.
    RunFrames(5);
    for (int f = 0; f < 40; ++f) {
        Testing::AllocationScope scope;
        world->Step(1.0f / 60.0f);
        EXPECT_EQ(scope.Count(), 0u) << "frame " << f;
    }
    // Shows that the counted frames really included a running dash.
    EXPECT_TRUE(dasher->characterLocomotion.currentLocomotionSystem->isDashing);
}
