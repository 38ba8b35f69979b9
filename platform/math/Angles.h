#pragma once
/// Scalar and angle helpers. Angles are in degrees; fractions are clamped to [0, 1] unless the name
/// says Unclamped. Nothing here divides by zero or returns NaN for finite input.

namespace Engine {

/// t clamped to [0, 1].
float Clamp01(float t);

/// Linear interpolation from a to b, t clamped to [0, 1].
float Lerp(float a, float b, float t);
/// Linear interpolation from a to b without clamping t.
float LerpUnclamped(float a, float b, float t);

/// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b (an empty interval).
float InverseLerp(float a, float b, float value);

/// Moves `current` towards `target` by at most `maxDelta`, never past it.
float MoveTowards(float current, float target, float maxDelta);

/// True when a and b are equal up to a few units of single-precision rounding (relative for large
/// values, about 1e-6 near zero).
bool Approximately(float a, float b);

/// t wrapped into [0, length) (like a modulo that is never negative); 0 when length <= 0.
float Repeat(float t, float length);

/// Angle wrapped into [0, 360) degrees.
float WrapAngle360(float degrees);
/// Angle wrapped into (-180, 180] degrees.
float WrapAngle180(float degrees);

/// Shortest signed difference from `current` to `target`, in degrees in (-180, 180].
float DeltaAngle(float current, float target);

/// Interpolates from angle a towards b along the shortest way, t clamped to [0, 1]. The result is
/// a + t * DeltaAngle(a, b): not wrapped.
float LerpAngle(float a, float b, float t);

/// Moves the angle `current` towards `target` by at most `maxDelta` degrees along the shortest
/// way. Lands on `target` exactly (as given, not wrapped) once within reach.
float MoveTowardsAngle(float current, float target, float maxDelta);

}  // namespace Engine
