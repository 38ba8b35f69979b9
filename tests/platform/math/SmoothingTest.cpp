#include "platform/math/Smoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "MathTestSupport.h"

using namespace Engine;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The smoothing step written out from its definition, in double, as the yardstick:
//   s' = max(0.0001, s); w = 2 / s'; x = w dt; k = 1 / (1 + x + 0.48 x^2 + 0.235 x^3);
//   D = c - g limited to +-m s'; g' = c - D when limited; t = (v + w D) dt; v = (v - w t) k;
//   r = g' + (D + t) k; passed the original target -> r = g, v = 0.
// Vectors: D limited by its length, the pass test (g - c).(r - g) > 0 on the whole vector.
template <int N>
struct Reference {
    using V = std::array<double, N>;

    static V Step(const V& c, const V& g, V& v, double s, double dt, double m) {
        const double sp = std::max(0.0001, s);
        const double w = 2.0 / sp;
        const double x = w * dt;
        const double k = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
        V d{}, gl = g;
        double len2 = 0;
        for (int i = 0; i < N; ++i) {
            d[i] = c[i] - g[i];
            len2 += d[i] * d[i];
        }
        const double maxD = m * sp;
        if (std::isfinite(maxD) && std::sqrt(len2) > maxD) {
            const double scale = maxD / std::sqrt(len2);
            for (int i = 0; i < N; ++i) {
                d[i] *= scale;
                gl[i] = c[i] - d[i];
            }
        }
        V r{};
        for (int i = 0; i < N; ++i) {
            const double t = (v[i] + w * d[i]) * dt;
            v[i] = (v[i] - w * t) * k;
            r[i] = gl[i] + (d[i] + t) * k;
        }
        bool passed;
        if (N == 1) {
            passed = (g[0] - c[0] > 0) ? (r[0] > g[0]) : (r[0] <= g[0]);
        } else {
            double dot = 0;
            for (int i = 0; i < N; ++i) dot += (g[i] - c[i]) * (r[i] - g[i]);
            passed = dot > 0;
        }
        if (passed) {
            r = g;
            v = V{};
        }
        return r;
    }
};

