#pragma once
/// Interface actions: fade a canvas group or a graphic's colour (at once, or over unscaled time
/// so that fades run while the game is paused), set an image's sprite, a label's text and font
/// size, give an element the keyboard focus, and change the pointer's image, lock and visibility.
/// A missing element does nothing and the action finishes normally.

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/input/InputEvent.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/variables/BaseProperty.h"
#include "storyloom/variables/VariableProperty.h"

namespace Engine {
class CanvasGroup;
class Graphic;
class Image;
class Text;
}  // namespace Engine

namespace Storyloom::Core {

/// How a fade's routine is told to stop: it holds the flag of its own run, never the action
/// (which may be destroyed before the fade ends).
class FadeStop {
public:
    /// A new flag for a run starting now.
    std::shared_ptr<const bool> Fresh() {
        flag_ = std::make_shared<bool>(false);
        return flag_;
    }
    void Raise() const {
        if (flag_) *flag_ = true;
    }

private:
    std::shared_ptr<bool> flag_;
};

/// Sets a canvas group's interactivity and pointer blocking, then its opacity: at once when
/// `duration` ≤ 0, else as a linear fade from the current opacity over `duration` seconds of
/// real time (the game's time scale does not slow it).
/// Stop() leaves the opacity where the last frame put it.
class ActionCanvasGroup : public IAction {
public:
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    float duration = 0.5f;  ///< seconds of real time
    Variables::NumberProperty alpha{0.0f};
    Variables::BoolProperty interactible{true};
    Variables::BoolProperty blockRaycasts{true};

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
    void Stop() override { stop_.Raise(); }

private:
    FadeStop stop_;
};

/// Sets a graphic's colour: at once when `duration` ≤ 0, else as a linear blend from its
/// current colour over `duration` seconds of real time. Stop() leaves the colour where the last
/// frame put it.
class ActionGraphicColor : public IAction {
public:
    Engine::Ref<Engine::Graphic> graphic;
    float duration = 0.0f;  ///< seconds of real time
    Variables::ColorProperty color{Engine::Color::White()};

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
    void Stop() override { stop_.Raise(); }

private:
    FadeStop stop_;
};

/// Sets an image's sprite (none: a plain rectangle of colour).
class ActionImageSprite : public IAction {
public:
    Engine::Ref<Engine::Image> image;
    Variables::SpriteProperty sprite;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

class ActionChangeText : public IAction {
public:
    Engine::Ref<Engine::Text> text;
    /// Every "{0}" is replaced by the variable's value as text.
    std::string content = "{0}";
    Variables::VariableProperty variable;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

class ActionChangeFontSize : public IAction {
public:
    Engine::Ref<Engine::Text> text;
    /// Points; the number's fraction is dropped (rounded down).
    Variables::NumberProperty size{16.0f};

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

/// Makes the object the selected element (keyboard and gamepad focus) of the current event system.
class ActionFocusOnElement : public IAction {
public:
    TargetSceneObject uiTarget;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

/// In this order, each only when its flag is set: the pointer's image and hotspot, its lock
/// mode, its visibility.
class ActionCursor : public IAction {
public:
    bool changeTexture = false;
    Variables::Texture2DProperty texture;
    glm::vec2 hotspot{0.0f};  ///< pixels from the image's top-left corner
    bool changeCursorLock = false;
    Engine::CursorLockMode cursorLockMode = Engine::CursorLockMode::None;
    bool changeVisibility = false;
    bool isVisible = true;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

/// `content` with every "{0}" replaced by `value` (plain replacement: the value is not a format).
std::string ReplaceHoles(std::string content, const std::string& value);

}  // namespace Storyloom::Core
