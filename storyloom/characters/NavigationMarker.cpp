/*
 * Answers questions about a destination's pose by reading its scene transform on each call, so
 * moving the object needs no update here. It also supplies the flat arrow outline for drawing, and
 * a static registrar at the end publishes the type by name.
 */
#include "storyloom/characters/NavigationMarker.h"

#include <glm/geometric.hpp>

#include "platform/scene/Transform.h"

namespace Storyloom::Characters {

glm::vec3 NavigationMarker::GetPosition() const {
    return GetTransform().Position();
}

glm::quat NavigationMarker::GetRotation() const {
    return GetTransform().Rotation();
}

// Flattens before normalising, so a tilted marker still gives a unit vector: forward (0.6, 0.8, 0)
// becomes (1, 0, 0). One pointing straight up or down leaves no ground part; the +Z fallback
// avoids dividing by zero.
glm::vec3 NavigationMarker::GetDirection() const {
    glm::vec3 forward = GetTransform().Forward();
    forward.y = 0.0f;
    const float length = glm::length(forward);
    return length > 1e-6f ? forward / length : glm::vec3(0.0f, 0.0f, 1.0f);
}

const std::array<glm::vec3, 7>& NavigationMarker::GizmoOutline() {
    // An arrow one unit long scaled by GIZMO_MESH_SCALE: a shaft of a fifth of its width and a head
    // on its front half.
    static const std::array<glm::vec3, 7> outline = [] {
        // With s = 0.5 the tail lies at z = -0.25, the tip at 0.25 and the barbs at x = ±0.175.
        const float s = GIZMO_MESH_SCALE, y = MESH_VERTICAL_OFFSET;
        return std::array<glm::vec3, 7>{glm::vec3(-0.1f * s, y, -0.5f * s), glm::vec3(-0.1f * s, y, 0.0f),
                                        glm::vec3(-0.35f * s, y, 0.0f),     glm::vec3(0.0f, y, 0.5f * s),
                                        glm::vec3(0.35f * s, y, 0.0f),      glm::vec3(0.1f * s, y, 0.0f),
                                        glm::vec3(0.1f * s, y, -0.5f * s)};
    }();
    return outline;
}

}  // namespace Storyloom::Characters

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Characters {
namespace {

const Engine::TypeRegistrar<NavigationMarker, Engine::Component> kNavigationMarker(
    "Storyloom.Characters.NavigationMarker", [](auto& t) {
        t.Summary("A place characters walk to: its position, facing and how near counts as arrived.");
        t.Field("color", &NavigationMarker::color);
        t.Field("label", &NavigationMarker::label);
        t.Field("stopThreshold", &NavigationMarker::stopThreshold).Unit("metres").Min(0);
    });

}  // namespace
}  // namespace Storyloom::Characters
