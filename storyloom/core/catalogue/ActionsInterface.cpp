/*
 * Changes interface elements from an action list, at once or as a fade. The canvas group and
 * colour actions choose between the two by their duration: InstantExecute does the work when it is
 * zero or less and otherwise returns false, leaving the work to Execute, which starts the shared
 * fade routine. That routine works on copies and a stop flag, so it does not depend on the action
 * staying alive. The remaining actions apply their values in a single step, and a missing element
 * ends them quietly.
 */
#include "storyloom/core/catalogue/ActionsInterface.h"

#include "platform/assets/Resources.h"
#include "platform/core/Check.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

namespace {

// Unscaled time keeps advancing when the time scale is 0, so fades still run while the game is
// paused.
float RealNow() {
    return Engine::World::Current()->GetTime().UnscaledTime();
}

// Linear and without a clamp: 0.2 to 1.0 at t = 0.5 gives 0.6, but t = 1.5 would overshoot to 1.4.
// The caller has to keep t within 0 to 1.
float Blend(float from, float to, float t) {
    return from + (to - from) * t;
}

Engine::Color Blend(const Engine::Color& from, const Engine::Color& to, float t) {
    return {Blend(from.r, to.r, t), Blend(from.g, to.g, t), Blend(from.b, to.b, t), Blend(from.a, to.a, t)};
}

/// An opacity in 0..1 (NaN: 0).
float Opacity(float value) {
    // The order of the tests matters for NaN, which fails both comparisons and so falls through to
    // 0. Likewise 1.5 becomes 1 and -0.2 becomes 0.
    return value > 1.0f ? 1.0f : value >= 0.0f ? value : 0.0f;
}

/// Blends from `from` to `to` over `seconds` (> 0) of real time: once a frame `apply(target,
/// value)` with the linear blend, then, on the first frame past the duration, `to` exactly. Ends
/// early, leaving the last value, when the target is destroyed or `stopped` is raised. The
/// routine holds only its own copies: it reads nothing of the action, which may be gone before
/// the fade ends.
template <class C, class T, class Apply>
Engine::Routine FadeInRealTime(Engine::Ref<C> target, T from, T to, float seconds,
                               std::shared_ptr<const bool> stopped, Apply apply) {
    const float start = RealNow();
    // The first pass has t = 0 and writes the starting value again. With seconds = 0.5, a frame
    // 0.2 seconds in gives t = 0.4, and the first frame past 0.5 seconds leaves the loop. The
    // division is why callers must not pass a duration of zero.
    for (float t = 0.0f; t <= 1.0f; t = (RealNow() - start) / seconds) {
        C* c = target.Get();
        // Both conditions are tested after each wait and before the write, because the target may
        // have been destroyed or the flag raised in between. Leaving by co_return also skips the
        // final write below, so a stopped fade does not jump to its end.
        if (!c || *stopped) {
            co_yield 0;
            co_return;
        }
        apply(*c, Blend(from, to, t));
        co_yield nullptr;
    }
    // The t that ended the loop was above 1 and was never applied, so the exact end value is
    // written here. The target is looked up again because it may have gone during the last wait.
    if (C* c = target.Get()) apply(*c, to);
    co_yield 0;
}

}  // namespace

std::string ReplaceHoles(std::string content, const std::string& value) {
    static constexpr std::string_view kHole = "{0}";
    // The search resumes behind the inserted text, so a value that itself contains "{0}" is not
    // expanded again and cannot cause an endless loop. For "{0}-{0}" and the value "12", the first
    // step gives "12-{0}", the search goes on from position 2, and the result is "12-12".
    for (size_t at = content.find(kHole); at != std::string::npos;
         at = content.find(kHole, at + value.size()))
        content.replace(at, kHole.size(), value);
    return content;
}

// ---------------------------------------------------------------------------------------------

bool ActionCanvasGroup::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    // Returning false before anything is touched leaves the whole change to Execute, so the
    // opacity does not jump to its target ahead of the fade.
    if (duration > 0.0f) return false;
    if (Engine::CanvasGroup* group = canvasGroup.Get()) {
        group->alpha = Opacity(alpha.GetValue(target));
        group->interactable = interactible.GetValue(target);
        group->blocksRaycasts = blockRaycasts.GetValue(target);
    }
    return true;
}

