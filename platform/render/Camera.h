#pragma once
/// A camera: a point of view with a projection and a place on the screen. It looks along its
/// object's +Z (left-handed, Y up); its object's scale is ignored.
///
/// Spaces: screen points are pixels, origin bottom-left of the screen, with z the distance in
/// world units in front of the camera along its forward; viewport points are 0..1 over the
/// camera's own rectangle, same z. The pixel size comes from the World's Screen and `rect`.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/physics/Physics.h"  // Ray: one type for camera rays and physics queries
#include "platform/render/Bounds.h"
#include "platform/render/Rect.h"
#include "platform/scene/Component.h"

namespace Engine {

class Camera : public Component {
public:
    /// The first enabled camera tagged "MainCamera" in `world`, or null.
    static Camera* main(World& world);
    /// Enabled cameras of `world`, by depth, then in the order they were enabled.
    static std::vector<Camera*> allCameras(World& world);

    /// Vertical field of view in degrees (perspective), kept in 1e-4..179.
    float fieldOfView = 60.0f;
    bool orthographic = false;
    /// Half the view height in world units (orthographic).
    float orthographicSize = 5.0f;
    /// World units in front of the camera; near > 0 and far > near are enforced when used.
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    /// Where on the screen it draws, in screen fractions 0..1 (clipped to the screen).
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Draw order: higher depth draws later (on top).
    float depth = 0.0f;
    /// Layers it sees: bit `1 << layer`.
    uint32_t cullingMask = 0xFFFFFFFFu;

    /// The camera's rectangle on the screen, in pixels.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    /// pixel width ÷ pixel height (1 for an empty rectangle).
    float aspect() const;

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    /// `viewport.z` is the distance in front of the camera.
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    /// `screen.z` is the distance in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    /// The ray from the near plane through the point (perspective: away from the camera's
    /// position; orthographic: along its forward). Direction of unit length.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

    /// World to view space: the inverse of the camera's position and rotation (+Z forward).
    glm::mat4 worldToCameraMatrix() const;
    /// Left-handed projection to clip space with depth -1..1.
    glm::mat4 projectionMatrix() const;

    /// The box lies at least partly inside the view frustum (conservative: a box near a corner
    /// may count as inside) and `layer` is in the culling mask.
    bool SeesBounds(const Bounds& bounds, int layer) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float Near() const;
    float Far() const;
    float TanHalfFov() const;
};

}  // namespace Engine
