/*
 * Resolves scene-object, position and direction targets against one small scene and compares the
 * results with coordinates worked out by hand. SetUp builds that scene, and gtest makes a new
 * fixture for each test, so a test may destroy objects without affecting the next. The position
 * and direction tables fill in several sources on every target and let the kind pick the one that
 * is read. The cases after the tables check the fallbacks: zero for a position, and for a
 * direction either zero or the way to the world origin, depending on what is missing.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "VariablesFixture.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/targets/TargetDirection.h"
#include "storyloom/core/targets/TargetPosition.h"
#include "storyloom/core/targets/TargetSceneObject.h"

using namespace Storyloom::Core;
using Storyloom::Variables::HelperLocalVariable;
using Storyloom::Variables::Variable;
using Storyloom::Variables::VariablesManager;
using Engine::Value;
using Testing::DT;

namespace {

// A scene with a player, a camera, an invoker turned 90° to the right, a marker and variables
// holding an object, a point and a number.
class Targets : public Testing::VariablesWorld {
protected:
    void SetUp() override {
        marker = Make("Marker");
        marker->GetTransform().SetPosition({0, 0, 10});
        // The marker has to exist first, because the global stores a reference to it.
        DesignGlobal(Variable("goal", DT::SceneObject, Value::SceneObject(Engine::Ref<Engine::Object>(marker))));
        DesignGlobal(Variable("spot", DT::Vector3, glm::vec3(5, 0, 0)));
        DesignGlobal(Variable("count", DT::Number, 3));
        player = Make("Player");
        player->GetTransform().SetPosition({0, 0, 4});
        // Half a turn about Y makes the player's forward (0, 0, -1), so an offset of one metre
        // along its own axes takes z from 4 to 3, while along the world axes it goes to 5.
        player->GetTransform().SetRotation(glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
        player->AddComponent<HookPlayer>();
        camera = Make("Camera");
        camera->GetTransform().SetPosition({0, 3, 0});
        camera->AddComponent<HookCamera>();
        invoker = Make("Invoker");
        invoker->GetTransform().SetPosition({1, 0, 0});
        // A quarter turn about Y carries (0, 0, 1) to (1, 0, 0), the forward that DirectionTable
        // expects. An offset along these axes would end at (2, 0, 0), so the position row
        // expecting (1, 0, 1) can tell the two apart.
        invoker->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        AddStore(invoker, {Variable("ally", DT::SceneObject, Value::SceneObject(Engine::Ref<Engine::Object>(player)))});
        AddList(invoker, DT::Vector3, {Variable("0", DT::Vector3, glm::vec3(1, 0, 7))});
    }
    Engine::SceneObject *marker = nullptr, *player = nullptr, *camera = nullptr, *invoker = nullptr;
};

// Compares each component within 1e-4, since rotating and normalising leave small float errors.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

TEST_F(Targets, SceneObjectTable) {
    using T = TargetSceneObject::Target;
    // setup runs on a freshly built target, expected also decides the expected transform, and
    // label serves as both the expected ToString and the failure message.
    struct Case {
        T kind;
        std::function<void(TargetSceneObject&)> setup;
        Engine::SceneObject* expected;
        const char* label;
    };
    auto none = [](TargetSceneObject&) {};
    const Case cases[] = {
        {T::Player, none, player, "Player"},
        {T::Camera, none, camera, "Camera"},
        {T::Invoker, none, invoker, "Invoker"},
        {T::SceneObject, [&](auto& t) { t.sceneObject = Engine::Ref<Engine::SceneObject>(marker); }, marker, "Marker"},
        {T::SceneObject, none, nullptr, "(null)"},
        {T::GlobalVariable, [](auto& t) { t.global.name = "goal"; }, marker, "global[goal]"},
        {T::GlobalVariable, [](auto& t) { t.global.name = "count"; }, nullptr, "global[count]"},
        {T::GlobalVariable, [](auto& t) { t.global.name = "ghost"; }, nullptr, "global[ghost]"},
        {T::LocalVariable,
         [](auto& t) {
             t.local.targetType = HelperLocalVariable::Target::Invoker;
             t.local.name = "ally";
         },
         player, "local[ally]"},
        {T::ListVariable, [](auto& t) { t.list.targetType = Storyloom::Variables::HelperListVariable::Target::Invoker; },
         nullptr, "(unknown)"},  // the list holds a point, not an object
    };
    for (const Case& c : cases) {
        TargetSceneObject t(c.kind);
        c.setup(t);
        EXPECT_EQ(t.GetSceneObject(invoker), c.expected) << c.label;
        // A target that resolves to no object must give a null transform instead of reaching
        // through it.
        EXPECT_EQ(t.GetTransform(invoker), c.expected ? &c.expected->GetTransform() : nullptr) << c.label;
        // ToString gets no invoker, so a variable target is labelled by its name even when nothing
        // resolves: ghost still prints as global[ghost].
        EXPECT_EQ(t.ToString(), c.label);
    }
    EXPECT_EQ(TargetSceneObject(T::Player).GetComponent<HookPlayer>(invoker), player->GetComponent<HookPlayer>());
    EXPECT_TRUE(TargetSceneObject(T::SceneObject).GetComponentsInChildren<HookPlayer>(invoker).empty());
}

// The hook made last wins; a destroyed object, hook or held object resolves to null.
TEST_F(Targets, HooksAndDestroyedObjects) {
    auto* second = Make("Player2");
    second->AddComponent<HookPlayer>();
    EXPECT_EQ(TargetSceneObject(TargetSceneObject::Target::Player).GetSceneObject(nullptr), second);
    TargetSceneObject held(TargetSceneObject::Target::GlobalVariable);
    held.global.name = "goal";
    // Destroyed at once, so the lookup below meets the stale reference with no frame run in
    // between.
    world->DestroyImmediate(marker);
    EXPECT_EQ(held.GetSceneObject(invoker), nullptr);
    world->DestroyImmediate(camera);
    EXPECT_EQ(TargetSceneObject(TargetSceneObject::Target::Camera).GetSceneObject(nullptr), nullptr);
    TargetPosition cameraPoint(TargetPosition::Target::Camera);
    cameraPoint.offset = {1, 1, 1};
    // The offset is dropped along with the missing camera: the result is zero, not (1, 1, 1).
    EXPECT_EQ(cameraPoint.GetPosition(invoker), glm::vec3(0.0f));
    // Zero here differs from a missing variable, which points to the world origin and would give
    // (-1, 0, 0) from this invoker.
    EXPECT_EQ(TargetDirection(TargetDirection::Target::Camera).GetDirection(invoker), glm::vec3(0.0f));
}

TEST_F(Targets, PositionTable) {
    using T = TargetPosition::Target;
    using S = Engine::Space;
    struct Case {
        T kind;
        S space;
        glm::vec3 expected;
        const char* what;
    };
    const glm::vec3 offset(0, 0, 1);  // one metre forward
    // Variable and list rows take the held point as it is: the marker held by goal stays at z 10,
    // while the Transform row adds the offset and reaches 11.
    const Case cases[] = {
        {T::Player, S::World, {0, 0, 5}, "player + offset"},
        {T::Player, S::Self, {0, 0, 3}, "offset along the player's own axes (it faces back)"},
        {T::Camera, S::World, {0, 3, 1}, "camera + offset"},
        {T::Invoker, S::World, {1, 0, 1}, "invoker + offset"},
        {T::Invoker, S::Self, {1, 0, 1}, "invoker: world axes even when self axes are asked"},
        {T::Transform, S::Self, {0, 0, 11}, "transform + offset in its axes"},
        {T::Position, S::World, {7, 8, 9}, "the point, without offset"},
        {T::GlobalVariable, S::World, {0, 0, 10}, "an object held by a global"},
        {T::ListVariable, S::World, {1, 0, 7}, "a point from the list"},
        {T::LocalVariable, S::World, {0, 0, 4}, "an object held by a local"},
    };
    for (const Case& c : cases) {
        TargetPosition t(c.kind);
        t.offset = offset;
        t.targetPosition = {7, 8, 9};
        t.targetTransform = Engine::Ref<Engine::SceneObject>(marker);
        t.global.name = "goal";
        t.local.targetType = HelperLocalVariable::Target::Invoker;
        t.local.name = "ally";
        t.list.targetType = Storyloom::Variables::HelperListVariable::Target::Invoker;
        ExpectNear(t.GetPosition(invoker, c.space), c.expected, c.what);
    }
    TargetPosition number(T::GlobalVariable);
    number.global.name = "count";
    EXPECT_EQ(number.GetPosition(invoker), glm::vec3(0.0f));
    TargetPosition noInvoker(T::Invoker);
    noInvoker.offset = {1, 2, 3};
    EXPECT_EQ(noInvoker.GetPosition(nullptr), glm::vec3(0.0f));
    TargetPosition emptyTransform(T::Transform);
    emptyTransform.offset = {1, 2, 3};
    EXPECT_EQ(emptyTransform.GetPosition(invoker), glm::vec3(0.0f));
    EXPECT_EQ(emptyTransform.ToString(), "(none)");
    EXPECT_EQ(TargetPosition(T::Camera).ToString(), "(unknown)");
    EXPECT_EQ(TargetPosition(T::Position).ToString(), "(0, 0, 0)");

    // Rotations: the player's, a held object's, otherwise the invoker's.
    const glm::quat invokerRotation = invoker->GetTransform().Rotation();
    EXPECT_EQ(TargetPosition(T::Player).GetRotation(invoker), player->GetTransform().Rotation());
    EXPECT_EQ(TargetPosition(T::Camera).GetRotation(invoker), invokerRotation);
    TargetPosition ally(T::LocalVariable);
    ally.local.targetType = HelperLocalVariable::Target::Invoker;
    ally.local.name = "ally";
    EXPECT_EQ(ally.GetRotation(invoker), player->GetTransform().Rotation());
    EXPECT_EQ(number.GetRotation(invoker), invokerRotation);
}

TEST_F(Targets, DirectionTable) {
    using T = TargetDirection::Target;
    struct Case {
        T kind;
        glm::vec3 expected;
        const char* what;
    };
    // From the invoker at (1, 0, 0) to the player at (0, 0, 4) is (-1, 0, 4), whose length is
    // sqrt(1 + 16); r scales it to unit length. The camera row does the same with (-1, 3, 0) and
    // the marker row with (-1, 0, 10).
    const float r = 1.0f / std::sqrt(17.0f);
    const Case cases[] = {
        {T::Player, {-r, 0, 4 * r}, "towards the player"},
        {T::Camera, {-1.0f / std::sqrt(10.0f), 3.0f / std::sqrt(10.0f), 0}, "towards the camera"},
        {T::CurrentDirection, {1, 0, 0}, "the invoker's forward (turned right)"},
        {T::Point, {0, 0, 1}, "towards the point, no offset"},
        {T::Transform, {-1.0f / std::sqrt(101.0f), 0, 10.0f / std::sqrt(101.0f)}, "towards the marker"},
        {T::GlobalVariable, {1, 0, 0}, "towards a point held by a global"},
        {T::ListVariable, {0, 0, 1}, "towards a point from the list"},
        {T::LocalVariable, {-1, 0, 0}, "a missing variable: from the invoker towards the world origin"},
    };
    for (const Case& c : cases) {
        TargetDirection t(c.kind);
        t.targetPoint = {1, 0, 5};
        t.targetTransform = Engine::Ref<Engine::SceneObject>(marker);
        t.global.name = "spot";
        t.list.targetType = Storyloom::Variables::HelperListVariable::Target::Invoker;
        t.local.targetType = HelperLocalVariable::Target::Invoker;
        // The invoker's store holds only ally, so this lookup finds nothing. The point falls back
        // to the origin, and (0, 0, 0) - (1, 0, 0) gives (-1, 0, 0).
        t.local.name = "ghost";
        ExpectNear(t.GetDirection(invoker), c.expected, c.what);
    }
    // Unsupported data type: from the invoker towards the world origin.
    TargetDirection number(T::GlobalVariable);
    number.global.name = "count";
    ExpectNear(number.GetDirection(invoker), {-1, 0, 0}, "a number variable");
    // A point at the invoker: undefined, so zero.
    TargetDirection here(T::Point);
    // The difference is (0, 0, 0), which has no length to divide by, so plain normalising would
    // give NaN.
    here.targetPoint = {1, 0, 0};
    EXPECT_EQ(here.GetDirection(invoker), glm::vec3(0.0f));
    EXPECT_EQ(TargetDirection(T::CurrentDirection).GetDirection(nullptr), glm::vec3(0.0f));
    EXPECT_EQ(TargetDirection(T::CurrentDirection).ToString(), "Current Direction");
    EXPECT_EQ(TargetDirection(T::Camera).ToString(), "Camera");
    TargetDirection labelled(T::ListVariable);
    EXPECT_EQ(labelled.ToString(), "list[First]");
}
