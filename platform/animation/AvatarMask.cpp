/*
 * Turns a list of body parts into one weight per part, the form in which layers are blended.
 * ControllerPlayback::Bind calls MaskWeights once per layer and keeps the result, so a mask edited
 * later takes effect only after binding again.
 */
#include "platform/animation/AvatarMask.h"

#include <algorithm>

#include "platform/reflect/TypeRegistry.h"

namespace Engine {

// Searches the list on each call; for work on all parts, Weights gives the whole answer in one
// pass.
bool AvatarMask::Includes(AvatarMaskBodyPart part) const {
    return std::find(includedParts.begin(), includedParts.end(), part) != includedParts.end();
}

// Starts from 0 and sets the listed parts: {Head, LeftArm} gives 1 at indices 2 and 5 and 0
// elsewhere. A part listed twice still gets 1, since the value is assigned and not added.
BodyWeights AvatarMask::Weights() const {
    BodyWeights w = UniformWeights(0.0f);
    for (AvatarMaskBodyPart p : includedParts) {
        const int i = static_cast<int>(p);
        // A number from data may lie outside the enum; it is ignored rather than written past the
        // array.
        if (i >= 0 && i < kBodyPartCount) w[i] = 1.0f;
    }
    return w;
}

// Relies on the enum running from 0 to kBodyPartCount - 1 without gaps.
std::vector<AvatarMaskBodyPart> AvatarMask::AllParts() {
    std::vector<AvatarMaskBodyPart> all;
    for (int i = 0; i < kBodyPartCount; ++i) all.push_back(static_cast<AvatarMaskBodyPart>(i));
    return all;
}

// No mask and an empty mask are opposites: null lets the whole body through, a mask with no parts
// lets nothing through.
BodyWeights MaskWeights(const AvatarMask* mask) {
    return mask ? mask->Weights() : UniformWeights(1.0f);
}

namespace {
const EnumRegistrar<AvatarMaskBodyPart> kBodyPart("Engine.AvatarMaskBodyPart",
                                                  {{"Root", AvatarMaskBodyPart::Root},
                                                   {"Body", AvatarMaskBodyPart::Body},
                                                   {"Head", AvatarMaskBodyPart::Head},
                                                   {"LeftLeg", AvatarMaskBodyPart::LeftLeg},
                                                   {"RightLeg", AvatarMaskBodyPart::RightLeg},
                                                   {"LeftArm", AvatarMaskBodyPart::LeftArm},
                                                   {"RightArm", AvatarMaskBodyPart::RightArm},
                                                   {"LeftFingers", AvatarMaskBodyPart::LeftFingers},
                                                   {"RightFingers", AvatarMaskBodyPart::RightFingers},
                                                   {"LeftFootIK", AvatarMaskBodyPart::LeftFootIK},
                                                   {"RightFootIK", AvatarMaskBodyPart::RightFootIK},
                                                   {"LeftHandIK", AvatarMaskBodyPart::LeftHandIK},
                                                   {"RightHandIK", AvatarMaskBodyPart::RightHandIK}});

const TypeRegistrar<AvatarMask, Asset> kMask("Engine.AvatarMask", [](auto& t) {
    t.Summary("The body parts a layer or mixer input may animate; the others keep what lies below.");
    t.Field("includedParts", &AvatarMask::includedParts);
});
}  // namespace

}  // namespace Engine
