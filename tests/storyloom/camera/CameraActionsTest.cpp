// Every camera action through a real action list, one row each: what the controller, the camera
// and the motors hold afterwards, and what a designer is told when the action cannot act.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../core/TestActions.h"
#include "CameraFixture.h"
#include "storyloom/camera/CameraActions.h"
#include "storyloom/camera/CameraMotorTypeAdventure.h"
#include "storyloom/camera/CameraMotorTypeFirstPerson.h"
#include "storyloom/camera/CameraMotorTypes.h"
#include "storyloom/variables/VariablesFixture.h"

using namespace Storyloom::Camera;
using Storyloom::Core::TargetDirection;
using Storyloom::Core::TargetPosition;
using Storyloom::Core::TargetSceneObject;

namespace {

// Drives a table of rows through one parameterized test, so that a new action needs a new row
// rather than a new fixture. Build makes the motors, with Orbit both current and main, and an
// empty action list. A row's add function fills the list and may alter the scene; after one frame
// the list runs on the player, the row's frames pass, and check reads the controller, the camera,
// the motors and the log. Rows share no state, since googletest constructs the fixture afresh for
// every parameter.
class CameraActionsWorld : public Testing::CameraWorld {
public:
    using CameraWorld::RunFrames;
    void Build() {
        // The two flags make Orbit the controller's current motor and the main one. Making it
        // current also adds the controller, so it exists before the first frame.
        orbit = AddMotor<CameraMotorTypeAdventure>("Orbit", {0, 0, 0}, true, true);
        eyes = AddMotor<CameraMotorTypeFirstPerson>("Eyes", {0, 0, 0});
        porch = AddMotor<CameraMotorTypeFixed>("Porch", {0, 3, -6});
        tracker = AddMotor<CameraMotorTypeFollow>("Tracker", {0, 0, 0});
        rail = AddMotor<CameraMotorTypeRailway>("Rail", {0, 0, 0});
        shoulder = AddMotor<CameraMotorTypeTarget>("Shoulder", {0, 0, 0});
        actions = Testing::MakeActions(*world, "Script");
        RunFrames(2);
    }
    template <class A>
    A& Add() {
        // Returns a reference so that a row can still set fields before the list starts. Rows with
        // two actions rely on them running in the order they were added.
        return *Testing::AddAction<A>(*actions);
    }
    void Run() {
        // Drops whatever building the scene and the row's own setup logged, so a message found by
        // check comes from the run itself.
        log.Clear();
        actions->ExecuteWithTarget(player);
    }
    bool Running() { return actions->GetList()->isExecuting; }

