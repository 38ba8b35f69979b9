#include <gtest/gtest.h>

#include "../TestActions.h"
#include "platform/math/Rotation.h"
#include "storyloom/core/catalogue/ActionsTransform.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;

namespace {

constexpr float kNear = 1e-4f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = kNear) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
// Same rotation (q and -q alike).
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, float degrees = 0.01f) {
    EXPECT_LE(Engine::Angle(actual, expected), degrees);
}

TargetSceneObject Fixed(Engine::SceneObject* o) {
    TargetSceneObject t;
    t.sceneObject = Engine::Ref<Engine::SceneObject>(o);
    return t;
}
TargetPosition Point(const glm::vec3& p) {
    TargetPosition t;
    t.targetPosition = p;
    return t;
}

class Transforms : public Testing::TestWorld {
public:
    Transforms() {
        crate = Make("Crate");
        list = Testing::MakeActions(*world, "Moves");
    }
    template <class T>
    T* Add() {
        T* a = Testing::AddAction<T>(*list);
        if constexpr (std::is_base_of_v<TimedTransformAction, T>) a->target = Fixed(crate);
        return a;
    }
    // Frames until the list is idle (at most `limit`).
    int RunUntilIdle(int limit = 500) {
        int frames = 0;
        while (list->GetList()->isExecuting && frames < limit) {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }
    Engine::SceneObject* crate = nullptr;
    Actions* list = nullptr;
};

}  // namespace

TEST_F(Transforms, MoveOfNoDurationEndsOnItsFirstFrameAtTheEnd) {
    auto* move = Add<ActionTransformMove>();
    move->moveTo = Point({4, 0, 3});
    move->duration = Storyloom::Variables::NumberProperty(0.0f);
    list->Execute();
    ExpectNear(crate->GetTransform().Position(), {4, 0, 3});
    ExpectSameRotation(crate->GetTransform().Rotation(), Engine::LookRotation({4, 0, 3}));
    EXPECT_EQ(RunUntilIdle(), 1);
}

// A linear move of 1 s at 0.1 s a frame, stopped after half a second, stays half-way; run again,
// it starts from there and ends at the end.
TEST_F(Transforms, MoveStoppedHalfWayStaysThereAndTheNextRunStartsThere) {
    dt = 0.1f;
    auto* move = Add<ActionTransformMove>();
    move->moveTo = Point({10, 0, 0});
    move->rotate = false;
    move->easing = Easing::EaseType::Linear;
    list->Execute();
    RunFrames(5);
    const glm::vec3 half = crate->GetTransform().Position();
    ExpectNear(half, {5, 0, 0}, 1e-3f);
    list->Stop();
    RunFrames(10);
    ExpectNear(crate->GetTransform().Position(), half);
    EXPECT_FALSE(list->GetList()->isExecuting);

    list->Execute();
    ExpectNear(crate->GetTransform().Position(), half);  // t = 0 of the new run
    RunFrames(5);
    ExpectNear(crate->GetTransform().Position(), {7.5f, 0, 0}, 1e-3f);
    RunUntilIdle();
    ExpectNear(crate->GetTransform().Position(), {10, 0, 0});
}

// Frames of 0.3 s never land on the end of a 1 s move: the last blended frame is at 0.9 s, and
// the end pose is set exactly, the rotation included.
TEST_F(Transforms, MoveWithRotateEndsExactlyOnItsEndPose) {
    dt = 0.3f;
    auto* move = Add<ActionTransformMove>();
    move->moveTo = Point({0, 0, -6});
    move->easing = Easing::EaseType::Linear;
    crate->GetTransform().SetRotation(Engine::Euler(0, 90, 0));
    list->Execute();
    RunUntilIdle();
    ExpectNear(crate->GetTransform().Position(), {0, 0, -6});
    ExpectSameRotation(crate->GetTransform().Rotation(), Engine::LookRotation({0, 0, -1}), 1e-3f);
}

// Curves that overshoot take the object past the end and back: the blend is not clamped.
TEST_F(Transforms, MoveFollowsAnOvershootingCurvePastTheEnd) {
    dt = 0.05f;
    auto* move = Add<ActionTransformMove>();
    move->moveTo = Point({10, 0, 0});
    move->rotate = false;
    move->easing = Easing::EaseType::BackOut;
    list->Execute();
    float farthest = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        RunFrames(1);
        farthest = std::max(farthest, crate->GetTransform().Position().x);
    }
    EXPECT_GT(farthest, 10.5f);
    ExpectNear(crate->GetTransform().Position(), {10, 0, 0});
}

