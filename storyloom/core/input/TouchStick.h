#pragma once
/// The on-screen stick: a base area (`jsContainer`) and a knob inside it (`joystick`). A finger
/// or the mouse pressed on the base and dragged gives a direction: x and y in -1..1 (the base's
/// edges), its length at most 1, z always 0; the knob follows at a third of the base's size per
/// unit of direction. Releasing, disabling or enabling the stick sets it back to zero with the
/// knob in the middle.
///
/// The pointer position is taken in the base's own rectangle, relative to its pivot: an axis
/// reads 2 × (position ÷ size + pivot) − 1, so the base's centre is 0 and its edges ±1 whatever
/// its pivot. A base of zero width or height gives a zero direction.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"

namespace Storyloom::Core {

class TouchStick : public Engine::Component,
                   public Engine::IPointerDownHandler,
                   public Engine::IPointerUpHandler,
                   public Engine::IDragHandler {
public:
    /// The stick's base area.
    Engine::Ref<Engine::Image> jsContainer;
    /// The knob: a child of the base, moved by its anchored position.
    Engine::Ref<Engine::Image> joystick;
    /// The current direction: x and y in -1..1, length at most 1, z 0.
    glm::vec3 direction{0.0f};

    /// (direction.x, direction.y).
    glm::vec2 GetDirection() const { return {direction.x, direction.y}; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(Engine::PointerEventData& data) override;
    void OnPointerUp(Engine::PointerEventData& data) override;
    void OnDrag(Engine::PointerEventData& data) override;

private:
    void ResetStick();
    void Follow(const Engine::PointerEventData& data);
};

}  // namespace Storyloom::Core
