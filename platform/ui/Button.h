#pragma once
/// A Selectable that invokes `onClick` when clicked with the left button (or a finger) while
/// interactable.

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;

    /// Clicks the button from code (as a pointer would, if interactable).
    void Press();
    void OnPointerClick(PointerEventData& data) override;
};

}  // namespace Engine
