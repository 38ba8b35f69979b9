#pragma once
/// A place in a scene that characters walk to: its transform's position and facing, and how near
/// counts as arrived (`stopThreshold`, metres). Character actions take it as a destination. It has
/// no behaviour of its own while the game runs; `color` and `label` are for the tools that draw
/// it (an arrow on the ground along its facing, `GIZMO_MESH_SCALE` long, raised by
/// `MESH_VERTICAL_OFFSET` so it shows above the floor).

#include <array>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Color.h"
#include "platform/scene/Component.h"

namespace Storyloom::Characters {

class NavigationMarker : public Engine::Component {
public:
    static constexpr float GIZMO_MESH_SCALE = 0.5f;
    static constexpr float MESH_VERTICAL_OFFSET = 0.1f;

    Engine::Color color = Engine::Color(1.0f, 0.92f, 0.016f, 1.0f);
    std::string label;
    /// Metres from the marker at which a walk to it ends (0: walk right onto it).
    float stopThreshold = 0.0f;

    glm::vec3 GetPosition() const;
    glm::quat GetRotation() const;
    /// The marker's facing on the ground plane (its forward with the vertical part removed).
    glm::vec3 GetDirection() const;

    /// The outline of the marker's arrow in its own space, made once and shared by every marker:
    /// the tail, the two barbs and the tip, on the ground, pointing along +Z.
    static const std::array<glm::vec3, 7>& GizmoOutline();
};

}  // namespace Storyloom::Characters
