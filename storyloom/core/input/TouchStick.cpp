#include "storyloom/core/input/TouchStick.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Check.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "storyloom/core/services/EventSystemManager.h"

namespace Storyloom::Core {

namespace {

// Where the pointer at `screen` meets the plane of `rt`, in the rectangle's own local space
// (relative to its pivot). Without a camera the pointer line runs along +Z through the screen
// point, as overlay canvases are hit; with one it is the camera's ray through the point. False
// when the line runs along the plane.
bool ScreenPointToLocalPoint(Engine::RectTransform& rt, glm::vec2 screen, const Engine::Camera* camera,
                             glm::vec2& local) {
    rt.ApplyLayoutChain();
    const Engine::Transform& t = rt.GetTransform();
    const glm::vec3 normal = t.Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    Engine::Ray ray{{screen.x, screen.y, 0.0f}, {0.0f, 0.0f, 1.0f}};
    if (camera) ray = camera->ScreenPointToRay(screen);
    const float facing = glm::dot(ray.direction, normal);
    if (std::fabs(facing) < 1e-6f) return false;
    const float along = glm::dot(t.Position() - ray.origin, normal) / facing;
    const glm::vec3 p = t.InverseTransformPoint(ray.origin + ray.direction * along);
    local = {p.x, p.y};
    return true;
}

}  // namespace

void TouchStick::Start() {
    EventSystemManager::WakeUp();
}

void TouchStick::OnEnable() {
    ResetStick();
}

void TouchStick::OnDisable() {
    ResetStick();
}

void TouchStick::OnPointerDown(Engine::PointerEventData& data) {
    Follow(data);
}

void TouchStick::OnDrag(Engine::PointerEventData& data) {
    Follow(data);
}

void TouchStick::OnPointerUp(Engine::PointerEventData&) {
    ResetStick();
}

void TouchStick::ResetStick() {
    direction = glm::vec3(0.0f);
    if (Engine::Image* knob = joystick.Get())
        if (auto* rt = knob->rectTransform()) rt->anchoredPosition = {0.0f, 0.0f};
}

void TouchStick::Follow(const Engine::PointerEventData& data) {
    Engine::Image* base = jsContainer.Get();
    Engine::RectTransform* area = base ? base->rectTransform() : nullptr;
    SL_CHECK(area, "TouchStick: no base area (jsContainer) to read the pointer in; the stick stays at rest",
             this);
    glm::vec2 local{0.0f};
    const Engine::Rect r = area->rect();
    // A base without area has no edges to measure against: the stick reads zero.
    if (!(r.width > 1e-6f) || !(r.height > 1e-6f) ||
        !ScreenPointToLocalPoint(*area, data.position, data.pressEventCamera(), local)) {
        ResetStick();
        return;
    }
    glm::vec2 axes = 2.0f * (local / glm::vec2(r.width, r.height) + area->pivot) - 1.0f;
    if (glm::dot(axes, axes) > 1.0f) axes = glm::normalize(axes);
    direction = glm::vec3(axes, 0.0f);
    if (Engine::Image* knob = joystick.Get())
        if (auto* rt = knob->rectTransform())
            rt->anchoredPosition = {axes.x * r.width / 3.0f, axes.y * r.height / 3.0f};
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

const Engine::TypeRegistrar<TouchStick, Engine::Component> kTouchStick(
    "Storyloom.Core.TouchStick", [](auto& t) {
        t.Summary("An on-screen stick: a drag from its base gives a direction in -1..1 on each axis.");
        t.Field("jsContainer", &TouchStick::jsContainer);
        t.Field("joystick", &TouchStick::joystick);
        t.State("direction", &TouchStick::direction);
        t.Check([](const TouchStick& stick, Engine::Problems& out) {
            if (!stick.jsContainer) out.push_back("jsContainer: no base image; the stick never moves");
            if (!stick.joystick)
                out.push_back("joystick: no knob image; the direction works but nothing shows it");
        });
    });

}  // namespace
}  // namespace Storyloom::Core