double ShortestDifference(double from, double to) {
    double d = std::fmod(to - from, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

void ExpectClose(double actual, double expected, const char* what, int frame) {
    EXPECT_NEAR(actual, expected, 1e-4 * std::max(1.0, std::abs(expected))) << what << ", frame " << frame;
}

struct ScalarCase {
    const char* what;
    float current, target, velocity, smoothTime, deltaTime, maxSpeed;
};

const ScalarCase kScalarCases[] = {
    {"from rest", 0, 10, 0, 0.3f, 0.02f, kUnlimitedSpeed},
    {"downwards, moving away", 5, -3, 4, 0.5f, 1.0f / 60, kUnlimitedSpeed},
    {"long frames", 0, 1, 0, 0.1f, 0.25f, kUnlimitedSpeed},
    {"zero smooth time", 2, 7, 0, 0, 0.02f, kUnlimitedSpeed},
    {"speed limited", 0, 100, 0, 1, 0.02f, 2},
    {"speed limited, moving fast", 50, -100, 30, 0.4f, 0.05f, 5},
    {"zero speed", 0, 10, 1, 0.3f, 0.02f, 0},
};

TEST(SmoothDamp, FollowsTheFormulaFrameByFrame) {
    for (const ScalarCase& c : kScalarCases) {
        float current = c.current, velocity = c.velocity;
        float prepared = c.current, preparedVelocity = c.velocity;  // the step prepared once
        const SmoothDampStep step = PrepareSmoothDamp(c.smoothTime, c.deltaTime);
        std::array<double, 1> ref{c.current}, refVelocity{c.velocity};
        for (int frame = 0; frame < 60; ++frame) {
            current = SmoothDamp(current, c.target, velocity, c.smoothTime, c.deltaTime, c.maxSpeed);
            prepared = SmoothDamp(prepared, c.target, preparedVelocity, step, c.maxSpeed);
            EXPECT_EQ(prepared, current) << c.what << " frame " << frame;
            EXPECT_EQ(preparedVelocity, velocity) << c.what << " frame " << frame;
            ref = Reference<1>::Step(ref, {c.target}, refVelocity, c.smoothTime, c.deltaTime, c.maxSpeed);
            ExpectClose(current, ref[0], c.what, frame);
            ExpectClose(velocity, refVelocity[0], c.what, frame);
        }
    }
}

// The first frame of the speed-limited case, by hand: w = 2, x = 0.04, k = 1 / 1.0407830...,
// D = -100 limited to -2, g' = 2, t = -0.08, r = 2 - 2.08 k, v = 0.16 k. Aiming at the original
// target instead would jump to about 98.
TEST(SmoothDamp, MaximumSpeedLimitsTheStep) {
    const double k = 1.0 / (1.0 + 0.04 + 0.48 * 0.04 * 0.04 + 0.235 * 0.04 * 0.04 * 0.04);
    float velocity = 0;
    const float r = SmoothDamp(0, 100, velocity, 1, 0.02f, 2);
    EXPECT_NEAR(r, 2.0 - 2.08 * k, 1e-6);
    EXPECT_NEAR(velocity, 0.16 * k, 1e-6);

    // Held for long, the speed settles just under the limit (the discrete step lands about
    // 0.24 * w * dt below it) and never passes it.
    float current = 0;
    velocity = 0;
    float step = 0;
    for (int frame = 0; frame < 500; ++frame) {
        const float next = SmoothDamp(current, 100, velocity, 1, 0.02f, 2);
        step = next - current;
        EXPECT_LE(step, 2.0f * 0.02f * 1.001f) << frame;
        current = next;
    }
    EXPECT_NEAR(step / 0.02f, 2.0f, 0.05f);

    // Without a limit the result is the plain formula, target untouched.
    float a = 0, b = 0;
    EXPECT_EQ(SmoothDamp(1, 9, a, 0.3f, 0.02f), SmoothDamp(1, 9, b, 0.3f, 0.02f, kUnlimitedSpeed));
}

TEST(SmoothDamp, SnapsToTheTargetInsteadOfPassingIt) {
    struct Case {
        float current, target, velocity;
    };
    const Case cases[] = {{0, 1, 100}, {0, -1, -100}, {3, 3, 0}, {3, 3, -5}};
    for (const Case& c : cases) {
        float velocity = c.velocity;
        std::array<double, 1> refVelocity{c.velocity};
        const auto ref = Reference<1>::Step({c.current}, {c.target}, refVelocity, 0.3, 0.02, kInf);
        ASSERT_EQ(ref[0], c.target) << "the case must pass the target";
        EXPECT_EQ(SmoothDamp(c.current, c.target, velocity, 0.3f, 0.02f), c.target);
        EXPECT_EQ(velocity, 0.0f);
    }
    // Still short of the target, or at it and moving up (the test is one-sided there): no snap.
    float velocity = 0;
    EXPECT_LT(SmoothDamp(0, 1, velocity, 0.3f, 0.02f), 1.0f);
    velocity = 5;
    EXPECT_GT(SmoothDamp(3, 3, velocity, 0.3f, 0.02f), 3.0f);
}

TEST(SmoothDamp, ZeroDurationsGiveNoNaN) {
    float velocity = 3;
    EXPECT_EQ(SmoothDamp(2, 7, velocity, 0.3f, 0), 2.0f);  // no time, no move; velocity kept
    EXPECT_EQ(velocity, 3.0f);
    velocity = 0;
    EXPECT_TRUE(std::isfinite(SmoothDamp(2, 7, velocity, 0, 0.02f)));
    EXPECT_TRUE(std::isfinite(velocity));
    EXPECT_EQ(SmoothDamp(2, 7, velocity, 0.3f, -1), 2.0f);  // a negative frame time moves nothing

    glm::vec3 v(0);
    const glm::vec3 r = SmoothDamp(glm::vec3(1), glm::vec3(1), v, 0, 0, 0);
    EXPECT_TRUE(MathTest::Near(r, glm::vec3(1)));
    EXPECT_TRUE(MathTest::Near(v, glm::vec3(0)));
    const glm::vec3 limited = SmoothDamp(glm::vec3(0), glm::vec3(1, 2, 3), v, 0.3f, 0.02f, 0);
    EXPECT_TRUE(std::isfinite(limited.x) && std::isfinite(limited.y) && std::isfinite(limited.z));
}

TEST(SmoothDampVector, LimitsByLengthAndTestsThePassOnTheWholeVector) {
    struct Case {
        const char* what;
        glm::vec3 current, target, velocity;
        float smoothTime, maxSpeed;
    };
    const Case cases[] = {
        {"from rest", {0, 0, 0}, {3, -4, 12}, {0, 0, 0}, 0.3f, kUnlimitedSpeed},
        {"drifting sideways", {1, 2, 3}, {-2, 2, 0}, {0, 5, -1}, 0.2f, kUnlimitedSpeed},
        // Limited by length: D = (-30, -40, 0) becomes (-3, -4, 0), not (-5, -5, 0) per component.
        {"diagonal, speed limited", {0, 0, 0}, {30, 40, 0}, {0, 0, 0}, 1, 5},
        // Passes along x while y still moves: the whole vector snaps.
        {"passing in one component", {0, 0, 0}, {1, 0, 0}, {100, 5, 0}, 0.3f, kUnlimitedSpeed},
    };
    for (const Case& c : cases) {
        glm::vec3 current = c.current, velocity = c.velocity;
        std::array<double, 3> ref{c.current.x, c.current.y, c.current.z};
        std::array<double, 3> refVelocity{c.velocity.x, c.velocity.y, c.velocity.z};
        const std::array<double, 3> target{c.target.x, c.target.y, c.target.z};
        for (int frame = 0; frame < 40; ++frame) {
            current = SmoothDamp(current, c.target, velocity, c.smoothTime, 0.02f, c.maxSpeed);
            ref = Reference<3>::Step(ref, target, refVelocity, c.smoothTime, 0.02, c.maxSpeed);
            for (int i = 0; i < 3; ++i) {
                ExpectClose(current[i], ref[i], c.what, frame);
                ExpectClose(velocity[i], refVelocity[i], c.what, frame);
            }
        }
    }

    glm::vec3 velocity(100, 5, 0);
    EXPECT_EQ(SmoothDamp(glm::vec3(0), glm::vec3(1, 0, 0), velocity, 0.3f, 0.02f), glm::vec3(1, 0, 0));
    EXPECT_EQ(velocity, glm::vec3(0));

    glm::vec2 v2(0);
    const glm::vec2 r2 = SmoothDamp(glm::vec2(0), glm::vec2(30, 40), v2, 1, 0.02f, 5);
    EXPECT_NEAR(r2.y / r2.x, 4.0f / 3.0f, 1e-4f);  // moves along the line to the target
}

TEST(SmoothDampAngle, TakesTheShortWayAcross180) {
    struct Case {
        const char* what;
        float current, target, velocity;
        float maxSpeed;
    };
    const Case cases[] = {
        {"across +-180 upwards", 170, -170, 0, kUnlimitedSpeed},
        {"across +-180 downwards", -170, 170, 0, kUnlimitedSpeed},
        {"across 0", 350, 10, 0, kUnlimitedSpeed},
        {"half turn is positive", 0, -180, 0, kUnlimitedSpeed},
        {"many turns away", 10, 730, -20, kUnlimitedSpeed},
        {"speed limited", 170, -100, 0, 90},
    };
    for (const Case& c : cases) {
        float current = c.current, velocity = c.velocity;
        double ref = c.current;
        std::array<double, 1> refVelocity{c.velocity};
        for (int frame = 0; frame < 40; ++frame) {
            current = SmoothDampAngle(current, c.target, velocity, 0.25f, 0.02f, c.maxSpeed);
            const double goal = ref + ShortestDifference(ref, c.target);
            ref = Reference<1>::Step({ref}, {goal}, refVelocity, 0.25, 0.02, c.maxSpeed)[0];
            ExpectClose(current, ref, c.what, frame);
            ExpectClose(velocity, refVelocity[0], c.what, frame);
        }
    }
    float velocity = 0;
    EXPECT_GT(SmoothDampAngle(170, -170, velocity, 0.25f, 0.02f), 170.0f);
    velocity = 0;
    EXPECT_GT(SmoothDampAngle(0, -180, velocity, 0.25f, 0.02f), 0.0f);
}

}  // namespace
