#pragma once
/// Which body parts a layer or a mixer input may animate. A part left out keeps what the layers
/// below gave it. `BodyWeights` is how much each part of the pose one clip holds.

#include <array>
#include <vector>

#include "platform/assets/Asset.h"

namespace Engine {

enum class AvatarMaskBodyPart {
    Root = 0,
    Body,
    Head,
    LeftLeg,
    RightLeg,
    LeftArm,
    RightArm,
    LeftFingers,
    RightFingers,
    LeftFootIK,
    RightFootIK,
    LeftHandIK,
    RightHandIK,
};
inline constexpr int kBodyPartCount = 13;

/// Per body part, 0..1.
using BodyWeights = std::array<float, kBodyPartCount>;
inline BodyWeights UniformWeights(float w) {
    BodyWeights b;
    b.fill(w);
    return b;
}

class AvatarMask : public Asset {
public:
    /// The parts this mask lets through; by default all of them.
    std::vector<AvatarMaskBodyPart> includedParts = AllParts();

    bool Includes(AvatarMaskBodyPart part) const;
    /// 1 for each included part, 0 for the others.
    BodyWeights Weights() const;
    static std::vector<AvatarMaskBodyPart> AllParts();
};

/// 1 for every part when `mask` is null, else the mask's weights.
BodyWeights MaskWeights(const AvatarMask* mask);

}  // namespace Engine
