/*
 * Computes eased values from ten curve shapes and a linear one. Each shape is written once, as an
 * ease-in running from 0 to 1 while t goes from 0 to d, and In, Out, InOut and OutIn derive the
 * four variants from it. GetEase and Name split a type number into family and variant by the same
 * arithmetic, so the enum's order and the tables here must stay in step.
 */
#include "storyloom/core/services/Easing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <typeindex>

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {

namespace {

constexpr float kPi = 3.14159265358979f;
using Curve = float (*)(float t, float d);

float Linear(float t, float d) { return t / d; }
float Quad(float t, float d) { float x = t / d; return x * x; }
float Cubic(float t, float d) { float x = t / d; return x * x * x; }
float Quart(float t, float d) { float x = t / d; return x * x * x * x; }
float Quint(float t, float d) { float x = t / d; return x * x * x * x * x; }
float Sine(float t, float d) { return 1.0f - std::cos(t / d * (kPi / 2.0f)); }
// At t = 0 this is 2^-10, about 0.001, not 0; the early returns in the wrappers make the ends
// exact.
float Expo(float t, float d) { return std::pow(2.0f, 10.0f * (t / d - 1.0f)); }
// The max keeps the square root's argument from going negative if rounding takes x past 1.
float Circ(float t, float d) { float x = t / d; return 1.0f - std::sqrt(std::max(0.0f, 1.0f - x * x)); }
float Elastic(float t, float d) {
    // The period p is 0.3 of the duration and s a quarter of it, so at t = d the sine is -1 and
    // the result exactly the full 1, up to rounding.
    float p = 0.3f * d, s = p / 4.0f, u = t / d - 1.0f;
    return -(std::pow(2.0f, 10.0f * u) * std::sin((u * d - s) * (2.0f * kPi) / p));
}
// Negative until x passes about 0.63, so the value first backs away from the target: x = 0.5 gives
// about -0.088.
float Back(float t, float d) { float x = t / d; return x * x * (2.70158f * x - 1.70158f); }
// The ease-out bounce for y in 0..1: four parabolas that meet at 1, with low points at 0.75,
// 0.9375 and 0.984375 after the first. Bounce mirrors it into the ease-in form the wrappers
// expect.
float BounceG(float y) {
    if (y < 1.0f / 2.75f) return 7.5625f * y * y;
    if (y < 2.0f / 2.75f) { y -= 1.5f / 2.75f; return 7.5625f * y * y + 0.75f; }
    if (y < 2.5f / 2.75f) { y -= 2.25f / 2.75f; return 7.5625f * y * y + 0.9375f; }
    y -= 2.625f / 2.75f;
    return 7.5625f * y * y + 0.984375f;
}
float Bounce(float t, float d) { return 1.0f - BounceG(1.0f - t / d); }

float In(Curve f, float t, float b, float c, float d) {
    if (t >= d) return b + c;
    if (t <= 0.0f) return b;
    return c * f(t, d) + b;
}
// Runs the ease-in backwards from the end: Quad from 0 to 1 at t = 0.25 gives 1 - 0.75², or
// 0.4375.
float Out(Curve f, float t, float b, float c, float d) {
    if (t >= d) return b + c;
    if (t <= 0.0f) return b;
    return (b + c) - c * f(d - t, d);
}
// Each half covers half the change at double speed. Quad from 0 to 1 gives 0.125 at t = 0.25 and
// 0.875 at t = 0.75.
float InOut(Curve f, float t, float b, float c, float d) {
    if (t >= d) return b + c;
    if (t <= 0.0f) return b;
    return t < d / 2.0f ? In(f, t * 2.0f, b, c / 2.0f, d) : Out(f, t * 2.0f - d, b + c / 2.0f, c / 2.0f, d);
}
float OutIn(Curve f, float t, float b, float c, float d) {
    if (t >= d) return b + c;
    if (t <= 0.0f) return b;
    return t < d / 2.0f ? Out(f, t * 2.0f, b, c / 2.0f, d) : In(f, t * 2.0f - d, b + c / 2.0f, c / 2.0f, d);
}

// In the order of the enum's groups of four; kFamilyNames must follow the same order.
constexpr Curve kFamilies[] = {Quad, Cubic, Quart, Quint, Sine, Expo, Circ, Elastic, Back, Bounce};
constexpr const char* kFamilyNames[] = {"Quad", "Cubic", "Quart", "Quint", "Sine",
                                        "Expo", "Circ",  "Elastic", "Back", "Bounce"};
constexpr const char* kVariantNames[] = {"In", "Out", "InOut", "OutIn"};

}  // namespace

float Easing::GetEase(int type, float from, float to, float t) {
    if (type < 0 || type >= EASE_TYPE_COUNT) return 0.0f;
    const float c = to - from, d = 1.0f;
    if (type == 0) return In(Linear, t, from, c, d);
    // Linear has no variants, hence the 1 taken off: type 7 gives 6 / 4 = 1, Cubic, and 6 % 4 = 2,
    // InOut.
    Curve f = kFamilies[(type - 1) / 4];
    switch ((type - 1) % 4) {
        case 0: return In(f, t, from, c, d);
        case 1: return Out(f, t, from, c, d);
        case 2: return InOut(f, t, from, c, d);
        default: return OutIn(f, t, from, c, d);
    }
}

float Easing::GetEase(EaseType type, float from, float to, float t) {
    return GetEase(static_cast<int>(type), from, to, t);
}

const char* Easing::Name(EaseType type) {
    // Built once and never changed, so the returned pointers stay valid. Being local, it is also
    // ready when the registration below calls Name during static initialisation.
    static const auto names = [] {
        std::array<std::string, EASE_TYPE_COUNT> n;
        n[0] = "Linear";
        for (int i = 1; i < EASE_TYPE_COUNT; ++i) n[i] = std::string(kFamilyNames[(i - 1) / 4]) + kVariantNames[(i - 1) % 4];
        return n;
    }();
    int i = static_cast<int>(type);
    return i < 0 || i >= EASE_TYPE_COUNT ? nullptr : names[static_cast<size_t>(i)].c_str();
}

namespace {
// Files name easing curves as Name() gives them ("QuadInOut").
const bool kEaseTypeNames = [] {
    Engine::EnumInfo info{"Storyloom.Core.Easing.EaseType", std::type_index(typeid(Easing::EaseType)), {}};
    for (int i = 0; i < Easing::EASE_TYPE_COUNT; ++i) info.values.emplace_back(Easing::Name(Easing::EaseType(i)), i);
    Engine::TypeRegistry::AddEnum(std::move(info));
    return true;
}();
}  // namespace

}  // namespace Storyloom::Core
