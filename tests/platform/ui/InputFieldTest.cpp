#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlsFixture.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using namespace Engine;

namespace {

class InputFieldControl : public Testing::ControlsWorld {
protected:
    InputField* MakeField(const std::string& text = "", int limit = 0) {
        auto* o = Place("Name", {200, 100}, {160, 30});
        label = Place("Label", {80, 15}, {160, 30}, o)->AddComponent<Text>();
        label->raycastTarget = false;
        auto* f = o->AddComponent<InputField>();
        f->text = text;
        f->characterLimit = limit;
        f->textComponent = label;
        f->onValueChanged.Subscribe([this](const std::string& t) { edits.push_back(t); });
        f->onEndEdit.Subscribe([this](const std::string& t) { ended.push_back(t); });
        return f;
    }
    void Type(const std::string& characters) {
        input->Type(characters);
        RunFrames(1);
    }
    Text* label = nullptr;
    std::vector<std::string> edits, ended;
};

using V = std::vector<std::string>;

// Clicked, the field takes typed text at its caret, shown by its label: one edit per character,
// Backspace and a typed "\b" remove the character before the caret, the arrows move it; Return
// ends the edit once.
TEST_F(InputFieldControl, ClickTypeEditAndReturnEndTheEdit) {
    InputField* f = MakeField();
    Type("lost");  // not focused: nothing
    EXPECT_EQ(f->text, "");
    ClickAt({200, 100});
    EXPECT_TRUE(f->isFocused());
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), f->GetSceneObject());
    Type("Ana");
    Tap(KeyCode::Backspace);
    Type("é\bya");
    Tap(KeyCode::LeftArrow);
    Tap(KeyCode::LeftArrow);
    Type("n");
    EXPECT_EQ(f->text, "Annya");
    EXPECT_EQ(label->text, "Annya");
    EXPECT_EQ(f->caretPosition(), 3);
    EXPECT_EQ(edits, (V{"A", "An", "Ana", "An", "Ané", "An", "Any", "Anya", "Annya"}));
    Tap(KeyCode::Return);
    EXPECT_FALSE(f->isFocused());
    Type("x");
    EXPECT_EQ(f->text, "Annya");
    EXPECT_EQ(ended, V{"Annya"});
}

// The limit counts characters, not bytes: what is typed past it is dropped; a text set from code
// is cut to it; a designed text too long is cut when the field is enabled. Broken UTF-8 and
// control characters type nothing.
TEST_F(InputFieldControl, CharacterLimitCountsCharacters) {
    struct Case {
        int limit;
        const char* typed;
        const char* expected;
        const char* set;  ///< the same text set from code
    };
    const Case cases[] = {
        {3, "abcd", "abc", "abc"},
        {3, "ééé!", "ééé", "ééé"},
        {0, "no limit at all", "no limit at all", "no limit at all"},
        {1, "日本", "日", "日"},
        {0,
         "a\x80"
         "b\xc3",
         "ab",
         "a\x80"
         "b\xc3"},  // broken sequences: only set from code
        {0, "\xe6\x97x\tz", "xz", "\xe6\x97x\tz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        InputField* f = MakeField("", c.limit);
        f->ActivateInputField();
        RunFrames(1);
        Type(c.typed);
        EXPECT_EQ(f->text, c.expected);
        f->SetText(c.typed);
        EXPECT_EQ(f->text, c.set);
        world->Destroy(f->GetSceneObject());
        RunFrames(1);
    }
    InputField* designed = MakeField("héllo", 2);
    RunFrames(1);
    EXPECT_EQ(designed->text, "hé");
}

// Escape puts back the text the edit began with and ends the edit; selecting another element
// ends it too; submit (Return while selected) focuses the field without ending it that frame.
TEST_F(InputFieldControl, EscapeRestoresAndDeselectOrSubmitEndOrBeginTheEdit) {
    InputField* f = MakeField("Bo");
    ClickAt({200, 100});
    Type("b");
    Tap(KeyCode::Escape);
    EXPECT_EQ(f->text, "Bo");
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(edits, (V{"Bob", "Bo"}));

    Tap(KeyCode::Return);  // still selected: submit focuses it
    EXPECT_TRUE(f->isFocused());
    Type("!");
    eventSystem->SetSelectedGameObject(nullptr);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, (V{"Bo", "Bo!"}));
}

// Delete removes the character after the caret; Home and End move it to the ends.
TEST_F(InputFieldControl, DeleteHomeAndEndWorkAroundTheCaret) {
    InputField* f = MakeField("abc");
    f->ActivateInputField();
    RunFrames(1);
    Tap(KeyCode::Home);
    Tap(KeyCode::Delete);
    EXPECT_EQ(f->text, "bc");
    Type(">");
    Tap(KeyCode::End);
    Tap(KeyCode::Delete);  // nothing after the caret
    Type("<");
    EXPECT_EQ(f->text, ">bc<");
}

}  // namespace
