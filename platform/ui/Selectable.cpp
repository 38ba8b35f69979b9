#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(*GetSceneObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button == PointerButton::Left && IsInteractable()) pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button == PointerButton::Left) pointerDown_ = false;
}

void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = false;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Selectable, Component> kSelectable("Engine.Selectable", [](auto& t) {
    t.Field("interactable", &Selectable::interactable);
});

}  // namespace
}  // namespace Engine
