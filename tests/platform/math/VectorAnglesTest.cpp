/*
 * Checks the engine's vector and angle helpers against values worked out by hand, with most weight
 * on the edges: zero and nearly zero vectors, exact half turns, empty intervals and steps that
 * would pass the goal. Cases that share an assertion sit in tables, and single calls after them
 * cover other overloads and limits. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MathTestSupport.h"
#include "platform/math/Angles.h"
#include "platform/math/Vector.h"

using namespace Engine;
using MathTest::Near;

namespace {

TEST(Vector, ZeroVectorsGiveZeroNotNaN) {
    struct Case {
        glm::vec3 in, normalized;
    };
    // The two tiny vectors bracket the length cut-off: 2e-5 must still normalize to unit length,
    // while 5e-6 must count as zero.
    const Case cases[] = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}},
        {{0, 0, 2e-5f}, {0, 0, 1}},
        {{0, 0, 5e-6f}, Vector::Zero},
        {Vector::Zero, Vector::Zero},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(SafeNormalize(c.in), c.normalized)) << glm::to_string(c.in);
    EXPECT_EQ(SafeNormalize(glm::vec2(0)), glm::vec2(0));
    EXPECT_EQ(Angle(Vector::Zero, Vector::Up), 0.0f);
    // Not exactly zero and perpendicular to Up, so a test for exact zero alone would let it
    // through and give 90.
    EXPECT_EQ(Angle(glm::vec3(1e-6f, 0, 0), Vector::Up), 0.0f);
    EXPECT_EQ(SignedAngle(Vector::Forward, Vector::Zero, Vector::Up), 0.0f);
    // With no usable normal nothing is removed here and nothing is kept by Project below, so the
    // two parts still add up to the input.
    EXPECT_EQ(ProjectOnPlane(glm::vec3(1, 2, 3), Vector::Zero), glm::vec3(1, 2, 3));
    EXPECT_EQ(Project(glm::vec3(1, 2, 3), Vector::Zero), Vector::Zero);
    EXPECT_EQ(MoveTowards(Vector::One, Vector::One, 1.0f), Vector::One);
    EXPECT_EQ(ClampMagnitude(Vector::Zero, 0.0f), Vector::Zero);
}

TEST(Vector, AnglesInDegrees) {
    struct Case {
        glm::vec3 from, to;
        float unsignedAngle, signedAboutUp;
    };
    // Seen from above, forward to right is a clockwise (positive) turn.
    const Case cases[] = {
        {Vector::Forward, Vector::Right, 90, 90},
        {Vector::Forward, Vector::Left, 90, -90},
        {Vector::Right, Vector::Back, 90, 90},
        {Vector::Forward, {1, 0, 1}, 45, 45},
        {Vector::Forward * 3.0f, Vector::Back, 180, 180},
        {Vector::Forward, Vector::Forward * 2.0f, 0, 0},
        {Vector::Forward, {1e-3f, 0, 1}, 0.0572958f, 0.0572958f},  // small angles keep their digits
    };
    for (const Case& c : cases) {
        // The tolerance rules out a plain acos of a float cosine: for the 1e-3 row that cosine
        // rounds to about 1 - 4.77e-7, which gives 0.05595 degrees, off by more than 1e-3.
        EXPECT_NEAR(Angle(c.from, c.to), c.unsignedAngle, 1e-4f) << glm::to_string(c.to);
        EXPECT_NEAR(SignedAngle(c.from, c.to, Vector::Up), c.signedAboutUp, 1e-4f) << glm::to_string(c.to);
    }
    EXPECT_NEAR(SignedAngle(Vector::Forward, Vector::Right, Vector::Down), -90.0f, 1e-4f);
    EXPECT_NEAR(Angle(glm::vec2(1, 0), glm::vec2(-1, 1)), 135.0f, 1e-4f);
}

TEST(Vector, MovesAndProjections) {
    EXPECT_TRUE(Near(MoveTowards(Vector::Zero, glm::vec3(3, 4, 0), 2.5f), glm::vec3(1.5f, 2, 0)));
    EXPECT_EQ(MoveTowards(Vector::Zero, glm::vec3(3, 4, 0), 6.0f), glm::vec3(3, 4, 0));  // no overshoot
    // The normal has length 5 on purpose, so the helper must divide by its squared length: 10 / 25
    // * 5 = 2 is the part along y.
    EXPECT_TRUE(Near(ProjectOnPlane(glm::vec3(1, 2, 3), glm::vec3(0, 5, 0)), glm::vec3(1, 0, 3)));
    EXPECT_TRUE(Near(Project(glm::vec3(1, 2, 3), glm::vec3(0, 5, 0)), glm::vec3(0, 2, 0)));
    EXPECT_TRUE(Near(ClampMagnitude(glm::vec3(3, 4, 0), 2.5f), glm::vec3(1.5f, 2, 0)));
    EXPECT_FLOAT_EQ(Distance(glm::vec3(1, 1, 1), glm::vec3(4, 5, 1)), 5.0f);
    EXPECT_EQ(Lerp(Vector::Zero, Vector::One, 2.0f), Vector::One);
    EXPECT_EQ(LerpUnclamped(Vector::Zero, Vector::One, 2.0f), 2.0f * Vector::One);
}

TEST(Angles, WrapsAndShortestDifference) {
    struct Case {
        float current, target, delta;
    };
    // For example 0 to 190 is 190 - 360 = -170, and 170 to -170 is -340 + 360 = 20.
    const Case cases[] = {
        {0, 180, 180},  {0, -180, 180},  // the half turn is +180, never -180
        {10, 350, -20}, {350, 10, 20},  {0, 540, 180},   {0, 190, -170},
        {720, 0, 0},    {-30, 30, 60},  {170, -170, 20}, {-170, 170, -20},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DeltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;

    EXPECT_FLOAT_EQ(Repeat(-1, 360), 359.0f);
    // 7.5 is exactly three lengths, so the upper end is excluded and wraps to 0.
    EXPECT_FLOAT_EQ(Repeat(7.5f, 2.5f), 0.0f);
    EXPECT_EQ(Repeat(5, 0), 0.0f);
    EXPECT_FLOAT_EQ(WrapAngle180(-180), 180.0f);
    EXPECT_FLOAT_EQ(WrapAngle180(181), -179.0f);
    EXPECT_FLOAT_EQ(WrapAngle360(-90), 270.0f);
    // Floats just below 360 lie about 3e-5 apart, so -1e-5 + 360 rounds to 360 itself.
    EXPECT_LT(WrapAngle360(-1e-5f), 360.0f);  // rounding must not give 360
    EXPECT_EQ(WrapAngle360(720), 0.0f);
}

TEST(Angles, InterpolationAndMoves) {
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Lerp(0, 10, 2), 10.0f);
    EXPECT_EQ(Lerp(0, 10, -1), 0.0f);
    EXPECT_EQ(LerpUnclamped(0, 10, 2), 20.0f);
    struct InverseCase {
        float a, b, value, expected;
    };
    // Reversed ends work too: (2.5 - 10) / (0 - 10) = 0.75.
    const InverseCase inverse[] = {{0, 10, 5, 0.5f},
                                   {0, 10, 20, 1},
                                   {0, 10, -5, 0},
                                   {10, 0, 2.5f, 0.75f},
                                   {2, 2, 5, 0}};  // an empty interval gives 0, not NaN
    for (const InverseCase& c : inverse) EXPECT_FLOAT_EQ(InverseLerp(c.a, c.b, c.value), c.expected);

    EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360.0f);  // the short way, unwrapped
    // The factor is clamped to 1, so the result stops at 350 + 20 instead of reaching 410.
    EXPECT_FLOAT_EQ(LerpAngle(350, 10, 3.0f), 370.0f);
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 5), 355.0f);
    // A step that covers the remaining 20 degrees returns the target as given, 10 and not 370.
    EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 10, 30), 10.0f);
    EXPECT_FLOAT_EQ(MoveTowardsAngle(10, 350, 5), 5.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0, 10, 30), 10.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0, -10, 3), -3.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0, 10, -1), -1.0f);  // a negative step moves away

    // The tolerance grows with the values, so 0.5 passes at 1e6, but it keeps a small floor near
    // zero, where 1e-7 passes and 1e-5 does not.
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Approximately(0.0f, 1e-7f));
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Approximately(1.0f, 1.0001f));
    EXPECT_FALSE(Approximately(0.0f, 1e-5f));
}

}  // namespace
