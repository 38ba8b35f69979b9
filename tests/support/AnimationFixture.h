/*
 * Assembles animation data from the inside out: clips go into states, transitions into states,
 * states into layers, and a finished controller into an Animator on a new object. States,
 * transitions, parameters and layers are plain values that are moved into place, while clips and
 * masks are shared pointers, so one clip used in two states is the same object. Fields that a
 * maker does not take keep the defaults of their type.
 */
#pragma once
// Small makers for clips, state machines and animated models, shared by the animation tests.

#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AvatarMask.h"
#include "support/world/TestWorld.h"

namespace Testing {

// Clips loop unless told otherwise, so a test of a clip that ends has to pass false.
inline std::shared_ptr<Engine::AnimationClip> Clip(const std::string& name, float length, bool loop = true) {
    auto clip = std::make_shared<Engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = loop;
    return clip;
}

inline Engine::AnimatorState State(const std::string& name, std::shared_ptr<Engine::AnimationClip> clip,
                                   std::vector<Engine::AnimatorStateTransition> transitions = {}) {
    Engine::AnimatorState s;
    s.name = name;
    s.motion = std::move(clip);
    s.transitions = std::move(transitions);
    return s;
}

// The destination is given by name, so it has to match the name passed to State exactly.
inline Engine::AnimatorStateTransition To(const std::string& destination, float duration,
                                          std::vector<Engine::AnimatorCondition> conditions = {}) {
    Engine::AnimatorStateTransition t;
    t.destinationState = destination;
    t.duration = duration;
    t.conditions = std::move(conditions);
    return t;
}

inline Engine::AnimatorControllerParameter Param(const std::string& name,
                                                 Engine::AnimatorControllerParameterType type) {
    Engine::AnimatorControllerParameter p;
    p.name = name;
    p.type = type;
    return p;
}

inline std::shared_ptr<Engine::AvatarMask> Mask(std::vector<Engine::AvatarMaskBodyPart> parts) {
    auto mask = std::make_shared<Engine::AvatarMask>();
    mask->includedParts = std::move(parts);
    return mask;
}

// `weight` is the layer's default weight; without a mask the pointer stays null.
inline Engine::AnimatorControllerLayer Layer(const std::string& name, float weight,
                                             std::vector<Engine::AnimatorState> states,
                                             std::shared_ptr<Engine::AvatarMask> mask = nullptr) {
    Engine::AnimatorControllerLayer l;
    l.name = name;
    l.defaultWeight = weight;
    l.states = std::move(states);
    l.avatarMask = std::move(mask);
    return l;
}

class AnimationTest : public TestWorld {
protected:
    Engine::Animator* Animated(const std::string& name,
                               std::shared_ptr<Engine::AnimatorController> controller) {
        Engine::SceneObject* o = Make(name);
        auto* a = o->AddComponent<Engine::Animator>();
        // The controller is assigned after AddComponent, so the component exists without one for a
        // moment.
        a->controller = std::move(controller);
        return a;
    }
};

}  // namespace Testing
