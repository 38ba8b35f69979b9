// The interface actions, run from real action lists: fades in real time, labels, focus, cursor,
// and the canvas that follows the project's render mode.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "storyloom/core/TestActions.h"
#include "storyloom/core/catalogue/ActionsApplication.h"
#include "storyloom/core/catalogue/ActionsInterface.h"
#include "storyloom/core/catalogue/CanvasRenderMode.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/services/DatabaseGeneral.h"
#include "storyloom/variables/VariablesFixture.h"

using namespace Storyloom::Core;
using Engine::Color;
using Testing::AddAction;
using Testing::Journal;
using Testing::RecordAction;

namespace {

class InterfaceActions : public Testing::VariablesWorld {
protected:
    Actions* List(const std::string& name = "List") {
        Actions* a = Testing::MakeActions(*world, name);
        a->onFinish.Subscribe([this] { journal.push_back("finished"); });
        return a;
    }
    // Frames until `a` is idle (at most `limit`).
    int RunUntilIdle(Actions* a, int limit = 500) {
        int frames = 0;
        while (a->GetList()->isExecuting && frames < limit) {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }
    Journal journal;
};

// The game is paused by the list itself (time scale 0, through the time manager); the fade that
// follows still takes half a second of real time, and the list goes on after it. Interaction
// and pointer blocking are set as the fade starts.
TEST_F(InterfaceActions, CanvasGroupFadeOfHalfASecondEndsInRealTimeWhileTheGameIsPaused) {
    auto* group = Make("Menu")->AddComponent<Engine::CanvasGroup>();
    group->alpha = 0.0f;
    group->interactable = false;
    group->blocksRaycasts = false;
    Actions* list = List();
    AddAction<ActionTimescale>(*list)->timeScale.value = 0.0f;
    auto* fade = AddAction<ActionCanvasGroup>(*list);
    fade->canvasGroup = group;
    fade->duration = 0.5f;
    fade->alpha.value = 1.0f;
    AddAction<RecordAction>(*list, journal, "after");
    list->Execute();
    EXPECT_EQ(world->GetTime().TimeScale(), 0.0f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);

    std::vector<float> seen;
    for (int frame = 0; frame < 12; ++frame) {
        RunFrames(1);
        seen.push_back(group->alpha);
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_NEAR(group->alpha, 12 * 0.02f / 0.5f, 1e-4f);  // linear in real time
    EXPECT_TRUE(journal.empty());

    const int more = RunUntilIdle(list);
    // 0.5 s is 25 frames; then the frame past the end and the list's last step.
    EXPECT_EQ(12 + more, 27);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(journal, (Journal{"after", "finished"}));
    EXPECT_EQ(world->GetTime().GameTime(), 0.0f);  // not one moment of game time went by
}

// Without a duration both fades are instant: the list goes on in the same frame.
TEST_F(InterfaceActions, FadesWithoutDurationAreInstant) {
    auto* panel = Make("Panel");
    auto* group = panel->AddComponent<Engine::CanvasGroup>();
    auto* image = panel->AddComponent<Engine::Image>();
    for (float duration : {0.0f, -1.0f}) {
        SCOPED_TRACE(duration);
        journal.clear();
        group->alpha = 1.0f;
        image->color = Color::White();
        Actions* list = List();
        auto* fade = AddAction<ActionCanvasGroup>(*list);
        fade->canvasGroup = group;
        fade->duration = duration;
        fade->alpha.value = 0.25f;
        fade->interactible.value = false;
        auto* tint = AddAction<ActionGraphicColor>(*list);
        tint->graphic = image;
        tint->duration = duration;
        tint->color.value = Color{1, 0, 0, 1};
        AddAction<RecordAction>(*list, journal, "after");
        list->Execute();
        EXPECT_EQ(journal, (Journal{"after", "finished"}));
        EXPECT_EQ(group->alpha, 0.25f);
        EXPECT_FALSE(group->interactable);
        EXPECT_TRUE(group->blocksRaycasts);
        EXPECT_EQ(image->color, (Color{1, 0, 0, 1}));
    }
}

// A colour blend over one second of real time is half-way after half a second, and exact at the
// end; an opacity beyond 0..1 is held to it.
TEST_F(InterfaceActions, GraphicColorBlendsFromItsCurrentColourInRealTime) {
    world->GetTime().SetTimeScale(0.1f);
    auto* image = Make("Bar")->AddComponent<Engine::Image>();
    image->color = Color{0, 0, 0, 1};
    Actions* list = List();
    auto* tint = AddAction<ActionGraphicColor>(*list);
    tint->graphic = image;
    tint->duration = 1.0f;
    tint->color.value = Color{1, 0.5f, 0, 0};
    list->Execute();
    RunFrames(25);
    EXPECT_NEAR(image->color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(image->color.g, 0.25f, 1e-4f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
    RunUntilIdle(list);
    EXPECT_EQ(image->color, (Color{1, 0.5f, 0, 0}));

    auto* group = Make("Group")->AddComponent<Engine::CanvasGroup>();
    auto* fade = AddAction<ActionCanvasGroup>(*List("Over"));
    fade->canvasGroup = group;
    fade->duration = 0.0f;
    for (float asked : {3.0f, -2.0f}) {
        fade->alpha.value = asked;
        fade->GetSceneObject()->GetComponent<Actions>()->Execute();
        EXPECT_EQ(group->alpha, asked > 1 ? 1.0f : 0.0f);
    }
}

// The element faded goes away half-way: the fade ends and the list goes on; no warning.
TEST_F(InterfaceActions, FadeOfAnElementDestroyedHalfWayEndsTheAction) {
    auto* menu = Make("Menu");
    auto* group = menu->AddComponent<Engine::CanvasGroup>();
    Actions* list = List();
    auto* fade = AddAction<ActionCanvasGroup>(*list);
    fade->canvasGroup = group;
    fade->duration = 10.0f;
    AddAction<RecordAction>(*list, journal, "after");
    list->Execute();
    RunFrames(5);
    world->Destroy(menu);
    EXPECT_LE(RunUntilIdle(list), 3);
    EXPECT_EQ(journal, (Journal{"after", "finished"}));
    EXPECT_TRUE(log.Warnings().empty());
}

// "{0}" stands for the variable's value as text, as often as it appears; a label's font size
// drops the number's fraction. Missing labels do nothing.
TEST_F(InterfaceActions, LabelTextAndFontSize) {
    auto* hud = Make("Hud");
    AddStore(hud, {Testing::Num("coins", 12.5f)});
    auto* label = hud->AddComponent<Engine::Text>();
    struct Case {
        const char* content;
        const char* variable;
        const char* shown;
    };
    const Case cases[] = {
        {"{0}", "coins", "12.5"},
        {"Coins: {0} ({0} in the bag)", "coins", "Coins: 12.5 (12.5 in the bag)"},
        {"no hole", "coins", "no hole"},
        {"{0}{0}", "coins", "12.512.5"},
        {"{{0}}", "coins", "{12.5}"},
    };
    for (const Case& c : cases) {
        Actions* list = List();
        auto* change = AddAction<ActionChangeText>(*list);
        change->text = label;
        change->content = c.content;
        change->variable.variableType = Storyloom::Variables::VariableProperty::GetVarType::LocalVariable;
        change->variable.local.targetType = Storyloom::Variables::HelperLocalVariable::Target::Invoker;
        change->variable.local.name = c.variable;
        list->Execute(hud, {});
        EXPECT_EQ(label->text, c.shown) << c.content;
    }
    EXPECT_EQ(ReplaceHoles("{0} and {0}", "{0}"), "{0} and {0}");  // a value holding a hole is not refilled

    Actions* list = List();
    auto* size = AddAction<ActionChangeFontSize>(*list);
    size->text = label;
    size->size.value = 20.7f;
    AddAction<ActionChangeFontSize>(*list);  // no label: nothing
    list->Execute();
    EXPECT_EQ(label->fontSize, 20);
    EXPECT_EQ(journal, (Journal{"finished", "finished", "finished", "finished", "finished", "finished"}));
}

// Focus goes to the named element; a target that resolves to nothing leaves the focus where it
// is; without an event system the designer is told.
TEST_F(InterfaceActions, FocusOnElementSelectsItInTheEventSystem) {
    auto* button = Make("Play");
    Actions* list = List();
    auto* focus = AddAction<ActionFocusOnElement>(*list);
    focus->uiTarget.sceneObject = button;
    list->Execute();
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"FocusOnElement: there is no event system to select Play in"});

    auto* events = Make("EventSystem")->AddComponent<Engine::EventSystem>();
    list->Execute();
    EXPECT_EQ(events->currentSelectedGameObject(), button);
    focus->uiTarget.sceneObject = nullptr;
    list->Execute();
    EXPECT_EQ(events->currentSelectedGameObject(), button);
}

// Each part of the cursor changes only when its flag is set.
TEST_F(InterfaceActions, CursorChangesOnlyWhatItsFlagsSay) {
    auto texture = std::make_shared<Engine::Texture2D>();
    Engine::Cursor& cursor = Engine::Cursor::Of(*world);
    Engine::Input& input = Engine::Input::Of(*world);
    Actions* list = List();
    auto* action = AddAction<ActionCursor>(*list);
    action->texture.value = texture;
    action->hotspot = {3, 5};
    action->cursorLockMode = Engine::CursorLockMode::Confined;
    action->isVisible = false;
    list->Execute();
    EXPECT_EQ(cursor.texture(), nullptr);
    EXPECT_EQ(input.cursorLockState(), Engine::CursorLockMode::None);
    EXPECT_TRUE(input.cursorVisible());

    action->changeVisibility = true;
    list->Execute();
    EXPECT_FALSE(input.cursorVisible());
    EXPECT_EQ(input.cursorLockState(), Engine::CursorLockMode::None);
    action->changeTexture = action->changeCursorLock = true;
    list->Execute();
    EXPECT_EQ(cursor.texture(), texture.get());
    EXPECT_EQ(cursor.hotspot(), glm::vec2(3, 5));
    EXPECT_EQ(input.cursorLockState(), Engine::CursorLockMode::Confined);
}

// The canvas follows the general settings' render mode, with the camera hook's camera (else the
// main camera); an object without a canvas is left alone.
TEST_F(InterfaceActions, CanvasRenderModeFollowsTheGeneralSettings) {
    using Mode = DatabaseGeneral::GENERAL_SCREEN_SPACE;
    auto* mainObject = Make("Main");
    mainObject->tag = "MainCamera";
    Engine::Camera* main = mainObject->AddComponent<Engine::Camera>();
    auto* hookObject = Make("Hooked");
    Engine::Camera* hooked = hookObject->AddComponent<Engine::Camera>();
    struct Case {
        Mode mode;
        bool hook;
        Engine::RenderMode rendered;
        Engine::Camera* camera;
    };
    const Case cases[] = {
        {Mode::ScreenSpaceOverlay, true, Engine::RenderMode::ScreenSpaceOverlay, nullptr},
        {Mode::ScreenSpaceCamera, true, Engine::RenderMode::ScreenSpaceCamera, hooked},
        {Mode::ScreenSpaceCamera, false, Engine::RenderMode::ScreenSpaceCamera, main},
        {Mode::WorldSpaceCamera, true, Engine::RenderMode::WorldSpace, hooked},
        {Mode::WorldSpaceCamera, false, Engine::RenderMode::WorldSpace, main},
    };
    HookCamera* hook = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.hook);
        if (c.hook && !hook) hook = hookObject->AddComponent<HookCamera>();
        if (!c.hook && hook) {
            world->DestroyImmediate(hook);
            hook = nullptr;
        }
        DatabaseGeneral::Load()->generalRenderMode = c.mode;
        auto* ui = Make("Canvas");
        auto* canvas = ui->AddComponent<Engine::Canvas>();
        auto* follow = ui->AddComponent<CanvasRenderMode>();
        EXPECT_EQ(canvas->renderMode, c.rendered);
        EXPECT_EQ(canvas->worldCamera.Get(), c.camera);
        EXPECT_EQ(follow->camera(), c.hook ? hooked : main);
    }
    auto* bare = Make("NoCanvas");
    auto* follow = bare->AddComponent<CanvasRenderMode>();
    EXPECT_EQ(bare->ComponentCount(), 1u);
    EXPECT_EQ(follow->camera(), nullptr);
    world->Destroy(hookObject);
    RunFrames(1);
    EXPECT_EQ(Engine::Camera::main(*world), main);
}

}  // namespace

