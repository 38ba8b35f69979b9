#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/ManualInputSource.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/PointerInputModule.h"
#include "platform/ui/RectTransform.h"
#include "support/world/TestWorld.h"

using namespace Engine;

namespace {

// Writes "Name event" for every pointer event its object receives.
struct PointerLog : Component,
                    IPointerEnterHandler,
                    IPointerExitHandler,
                    IPointerDownHandler,
                    IPointerUpHandler,
                    IPointerClickHandler,
                    IDragHandler {
    std::vector<std::string>* out = nullptr;
    void Log(const char* what, const PointerEventData& d) {
        out->push_back(GetSceneObject()->name + " " + what +
                       (d.button == PointerButton::Right ? " right" : ""));
    }
    void OnPointerEnter(PointerEventData& d) override { Log("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Log("exit", d); }
    void OnPointerDown(PointerEventData& d) override { Log("down", d); }
    void OnPointerUp(PointerEventData& d) override { Log("up", d); }
    void OnPointerClick(PointerEventData& d) override { Log("click", d); }
    void OnDrag(PointerEventData& d) override { Log("drag", d); }
};

class PointerEvents : public Testing::TestWorld {
protected:
    void SetUp() override {
        Screen::Of(*world).SetResolution(800, 600);
        auto* es = Make("EventSystem");
        eventSystem = es->AddComponent<EventSystem>();
        es->AddComponent<PointerInputModule>();
        input = Input::Of(*world).SetSource(std::make_unique<ManualInputSource>());
    }
    Canvas* MakeCanvas(const char* name, int order) {
        auto* o = Make(name);
        auto* c = o->AddComponent<Canvas>();
        c->sortingOrder = order;
        o->AddComponent<GraphicRaycaster>();
        return c;
    }
    // An image of `size` whose centre sits at `at`, in its parent's rectangle from the bottom-left.
    SceneObject* MakeImage(const char* name, SceneObject* parent, glm::vec2 at, glm::vec2 size,
                           bool logged = true) {
        auto* o = Make(name, &parent->GetTransform());
        o->AddComponent<Image>();
        auto* rt = o->GetComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->sizeDelta = size;
        rt->anchoredPosition = at;
        if (logged) o->AddComponent<PointerLog>()->out = &events;
        return o;
    }
    std::vector<std::string> Frame() {
        events.clear();
        world->Step(dt);
        return events;
    }
    EventSystem* eventSystem = nullptr;
    ManualInputSource* input = nullptr;
    std::vector<std::string> events;
};

using V = std::vector<std::string>;

// Hover, press and release over a button: enter once, down, up, click to the button and its
// onClick, exit once on leaving; a press that leaves before release gets no click.
TEST_F(PointerEvents, MouseClickReachesTheButtonWithEnterAndExitOnce) {
    auto* canvas = MakeCanvas("Canvas", 0)->GetSceneObject();
    auto* panel = MakeImage("Panel", canvas, {400, 300}, {400, 300});
    auto* buttonObject = MakeImage("Button", panel, {100, 100}, {80, 40});
    int clicks = 0;
    buttonObject->AddComponent<Button>()->onClick.Subscribe([&] { ++clicks; });

    input->MoveMouse({50, 50});  // over nothing
    EXPECT_EQ(Frame(), V{});
    EXPECT_FALSE(eventSystem->IsPointerOverUI(-1));
    input->MoveMouse({250, 200});  // panel only (panel spans 200..600 x 150..450)
    EXPECT_EQ(Frame(), V{"Panel enter"});
    input->MoveMouse({300, 250});  // button spans 260..340 x 230..270
    EXPECT_EQ(Frame(), V{"Button enter"});
    input->MoveMouse({310, 255});
    EXPECT_EQ(Frame(), V{});  // still inside: no second enter
    EXPECT_TRUE(eventSystem->IsPointerOverUI(-1));
    EXPECT_EQ(eventSystem->ObjectUnderPointer(-1), buttonObject);

    input->PressMouse(0);
    EXPECT_EQ(Frame(), V{"Button down"});
    input->ReleaseMouse(0);
    EXPECT_EQ(Frame(), (V{"Button up", "Button click"}));
    EXPECT_EQ(clicks, 1);

    // Right button: the logger hears it, the button does not click.
    input->PressMouse(1);
    input->ReleaseMouse(1);
    EXPECT_EQ(Frame(), (V{"Button down right", "Button up right", "Button click right"}));
    EXPECT_EQ(clicks, 1);

    // Pressed on the button, released over the panel: up to the button, no click.
    input->PressMouse(0);
    Frame();
    input->MoveMouse({220, 170});  // far enough to start dragging what was pressed
    EXPECT_EQ(Frame(), (V{"Button exit", "Button drag"}));
    input->ReleaseMouse(0);
    EXPECT_EQ(Frame(), V{"Button up"});
    EXPECT_EQ(clicks, 1);

    input->MoveMouse({700, 550});
    EXPECT_EQ(Frame(), V{"Panel exit"});
    EXPECT_EQ(eventSystem->ObjectUnderPointer(-1), nullptr);
}

// What the pointer hits where interface elements overlap: children over parents, later
// siblings over earlier ones, canvases of higher sorting order over lower, and elements that are
// not raycast targets, disabled or inactive let the pointer through.
TEST_F(PointerEvents, TopmostElementUnderThePointerIsHit) {
    auto* low = MakeCanvas("Low", 0)->GetSceneObject();
    auto* high = MakeCanvas("High", 5)->GetSceneObject();
    auto* back = MakeImage("Back", low, {400, 300}, {800, 600});
    MakeImage("First", back, {200, 300}, {200, 200});
    MakeImage("Second", back, {250, 300}, {200, 200});  // overlaps First on 150..300
    auto* glass = MakeImage("Glass", back, {600, 300}, {100, 100});
    glass->GetComponent<Image>()->raycastTarget = false;
    auto* hidden = MakeImage("Hidden", back, {600, 500}, {100, 100});
    hidden->SetActive(false);
    MakeImage("Popup", high, {700, 100}, {100, 100});
    MakeImage("UnderPopup", back, {700, 100}, {100, 100});

    struct Case {
        glm::vec2 at;
        const char* hit;
    };
    const Case cases[] = {
        {{120, 300}, "First"}, {{200, 300}, "Second"}, {{330, 300}, "Second"}, {{600, 300}, "Back"},
        {{600, 500}, "Back"},  {{700, 100}, "Popup"},  {{10, 10}, "Back"},     {{900, 10}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        input->MoveMouse(c.at);
        Frame();
        SceneObject* under = eventSystem->ObjectUnderPointer(kMouseLeftPointerId);
        EXPECT_EQ(under ? under->name : std::string("nothing"), c.hit ? c.hit : "nothing");
    }
}

// A finger tap: enter and down as it touches, up, click and exit as it lifts; the finger's
// data is dropped afterwards. A drag past the threshold cancels the click and sends drag.
TEST_F(PointerEvents, TouchTapClicksAndDragDoesNot) {
    auto* canvas = MakeCanvas("Canvas", 0)->GetSceneObject();
    MakeImage("Pad", canvas, {400, 300}, {200, 200});

    input->TouchBegin(0, {400, 300});
    EXPECT_EQ(Frame(), (V{"Pad enter", "Pad down"}));
    EXPECT_TRUE(eventSystem->IsPointerOverUI(0));
    input->TouchEnd(0);
    EXPECT_EQ(Frame(), (V{"Pad up", "Pad click", "Pad exit"}));
    EXPECT_FALSE(eventSystem->IsPointerOverUI(0));

    input->TouchBegin(1, {400, 300});
    Frame();
    input->TouchMove(1, {404, 300});  // under the 10 px threshold
    EXPECT_EQ(Frame(), V{});
    input->TouchMove(1, {430, 300});
    EXPECT_EQ(Frame(), V{"Pad drag"});
    input->TouchEnd(1);
    EXPECT_EQ(Frame(), (V{"Pad up", "Pad exit"}));
}

// A hand of 5,000 fingers at once: the first 32 touch (the most at once), the rest are ignored
// with one warning and nothing more about them; the frame stays cheap, and once fingers lift
// new ones can touch.
TEST_F(PointerEvents, FingersPastTheMostAtOnceAreIgnoredWithOneWarning) {
    auto* canvas = MakeCanvas("Canvas", 0)->GetSceneObject();
    MakeImage("Pad", canvas, {400, 300}, {800, 600}, false);
    const int fingers = 5000;
    for (int f = 0; f < fingers; ++f) input->TouchBegin(f, {400, 300});
    Frame();
    Input& in = Input::Of(*world);
    EXPECT_EQ(in.touchCount(), static_cast<int>(Input::kMaxTouches));
    auto warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("finger 32 touched down while 32 fingers are down, the most at once"),
              std::string::npos);
    for (int f = 0; f < fingers; ++f) input->TouchMove(f, {401, 300});
    Frame();
    for (int f = 0; f < fingers; ++f) input->TouchEnd(f);
    Frame();
    Frame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_EQ(log.Warnings().size(), 1u);  // the ignored ones moved and lifted quietly
    input->TouchBegin(fingers, {400, 300});
    Frame();
    EXPECT_EQ(in.touchCount(), 1);
}

// A receiver destroyed while hovered gets no exit; the pointer enters what is under it.
TEST_F(PointerEvents, DestroyedReceiverGetsNothingMore) {
    auto* canvas = MakeCanvas("Canvas", 0)->GetSceneObject();
    MakeImage("Back", canvas, {400, 300}, {800, 600});
    auto* front = MakeImage("Front", canvas, {400, 300}, {100, 100});
    input->MoveMouse({400, 300});
    EXPECT_EQ(Frame(), V{"Front enter"});
    world->Destroy(front);  // reads as gone at once, though freed at the end of the frame
    EXPECT_EQ(Frame(), V{"Back enter"});
    EXPECT_EQ(Frame(), V{});
}

// Canvas groups over a pop-up: a panel "Popup" in a group "Outer", its button "Ok" in a group
// "Inner", above a full-screen "Back". A group that lets raycasts through hides everything
// below it from the pointer (the pointer reaches what lies beneath); a group that is not interactable keeps
// the button from clicking, though the pointer still lands on it. A disabled group counts for
// nothing; a group that ignores its parents stops the walk at itself.
TEST_F(PointerEvents, CanvasGroupsLetThePointerThroughAndStopInteraction) {
    struct Group {
        bool blocks = true, interactable = true, ignoreParents = false, enabled = true;
    };
    struct Case {
        const char* what;
        Group outer, inner;
        const char* hit;    ///< under the pointer at the button
        bool interactable;  ///< the button
        bool clicks;
        float alpha;  ///< the button's group alpha (outer 0.5 × inner 0.8 unless ignored)
    };
    const Case cases[] = {
        {"plain groups", {}, {}, "Ok", true, true, 0.4f},
        {"outer lets the pointer through", {false}, {}, "Back", true, false, 0.4f},
        {"inner lets the pointer through to the panel", {}, {false}, "Popup", true, false, 0.4f},
        {"outer lets it through, inner ignores its parents",
         {false},
         {true, true, true},
         "Ok",
         true,
         true,
         0.8f},
        {"outer lets it through but is disabled", {false, true, false, false}, {}, "Ok", true, true, 0.8f},
        {"outer not interactable", {true, false}, {}, "Ok", false, false, 0.4f},
        {"outer not interactable, inner ignores its parents",
         {true, false},
         {true, true, true},
         "Ok",
         true,
         true,
         0.8f},
        {"inner not interactable", {}, {true, false}, "Ok", false, false, 0.4f},
    };
    auto* canvas = MakeCanvas("Canvas", 0)->GetSceneObject();
    MakeImage("Back", canvas, {400, 300}, {800, 600});
    auto* popup = MakeImage("Popup", canvas, {400, 300}, {300, 200});
    auto* ok = MakeImage("Ok", popup, {150, 100}, {80, 40});
    auto* outer = popup->AddComponent<CanvasGroup>();
    auto* inner = ok->AddComponent<CanvasGroup>();
    auto* button = ok->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    auto set = [](CanvasGroup* g, const Group& s, float alpha) {
        g->blocksRaycasts = s.blocks;
        g->interactable = s.interactable;
        g->ignoreParentGroups = s.ignoreParents;
        g->SetEnabled(s.enabled);
        g->alpha = alpha;
    };
    input->MoveMouse({400, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(outer, c.outer, 0.5f);
        set(inner, c.inner, 0.8f);
        clicks = 0;
        input->PressMouse(0);
        Frame();
        input->ReleaseMouse(0);
        Frame();
        SceneObject* under = eventSystem->ObjectUnderPointer(kMouseLeftPointerId);
        EXPECT_EQ(under ? under->name : std::string("nothing"), c.hit);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(button->IsInteractable(), c.interactable);
        EXPECT_FLOAT_EQ(CanvasGroup::GroupAlpha(*ok), c.alpha);
    }
}

TEST_F(PointerEvents, CanvasCoversTheScreenAndAnchorsStretch) {
    auto* canvasObject = MakeCanvas("Canvas", 0)->GetSceneObject();
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {400, 300};
    auto* bar = Make("Bar", &canvasObject->GetTransform());
    auto* rt = RectTransform::Of(*bar);
    rt->anchorMin = {0, 1};  // a strip along the top, 20 units high, 10 in from each side
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {-20, 20};
    rt->anchoredPosition = {0, 0};
    auto corners = rt->GetWorldCorners();
    // Scale factor 2: the canvas is 400 × 300 units over 800 × 600 pixels.
    EXPECT_FLOAT_EQ(canvasObject->GetComponent<Canvas>()->scaleFactor, 2.0f);
    EXPECT_EQ(rt->rect(), Rect(-190, -20, 380, 20));
    const glm::vec3 expected[4] = {{20, 560, 0}, {20, 600, 0}, {780, 600, 0}, {780, 560, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-3f) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-3f) << i;
    }
}

}  // namespace
