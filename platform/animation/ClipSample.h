#pragma once
/// One clip in the pose of a frame: which clip, the time it played through this frame and how
/// much of each body part it holds. Evaluating a state machine or a play graph gives a list of
/// these; curves, events and tests read them.

#include <memory>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AvatarMask.h"

namespace Engine {

struct ClipSample {
    std::shared_ptr<const AnimationClip> clip;
    float time0 = 0.0f;  ///< seconds played at the start of the frame
    float time1 = 0.0f;  ///< ... and at its end (before wrapping into the clip)
    bool fresh = false;  ///< started this frame: an event at time0 fires too
    BodyWeights weights{};

    /// The clip's blend weight: its largest share of any body part, 0..1.
    float Weight() const;
};

/// Scales `weights` part by part.
inline BodyWeights Scaled(const BodyWeights& a, const BodyWeights& b, float w = 1.0f) {
    BodyWeights r;
    for (int i = 0; i < kBodyPartCount; ++i) r[i] = a[i] * b[i] * w;
    return r;
}

}  // namespace Engine
