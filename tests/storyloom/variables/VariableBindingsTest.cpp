// Interface controls bound to variables: each direction on its own, the two together without
// feedback, and bindings whose variable is missing or of the wrong type.
#include <gtest/gtest.h>

#include "VariablesFixture.h"
#include "storyloom/variables/VariableBindings.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Testing::DT;
using Testing::Num;
using Testing::Str;

namespace {

class Bindings : public Testing::VariablesWorld {
protected:
    template <class Control>
    Control* Bind(const std::string& global) {
        auto* c = Make("Control")->AddComponent<Control>();
        c->variable.global.name = global;
        return c;
    }
    /// Counts the change notifications of a global.
    int* Count(const std::string& name) {
        VariablesManager::events().SetOnChangeGlobal([this](const std::string&) { ++notified; }, name);
        return &notified;
    }
    int notified = 0;
};

// The slider starts at the variable's value; a user change is written back with one notification
// and no echo; a change made elsewhere moves the slider without raising the slider's own event.
TEST_F(Bindings, SliderFollowsTheVariableAndWritesUserChangesBackOnce) {
    DesignGlobal(Num("volume", 0.3f));
    auto* s = Bind<SliderVariable>("volume");
    int sliderEvents = 0;
    s->onValueChanged.Subscribe([&](float) { ++sliderEvents; });
    RunFrames(1);
    EXPECT_FLOAT_EQ(s->GetValue(), 0.3f);

    Count("volume");
    s->SetValue(0.8f);  // what a drag or an arrow key does
    EXPECT_EQ(VariablesManager::GetGlobal("volume"), Value(0.8f));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(sliderEvents, 1);

    VariablesManager::SetGlobal("volume", 0.1f);
    EXPECT_FLOAT_EQ(s->GetValue(), 0.1f);
    EXPECT_EQ(sliderEvents, 1);
    EXPECT_EQ(notified, 2);

    // A value past the slider's range is shown clamped but stays whole in the variable.
    VariablesManager::SetGlobal("volume", 5.0f);
    EXPECT_FLOAT_EQ(s->GetValue(), 1.0f);
    EXPECT_EQ(VariablesManager::GetGlobal("volume"), Value(5.0f));

    // Destroyed, it no longer listens.
    world->Destroy(s->GetSceneObject());
    RunFrames(1);
    EXPECT_EQ(VariablesManager::events().onVariableChange["volume"].Count(), 1u);
}

// A vector slider shows and writes one component, keeping the others; Z on a 2-vector binds
// neither way.
TEST_F(Bindings, VectorSliderReplacesOneComponent) {
    DesignGlobal(Variable("wind", DT::Vector3, Value(glm::vec3(0.1f, 0.2f, 0.3f))));
    DesignGlobal(Variable("aim", DT::Vector2, Value(glm::vec2(0.4f, 0.5f))));
    auto* y = Bind<SliderVectorVariable>("wind");
    y->component = SliderVectorVariable::Axis::Y;
    auto* z = Bind<SliderVectorVariable>("aim");
    z->component = SliderVectorVariable::Axis::Z;
    z->value = 0.9f;
    RunFrames(1);
    EXPECT_FLOAT_EQ(y->GetValue(), 0.2f);
    y->SetValue(0.7f);
    EXPECT_EQ(VariablesManager::GetGlobal("wind"), Value(glm::vec3(0.1f, 0.7f, 0.3f)));
    VariablesManager::SetGlobal("wind", Value(glm::vec3(0, 0.25f, 0)));
    EXPECT_FLOAT_EQ(y->GetValue(), 0.25f);

    EXPECT_FLOAT_EQ(z->GetValue(), 0.9f);
    z->SetValue(0.1f);
    EXPECT_EQ(VariablesManager::GetGlobal("aim"), Value(glm::vec2(0.4f, 0.5f)));
    EXPECT_TRUE(log.Warnings().empty());
}

// The toggle shows the Boolean and writes its flips back.
TEST_F(Bindings, ToggleFollowsABooleanBothWays) {
    DesignGlobal(Variable("music", DT::Bool, Value(true)));
    auto* t = Bind<ToggleVariable>("music");
    RunFrames(1);
    EXPECT_TRUE(t->isOn);
    t->Flip();
    EXPECT_EQ(VariablesManager::GetGlobal("music"), Value(false));
    VariablesManager::SetGlobal("music", true);
    EXPECT_TRUE(t->isOn);
}

// The input field shows the variable's value on its first frame and writes each edit back as
// text; a number variable takes numeric text and refuses the rest; later changes are not shown.
TEST_F(Bindings, InputFieldShowsTheFirstValueAndWritesEveryEdit) {
    DesignGlobal(Str("hero", "Ada"));
    DesignGlobal(Num("age", 36));
    auto* name = Bind<InputFieldVariable>("hero");
    auto* age = Bind<InputFieldVariable>("age");
    RunFrames(1);
    EXPECT_EQ(name->text, "Ada");
    EXPECT_EQ(age->text, "36");
    name->SetText("Ada L");
    EXPECT_EQ(VariablesManager::GetGlobal("hero"), Value("Ada L"));
    age->SetText("37");
    EXPECT_EQ(VariablesManager::GetGlobal("age"), Value(37.0f));
    age->SetText("old");
    EXPECT_EQ(VariablesManager::GetGlobal("age"), Value(37.0f));
    VariablesManager::SetGlobal("hero", "Grace");
    EXPECT_EQ(name->text, "Ada L");
}

// The label shows the format with the value's standard text after every change; a format without
// "{0}" is shown as written; while disabled it does not follow, and it catches up when enabled.
TEST_F(Bindings, TextLabelShowsTheFormattedValueAfterEachChange) {
    DesignGlobal(Num("score", 0));
    auto* label = Bind<TextVariable>("score");
    label->format = "Score: {0} ({0})";
    auto* fixed = Bind<TextVariable>("score");
    fixed->format = "Score";
    RunFrames(1);
    EXPECT_EQ(label->text, "Score: 0 (0)");
    EXPECT_EQ(fixed->text, "Score");
    const struct {
        Value set;
        const char* shown;
    } steps[] = {{Value(12), "Score: 12 (12)"},
                 {Value(0.1f), "Score: 0.1 (0.1)"},
                 {Value(-2.5f), "Score: -2.5 (-2.5)"},
                 {Value(1e7f), "Score: 10000000 (10000000)"}};
    for (const auto& step : steps) {
        VariablesManager::SetGlobal("score", step.set);
        EXPECT_EQ(label->text, step.shown);
    }
    label->SetEnabled(false);
    VariablesManager::SetGlobal("score", 3);
    EXPECT_EQ(label->text, "Score: 10000000 (10000000)");
    label->SetEnabled(true);
    EXPECT_EQ(label->text, "Score: 3 (3)");
    VariablesManager::SetGlobal("score", 4);
    EXPECT_EQ(label->text, "Score: 4 (4)");
}

// Once the application quits the label leaves its text and its subscription alone when it is
// disabled or destroyed: the stores it would read are going away.
TEST_F(Bindings, TextLabelStopsRefreshingOnceTheApplicationQuits) {
    DesignGlobal(Num("score", 1));
    auto* label = Bind<TextVariable>("score");
    RunFrames(1);
    EXPECT_EQ(label->text, "Variable: 1");
    world->Quit();
    EXPECT_TRUE(label->exitingApplication);
    GlobalVariablesManager::Current()->Get("score")->Update(Value(2));  // a change no event reports
    label->SetEnabled(false);
    EXPECT_EQ(label->text, "Variable: 1");
    EXPECT_EQ(VariablesManager::events().onVariableChange["score"].Count(), 1u);
}

// A label bound to a local variable follows changes of that name only; one bound to a list
// follows every change of the list.
TEST_F(Bindings, TextLabelFollowsALocalByNameAndAListOnAnyChange) {
    auto* chest = Make("Chest");
    AddStore(chest, {Num("gold", 5), Num("gems", 1)});
    auto* bag = Make("Bag");
    auto* list = AddList(bag, DT::Number, {Num("0", 1)});
    auto* gold = Make("Gold")->AddComponent<TextVariable>();
    gold->format = "{0} gold";
    gold->variable.variableType = VariableProperty::GetVarType::LocalVariable;
    gold->variable.local.name = "gold";
    gold->variable.local.targetObject = chest;
    auto* first = Make("First")->AddComponent<TextVariable>();
    first->format = "first: {0}";
    first->variable.variableType = VariableProperty::GetVarType::ListVariable;
    first->variable.list.targetObject = bag;
    RunFrames(1);
    EXPECT_EQ(gold->text, "5 gold");
    EXPECT_EQ(first->text, "first: 1");
    VariablesManager::SetLocal(chest, "gold", Value(9), false);
    EXPECT_EQ(gold->text, "9 gold");
    VariablesManager::ListPush(list, ListVariables::Position::First, Value(7));
    EXPECT_EQ(first->text, "first: 7");
    VariablesManager::ListClear(list);
    EXPECT_EQ(first->text, "first: ");
}

// A binding whose variable is missing or holds a type its control cannot show warns once, leaves
// the control at its designed value, and writes nothing back.
TEST_F(Bindings, MissingOrMistypedVariablesWarnAndBindNothing) {
    DesignGlobal(Str("title", "Hello"));
    DesignGlobal(Num("count", 2));
    auto* missing = Bind<SliderVariable>("volume");
    missing->value = 0.5f;
    auto* mistyped = Bind<SliderVariable>("title");
    auto* toggle = Bind<ToggleVariable>("count");
    Bind<SliderVectorVariable>("count");
    auto* field = Bind<InputFieldVariable>("ghost");
    field->text = "designed";
    auto* local = Make("Local")->AddComponent<SliderVariable>();
    local->variable.variableType = VariableProperty::GetVarType::LocalVariable;
    local->variable.local.name = "hp";
    auto* label = Bind<TextVariable>("nothing");
    RunFrames(2);
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "SliderVariable: no global variable 'volume'; the slider is not bound",
                  "SliderVariable: the variable title holds String, not a number; the slider is not bound",
                  "ToggleVariable: the variable count holds Number, not a Boolean; the toggle is not bound",
                  "SliderVectorVariable: the variable count holds Number, not a 2-vector or a 3-vector; the "
                  "slider is "
                  "not bound",
                  "InputFieldVariable: no global variable 'ghost'; the input field is not bound",
                  "SliderVariable: the local variable 'hp' names no object; the slider is not bound",
                  "TextVariable: no global variable 'nothing'; the label shows no value",
              }));
    EXPECT_FLOAT_EQ(missing->GetValue(), 0.5f);
    EXPECT_EQ(field->text, "designed");
    EXPECT_EQ(label->text, "Variable: ");
    mistyped->SetValue(1.0f);
    toggle->Flip();
    EXPECT_EQ(VariablesManager::GetGlobal("title"), Value("Hello"));
    EXPECT_EQ(VariablesManager::GetGlobal("count"), Value(2.0f));
}

}  // namespace
