/*
 * Names the human bones, says which of them a humanoid model must have, and registers the bone map
 * for reflection. The enum value is the index into the name table, so the enum, kHumanBoneCount
 * and the table have to change together. The registration lists the same names a second time, for
 * data. There is no state beyond constant tables, and the functions can be called in any order
 * once static initialisation is done.
 */
#include "platform/animation/Avatar.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {

namespace {
// Must follow the order of HumanBodyBones, as BoneName indexes it by enum value: Head is 11 and
// stands twelfth. Too many names fail to compile, but too few would leave null pointers at the end
// that BoneName would return.
constexpr const char* kBoneNames[kHumanBoneCount] = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg",
    "LeftFoot",      "RightFoot",    "Spine",         "Chest",         "UpperChest",
    "Neck",          "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",      "RightHand",
    "LeftToes",      "RightToes",    "LeftEye",       "RightEye",      "Jaw"};
}  // namespace

// Lists the ten optional bones, which leaves 15 of the 25 required. Everything else falls to the
// default, so a newly added bone counts as required until it gets a case here; so does a value
// outside the enum.
bool IsRequiredBone(HumanBodyBones bone) {
    using B = HumanBodyBones;
    switch (bone) {
        case B::Chest:
        case B::UpperChest:
        case B::Neck:
        case B::LeftShoulder:
        case B::RightShoulder:
        case B::LeftToes:
        case B::RightToes:
        case B::LeftEye:
        case B::RightEye:
        case B::Jaw:
            return false;
        default:
            return true;
    }
}

const char* BoneName(HumanBodyBones bone) {
    const int i = static_cast<int>(bone);
    // The range test guards against a number cast from data: 24 gives "Jaw", while 25 or -1 gives
    // the fallback. The returned text is a string literal, so the caller never frees it.
    return i >= 0 && i < kHumanBoneCount ? kBoneNames[i] : "(unknown)";
}

namespace {
// A bone missing from this list has no registered name even if kBoneNames has one, so extend both.
const EnumRegistrar<HumanBodyBones> kBones("Engine.HumanBodyBones",
                                           {{"Hips", HumanBodyBones::Hips},
                                            {"LeftUpperLeg", HumanBodyBones::LeftUpperLeg},
                                            {"RightUpperLeg", HumanBodyBones::RightUpperLeg},
                                            {"LeftLowerLeg", HumanBodyBones::LeftLowerLeg},
                                            {"RightLowerLeg", HumanBodyBones::RightLowerLeg},
                                            {"LeftFoot", HumanBodyBones::LeftFoot},
                                            {"RightFoot", HumanBodyBones::RightFoot},
                                            {"Spine", HumanBodyBones::Spine},
                                            {"Chest", HumanBodyBones::Chest},
                                            {"UpperChest", HumanBodyBones::UpperChest},
                                            {"Neck", HumanBodyBones::Neck},
                                            {"Head", HumanBodyBones::Head},
                                            {"LeftShoulder", HumanBodyBones::LeftShoulder},
                                            {"RightShoulder", HumanBodyBones::RightShoulder},
                                            {"LeftUpperArm", HumanBodyBones::LeftUpperArm},
                                            {"RightUpperArm", HumanBodyBones::RightUpperArm},
                                            {"LeftLowerArm", HumanBodyBones::LeftLowerArm},
                                            {"RightLowerArm", HumanBodyBones::RightLowerArm},
                                            {"LeftHand", HumanBodyBones::LeftHand},
                                            {"RightHand", HumanBodyBones::RightHand},
                                            {"LeftToes", HumanBodyBones::LeftToes},
                                            {"RightToes", HumanBodyBones::RightToes},
                                            {"LeftEye", HumanBodyBones::LeftEye},
                                            {"RightEye", HumanBodyBones::RightEye},
                                            {"Jaw", HumanBodyBones::Jaw}});

// Each entry carries its own bone, so its position in Avatar::bones says nothing about which bone
// it is, and an optional bone the model lacks can simply be left out.
const TypeRegistrar<HumanBone> kHumanBone("Engine.HumanBone", [](auto& t) {
    t.Summary("One human bone and the path of its object from the model object.");
    t.Field("bone", &HumanBone::bone);
    t.Field("path", &HumanBone::path);
});

const TypeRegistrar<Avatar, Asset> kAvatar("Engine.Avatar", [](auto& t) {
    t.Summary("The humanoid bone map: which object below the model plays which human bone.");
    t.Field("bones", &Avatar::bones);
});
}  // namespace

}  // namespace Engine
