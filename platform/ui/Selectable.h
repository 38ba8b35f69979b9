#pragma once
/// An interface control that reacts to the pointer: it tracks whether the pointer is over it
/// and whether it is pressed, and ignores the pointer while not `interactable`. Its colour
/// transition shows each state in the colour of `colors` (data: no pixels are drawn).

#include "platform/core/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"

namespace Engine {

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
public:
    enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

    /// The colour of each state and how long a change of look takes to fade in.
    struct ColorBlock {
        Color normalColor = Color::White();
        Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
        Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
        Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
        float colorMultiplier = 1.0f;
        float fadeDuration = 0.1f;  ///< seconds
    };

    bool interactable = true;
    ColorBlock colors;

    /// Interactable, active and enabled, and every canvas group above allows interaction.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    /// The state the colour transition shows now (it follows the pointer, and a control may show
    /// another one for a while, as a submitted button shows Pressed).
    SelectionState shownState() const { return shown_; }
    /// The colour of the shown state, times `colorMultiplier`.
    Color shownColor() const;

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnDisable() override;

protected:
    /// Shows `state` (at once when `instant`, else fading in over `colors.fadeDuration`).
    virtual void DoStateTransition(SelectionState state, bool instant);
    /// Shows the current selection state.
    void UpdateShownState() { DoStateTransition(currentSelectionState(), false); }

private:
    SelectionState shown_ = SelectionState::Normal;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace Engine
