#pragma once
/// An interface control that reacts to the pointer: it tracks whether the pointer is over it
/// and whether it is pressed, and ignores the pointer while not `interactable`.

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

    bool interactable = true;

    /// Interactable, active and enabled, and every canvas group above allows interaction.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnDisable() override;

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace Engine