namespace {

// The image shows the sprite the property gives: its own constant, or one a variable holds that
// the resources own; none clears it. A sprite known only to a variable, which nothing owns, is
// not taken (the image would outlive it): the designer is told.
TEST_F(InterfaceActions, ImageSpriteComesFromTheConstantOrAVariable) {
    auto* icon = Make("Icon");
    auto* image = icon->AddComponent<Engine::Image>();
    auto brick = std::make_shared<Engine::Sprite>();
    brick->name = "Brick";
    Actions* list = List();
    auto* set = AddAction<ActionImageSprite>(*list);
    set->image = image;
    set->sprite.value = brick;
    list->Execute();
    EXPECT_EQ(image->sprite, brick);

    auto loose = std::make_shared<Engine::Sprite>();
    loose->name = "Loose";
    AddStore(icon, {Testing::Variable("picture", Testing::DT::Sprite, Engine::Value::Sprite(loose.get()))});
    set->sprite.optionIndex = Storyloom::Variables::PropertyOption::UseLocalVariable;
    set->sprite.local.targetType = Storyloom::Variables::HelperLocalVariable::Target::Invoker;
    set->sprite.local.name = "picture";
    list->Execute(icon, {});
    EXPECT_EQ(image->sprite, brick);
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"ImageSprite: the sprite Loose is neither a resource nor "
                                       "this action's own; the image keeps its sprite"});

    set->sprite.local.name = "nothing";  // no such variable: no sprite
    list->Execute(icon, {});
    EXPECT_EQ(image->sprite, nullptr);
}

}  // namespace

