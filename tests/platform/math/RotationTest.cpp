#include "platform/math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "MathTestSupport.h"
#include "platform/math/Angles.h"

using namespace Engine;
using MathTest::Near;
using MathTest::SameRotation;

namespace {

// Left-handed, Y up: positive yaw turns forward to right, positive pitch looks down, positive roll
// tips up towards left; a product applies its right-hand factor first.
TEST(RotationConventions, AxesAndComposition) {
    struct Case {
        const char* what;
        glm::quat rotation;
        glm::vec3 input, expected;
    };
    const Case cases[] = {
        {"yaw +90", AngleAxis(90, Vector::Up), Vector::Forward, Vector::Right},
        {"yaw +90 on right", AngleAxis(90, Vector::Up), Vector::Right, Vector::Back},
        {"pitch +90", AngleAxis(90, Vector::Right), Vector::Forward, Vector::Down},
        {"roll +90", AngleAxis(90, Vector::Forward), Vector::Up, Vector::Left},
        {"axis of any length", AngleAxis(90, glm::vec3(0, 5, 0)), Vector::Forward, Vector::Right},
        {"pitch first, then yaw", AngleAxis(90, Vector::Up) * AngleAxis(90, Vector::Right), Vector::Forward,
         Vector::Down},
        {"yaw first, then pitch", AngleAxis(90, Vector::Right) * AngleAxis(90, Vector::Up), Vector::Forward,
         Vector::Right},
        {"Euler yaw", Euler(0, 90, 0), Vector::Forward, Vector::Right},
        // Z, then X, then Y: up rolls to left, pitch keeps left, yaw turns left to forward.
        // Another order (X, Z, Y) would take up to forward, then to right.
        {"Euler order on up", Euler(90, 90, 90), Vector::Up, Vector::Forward},
        {"Euler order on forward", Euler(90, 90, 90), Vector::Forward, Vector::Down},
        {"Euler order on right", Euler(90, 90, 90), Vector::Right, Vector::Right},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(c.rotation * c.input, c.expected)) << c.what;

    const glm::quat e = Euler(30, 50, 70);
    EXPECT_TRUE(SameRotation(
        e, AngleAxis(50, Vector::Up) * AngleAxis(30, Vector::Right) * AngleAxis(70, Vector::Forward)));
}

TEST(RotationConventions, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        glm::vec3 in, expected;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{370, -360, 720}, {10, 0, 0}},
        {{0, 180, 0}, {0, 180, 0}},
        {{0, 0, 180}, {0, 0, 180}},
        {{45, 270, 300}, {45, 270, 300}},
        {{100, 0, 0}, {80, 180, 180}},  // pitch past vertical reads back as its twin below 90
        {{0, -1e-5f, 0}, {0, 0, 0}},    // a hair below zero must not read as 360
        // Gimbal lock: roll reads 0 and yaw carries the vertical turn (y - z looking down, y + z up).
        {{90, 30, 40}, {90, 350, 0}},
        {{-90, 30, 40}, {270, 70, 0}},
        // Close to the lock, yaw and roll are only as good as the float quaternion allows
        // (about 0.005 degrees at 0.1 degrees from it); the rotation itself stays exact.
        {{89.9f, 30, 40}, {89.9f, 30, 40}},
        {{-89.5f, 200, 10}, {270.5f, 200, 10}},
    };
    for (const Case& c : cases) {
        const glm::quat q = Euler(c.in);
        const glm::vec3 out = EulerAngles(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(out[i], 0.0f) << c.in[i];
            EXPECT_LT(out[i], 360.0f) << c.in[i];
            EXPECT_NEAR(DeltaAngle(out[i], c.expected[i]), 0.0f, 1e-2f)
                << "component " << i << " of " << glm::to_string(c.in);
        }
        EXPECT_TRUE(SameRotation(Euler(out), q)) << glm::to_string(c.in);
    }
}

TEST(LookRotation, FacesForwardLeftHanded) {
    struct Case {
        glm::vec3 forward, up;
        glm::quat expected;
    };
    const Case cases[] = {
        {Vector::Forward, Vector::Up, kIdentityRotation},
        {Vector::Right, Vector::Up, Euler(0, 90, 0)},
        {{1, 0, 1}, Vector::Up, Euler(0, 45, 0)},
        {{0, -1, 1}, Vector::Up, Euler(45, 0, 0)},  // looking down is a positive pitch
        {{0, 0, 10}, {1, 1, 0}, Euler(0, 0, -45)},  // up need not be unit nor perpendicular
        {Vector::Back, Vector::Up, Euler(0, 180, 0)},
    };
    for (const Case& c : cases) {
        const glm::quat q = LookRotation(c.forward, c.up);
        EXPECT_TRUE(SameRotation(q, c.expected)) << glm::to_string(c.forward);
        EXPECT_TRUE(Near(q * Vector::Forward, glm::normalize(c.forward)));
    }
    // Right-handed helpers would face -Z; ours keeps right on +X when looking forward.
    EXPECT_TRUE(Near(LookRotation(Vector::Forward) * Vector::Right, Vector::Right));
}

