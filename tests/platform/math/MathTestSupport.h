/*
 * The comparisons return gtest assertion results, so a failed EXPECT_TRUE prints both values.
 */
#pragma once
// Comparisons shared by the math tests.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/string_cast.hpp>
#include <glm/vec3.hpp>

#include <cmath>

namespace MathTest {

inline ::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected,
                                       float tolerance = 1e-4f) {
    // The tolerance applies to each component on its own, and a NaN in any of them fails the
    // comparison.
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << glm::to_string(actual) << " != " << glm::to_string(expected);
}

inline bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// Same rotation: q and -q count as equal.
inline ::testing::AssertionResult SameRotation(const glm::quat& actual, const glm::quat& expected,
                                               float tolerance = 1e-4f) {
    // The dot product alone is not enough: a quaternion of length 2 whose direction is 60 degrees
    // off in 4D also gives 2 * 0.5 = 1. Hence the check that actual has unit length.
    if (Finite(actual) && std::abs(std::abs(glm::dot(actual, expected)) - 1.0f) <= tolerance &&
        std::abs(glm::length(actual) - 1.0f) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << glm::to_string(actual) << " != " << glm::to_string(expected);
}

}  // namespace MathTest
