#include "platform/ui/InputField.h"

#include "platform/input/Input.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of the character a lead byte starts; 0 for a byte that starts none (a continuation
// byte, or one UTF-8 never uses).
size_t SequenceLength(char lead) {
    const unsigned char c = static_cast<unsigned char>(lead);
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

int CountCharacters(std::string_view s) {
    int n = 0;
    for (char c : s) n += IsContinuation(c) ? 0 : 1;
    return n;
}

// The byte length of the first `count` characters of `s`.
size_t PrefixBytes(std::string_view s, int count) {
    size_t i = 0;
    for (int seen = 0; i < s.size(); ++i) {
        if (IsContinuation(s[i])) continue;
        if (seen++ == count) return i;
    }
    return s.size();
}

}  // namespace

int InputField::Length() const {
    return CountCharacters(text);
}

size_t InputField::ByteOf(int index) const {
    return PrefixBytes(text, index);
}

void InputField::Set(const std::string& value, bool notify) {
    std::string next = value;
    if (characterLimit > 0 && CountCharacters(next) > characterLimit)
        next.resize(PrefixBytes(next, characterLimit));
    const bool changed = next != text;
    text = std::move(next);
    if (caret_ > Length()) caret_ = Length();
    Show();
    if (!changed) return;
    GetWorld().GetTrace().Emit("ui.input_field", this, {{"text", Value(text)}});
    if (notify) onValueChanged.Invoke(text);
}

void InputField::Show() {
    if (Text* label = textComponent.Get()) label->text = text;
}

void InputField::OnEnable() {
    // A designed text longer than the limit is cut, without an event.
    if (characterLimit > 0 && Length() > characterLimit) text.resize(ByteOf(characterLimit));
    Show();
}

void InputField::Start() {
    OnEnable();
}

void InputField::OnDisable() {
    // While the World quits, nothing is told that the edit ended: its listeners may be gone.
    if (GetWorld().IsQuitting())
        focused_ = false;
    else
        DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    caret_ = Length();
    original_ = text;
    focusFrame_ = GetWorld().GetTime().FrameCount();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    GetWorld().GetTrace().Emit("ui.end_edit", this, {{"text", Value(text)}});
    onEndEdit.Invoke(text);
}

void InputField::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    if (EventSystem* es = EventSystem::current(GetWorld())) es->SetSelectedGameObject(GetSceneObject());
    ActivateInputField();
}

void InputField::OnSubmit() {
    if (focused_)
        DeactivateInputField();
    else
        ActivateInputField();
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::Insert(std::string_view character) {
    if (characterLimit > 0 && Length() >= characterLimit) return;
    std::string next = text;
    next.insert(ByteOf(caret_), character);
    ++caret_;
    Set(next, true);
}

void InputField::Erase(int at) {
    if (at < 0 || at >= Length()) return;
    std::string next = text;
    const size_t from = ByteOf(at);
    next.erase(from, ByteOf(at + 1) - from);
    if (caret_ > at) --caret_;
    Set(next, true);
}

void InputField::Update() {
    // The frame the edit began belongs to what began it (a press, or the Return of a submit).
    if (!focused_ || GetWorld().GetTime().FrameCount() == focusFrame_) return;
    const Input& in = Input::Of(GetWorld());
    if (in.GetKeyDown(KeyCode::Escape)) {
        Set(original_, true);
        DeactivateInputField();
        return;
    }
    Ref<InputField> self(this);
    const std::string& typed = in.inputString();
    for (size_t i = 0; i < typed.size() && self && focused_;) {
        // A broken sequence from a text source types nothing, so the field never holds half a
        // character.
        const size_t length = SequenceLength(typed[i]);
        size_t end = i + 1;
        while (end < typed.size() && end < i + length && IsContinuation(typed[end])) ++end;
        const std::string_view ch(typed.data() + i, end - i);
        i = end;
        if (ch.size() != length) continue;
        if (ch == "\b") {
            Erase(caret_ - 1);
        } else if (ch == "\n" || ch == "\r") {
            DeactivateInputField();
        } else if (static_cast<unsigned char>(ch[0]) >= 0x20 && ch[0] != 0x7F) {
            Insert(ch);  // other control characters type nothing
        }
    }
    if (!self || !focused_) return;
    if (in.GetKeyDown(KeyCode::Backspace)) Erase(caret_ - 1);
    if (in.GetKeyDown(KeyCode::Delete)) Erase(caret_);
    if (in.GetKeyDown(KeyCode::LeftArrow) && caret_ > 0) --caret_;
    if (in.GetKeyDown(KeyCode::RightArrow) && caret_ < Length()) ++caret_;
    if (in.GetKeyDown(KeyCode::Home)) caret_ = 0;
    if (in.GetKeyDown(KeyCode::End)) caret_ = Length();
    // Without an event system selecting the field, submit does not reach it: Return ends the edit
    // here.
    EventSystem* es = EventSystem::current(GetWorld());
    const bool submitted = es && es->currentSelectedGameObject() == GetSceneObject();
    if (!submitted && (in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::KeypadEnter)))
        DeactivateInputField();
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<InputField, Selectable> kInputField("Engine.InputField", [](auto& t) {
    t.Summary("A text input field: takes typed characters while focused, up to a character limit.");
    t.Field("text", &InputField::text);
    t.Field("characterLimit", &InputField::characterLimit).Min(0);
    t.Field("textComponent", &InputField::textComponent);
});

}  // namespace
}  // namespace Engine