TEST(LookRotation, DegenerateInputKeepsAUsableRotation) {
    const glm::quat current = Euler(10, 90, 0);
    EXPECT_EQ(LookRotation(glm::vec3(0, 1e-7f, 0), Vector::Up, current), current);
    EXPECT_EQ(LookRotation(Vector::Zero), kIdentityRotation);

    // Forward along up (or a zero up): the least turn from the current rotation.
    // From the identity, looking straight down is pitching down.
    EXPECT_TRUE(SameRotation(LookRotation(Vector::Down, Vector::Up), Euler(90, 0, 0)));
    // Facing right, then looking straight up: the top of the view points back, to the left.
    const glm::quat up = LookRotation(Vector::Up * 3.0f, Vector::Up, Euler(0, 90, 0));
    EXPECT_TRUE(Near(up * Vector::Forward, Vector::Up));
    EXPECT_TRUE(Near(up * Vector::Up, Vector::Left));
    const glm::quat zeroUp = LookRotation(Vector::Right, Vector::Zero);
    EXPECT_TRUE(SameRotation(zeroUp, Euler(0, 90, 0)));
}

TEST(Rotation, AngleBetweenRotations) {
    struct Case {
        glm::quat a, b;
        float expected;
    };
    const Case cases[] = {
        {kIdentityRotation, Euler(0, 90, 0), 90},
        {Euler(0, 90, 0), -Euler(0, 90, 0), 0},  // q and -q are one rotation
        {kIdentityRotation, Euler(0, 180, 0), 180},
        {Euler(0, 350, 0), Euler(0, 10, 0), 20},
        {kIdentityRotation, AngleAxis(0.01f, Vector::Up), 0.01f},  // small angles keep their digits
    };
    for (const Case& c : cases) EXPECT_NEAR(Angle(c.a, c.b), c.expected, 1e-3f) << c.expected;
}

TEST(Rotation, RotateTowardsStepsWithoutOvershoot) {
    struct Case {
        glm::quat from, to;
        float step;
        int expectedSteps;
    };
    const Case cases[] = {
        {kIdentityRotation, Euler(0, 90, 0), 7, 13},
        {Euler(0, 350, 0), Euler(0, 10, 0), 6, 4},  // the short way round: 20 degrees
        {kIdentityRotation, Euler(30, 170, 10), 45, 4},
        {Euler(0, 40, 0), -Euler(0, 40, 0), 1, 1},  // already there: lands on the target as given
    };
    for (const Case& c : cases) {
        const float total = Angle(c.from, c.to);
        glm::quat q = c.from;
        int steps = 0;
        while (q != c.to && steps < 100) {
            const float before = Angle(q, c.to);
            q = RotateTowards(q, c.to, c.step);
            ++steps;
            EXPECT_NEAR(Angle(q, c.to), std::max(0.0f, before - c.step), 1e-2f);
            EXPECT_LE(Angle(c.from, q), total + 1e-3f);
        }
        EXPECT_EQ(q, c.to);
        EXPECT_EQ(steps, c.expectedSteps) << c.step;
    }
}

TEST(Rotation, InterpolationClampsItsFractionAndTakesTheShortWay) {
    const glm::quat a = kIdentityRotation, b = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 1.5f), b));
    EXPECT_TRUE(SameRotation(Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 1.5f), Euler(0, 135, 0)));
    EXPECT_TRUE(SameRotation(Nlerp(a, b, 2.0f), b));
    // -b is the same rotation on the far side of the sphere: both blends must still go 45 degrees.
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Nlerp(a, -b, 0.5f), Euler(0, 45, 0)));
}

TEST(Rotation, ZeroInputGivesIdentityNotNaN) {
    const glm::quat zero(0, 0, 0, 0);
    EXPECT_EQ(AngleAxis(30, Vector::Zero), kIdentityRotation);
    EXPECT_EQ(AngleAxis(30, glm::vec3(1e-7f)), kIdentityRotation);
    EXPECT_EQ(FromToRotation(Vector::Zero, Vector::Up), kIdentityRotation);
    EXPECT_EQ(Inverse(zero), kIdentityRotation);
    EXPECT_TRUE(Near(EulerAngles(zero), Vector::Zero));
    EXPECT_TRUE(SameRotation(Slerp(zero, zero, 0.5f), kIdentityRotation));
    EXPECT_TRUE(SameRotation(Nlerp(zero, Euler(0, 90, 0), 1.0f), Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(RotateTowards(zero, Euler(0, 90, 0), 90), Euler(0, 90, 0)));
}

TEST(Rotation, FromToAndInverse) {
    struct Case {
        glm::vec3 from, to;
    };
    const Case cases[] = {{Vector::Forward, Vector::Right},
                          {{1, 2, 3}, {-3, 0.5f, 2}},
                          {Vector::Up, Vector::Down},  // opposite: any half turn will do
                          {Vector::Forward * 2.0f, Vector::Forward}};
    for (const Case& c : cases) {
        const glm::quat q = FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * glm::normalize(c.from), glm::normalize(c.to))) << glm::to_string(c.from);
        EXPECT_TRUE(Near(Inverse(q) * (q * c.from), c.from));
    }
    // The shortest turn has no twist: its axis is perpendicular to both directions.
    EXPECT_TRUE(SameRotation(FromToRotation(Vector::Forward, Vector::Right), Euler(0, 90, 0)));
}

}  // namespace