namespace {

// The canvas comes before the camera in the scene, so the camera is not there when the canvas
// wakes: it is found when the scene starts.
TEST_F(InterfaceActions, CanvasRenderModeFindsACameraThatWokeAfterIt) {
    DatabaseGeneral::Load()->generalRenderMode = DatabaseGeneral::GENERAL_SCREEN_SPACE::WorldSpaceCamera;
    auto* ui = Make("Canvas");
    auto* canvas = ui->AddComponent<Engine::Canvas>();
    auto* follow = ui->AddComponent<CanvasRenderMode>();
    EXPECT_EQ(canvas->renderMode, Engine::RenderMode::WorldSpace);
    EXPECT_EQ(canvas->worldCamera.Get(), nullptr);
    auto* eye = Make("Eye");
    Engine::Camera* camera = eye->AddComponent<Engine::Camera>();
    eye->AddComponent<HookCamera>();
    RunFrames(1);
    EXPECT_EQ(canvas->worldCamera.Get(), camera);
    EXPECT_EQ(follow->camera(), camera);
}

}  // namespace

namespace {

// A list stopped half-way through a ten-second fade ends at once; the opacity and the colour stay
// where the last frame put them, and the next run fades on from there.
TEST_F(InterfaceActions, StoppedFadesStayHalfWayAndTheNextRunGoesOnFromThere) {
    auto* panel = Make("Panel");
    auto* group = panel->AddComponent<Engine::CanvasGroup>();
    auto* image = panel->AddComponent<Engine::Image>();
    group->alpha = 0.0f;
    image->color = Color{0, 0, 0, 1};
    Actions* fadeList = List("Fade");
    auto* fade = AddAction<ActionCanvasGroup>(*fadeList);
    fade->canvasGroup = group;
    fade->duration = 10.0f;
    fade->alpha.value = 1.0f;
    Actions* tintList = List("Tint");
    auto* tint = AddAction<ActionGraphicColor>(*tintList);
    tint->graphic = image;
    tint->duration = 10.0f;
    fadeList->Execute();
    tintList->Execute();
    RunFrames(250);  // 5 s
    fadeList->Stop();
    tintList->Stop();
    EXPECT_LE(RunUntilIdle(fadeList), 2);
    EXPECT_LE(RunUntilIdle(tintList), 2);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
    EXPECT_NEAR(image->color.r, 0.5f, 1e-3f);
    const float stoppedAt = group->alpha;
    RunFrames(10);
    EXPECT_EQ(group->alpha, stoppedAt);

    fadeList->Execute();  // from 0.5 to 1 over ten seconds
    RunFrames(250);
    EXPECT_NEAR(group->alpha, 0.75f, 1e-3f);
}

}  // namespace
