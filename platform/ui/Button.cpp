/*
 * Turns a left-button pointer click, or a direct call from code, into one `onClick` event, sent
 * only while the button is interactable.
 */
#include "platform/ui/Button.h"

namespace Engine {

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left) Press();
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Button, Selectable> kButton("Engine.Button", [](auto&) {});

}  // namespace
}  // namespace Engine
