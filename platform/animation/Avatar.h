#pragma once
/// The humanoid bone map: which transform below the model plays which human bone. An avatar
/// names each bone's object by its path from the model object ("Hips/Spine/Chest"); the animator
/// binds the paths when it is enabled (and on `Rebind`). Optional bones may be absent; a model
/// is humanoid when every required bone is found.

#include <string>
#include <vector>

#include "platform/assets/Asset.h"

namespace Engine {

enum class HumanBodyBones {
    Hips = 0,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
};
inline constexpr int kHumanBoneCount = 25;

/// Hips, spine, head, upper and lower legs, feet, upper and lower arms and hands are required;
/// chest, upper chest, neck, shoulders, toes, eyes and jaw are optional.
bool IsRequiredBone(HumanBodyBones bone);
const char* BoneName(HumanBodyBones bone);

struct HumanBone {
    HumanBodyBones bone = HumanBodyBones::Hips;
    std::string path;  ///< from the model object, "Hips/LeftUpperLeg"
};

class Avatar : public Asset {
public:
    std::vector<HumanBone> bones;
};

}  // namespace Engine