TEST_F(Transforms, RotationsEndOnTheirEndRotation) {
    struct Case {
        const char* what;
        glm::vec3 start;  // Euler
        std::function<void(Transforms&)> add;
        glm::quat end;
    };
    const Case cases[] = {
        {"rotate in self space turns by the angles",
         {0, 90, 0},
         [](Transforms& t) {
             t.Add<ActionTransformRotate>()->rotation = {0, 45, 0};
         },
         Engine::Euler(0, 135, 0)},
        {"rotate in world space turns to the angles",
         {0, 90, 0},
         [](Transforms& t) {
             auto* r = t.Add<ActionTransformRotate>();
             r->rotation = {0, 45, 0};
             r->space = Engine::Space::World;
         },
         Engine::Euler(0, 45, 0)},
        {"rotate towards faces the point",
         {0, 0, 0},
         [](Transforms& t) {
             t.Add<ActionTransformRotateTowards>()->lookAt = Point({-3, 0, 0});
         },
         Engine::LookRotation({-1, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->GetList()->actions.clear();
        crate->GetTransform().SetRotation(Engine::Euler(c.start));
        c.add(*this);
        list->Execute();
        RunFrames(25);  // half of the default second: QuadInOut is half-way too
        ExpectSameRotation(crate->GetTransform().Rotation(),
                           Engine::Slerp(Engine::Euler(c.start), c.end, 0.5f), 2.0f);
        RunUntilIdle();
        ExpectSameRotation(crate->GetTransform().Rotation(), c.end, 1e-3f);
    }
}

// A target destroyed mid-way ends the run at the next frame. The list's own object destroyed
// mid-way does not: the run goes on to its end, the move reaching its end point.
TEST_F(Transforms, MoveEndsWhenItsTargetIsDestroyedAndGoesOnWithoutItsOwnObject) {
    for (bool ownObject : {false, true}) {
        SCOPED_TRACE(ownObject ? "own object destroyed" : "target destroyed");
        crate = Make("Crate");
        list = Testing::MakeActions(*world, "Moves");
        int finished = 0;
        list->onFinish.Subscribe([&] { ++finished; });
        auto* move = Add<ActionTransformMove>();
        move->moveTo = Point({10, 0, 0});
        list->Execute();
        RunFrames(3);
        world->Destroy(ownObject ? list->GetSceneObject() : crate);
        // Destroyed at the end of this frame; the next one sees it gone and ends the move.
        RunFrames(3);
        if (ownObject) {
            RunFrames(50);
            ExpectNear(crate->GetTransform().Position(), {10, 0, 0});
        } else {
            EXPECT_EQ(finished, 1);
        }
    }
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(Transforms, LookAtKeepsOnlyTheTurnsNotFrozen) {
    struct Case {
        glm::vec3 freeze;
        glm::vec3 forward;  // expected
    };
    const glm::vec3 point{3, 5, 4};
    const Case cases[] = {
        {{1, 0, 1}, glm::normalize(glm::vec3(3, 0, 4))},  // the default: upright, heading only
        {{0, 0, 0}, glm::normalize(point)},               // nothing frozen: faces the point
        {{1e-9f, 0, 0}, glm::normalize(point)},           // a component that is zero within tolerance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "freeze " << c.freeze.x << " " << c.freeze.y << " " << c.freeze.z);
        crate->GetTransform().SetRotation(Engine::Euler(20, 0, 30));
        auto* look = Add<ActionLookAt>();
        look->target = Fixed(crate);
        look->lookAtPosition = Point(point);
        look->freezeRotation = c.freeze;
        EXPECT_TRUE(look->InstantExecute(nullptr, {}, 0));
        ExpectNear(crate->GetTransform().Forward(), c.forward);
        if (c.freeze.x == 1) ExpectNear(crate->GetTransform().Up(), {0, 1, 0});
    }
}

// Parent first, then position (local to the new parent), then rotation and scale.
TEST_F(Transforms, TransformSetsParentThenPositionRotationAndScale) {
    auto* shelf = Make("Shelf");
    shelf->GetTransform().SetPosition({10, 0, 0});
    auto* set = Add<ActionTransform>();
    set->target = Fixed(crate);
    set->changeParent = ActionTransform::PARENT::ChangeParent;
    set->newParent = Fixed(shelf);
    set->changePosition = true;
    set->positionRelativity = ActionTransform::RELATIVE::Local;
    set->position = Point({0, 1, 0});
    set->changeRotation = true;
    set->rotation = {0, 90, 0};
    set->changeScale = true;
    set->scale = {2, 2, 2};
    list->Execute();
    EXPECT_EQ(crate->GetTransform().Parent(), &shelf->GetTransform());
    ExpectNear(crate->GetTransform().Position(), {10, 1, 0});
    ExpectSameRotation(crate->GetTransform().Rotation(), Engine::Euler(0, 90, 0));
    ExpectNear(crate->GetTransform().LocalScale(), {2, 2, 2});

    set->changeParent = ActionTransform::PARENT::ClearParent;
    set->positionRelativity = ActionTransform::RELATIVE::Global;
    set->changeRotation = set->changeScale = false;
    list->Execute();
    EXPECT_EQ(crate->GetTransform().Parent(), nullptr);
    ExpectNear(crate->GetTransform().Position(), {0, 1, 0});
}

// A target that resolves to nothing: the list goes on and finishes.
TEST_F(Transforms, MissingTargetsDoNothingAndFinish) {
    Add<ActionTransform>()->changePosition = true;  // the player: there is none
    Add<ActionLookAt>();
    Add<ActionTransformMove>()->target = TargetSceneObject();
    Add<ActionTransformRotate>()->target = TargetSceneObject();
    Add<ActionTransformRotateTowards>()->target = TargetSceneObject();
    list->Execute();
    EXPECT_LE(RunUntilIdle(), 4);
    EXPECT_FALSE(list->GetList()->isExecuting);
}
