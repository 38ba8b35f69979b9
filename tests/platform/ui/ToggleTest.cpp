#include <gtest/gtest.h>

#include <vector>

#include "ControlsFixture.h"
#include "platform/ui/Toggle.h"

using namespace Engine;

namespace {

class ToggleControl : public Testing::ControlsWorld {
protected:
    Toggle* MakeToggle() {
        auto* o = Place("Music", {200, 100}, {40, 40});
        check = Place("Check", {20, 20}, {20, 20}, o)->GetComponent<Image>();
        auto* t = o->AddComponent<Toggle>();
        t->graphic = check;
        t->onValueChanged.Subscribe([this](bool on) { changes.push_back(on); });
        return t;
    }
    Image* check = nullptr;
    std::vector<bool> changes;
};

// A click flips the toggle and selects it; Return then submits it and flips it back; the check
// mark shows only while on; a toggle that is not interactable ignores both.
TEST_F(ToggleControl, ClickAndSubmitFlipItAndTheCheckMarkFollows) {
    Toggle* t = MakeToggle();
    RunFrames(1);
    EXPECT_FALSE(check->Enabled());
    ClickAt({200, 100});
    EXPECT_TRUE(t->isOn);
    EXPECT_TRUE(check->Enabled());
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), t->GetSceneObject());
    Tap(KeyCode::Return);
    EXPECT_FALSE(t->isOn);
    EXPECT_FALSE(check->Enabled());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    t->interactable = false;
    ClickAt({200, 100});
    Tap(KeyCode::Return);
    EXPECT_FALSE(t->isOn);
    EXPECT_EQ(changes.size(), 2u);
}

// Setting the state it already has raises nothing; a silent set shows the state without the
// event.
TEST_F(ToggleControl, SilentAndUnchangedSetsRaiseNothing) {
    Toggle* t = MakeToggle();
    t->SetIsOn(false);
    t->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check->Enabled());
    t->SetIsOn(true);
    EXPECT_TRUE(changes.empty());
    t->SetIsOn(false);
    EXPECT_EQ(changes, (std::vector<bool>{false}));
}

}  // namespace
