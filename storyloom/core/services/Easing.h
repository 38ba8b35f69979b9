#pragma once
/// Easing curves of every timed transition: `GetEase(type, from, to, t)` with t in 0..1
/// (clamped: t ≥ 1 gives `to`, t ≤ 0 gives `from`). Single precision.

namespace Storyloom::Core {

class Easing {
public:
    enum class EaseType {
        Linear = 0,
        QuadIn, QuadOut, QuadInOut, QuadOutIn,
        CubicIn, CubicOut, CubicInOut, CubicOutIn,
        QuartIn, QuartOut, QuartInOut, QuartOutIn,
        QuintIn, QuintOut, QuintInOut, QuintOutIn,
        SineIn, SineOut, SineInOut, SineOutIn,
        ExpoIn, ExpoOut, ExpoInOut, ExpoOutIn,
        CircIn, CircOut, CircInOut, CircOutIn,
        ElasticIn, ElasticOut, ElasticInOut, ElasticOutIn,
        BackIn, BackOut, BackInOut, BackOutIn,
        BounceIn, BounceOut, BounceInOut, BounceOutIn,
    };
    static constexpr int EASE_TYPE_COUNT = 41;

    /// The eased value; 0 for a type outside 0..40.
    static float GetEase(EaseType type, float from, float to, float t);
    static float GetEase(int type, float from, float to, float t);
    /// Name of a type ("QuadInOut"), or null outside 0..40.
    static const char* Name(EaseType type);

    static float Lerp(float from, float to, float t) { return GetEase(EaseType::Linear, from, to, t); }
};

}  // namespace Storyloom::Core
