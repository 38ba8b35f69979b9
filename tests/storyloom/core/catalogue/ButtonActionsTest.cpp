// The framework's button, pressed as a player presses it: through the event system, with the
// pointer and the keyboard. Its onClick calls an action list with the button as invoker.
#include <gtest/gtest.h>

#include "../TestActions.h"
#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/RectTransform.h"
#include "storyloom/core/catalogue/ActionsObjects.h"
#include "storyloom/core/catalogue/ButtonActions.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using State = Engine::Selectable::SelectionState;

namespace {

class Buttons : public Testing::TestWorld {
public:
    void SetUp() override {
        Engine::Screen::Of(*world).SetResolution(800, 600);
        input = Engine::Input::Of(*world).SetSource(std::make_unique<Engine::ManualInputSource>());
        auto* canvas = Make("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::GraphicRaycaster>();
        buttonObject = Make("Open", &canvas->GetTransform());
        buttonObject->AddComponent<Engine::Image>();
        auto* rt = buttonObject->GetComponent<Engine::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->sizeDelta = {80, 40};
        rt->anchoredPosition = {100, 100};  // spans 60..140 x 80..120
        button = buttonObject->AddComponent<ButtonActions>();
        door = Testing::MakeActions(*world, "Door");
        door->onExecute.Subscribe(
            [this](Engine::SceneObject* invoker) { runs.push_back(invoker ? invoker->name : "none"); });
        button->onClick = {{door->GetSceneObject(), "Storyloom.Core.Actions", "Execute", {}}};
        RunFrames(1);  // the button woke the event-system service
        input->MoveMouse({100, 100});
        RunFrames(1);
    }
    void Click(int mouseButton) {
        input->PressMouse(mouseButton);
        RunFrames(1);
        input->ReleaseMouse(mouseButton);
        RunFrames(1);
    }
    void Submit() {
        input->Press(Engine::KeyCode::Return);
        RunFrames(1);
        input->Release(Engine::KeyCode::Return);
    }

    Engine::ManualInputSource* input;
    Engine::SceneObject* buttonObject;
    ButtonActions* button;
    Actions* door;
    std::vector<std::string> runs;
};

TEST_F(Buttons, OnlyALeftClickOnAnInteractableButtonRunsTheList) {
    ASSERT_NE(Engine::EventSystem::current(*world), nullptr);
    EXPECT_EQ(button->shownState(), State::Highlighted);
    Click(1);  // right
    Click(2);  // middle
    EXPECT_TRUE(runs.empty());
    Click(0);
    EXPECT_EQ(runs, std::vector<std::string>{"Open"});
    button->interactable = false;
    Click(0);
    button->interactable = true;
    button->SetEnabled(false);
    Click(0);
    button->SetEnabled(true);
    button->Press();  // from code, as a click
    EXPECT_EQ(runs, (std::vector<std::string>{"Open", "Open"}));
}

TEST_F(Buttons, SubmittingShowsThePressedLookForTheFadeInRealTimeEvenWhilePaused) {
    input->MoveMouse({700, 500});  // the pointer leaves: the look is Normal again
    Engine::EventSystem::current(*world)->SetSelectedGameObject(buttonObject);
    world->GetTime().SetTimeScale(0);
    button->colors.fadeDuration = 0.1f;
    input->Press(Engine::KeyCode::KeypadEnter);
    RunFrames(1, 0.02f);
    EXPECT_EQ(runs, std::vector<std::string>{"Open"});
    EXPECT_EQ(button->shownState(), State::Pressed);
    EXPECT_EQ(button->shownColor(), button->colors.pressedColor);
    RunFrames(4, 0.02f);  // 0.08 s of real time
    EXPECT_EQ(button->shownState(), State::Pressed);
    RunFrames(2, 0.02f);
    EXPECT_EQ(button->shownState(), State::Normal);
    EXPECT_EQ(button->shownColor(), button->colors.normalColor);

    // Return submits too; a button that is not the selected element hears nothing.
    input->Release(Engine::KeyCode::KeypadEnter);
    Submit();
    Engine::EventSystem::current(*world)->SetSelectedGameObject(nullptr);
    Submit();
    EXPECT_EQ(runs, (std::vector<std::string>{"Open", "Open"}));
}

// A list the click runs may switch the button off or destroy it: the submit stops there, with no
// pressed look left on and nothing running on its behalf.
TEST_F(Buttons, ASubmitThatRemovesItsButtonGoesNoFurther) {
    const TargetSceneObject invoker(TargetSceneObject::Target::Invoker);
    auto* off = Testing::MakeActions(*world, "SwitchOff");
    auto* setInactive = Testing::AddAction<ActionSetActive>(*off);
    setInactive->target = invoker;
    setInactive->active = false;
    auto* gone = Testing::MakeActions(*world, "Remove");
    Testing::AddAction<ActionDestroy>(*gone)->target = invoker;
    Engine::EventSystem& events = *Engine::EventSystem::current(*world);

    button->onClick = {{off->GetSceneObject(), "Storyloom.Core.Actions", "Execute", {}}};
    events.SetSelectedGameObject(buttonObject);
    Submit();
    EXPECT_FALSE(buttonObject->ActiveSelf());
    buttonObject->SetActive(true);
    EXPECT_EQ(button->shownState(), State::Normal);
    RunFrames(10);
    EXPECT_EQ(button->shownState(), State::Normal);

    button->onClick = {{gone->GetSceneObject(), "Storyloom.Core.Actions", "Execute", {}}};
    events.SetSelectedGameObject(buttonObject);
    Submit();
    EXPECT_EQ(world->Find("Canvas/Open"), nullptr);
    RunFrames(10);
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
}

}  // namespace
