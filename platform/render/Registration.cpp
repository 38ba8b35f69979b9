// Registers cameras and renderers so scene files can hold them.
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace Engine {
namespace {

// Bounds and Rect are value types with no base named. They stand before Camera and Renderer, whose
// rect and localBounds fields use them, and registrars in one file are constructed from top to
// bottom.
const TypeRegistrar<Bounds> kBounds("Engine.Bounds", [](auto& t) {
    t.Field("center", &Bounds::center);
    t.Field("extents", &Bounds::extents);
});
const TypeRegistrar<Rect> kRect("Engine.Rect", [](auto& t) {
    t.Field("x", &Rect::x);
    t.Field("y", &Rect::y);
    t.Field("width", &Rect::width);
    t.Field("height", &Rect::height);
});
// Component is named as the base here, unlike for the value types above.
const TypeRegistrar<Camera, Component> kCamera("Engine.Camera", [](auto& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("rect", &Camera::rect);
    t.Field("depth", &Camera::depth);
});
const TypeRegistrar<Renderer, Component> kRenderer("Engine.Renderer", [](auto& t) {
    t.Field("localBounds", &Renderer::localBounds);
    t.Field("color", &Renderer::color);
});

}  // namespace
}  // namespace Engine
