#include <gtest/gtest.h>

#include <vector>

#include "ControlsFixture.h"
#include "platform/render/Camera.h"
#include "platform/ui/Slider.h"

using namespace Engine;

namespace {

class SliderControl : public Testing::ControlsWorld {
protected:
    // A 200 x 20 track from x 100 to 300 (y 90..110), with a fill and a handle inside it.
    Slider* MakeSlider(Slider::Direction direction = Slider::Direction::LeftToRight) {
        auto* o = Place("Volume", {200, 100}, {200, 20});
        auto* s = o->AddComponent<Slider>();
        s->direction = direction;
        fill = Place("Fill", {0, 0}, {0, 0}, o)->GetComponent<RectTransform>();
        handle = Place("Handle", {0, 0}, {10, 0}, o)->GetComponent<RectTransform>();
        s->fillRect = fill;
        s->handleRect = handle;
        s->onValueChanged.Subscribe([this](float v) { changes.push_back(v); });
        return s;
    }
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> changes;
};

// What a value set from code becomes: clamped into the range, rounded (halves to even) for whole
// numbers, NaN read as the minimum, a range written backwards still holding the value between.
TEST_F(SliderControl, SetValueClampsAndRoundsIntoTheRange) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected;
    };
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 2.0f, 1.0f},  {0, 1, false, -3.0f, 0.0f},
        {0, 10, true, 2.5f, 2.0f},   {0, 10, true, 3.5f, 4.0f},  {0, 10, true, 7.2f, 7.0f},
        {-5, 5, false, NAN, -5.0f},  {10, 0, false, 4.0f, 4.0f}, {10, 0, false, 12.0f, 10.0f},
    };
    Slider* s = MakeSlider();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << (c.whole ? " whole " : " ") << c.set);
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        s->SetValue(c.set);
        EXPECT_EQ(s->GetValue(), c.expected);
    }
}

// The fill runs from the slider's minimum end to the value, the handle sits at the value, for each
// direction.
TEST_F(SliderControl, FillAndHandleFollowTheValueInEachDirection) {
    struct Case {
        Slider::Direction direction;
        int axis;
        float fillMin, fillMax, handleAt;
    };
    const Case cases[] = {
        {Slider::Direction::LeftToRight, 0, 0.0f, 0.25f, 0.25f},
        {Slider::Direction::RightToLeft, 0, 0.75f, 1.0f, 0.75f},
        {Slider::Direction::BottomToTop, 1, 0.0f, 0.25f, 0.25f},
        {Slider::Direction::TopToBottom, 1, 0.75f, 1.0f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        Slider* s = MakeSlider(c.direction);
        s->SetValue(0.25f);
        EXPECT_FLOAT_EQ(fill->anchorMin[c.axis], c.fillMin);
        EXPECT_FLOAT_EQ(fill->anchorMax[c.axis], c.fillMax);
        EXPECT_FLOAT_EQ(handle->anchorMin[c.axis], c.handleAt);
        EXPECT_FLOAT_EQ(handle->anchorMax[c.axis], c.handleAt);
    }
}

// A press on the track jumps to the pointer, a drag follows it (past the end it stops at the
// maximum), each change raised once; a press on a slider that is not interactable does nothing.
TEST_F(SliderControl, PointerPressJumpsAndDragFollowsAlongTheTrack) {
    Slider* s = MakeSlider();
    s->minValue = 0;
    s->maxValue = 100;
    s->wholeNumbers = true;
    input->MoveMouse({150, 100});
    RunFrames(1);
    input->PressMouse(0);
    RunFrames(1);
    EXPECT_EQ(s->GetValue(), 25.0f);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), s->GetSceneObject());
    input->MoveMouse({240, 130});  // off the track's height: only x counts
    RunFrames(1);
    EXPECT_EQ(s->GetValue(), 70.0f);
    input->MoveMouse({380, 100});
    RunFrames(1);
    input->ReleaseMouse(0);
    RunFrames(1);
    EXPECT_EQ(s->GetValue(), 100.0f);
    EXPECT_EQ(changes, (std::vector<float>{25, 70, 100}));
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 1.0f);

    s->interactable = false;
    ClickAt({120, 100});
    EXPECT_EQ(s->GetValue(), 100.0f);
    EXPECT_EQ(changes.size(), 3u);
}