Engine::Routine ActionCanvasGroup::Execute(Engine::SceneObject* target, const ActionArray& actions,
                                           int index) {
    Engine::CanvasGroup* group = canvasGroup.Get();
    // Without a group there is nothing to fade, so the base class supplies the routine. The test
    // has to come before the direct uses of the pointer below.
    if (!group) return IAction::Execute(target, actions, index);
    // Both switches take effect as the fade starts, not when it ends: a group that is fading out
    // can stop taking input while it is still visible.
    group->interactable = interactible.GetValue(target);
    group->blocksRaycasts = blockRaycasts.GetValue(target);
    // This method is not a coroutine itself, so the starting opacity and the properties are
    // evaluated now and handed over as values. Fresh() gives the run a flag of its own, so a
    // Stop() from an earlier run does not end this one. Only the target opacity is clamped; the
    // start is taken as found.
    return FadeInRealTime(canvasGroup, group->alpha, Opacity(alpha.GetValue(target)), duration, stop_.Fresh(),
                          [](Engine::CanvasGroup& g, float value) { g.alpha = value; });
}

// ---------------------------------------------------------------------------------------------

bool ActionGraphicColor::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    // The same split as for the canvas group: a positive duration leaves the change to Execute.
    if (duration > 0.0f) return false;
    if (Engine::Graphic* g = graphic.Get()) g->color = color.GetValue(target);
    return true;
}

Engine::Routine ActionGraphicColor::Execute(Engine::SceneObject* target, const ActionArray& actions,
                                            int index) {
    const Engine::Graphic* g = graphic.Get();
    if (!g) return IAction::Execute(target, actions, index);
    // All four channels are blended, so a colour with a different alpha fades the graphic's
    // transparency too. Unlike the canvas group's opacity, the target is not clamped.
    return FadeInRealTime(graphic, g->color, color.GetValue(target), duration, stop_.Fresh(),
                          [](Engine::Graphic& x, const Engine::Color& c) { x.color = c; });
}

// ---------------------------------------------------------------------------------------------

bool ActionImageSprite::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    Engine::Image* shown = image.Get();
    // Without an image the sprite property is not evaluated at all.
    if (!shown) return true;
    Engine::Sprite* chosen = sprite.GetValue(target);
    // The image keeps the sprite alive: take the owning handle, the property's own constant or
    // the one the resources keep for the sprite's path (a variable holds sprites weakly).
    std::shared_ptr<Engine::Sprite> owned;
    if (chosen && chosen == sprite.value.get()) {
        // The property returned its own constant, so its shared handle can simply be copied.
        owned = sprite.value;
    } else if (Engine::Resources* resources = Engine::Resources::Current();
               chosen && resources && !chosen->ResourcePath().empty()) {
        // Loading by path yields an owning handle, but not necessarily to the object that was
        // chosen, which is why the identity is compared next.
        owned = resources->Load<Engine::Sprite>(chosen->ResourcePath());
    }
    // A sprite is accepted only when the handle owns that very object. No sprite at all passes
    // too, with an empty handle that clears the image. On failure the method returns true before
    // the assignment, so the old sprite stays and the list goes on.
    SL_CHECK_V(!chosen || owned.get() == chosen, true,
               "ImageSprite: the sprite " + chosen->LogName() +
                   " is neither a resource nor this action's own; the image keeps its sprite",
               this);
    shown->sprite = std::move(owned);
    return true;
}

bool ActionChangeText::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    // ReplaceHoles works on a copy of content, so the holes survive and the next run fills them
    // with the variable's new value.
    if (Engine::Text* label = text.Get()) label->text = ReplaceHoles(content, variable.ToStringValue(target));
    return true;
}

bool ActionChangeFontSize::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    if (Engine::Text* label = text.Get()) label->fontSize = size.GetInt(target);
    return true;
}

bool ActionFocusOnElement::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    Engine::SceneObject* element = uiTarget.GetSceneObject(target);
    // A missing element ends the action quietly, while a missing event system is reported below.
    // This test comes first because that report names the element.
    if (!element) return true;
    Engine::EventSystem* events = Engine::EventSystem::current(GetWorld());
    SL_CHECK_V(events, true,
               "FocusOnElement: there is no event system to select " + element->LogName() + " in", this);
    events->SetSelectedGameObject(element);
    return true;
}

