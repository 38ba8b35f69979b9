#pragma once
/// Interface controls bound to a variable in both directions: the control shows the variable's
/// value and follows its changes, and what the player does with the control is written back into
/// the variable. Each binding is the interface kit's own control with a `variable` reference,
/// resolved with the control's own object as invoker.
///
/// On its first frame a binding wakes the event-system service, copies the variable's value into
/// the control, listens to the control's value-changed event (writing the new value back) and
/// subscribes to the variable's change notifications (a global by name, a local on its owner, a
/// list by any change of the list); destroying it removes both. A control updated from the
/// variable does not raise its own event, and a slider is moved only when its value is not
/// already approximately the variable's, so the two directions never feed each other.
///
/// A binding whose variable is missing, or holds a type the control cannot show, warns once
/// ("SliderVariable: no global variable 'volume'; the slider is not bound") and does nothing.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/variables/VariableProperty.h"
#include "storyloom/variables/VariablesEvents.h"

namespace Storyloom::Variables {

/// One subscription to the change notifications of the variable a reference names. The callback
/// gets the notified name for a global or local change, null for a change of a list.
class VariableWatch {
public:
    using Callback = std::function<void(const std::string* name)>;

    /// Subscribes (after dropping an earlier subscription). Nothing when a local's or list's
    /// owner does not resolve.
    void Start(const VariableProperty& variable, Engine::SceneObject* invoker, Callback onChange);
    /// Removes the subscription (not needed, and skipped, once the application quits).
    void Stop();
    bool Active() const { return token_ != 0; }

private:
    VariableProperty::GetVarType kind_ = VariableProperty::GetVarType::GlobalVariable;
    /// The events key, kept as text: the watched object may be gone before the watch stops.
    std::string key_;
    EventToken token_ = 0;
};

/// What is wrong with binding `variable` (resolved for `invoker`): "no global variable 'x'",
/// "no local variable 'x' on Chest", "no list variable on Bag", "... names no object"; empty when
/// the variable (or the list) exists.
std::string MissingVariable(const VariableProperty& variable, Engine::SceneObject* invoker);

/// What a loaded scene can tell about a binding's variable (the catalogue's checks of a variable
/// field): no name, a global the game's variables do not have, a local or a list its holder in
/// the file does not carry; each line ends with `consequence`.
void CheckBoundVariable(const VariableProperty& variable, const char* consequence, Engine::Problems& out);

/// A slider bound to a variable that holds a number.
class SliderVariable : public Engine::Slider {
public:
    VariableProperty variable;

    /// Shows the variable's number, unless the slider already shows about the same.
    void Refresh();
    /// Writes a value of the slider into the variable.
    void WriteBack(float value);

    void Start() override;
    void OnDestroy() override;

private:
    VariableWatch watch_;
    uint64_t listener_ = 0;
};

/// A slider bound to one component of a variable that holds a 2-vector or a 3-vector. Moving it
/// replaces that component and writes the whole vector back; `Z` on a 2-vector binds nothing.
class SliderVectorVariable : public Engine::Slider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    VariableProperty variable;
    Axis component = Axis::X;

    /// Shows the chosen component, unless the slider already shows about the same.
    void Refresh();
    /// Replaces the chosen component of the variable's vector with `value`.
    void WriteBack(float value);

    void Start() override;
    void OnDestroy() override;

private:
    VariableWatch watch_;
    uint64_t listener_ = 0;
};

/// A toggle bound to a variable that holds a Boolean.
class ToggleVariable : public Engine::Toggle {
public:
    VariableProperty variable;

    /// Shows the variable's Boolean.
    void Refresh();
    /// Writes the toggle's state into the variable.
    void WriteBack(bool on);

    void Start() override;
    void OnDestroy() override;

private:
    VariableWatch watch_;
    uint64_t listener_ = 0;
};

/// A text input field whose edits are written into a variable as text (a String, or a Number
/// that reads the text). On its first frame it shows the variable's value, when it has one; later
/// changes of the variable are not shown.
class InputFieldVariable : public Engine::InputField {
public:
    VariableProperty variable;

    /// Writes the field's text into the variable.
    void WriteBack(const std::string& typed);

    void Start() override;
    void OnDestroy() override;

private:
    uint64_t listener_ = 0;
};

/// A text label that shows `format` with "{0}" replaced by the variable's value (its standard
/// text; no value gives nothing), kept current while the label is enabled. A change of the label
/// is traced as "ui.text" (`text`).
class TextVariable : public Engine::Text {
public:
    std::string format = "Variable: {0}";
    VariableProperty variable;
    /// Set when the application quits: the label then neither refreshes nor unsubscribes.
    bool exitingApplication = false;

    /// Puts the variable's current value into the text.
    void Refresh();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override { exitingApplication = true; }

private:
    VariableWatch watch_;
};

/// Sets every slider found in the loaded scenes when the action's object started to 0 (each
/// notifies, so bound variables follow).
class ResetSliderValue : public Core::IAction {
public:
    std::vector<Engine::Ref<Engine::Slider>> sliders;

    void Start() override;
    bool InstantExecute(Engine::SceneObject* target, const Core::ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Variables
