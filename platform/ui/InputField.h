#pragma once
/// A text input field: a Selectable that holds `text` and, while it is focused, takes the
/// characters the player types (Input::inputString) at its caret. A left press or submit focuses
/// it (and selects it); while focused, Backspace and Delete remove a character before or after
/// the caret, the left and right arrows, Home and End move the caret, Return (or a typed "\n")
/// ends the edit, Escape puts back the text it had when the edit began and ends the edit, and so
/// does selecting another element. Text never grows past `characterLimit` characters (code
/// points; 0: no limit). `textComponent` shows the text.
///
///   field->onValueChanged.Subscribe([](const std::string& t) { ... });  // every edit
///   field->onEndEdit.Subscribe([](const std::string& t) { ... });       // the edit ended
///
/// A change of text is traced as "ui.input_field" (`text`), the end of an edit as
/// "ui.end_edit" (`text`).

#include <string>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class Text;

class InputField : public Selectable, public ISubmitHandler, public IDeselectHandler {
public:
    /// The designed text; at run time write it with `SetText`.
    std::string text;
    /// The most characters (code points) the text holds; 0: no limit.
    int characterLimit = 0;
    /// The label that shows the text (may be none).
    Ref<Text> textComponent;

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    /// Sets the text (cut to the limit), shows it, and calls `onValueChanged` when it changed.
    void SetText(const std::string& value) { Set(value, true); }
    void SetTextWithoutNotify(const std::string& value) { Set(value, false); }

    bool isFocused() const { return focused_; }
    /// The caret, in characters from the start of the text.
    int caretPosition() const { return caret_; }
    /// Focuses the field (the caret goes to the end); typing starts on the next frame.
    void ActivateInputField();
    /// Ends the edit: unfocuses and calls `onEndEdit` (nothing when not focused).
    void DeactivateInputField();

    void OnEnable() override;
    /// Cuts and shows a text set before the first frame.
    void Start() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnSubmit() override;
    void OnDeselect() override;

private:
    void Set(const std::string& value, bool notify);
    void Show();
    void Insert(std::string_view character);
    void Erase(int at);
    /// The byte offset of character `index` of the text.
    size_t ByteOf(int index) const;
    int Length() const;

    bool focused_ = false;
    int caret_ = 0;
    uint64_t focusFrame_ = 0;  ///< the frame the edit began: its Return does not end it
    std::string original_;     ///< the text when the edit began, for Escape
};

}  // namespace Engine