bool ActionCursor::InstantExecute(Engine::SceneObject* target, const ActionArray&, int) {
    Engine::Cursor& cursor = Engine::Cursor::Of(GetWorld());
    // The hotspot is passed along with the image, so a change to the hotspot alone has no effect
    // unless changeTexture is set. With the flag off, the texture property is not evaluated.
    if (changeTexture) cursor.SetCursor(texture.GetValue(target), hotspot, Engine::CursorMode::Auto);
    if (changeCursorLock) cursor.SetLockState(cursorLockMode);
    if (changeVisibility) cursor.SetVisible(isVisible);
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {
using Engine::TypeRegistrar;

const TypeRegistrar<ActionCanvasGroup, IAction> kActionCanvasGroup(
    "Storyloom.Core.ActionCanvasGroup", [](auto& t) {
        t.Summary(
            "Fades a canvas group's opacity (in real time) and sets its interaction and pointer blocking.");
        t.Field("canvasGroup", &ActionCanvasGroup::canvasGroup);
        // No minimum is declared, since zero or less is a meaningful value here: it selects the
        // instant change.
        t.Field("duration", &ActionCanvasGroup::duration).Unit("seconds");
        t.Field("alpha", &ActionCanvasGroup::alpha);
        t.Field("interactible", &ActionCanvasGroup::interactible);
        t.Field("blockRaycasts", &ActionCanvasGroup::blockRaycasts);
    });
const TypeRegistrar<ActionGraphicColor, IAction> kActionGraphicColor(
    "Storyloom.Core.ActionGraphicColor", [](auto& t) {
        t.Summary("Sets an interface graphic's colour, at once or blended over real time.");
        t.Field("graphic", &ActionGraphicColor::graphic);
        t.Field("duration", &ActionGraphicColor::duration).Unit("seconds");
        t.Field("color", &ActionGraphicColor::color);
    });
const TypeRegistrar<ActionImageSprite, IAction> kActionImageSprite(
    "Storyloom.Core.ActionImageSprite", [](auto& t) {
        t.Summary("Sets an interface image's sprite.");
        t.Field("image", &ActionImageSprite::image);
        t.Field("sprite", &ActionImageSprite::sprite);
    });
const TypeRegistrar<ActionChangeText, IAction> kActionChangeText(
    "Storyloom.Core.ActionChangeText", [](auto& t) {
        t.Summary("Sets a label's text, with {0} replaced by a variable's value.");
        t.Field("text", &ActionChangeText::text);
        t.Field("content", &ActionChangeText::content);
        t.Field("variable", &ActionChangeText::variable);
    });
const TypeRegistrar<ActionChangeFontSize, IAction> kActionChangeFontSize(
    "Storyloom.Core.ActionChangeFontSize", [](auto& t) {
        t.Summary("Sets a label's font size.");
        t.Field("text", &ActionChangeFontSize::text);
        t.Field("size", &ActionChangeFontSize::size);
    });
const TypeRegistrar<ActionFocusOnElement, IAction> kActionFocusOnElement(
    "Storyloom.Core.ActionFocusOnElement", [](auto& t) {
        t.Summary("Gives an interface element the keyboard and gamepad focus.");
        t.Field("uiTarget", &ActionFocusOnElement::uiTarget);
    });
// Each of the three changes has a flag registered beside its values. All the flags start as false,
// so an action left at its defaults alters nothing.
const TypeRegistrar<ActionCursor, IAction> kActionCursor("Storyloom.Core.ActionCursor", [](auto& t) {
    t.Summary("Changes the pointer's image and hotspot, its lock mode and its visibility.");
    t.Field("changeTexture", &ActionCursor::changeTexture);
    t.Field("texture", &ActionCursor::texture);
    t.Field("hotspot", &ActionCursor::hotspot).Unit("pixels");
    t.Field("changeCursorLock", &ActionCursor::changeCursorLock);
    t.Field("cursorLockMode", &ActionCursor::cursorLockMode);
    t.Field("changeVisibility", &ActionCursor::changeVisibility);
    t.Field("isVisible", &ActionCursor::isVisible);
});

}  // namespace

}  // namespace Storyloom::Core
