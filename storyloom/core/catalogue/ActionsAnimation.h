#pragma once
/// Animation actions: set a parameter of an object's animator (`ActionAnimate`), set the weight
/// of one of its layers (`ActionAnimatorLayer`), and move a blend shape of every skinned mesh
/// renderer on an object and its descendants to a weight over time (`ActionBlendShape`).
/// A missing object, animator, renderer, parameter or blend shape does nothing and the action
/// finishes; `storyloom validate` warns about the names it can check in the file.

#include <string>

#include "platform/animation/AnimatorController.h"
#include "platform/core/Ref.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"

namespace Engine {
class Animator;
}

namespace Storyloom::Core {

class ActionAnimate : public IAction {
public:
    /// The object whose animator is used.
    TargetSceneObject animator{TargetSceneObject::Target::SceneObject};
    std::string parameterName = "Parameter Name";
    Engine::AnimatorControllerParameterType parameterType = Engine::AnimatorControllerParameterType::Trigger;
    int parameterInteger = 1;
    float parameterFloat = 1.0f;
    bool parameterBool = true;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

class ActionAnimatorLayer : public IAction {
public:
    Engine::Ref<Engine::Animator> animator;
    int layerIndex = 1;
    float weight = 0.0f;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

class ActionBlendShape : public IAction {
public:
    TargetSceneObject skinnedMeshRenderer{TargetSceneObject::Target::SceneObject};
    Variables::StringProperty blendShape{"Blend-Shape-Name"};
    /// Seconds of game time.
    float duration = 0.1f;
    Variables::NumberProperty weight{1.0f};

    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Core
