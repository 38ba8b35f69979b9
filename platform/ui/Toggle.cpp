/*
 * Holds an on or off state and keeps the graphic's enabled flag equal to it. Clicks and submit go
 * through Flip, which checks interactability, and then Set; direct calls to Set skip that check.
 */
#include "platform/ui/Toggle.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/world/World.h"

namespace Engine {

void Toggle::Set(bool on, bool notify) {
    const bool changed = on != isOn;
    isOn = on;
    // The graphic is brought in line even when the state is unchanged, and before subscribers are
    // called.
    ShowGraphic();
    if (!changed) return;
    GetWorld().GetTrace().Emit("ui.toggle", this, {{"isOn", Value(on)}});
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.Get(); g && g->Enabled() != isOn) g->SetEnabled(isOn);
}

void Toggle::Flip() {
    if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::OnEnable() {
    ShowGraphic();
}

void Toggle::Start() {
    ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    // Selection comes before Flip, so a click on a non-interactable toggle still selects it.
    if (EventSystem* es = EventSystem::current(GetWorld())) es->SetSelectedGameObject(GetSceneObject());
    Flip();
}

void Toggle::OnSubmit() {
    Flip();
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Toggle, Selectable> kToggle("Engine.Toggle", [](auto& t) {
    t.Summary("A toggle: on or off, flipped by a click or by submit; shows its graphic while on.");
    t.Field("graphic", &Toggle::graphic);
    t.Field("isOn", &Toggle::isOn);
});

}  // namespace
}  // namespace Engine
