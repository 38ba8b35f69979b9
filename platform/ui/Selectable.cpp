/*
 * Turns pointer events into the look of a control. The handlers keep two flags, pointer inside and
 * pointer down, then work out a selection state from them and hand it to DoStateTransition, which
 * stores it for shownColor to read. The stored state moves only with such a transition, so a
 * change of `interactable` alone shows at the next one.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(*GetSceneObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // Disabled outranks the pointer flags, which may still be set.
    if (!IsInteractable()) return SelectionState::Disabled;
    // A press dragged off the control stops showing Pressed but keeps pointerDown_, so it shows
    // Pressed again when the pointer returns before release.
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::shownColor() const {
    Color c = colors.normalColor;
    switch (shown_) {
        case SelectionState::Normal: break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    const float m = colors.colorMultiplier;
    // Alpha is scaled too, and nothing is clamped here: a multiplier of 2 turns 0.4 into 0.8 and
    // 0.8 into 1.6.
    return Color(c.r * m, c.g * m, c.b * m, c.a * m);
}

// `shown_` is private, so an override has to call this version to keep shownState and shownColor
// in step.
void Selectable::DoStateTransition(SelectionState state, bool) { shown_ = state; }

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    UpdateShownState();
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    UpdateShownState();
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button == PointerButton::Left && IsInteractable()) pointerDown_ = true;
    UpdateShownState();
}

void Selectable::OnPointerUp(PointerEventData& data) {
    // Unlike the press, the release is not tied to IsInteractable, so a control disabled in
    // mid-press still drops the flag.
    if (data.button == PointerButton::Left) pointerDown_ = false;
    UpdateShownState();
}

void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = false;
    // Normal is passed directly because working the state out would give Disabled for an inactive
    // control.
    DoStateTransition(SelectionState::Normal, true);
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Selectable::ColorBlock> kColorBlock("Engine.ColorBlock", [](auto& t) {
    t.Field("normalColor", &Selectable::ColorBlock::normalColor);
    t.Field("highlightedColor", &Selectable::ColorBlock::highlightedColor);
    t.Field("pressedColor", &Selectable::ColorBlock::pressedColor);
    t.Field("disabledColor", &Selectable::ColorBlock::disabledColor);
    t.Field("colorMultiplier", &Selectable::ColorBlock::colorMultiplier).Range(1, 5);
    t.Field("fadeDuration", &Selectable::ColorBlock::fadeDuration).Unit("seconds").Min(0);
});
const TypeRegistrar<Selectable, Component> kSelectable("Engine.Selectable", [](auto& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("colors", &Selectable::colors);
});

}  // namespace
}  // namespace Engine
