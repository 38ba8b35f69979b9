#pragma once
/// A toggle: a Selectable that is on or off. A left click, or submit (Return or the keypad's Enter
/// while it is the selected element), flips it while it is interactable. `graphic` (the check
/// mark) is shown only while it is on.
///
///   toggle->onValueChanged.Subscribe([](bool on) { ... });
///   toggle->SetIsOn(true);               // shows it and notifies when it changed
///   toggle->SetIsOnWithoutNotify(true);  // the same without the event (bindings use it)
///
/// A change is traced as "ui.toggle" (`isOn`).

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class Graphic;

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    /// Shown while on, hidden while off (may be none).
    Ref<Graphic> graphic;
    /// The designed state; at run time write it with `SetIsOn`.
    bool isOn = false;

    /// Called with the new state whenever it changes.
    Event<bool> onValueChanged;

    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    /// Flips the state, as a click does, when interactable.
    void Flip();

    void OnEnable() override;
    /// Shows the graphic for a state set before the first frame.
    void Start() override;
    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();
};

}  // namespace Engine
