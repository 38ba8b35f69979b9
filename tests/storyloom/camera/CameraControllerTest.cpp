// The camera controller through real motors: cuts and blends between motors, the projection a
// motor asks for, and shakes that fade to nothing and never leave NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CameraFixture.h"
#include "storyloom/camera/CameraMotorTypes.h"

using namespace Storyloom::Camera;
using Testing::CameraWorld;

namespace {

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class CameraControl : public CameraWorld {
protected:
    void SetUp() override {
        hall = AddMotor<CameraMotorTypeFixed>("Hall", {0, 0, 0}, true);
        porch = AddMotor<CameraMotorTypeFixed>("Porch", {10, 0, 0});
        RunFrames(2);
    }
    CameraMotorTypeFixed* hall = nullptr;
    CameraMotorTypeFixed* porch = nullptr;
};

// A transition blends the position linearly from where the camera was to where the new motor
// is; a transition of 0 cuts on the frame of the change.
TEST_F(CameraControl, ChangingMotorBlendsOverTheTransitionOrCutsAtOnce) {
    struct Case {
        float transition;
        int frames;  // after the change
        glm::vec3 expected;
    } cases[] = {
        {0.0f, 0, {10, 0, 0}},  // a cut: at the new motor on the same frame
        {1.0f, 30, {5, 0, 0}},  // halfway after 0.5 s
        {1.0f, 15, {2.5f, 0, 0}},
        {2.0f, 30, {2.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        Controller()->ChangeCameraMotor(MotorOf(hall), 0.0f);
        RunFrames(2);
        Controller()->ChangeCameraMotor(MotorOf(porch), c.transition);
        RunFrames(c.frames);
        EXPECT_NEAR_VEC(CameraPosition(), c.expected, 1e-3f)
            << "transition " << c.transition << ", frames " << c.frames;
    }
}

TEST_F(CameraControl, ChangingToTheCurrentMotorOrToNoMotorChangesNothing) {
    Controller()->ChangeCameraMotor(MotorOf(porch), 1.0f);
    const float started = Controller()->transitionTime;
    RunFrames(10);
    Controller()->ChangeCameraMotor(MotorOf(porch), 1.0f);  // already current: the blend goes on
    EXPECT_EQ(Controller()->transitionTime, started);
    Controller()->ChangeCameraMotor(nullptr, 0.0f);
    EXPECT_EQ(Controller()->currentCameraMotor.Get(), MotorOf(porch));
    auto* bare = Make("Bare")->AddComponent<CameraMotor>();  // a motor without a type
    Controller()->ChangeCameraMotor(bare, 0.0f);
    EXPECT_EQ(Controller()->currentCameraMotor.Get(), MotorOf(porch));
}

// A motor that drives the projection: across projection types the value is set at once; within
// one it blends from the value the camera had at the change.
TEST_F(CameraControl, MotorProjectionIsSetAcrossTypesAndBlendedWithinOne) {
    porch->setCameraProperties = true;
    porch->projection = ICameraMotorType::Projection::Orthographic;
    porch->cameraSize = 8.0f;
    Controller()->ChangeCameraMotor(MotorOf(porch), 1.0f);
    RunFrames(1);
    EXPECT_TRUE(lens->orthographic);
    EXPECT_FLOAT_EQ(lens->orthographicSize, 8.0f);

    hall->setCameraProperties = true;
    hall->fieldOfView = 90.0f;
    lens->orthographic = false;
    lens->fieldOfView = 60.0f;
    Controller()->ChangeCameraMotor(MotorOf(hall), 1.0f);
    RunFrames(30);
    EXPECT_NEAR(lens->fieldOfView, 75.0f, 0.01f);
    RunFrames(40);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 90.0f);
}

// Shakes move the camera off its view and fade to nothing: once over, the camera is exactly where
// the motor puts it, and the finished bursts are gone.
TEST_F(CameraControl, ShakesFadeToNothingAndLeaveTheViewAsItWas) {
    struct Case {
        const char* what;
        float duration;
        glm::vec3 origin;  // world position of the source
        bool sourced;
        float radius;
        bool moves;  // the camera leaves its view while the shake runs
    } cases[] = {
        {"a burst everywhere", 0.5f, {}, false, 0, true},
        {"a burst 3 m away, radius 5", 0.5f, {3, 0, 0}, true, 5, true},
        {"a burst 10 m away, radius 5", 0.5f, {10, 0, 0}, true, 5, false},
        {"a burst of radius 0", 0.5f, {}, true, 0, false},
        {"a burst of no duration", 0.0f, {}, false, 0, false},
    };
    for (const Case& c : cases) {
        Engine::SceneObject* source = Make("Source");
        source->GetTransform().SetPosition(c.origin);
        Controller()->AddShake(
            CameraShake(c.duration, 10, 0.5f, true, true, c.sourced ? source : nullptr, c.radius));
        float largest = 0.0f;
        for (int frame = 0; frame < 30; ++frame) {
            RunFrames(1);
            largest = std::max(largest, glm::length(CameraPosition()) +
                                            glm::length(CameraForward() - Engine::Vector::Forward));
        }
        EXPECT_EQ(largest > 1e-4f, c.moves) << c.what;
        RunFrames(1);
        EXPECT_TRUE(Controller()->shakes.empty()) << c.what;
        EXPECT_NEAR_VEC(CameraPosition(), glm::vec3(0.0f), 1e-6f);
        EXPECT_NEAR_VEC(CameraForward(), Engine::Vector::Forward, 1e-5f);
        world->Destroy(source);
    }
}

// A sustained shake runs until stopped, then fades out over the fade time, carrying on from the
// values it had: no jump at the stop.
TEST_F(CameraControl, StoppedSustainedShakeFadesOutFromWhereItWas) {
    Controller()->StopSustainShake(2.0f);  // none running: nothing happens
    EXPECT_TRUE(Controller()->shakes.empty());
    Controller()->SetSustainShake(CameraShake(0.0f, 5, 0.2f, true, false, nullptr, 10));
    RunFrames(119);
    const glm::vec3 earlier = CameraPosition();
    RunFrames(1);
    EXPECT_TRUE(Controller()->sustainShake.has_value());
    const glm::vec3 before = CameraPosition();
    const float step = glm::length(before - earlier);  // how far one frame of shaking moves it
    EXPECT_GT(glm::length(before), 1e-4f);
    Controller()->StopSustainShake(2.0f);
    EXPECT_FALSE(Controller()->sustainShake.has_value());
    ASSERT_EQ(Controller()->shakes.size(), 1u);
    RunFrames(1);
    EXPECT_LT(glm::length(CameraPosition() - before),
              2.0f * step + 1e-4f);  // continuous with the last values
    float early = 0.0f, late = 0.0f;
    for (int frame = 0; frame < 119; ++frame) {
        RunFrames(1);
        if (frame < 30) early = std::max(early, glm::length(CameraPosition()));
        if (frame >= 90) late = std::max(late, glm::length(CameraPosition()));
    }
    EXPECT_LT(late, early);
    RunFrames(2);
    EXPECT_TRUE(Controller()->shakes.empty());
    EXPECT_NEAR_VEC(CameraPosition(), glm::vec3(0.0f), 1e-6f);
}

// Values no designer means still give a camera somewhere: never NaN.
TEST_F(CameraControl, ShakesWithUnreasonableValuesNeverLeaveNaN) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float duration, roughness, magnitude, radius;
    } cases[] = {{1, inf, 1, 10},  {1, nan, 1, 10}, {1, 10, inf, 10},  {1, 10, nan, 10},     {nan, 10, 1, 10},
                 {inf, 10, 1, 10}, {1, 10, 1, nan}, {-1, -10, -1, -1}, {1, 1e30f, 1e30f, 10}};
    Engine::SceneObject* source = Make("Source");
    for (const Case& c : cases) {
        Controller()->AddShake(
            CameraShake(c.duration, c.roughness, c.magnitude, true, true, nullptr, c.radius));
        Controller()->AddShake(
            CameraShake(c.duration, c.roughness, c.magnitude, true, true, source, c.radius));
        Controller()->SetSustainShake(CameraShake(0, c.roughness, c.magnitude, true, true, source, c.radius));
        for (int frame = 0; frame < 10; ++frame) {
            RunFrames(1);
            ASSERT_TRUE(Finite(CameraPosition())) << c.duration << " " << c.roughness << " " << c.magnitude;
            ASSERT_TRUE(Finite(CameraForward()));
        }
        Controller()->shakes.clear();
        Controller()->sustainShake.reset();
    }
}

TEST(PerlinNoise, StaysWithinZeroToOneAndIsContinuous) {
    float previous = PerlinNoise(0.0f, 17.3f);
    for (int i = 1; i < 20000; ++i) {
        const float x = i * 0.001f;
        const float n = PerlinNoise(x, 17.3f);
        ASSERT_GE(n, 0.0f);
        ASSERT_LE(n, 1.0f);
        ASSERT_LT(std::fabs(n - previous), 0.01f) << "at " << x;
        previous = n;
    }
    EXPECT_NE(PerlinNoise(0.5f, 1.0f), PerlinNoise(0.5f, 500.0f));  // rows differ
}

}  // namespace
