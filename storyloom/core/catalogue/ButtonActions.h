#pragma once
/// The framework's button: a selectable interface control that calls its `onClick` callback list
/// with its own object when it is clicked with the primary (left) pointer button or submitted
/// (Return or the keypad's Enter while it is the selected element). Designers bind `onClick` to an
/// `Actions` component's `Execute`, so the button's object becomes the list's invoker.

#include "platform/reflect/CallbackList.h"
#include "platform/ui/Selectable.h"

namespace Storyloom::Core {

class Actions;

class ButtonActions : public Engine::Selectable,
                      public Engine::IPointerClickHandler,
                      public Engine::ISubmitHandler {
public:
    /// The list the button is meant to run, for the designer's reference; the button itself calls
    /// only what `onClick` names.
    Engine::Ref<Actions> actions;
    /// Called with the button's own object as argument.
    Engine::CallbackList onClick;

    /// Wakes the event-system service, so that an interface event system exists.
    void Awake() override;

    /// Calls `onClick`, unless the control is inactive or not interactable.
    void Press();
    /// A left-button click presses; the other buttons are ignored.
    void OnPointerClick(Engine::PointerEventData& data) override;
    /// Presses, then, while the control still exists and can be used, shows the pressed look for
    /// the colour transition's fade duration of real time (so also while the game is paused) and
    /// returns to the look of its current state.
    void OnSubmit() override;

    /// Called when the pressed look of a submit has been shown long enough.
    void ReturnFromPressedLook();
};

}  // namespace Storyloom::Core