    CameraMotorTypeAdventure* orbit = nullptr;
    CameraMotorTypeFirstPerson* eyes = nullptr;
    CameraMotorTypeFixed* porch = nullptr;
    CameraMotorTypeFollow* tracker = nullptr;
    CameraMotorTypeRailway* rail = nullptr;
    CameraMotorTypeTarget* shoulder = nullptr;
    Storyloom::Core::Actions* actions = nullptr;
};

// With frames at 0, check sees what the actions did within the starting call, with no later update
// to help. At 1/60 s a frame, 6 frames are 0.1 s.
struct ActionRow {
    const char* name;
    std::function<void(CameraActionsWorld&)> add;    // adds the action(s) to the list
    int frames;                                      // run after the list starts
    std::function<void(CameraActionsWorld&)> check;  // what holds then
};

// Goes from the type to the motor component beside it, because the actions refer to the motor and
// not to its type. The type must already know its motor, which holds for the ones Build makes.
const Engine::Ref<CameraMotor> To(ICameraMotorType* type) {
    return Engine::Ref<CameraMotor>(type->cameraMotor.Get());
}

// The lambdas take auto&, which makes the type of w dependent; that is why calls with explicit
// template arguments need the word template.
const ActionRow kRows[] = {
    {"ChangeCutsToTheNamedMotor",
     [](auto& w) { w.template Add<ActionCameraChange>().cameraMotor = To(w.porch); }, 0,
     [](auto& w) {
         EXPECT_EQ(w.Controller()->currentCameraMotor.Get(), w.MotorOf(w.porch));
         // No frame runs after the start, so the change itself has to move the camera; waiting for
         // the next update would fail here.
         EXPECT_NEAR_VEC(w.CameraPosition(), glm::vec3(0, 3, -6), 1e-5f);
     }},
    {"ChangeToTheMainMotor",
     [](auto& w) {
         // Orbit is current after Build, and changing to the current motor does nothing. Without
         // this cut to Porch the row would have no change to observe.
         w.Controller()->ChangeCameraMotor(w.MotorOf(w.porch), 0);
         auto& a = w.template Add<ActionCameraChange>();
         a.mainCameraMotor = true;
         a.transitionTime = 1.0f;
     },
     0,
     [](auto& w) {
         EXPECT_EQ(w.Controller()->currentCameraMotor.Get(), w.MotorOf(w.orbit));
         EXPECT_FLOAT_EQ(w.Controller()->transitionDuration, 1.0f);
     }},
    {"ChangeFromAVariableHoldingAMotorObject",
     [](auto& w) {
         auto& a = w.template Add<ActionCameraChangeVariable>();
         a.variable.variableType = Storyloom::Variables::VariableProperty::GetVarType::LocalVariable;
         a.variable.local.targetType = Storyloom::Variables::HelperLocalVariable::Target::Player;
         a.variable.local.name = "view";
         // The variable holds Porch's scene object rather than its motor, so the action has to
         // find the motor on that object.
         w.AddStore(w.player,
                    {Testing::Variable(
                        "view", Testing::DT::SceneObject,
                        Engine::Value::SceneObject(Engine::Ref<Engine::Object>(w.porch->GetSceneObject())))});
     },
     0,
     [](auto& w) {
         EXPECT_EQ(w.Controller()->currentCameraMotor.Get(), w.MotorOf(w.porch))
             << (w.log.Warnings().empty() ? "" : w.log.Warnings()[0]);
     }},
    {"CullingMaskSetsTheLayersTheCameraSees",
     [](auto& w) { w.template Add<ActionCameraCullingMask>().cullingMask = 5; }, 0,
     [](auto& w) { EXPECT_EQ(w.lens->cullingMask, 5u); }},
    {"DampingSetsTheSmoothTimes",
     [](auto& w) {
         auto& a = w.template Add<ActionCameraDamping>();
         // The two times differ so that swapping them would fail the check.
         a.dampingTranslation = 0.3f;
         a.dampingRotation = 0.4f;
     },
     0,
     [](auto& w) {
         EXPECT_FLOAT_EQ(w.Controller()->cameraSmoothTime.positionDuration, 0.3f);
         EXPECT_FLOAT_EQ(w.Controller()->cameraSmoothTime.rotationDuration, 0.4f);
     }},
    {"RotateTurnsTheOrbitYawFirst",
     [](auto& w) {
         // Keeps the drift back behind the player from adding to the angles under test.
         w.orbit->autoRepositionBehind = false;
         auto& a = w.template Add<ActionCameraRotate>();
         a.yaw.value = 30.0f;
         a.pitch.value = 10.0f;
     },
     1,
     [](auto& w) {
         // The orbit's yaw starts at 180, behind the player, so adding 30 gives 210; pitch goes
         // from 0 to 10.
         EXPECT_NEAR(w.orbit->targetRotationX, 210.0f, 1e-3f);
         EXPECT_NEAR(w.orbit->targetRotationY, 10.0f, 1e-3f);
     }},
    {"RotateTurnsAFirstPersonMotor",
     [](auto& w) {
         auto& a = w.template Add<ActionCameraRotate>();
         // Turns the action away from the main camera to the motor named below, which is not the
         // current one: a motor can be turned while the camera follows another.
         a.mainCamera = false;
         a.cameraMotor = To(w.eyes);
         a.yaw.value = -20.0f;
     },
     0,
     [](auto& w) {
         EXPECT_FLOAT_EQ(w.eyes->targetRotationX, -20.0f);
         // The row leaves pitch alone, so this 10 rests on defaults and not on a value set above.
         EXPECT_FLOAT_EQ(w.eyes->targetRotationY, 10.0f);
     }},
    {"ShakeBurstAddsAFadingShake",
     [](auto& w) {
         auto& a = w.template Add<ActionCameraShakeBurst>();
         a.duration = 0.5f;
         a.setOrigin = true;
         a.origin = TargetSceneObject(TargetSceneObject::Target::Player);
     },
     0,
     [](auto& w) {
         // A failed ASSERT returns from this lambda, so shakes[0] is not read from an empty list.
         ASSERT_EQ(w.Controller()->shakes.size(), 1u);
         const CameraShake& s = w.Controller()->shakes[0];
         EXPECT_FLOAT_EQ(s.duration, 0.5f);
         EXPECT_FLOAT_EQ(s.roughness, 10.0f);
         EXPECT_FLOAT_EQ(s.magnitude, 0.5f);
         EXPECT_EQ(s.origin.Get(), w.player);
     }},
    {"SustainedShakeStartedTwiceKeepsTheLastWithoutFading",
     [](auto& w) {
         w.template Add<ActionCameraShakeSustain>();
         w.template Add<ActionCameraShakeSustain>().roughness = 7.0f;
     },
     0,
     [](auto& w) {
         ASSERT_TRUE(w.Controller()->sustainShake.has_value());
         EXPECT_FLOAT_EQ(w.Controller()->sustainShake->roughness, 7.0f);
         // An entry here would mean the first shake was turned into a fading one instead of simply
         // being replaced.
         EXPECT_TRUE(w.Controller()->shakes.empty());
     }},
    {"SustainedShakeStoppedFadesOverTheFadeTime",
     [](auto& w) {
         w.template Add<ActionCameraShakeSustain>();
         auto& stop = w.template Add<ActionCameraShakeSustain>();
         stop.type = ActionCameraShakeSustain::ShakeType::StopShake;
         stop.fadeTime = 2.0f;
     },
     0,
     [](auto& w) {
         EXPECT_FALSE(w.Controller()->sustainShake.has_value());
         // Stopping moves the sustained shake into the list of fading ones, where its duration
         // becomes the fade time of 2 s.
         ASSERT_EQ(w.Controller()->shakes.size(), 1u);
         EXPECT_FLOAT_EQ(w.Controller()->shakes[0].duration, 2.0f);
     }},
    {"AdventureFlagsOnlyFinishInTheSameFrame",
     [](auto& w) {
         auto& a = w.template Add<ActionAdventureCamera>();
         a.mainCameraMotor = true;
         a.allowZoom = false;
         a.avoidWallClip = false;
     },
     0,
     [](auto& w) {
         EXPECT_FALSE(w.orbit->allowZoom);
         EXPECT_FALSE(w.orbit->avoidWallClip);
         EXPECT_TRUE(w.orbit->allowOrbitInput);
         // With no offset to blend, the action ends within the starting call.
         EXPECT_FALSE(w.Running());
     }},
    {"AdventureOffsetsBlendOverTheDuration",
     [](auto& w) {
         auto& a = w.template Add<ActionAdventureCamera>();
         a.mainCameraMotor = true;
         // The offset is applied on request: this flag goes with the value below.
         a.changeTargetOffset = true;
         a.targetOffset = {0, 2, 0};
         a.duration = 0.2f;
     },
     6,
     [](auto& w) {
         EXPECT_NEAR(w.orbit->targetOffset.y, 1.5f, 1e-3f);  // halfway from (0, 1, 0) after 0.1 s
         EXPECT_TRUE(w.Running());
         // 6 + 8 frames are about 0.23 s, past the 0.2 s duration, so the blend must have landed
         // on 2 and let the list end.
         w.RunFrames(8);
         EXPECT_FLOAT_EQ(w.orbit->targetOffset.y, 2.0f);
         EXPECT_FALSE(w.Running());
     }},
    {"AdventureOffsetsWithNoDurationAtOnce",
     [](auto& w) {
         auto& a = w.template Add<ActionAdventureCamera>();
         a.mainCameraMotor = true;
         a.changePivotOffset = true;
         a.pivotOffset = {0.5f, 0, 0};
         a.duration = 0.0f;
     },
     0,
     [](auto& w) {
         EXPECT_FLOAT_EQ(w.orbit->pivotOffset.x, 0.5f);
         EXPECT_FALSE(w.Running());
     }},
    {"FirstPersonSetsHeadAndBob",
     [](auto& w) {
         auto& a = w.template Add<ActionFPSCamera>();
         a.cameraMotor = To(w.eyes);
         a.period = 0.4f;
     },
     0,
     [](auto& w) {
         EXPECT_FLOAT_EQ(w.eyes->headbobPeriod, 0.4f);
         EXPECT_FLOAT_EQ(w.eyes->headbobAmount.x, 0.05f);
         EXPECT_EQ(w.eyes->modelManipulator,
                   CameraMotorTypeFirstPerson::ModelManipulator::StiffSpineAnimation);
     }},
    {"FixedSetsWhereItLooks",
     [](auto& w) {
         auto& a = w.template Add<ActionFixedCamera>();
         a.cameraMotor = To(w.porch);
         a.lookAt = TargetDirection(TargetDirection::Target::Player);
     },
     0, [](auto& w) { EXPECT_EQ(w.porch->lookAt.target, TargetDirection::Target::Player); }},
    {"FixedOnAnOrbitChangesNothingAndSaysSo",
     [](auto& w) {
         auto& a = w.template Add<ActionFixedCamera>();
         // The main motor is Orbit, an adventure type, which is the mismatch this row needs.
         a.mainCameraMotor = true;
     },
     0,
     [](auto& w) {
         EXPECT_TRUE(
             w.log.Contains("ActionFixedCamera: the motor Orbit is a "
                            "Storyloom.Camera.CameraMotorTypeAdventure, not a Fixed Camera; "
                            "nothing changes"));
     }},
    {"FollowSetsAnchorAndLook",
     [](auto& w) {
         auto& a = w.template Add<ActionFollowCamera>();
         a.cameraMotor = To(w.tracker);
     },
     0,
     [](auto& w) {
         EXPECT_EQ(w.tracker->anchor.target, TargetSceneObject::Target::Invoker);
         EXPECT_EQ(w.tracker->lookAt.target, TargetDirection::Target::Player);
     }},
    {"RailwaySetsWhoseProgressDrivesIt",
     [](auto& w) { w.template Add<ActionRailwayCamera>().cameraMotor = To(w.rail); }, 0,
     [](auto& w) { EXPECT_EQ(w.rail->target.target, TargetPosition::Target::Invoker); }},
    {"TargetSetsItsFourValues",
     [](auto& w) {
         auto& a = w.template Add<ActionTargetCamera>();
         a.cameraMotor = To(w.shoulder);
         a.anchorDistance = 5.0f;
         a.horizontalOffset = -1.0f;
     },
     0,
     [](auto& w) {
         EXPECT_FLOAT_EQ(w.shoulder->anchorDistance, 5.0f);
         EXPECT_FLOAT_EQ(w.shoulder->horizontalOffset, -1.0f);
         EXPECT_EQ(w.shoulder->target.target, TargetPosition::Target::Invoker);
     }},
    {"ShakeWithoutACameraHookChangesNothingAndSaysSo",
     [](auto& w) {
         // Removes the hook but leaves the controller, so check can still read its shakes.
         w.world->Destroy(w.cameraObject->template GetComponent<Storyloom::Core::HookCamera>());
         w.template Add<ActionCameraShakeBurst>();
     },
     0,
     [](auto& w) {
         EXPECT_TRUE(w.Controller()->shakes.empty());
         EXPECT_TRUE(w.log.Contains(
             "ActionCameraShakeBurst: no camera hook with a CameraController in the scene; nothing changes"));
         // An action that cannot act must still finish, or the list would hang on it.
         EXPECT_FALSE(w.Running());
     }},
    {"FieldOfViewWithNoDurationAtOnce",
     [](auto& w) {
         auto& a = w.template Add<ActionCameraFOV>();
         a.duration = 0.0f;
         a.fieldOfView.value = 40.0f;
     },
     0,
     [](auto& w) {
         EXPECT_FLOAT_EQ(w.lens->fieldOfView, 40.0f);
         EXPECT_FALSE(w.Running());
     }},
    {"FieldOfViewEasesAndEndsExactlyOnTheValue",
     [](auto& w) {
         auto& a = w.template Add<ActionCameraFOV>();
         a.duration = 0.5f;
         a.fieldOfView.value = 90.0f;
     },
     15,
     [](auto& w) {
         EXPECT_GT(w.lens->fieldOfView, 70.0f);  // about half the time: about halfway
         EXPECT_LT(w.lens->fieldOfView, 85.0f);
         // 45 frames in all are 0.75 s, beyond the 0.5 s duration. The exact comparison below
         // needs the end value itself, not an eased value close to it.
         w.RunFrames(30);
         EXPECT_FLOAT_EQ(w.lens->fieldOfView, 90.0f);
         EXPECT_FALSE(w.Running());
     }},
};

class CameraAction : public CameraActionsWorld, public ::testing::WithParamInterface<ActionRow> {
    void SetUp() override { Build(); }
    // Makes the class concrete; the class TEST_P generates overrides it with the real body.
    void TestBody() override {}
};

TEST_P(CameraAction, DoesWhatItsRowSays) {
    const ActionRow& row = GetParam();
    row.add(*this);
    RunFrames(1);  // what the row made wakes and starts
    Run();
    // Comes after the list has started, so a blend's elapsed time is counted from the action's
    // start.
    RunFrames(row.frames);
    row.check(*this);
}

// Row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CameraAction, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
