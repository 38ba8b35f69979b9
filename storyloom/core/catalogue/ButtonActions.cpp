/*
 * Turns a left click or a submit into one call of the button's callback list. Both routes go
 * through Press, which tests whether the button can be used. A submit has no pointer release to
 * end the pressed look, so a routine waits and then calls back into the button to restore it.
 */
#include "storyloom/core/catalogue/ButtonActions.h"

#include "platform/scene/SceneObject.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/services/EventSystemManager.h"

namespace Storyloom::Core {

namespace {

// Holds a weak handle because the button may be destroyed during the wait; Get then gives null and
// nothing is done.
Engine::Routine ShowPressedFor(Engine::Ref<ButtonActions> button, float seconds) {
    co_yield Engine::Wait::RealSeconds(seconds);
    if (ButtonActions* b = button.Get()) b->ReturnFromPressedLook();
}

}  // namespace

void ButtonActions::Awake() {
    Selectable::Awake();
    EventSystemManager::WakeUp();
}

void ButtonActions::Press() {
    if (!IsInteractable()) return;  // inactive, disabled or not interactable
    onClick.Invoke(Engine::ObjectArgument(GetSceneObject()));
}

void ButtonActions::OnPointerClick(Engine::PointerEventData& data) {
    if (data.button == Engine::PointerButton::Left) Press();
}

void ButtonActions::OnSubmit() {
    // A click may destroy or disable the button: go on only while it is there to show a look.
    Engine::Ref<ButtonActions> self(this);
    Press();
    // The handle is tested first: once the button is gone, the member calls after it must not run.
    if (!self || IsDestroying() || !IsInteractable()) return;
    DoStateTransition(SelectionState::Pressed, true);
    StartRoutine(ShowPressedFor(self, colors.fadeDuration));
}

void ButtonActions::ReturnFromPressedLook() {
    UpdateShownState();
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

const Engine::TypeRegistrar<ButtonActions, Engine::Selectable> kButtonActions(
    "Storyloom.Core.ButtonActions", [](auto& t) {
        t.Summary("A button that calls its onClick list with itself when clicked or submitted.");
        t.Field("actions", &ButtonActions::actions);
        t.Field("onClick", &ButtonActions::onClick);
        t.Check([](const ButtonActions& b, Engine::Problems& out) {
            Engine::CheckCallbacks(b.onClick, "onClick", out);
        });
    });

}  // namespace
}  // namespace Storyloom::Core
