#pragma once
/// Actions that change how things look: a renderer's main colour, main texture and material
/// slots, a material property blended over time, lights, reflection probe renders, video
/// players, the sequencer director and the quality level.
///
/// Colour, texture and property changes go to the renderer's own material instance (made on the
/// first write), so the material asset other renderers share stays as it was. A target that
/// resolves to nothing does nothing; a target without the renderer, or a slot or property it does
/// not have, does nothing with a warning naming the action. `storyloom validate` warns about the
/// slots and property names it can check in the file (a fixed target object).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"

namespace Engine {
class Director;
class Light;
class Material;
class ReflectionProbe;
class Renderer;
class VideoPlayer;
}  // namespace Engine

namespace Storyloom::Core {

/// Sets the main colour of the target's renderer (its own material instance).
class ActionChangeColor : public IAction {
public:
    TargetSceneObject target;
    Variables::ColorProperty color{Engine::Color::White()};

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Sets the main texture of the target's renderer (its own material instance).
class ActionChangeTexture : public IAction {
public:
    TargetSceneObject target;
    Variables::Texture2DProperty texture;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Puts `material` into slot `materialIndex` of the renderer; a slot the renderer does not have
/// changes nothing.
class ActionChangeMaterial : public IAction {
public:
    std::shared_ptr<Engine::Material> material;
    TargetSceneObject targetRenderer;
    Variables::NumberProperty materialIndex{0.0f};

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Blends a named float or colour property of the renderers' materials toward a target over
/// `duration` seconds of game time. Each frame the property moves from its current value toward
/// the target by t = elapsed ÷ duration, so it approaches faster than linearly and arrives as t
/// reaches 1; the first frame after `duration` ends it without a further write. The renderers are
/// the target's own, or those of the target and all its descendants with `applyToChildObjects`;
/// renderers whose material lacks the property, or that are destroyed on the way, are skipped.
/// `Stop()` leaves the values where the last frame put them.
class ActionMaterialTransitionValue : public IAction {
public:
    enum class ValueType { Float = 0, Color = 1 };

    TargetSceneObject targetObject;
    bool applyToChildObjects = false;
    /// Seconds of game time.
    float duration = 1.0f;
    std::string propertyName = "_MyValue";
    ValueType propertyValueType = ValueType::Float;
    Variables::NumberProperty number{1.0f};
    Variables::ColorProperty color{Engine::Color::White()};
    bool forceStop = false;  ///< run-time

    Engine::Routine Execute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
    void Stop() override { forceStop = true; }

    /// The renderers it acts on for `invoker` (slot 0 having the property or not).
    std::vector<Engine::Renderer*> Renderers(Engine::SceneObject* invoker) const;
    /// Whether `material` has the property, of the kind `propertyValueType` names.
    bool HasProperty(const Engine::Material& material) const;
};

/// Sets each of the light's range, intensity and colour whose flag is set.
class ActionLight : public IAction {
public:
    Engine::Ref<Engine::Light> lightTarget;
    bool changeRange = false;
    Variables::NumberProperty range{10.0f};
    bool changeIntensity = false;
    Variables::NumberProperty intensity{1.0f};
    bool changeColor = false;
    Variables::ColorProperty color{Engine::Color::White()};

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Starts a render of the probe and keeps its id; with `waitTillComplete` the list waits until
/// that render is finished, and stops waiting when the probe is destroyed or deactivated, or on
/// `Stop()`.
class ActionReflectionProbes : public IAction {
public:
    Engine::Ref<Engine::ReflectionProbe> reflectionProbe;
    bool waitTillComplete = true;
    int renderID = 0;        ///< run-time
    bool forceStop = false;  ///< run-time

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
    Engine::Routine Execute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
    void Stop() override { forceStop = true; }
};

/// Plays, pauses or stops a video player.
class ActionVideoPlay : public IAction {
public:
    enum class Option { Play = 0, Pause = 1, Stop = 2 };

    Engine::Ref<Engine::VideoPlayer> videoPlayer;
    Option option = Option::Play;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Plays, pauses or stops the sequencer director; without one does nothing.
class ActionSequencer : public IAction {
public:
    enum class Operation { Play = 0, Pause = 1, Stop = 2 };

    Engine::Ref<Engine::Director> director;
    Operation operation = Operation::Play;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

/// Selects a quality level (the number's fraction dropped); a level that does not exist changes
/// nothing, with a warning.
class ActionQualitySettings : public IAction {
public:
    Variables::NumberProperty level{0.0f};
    bool applyExpensiveSettings = true;

    bool InstantExecute(Engine::SceneObject* invoker, const ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Core