// On a canvas seen through a camera (turned to look along +X) the pointer is measured along the
// camera's ray on the slider's plane: the same pixels give the same values as on the screen.
TEST_F(SliderControl, DragOnACanvasSeenThroughACameraFollowsThePointer) {
    auto* camObject = Make("Camera");
    camObject->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto* canvasComponent = canvas->GetComponent<Canvas>();
    canvasComponent->renderMode = RenderMode::ScreenSpaceCamera;
    canvasComponent->worldCamera = camObject->AddComponent<Camera>();
    canvasComponent->planeDistance = 10.0f;
    Slider* s = MakeSlider();
    auto* rt = s->GetSceneObject()->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};  // the screen's centre: x 300..500
    rt->anchoredPosition = {0, 0};
    input->MoveMouse({350, 300});
    RunFrames(1);
    input->PressMouse(0);
    RunFrames(1);
    EXPECT_NEAR(s->GetValue(), 0.25f, 1e-4f);
    input->MoveMouse({450, 290});
    RunFrames(1);
    EXPECT_NEAR(s->GetValue(), 0.75f, 1e-4f);
    input->ReleaseMouse(0);
    RunFrames(1);
    EXPECT_EQ(changes.size(), 2u);
}

// The selected slider steps with the arrow keys of its own axis: a tenth of the range, one for
// whole numbers; reversed directions step the other way; an unselected slider ignores the keys.
TEST_F(SliderControl, ArrowKeysStepTheSelectedSlider) {
    Slider* s = MakeSlider();
    s->SetValue(0.5f);
    Tap(KeyCode::RightArrow);
    EXPECT_FLOAT_EQ(s->GetValue(), 0.5f);  // not selected
    eventSystem->SetSelectedGameObject(s->GetSceneObject());
    Tap(KeyCode::RightArrow);
    EXPECT_FLOAT_EQ(s->GetValue(), 0.6f);
    Tap(KeyCode::UpArrow);  // not its axis
    EXPECT_FLOAT_EQ(s->GetValue(), 0.6f);
    s->direction = Slider::Direction::RightToLeft;
    Tap(KeyCode::RightArrow);
    EXPECT_FLOAT_EQ(s->GetValue(), 0.5f);
    s->direction = Slider::Direction::BottomToTop;
    s->maxValue = 10;
    s->wholeNumbers = true;
    s->SetValue(4);
    Tap(KeyCode::UpArrow);
    EXPECT_EQ(s->GetValue(), 5.0f);
    Tap(KeyCode::DownArrow);
    Tap(KeyCode::DownArrow);
    EXPECT_EQ(s->GetValue(), 3.0f);
}

// Only a real change is raised and traced; a silent set moves the slider without the event.
TEST_F(SliderControl, OnlyRealChangesAreRaisedAndSilentSetsRaiseNothing) {
    std::vector<std::string> trace;
    world->GetTrace().SetSink([&](const TraceEvent& e) {
        if (e.kind == "ui.slider") trace.push_back(e.object + " " + e.fields.front().second.ToString());
    });
    Slider* s = MakeSlider();
    s->SetValue(0.5f);
    s->SetValue(0.5f);
    s->SetValueWithoutNotify(0.75f);
    s->SetValue(7.0f);
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 1.0f);
    EXPECT_EQ(trace, (std::vector<std::string>{"Canvas/Volume (Engine.Slider) 0.5",
                                               "Canvas/Volume (Engine.Slider) 0.75",
                                               "Canvas/Volume (Engine.Slider) 1"}));
}

}  // namespace
