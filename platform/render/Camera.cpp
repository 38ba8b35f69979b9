/*
 * Converts points between world, viewport and screen space for a camera, builds its view and
 * projection matrices, and tests boxes against its view volume. The conversions chain through
 * viewport space, where the visible area runs from 0 to 1 and z is the depth along the camera's
 * forward axis in world units. The clamped pixel rectangle supplies the aspect ratio, so the
 * screen size feeds both projection and culling. While enabled, a camera is listed with its
 * world's RenderSystem, which answers the static lookups.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/math/Vector.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Engine {

Camera* Camera::main(World& world) {
    return RenderSystem::Of(world).MainCamera();
}

std::vector<Camera*> Camera::allCameras(World& world) {
    return RenderSystem::Of(world).Cameras();
}

void Camera::OnEnable() {
    RenderSystem::Of(GetWorld()).Add(this);
}
void Camera::OnDisable() {
    RenderSystem::Of(GetWorld()).Remove(this);
}

Rect Camera::pixelRect() const {
    const Screen& s = Screen::Of(GetWorld());
    const float w = static_cast<float>(s.width()), h = static_cast<float>(s.height());
    // Both edges are clamped rather than the width, so a partly off-screen rect is cropped: x =
    // -0.5 with width 1 gives 0 to 0.5 of the screen. A negative size collapses to zero below.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    if (!(x1 > x0)) x1 = x0;
    if (!(y1 > y0)) y1 = y0;
    return Rect(x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h);
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty rectangle yields 1, which keeps the divisions by half width finite.
    return r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f;
}

float Camera::Near() const {
    return nearClipPlane > 1e-5f ? nearClipPlane : 1e-5f;
}
float Camera::Far() const {
    // Keeps the depth range from being empty or inverted: near 0.3 with far 0.1 gives 0.301.
    return farClipPlane > Near() ? farClipPlane : Near() + 1e-3f;
}
float Camera::TanHalfFov() const {
    float fov = std::clamp(fieldOfView, 1e-4f, 179.0f);
    return std::tan(glm::radians(fov) * 0.5f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const Transform& t = GetTransform();
    glm::vec3 v = glm::inverse(t.Rotation()) * (world - t.Position());
    // In perspective the half height grows with depth: at 90 degrees and depth 10 it is 10, so a
    // point 5 up lands at y = 0.75. Behind the camera it turns negative, mirroring x and y; the
    // returned z is negative there too.
    float halfH = orthographic ? orthographicSize : v.z * TanHalfFov();
    float halfW = halfH * aspect();
    // A point in the camera's plane has no projection; keep the numbers finite.
    if (std::fabs(halfH) < 1e-12f) halfH = halfW = 1e-12f;
    return {v.x / halfW * 0.5f + 0.5f, v.y / halfH * 0.5f + 0.5f, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& vp) const {
    const Transform& t = GetTransform();
    // In perspective a depth of 0 collapses every viewport point onto the camera position.
    float halfH = orthographic ? orthographicSize : vp.z * TanHalfFov();
    float halfW = halfH * aspect();
    glm::vec3 v{(vp.x * 2.0f - 1.0f) * halfW, (vp.y * 2.0f - 1.0f) * halfH, vp.z};
    return t.Position() + t.Rotation() * v;
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    Rect r = pixelRect();
    float w = r.width > 0.0f ? r.width : 1.0f, h = r.height > 0.0f ? r.height : 1.0f;
    return {(s.x - r.x) / w, (s.y - r.y) / h, s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& vp) const {
    Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec2& vp) const {
    Ray ray;
    ray.origin = ViewportToWorldPoint({vp.x, vp.y, Near()});
    // Near() is positive, so in perspective the origin differs from the camera position and gives
    // a direction; orthographic rays are all parallel.
    ray.direction =
        orthographic ? GetTransform().Forward() : SafeNormalize(ray.origin - GetTransform().Position());
    return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    glm::vec3 vp = ScreenToViewportPoint({screen.x, screen.y, 0.0f});
    return ViewportPointToRay({vp.x, vp.y});
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out, matching the point conversions, which use only rotation and position.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(m);
}

glm::mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, Near(), Far());
    }
    // The angle limits must match TanHalfFov, or drawing would disagree with picking and culling.
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1e-4f, 179.0f)), aspect(), Near(),
                                 Far());
}

bool Camera::SeesBounds(const Bounds& box, int layer) const {
    // A layer outside 0 to 31 skips the mask test, which also keeps the shift within the mask's 32
    // bits.
    if (layer >= 0 && layer < 32 && !(cullingMask & (1u << layer))) return false;
    if (pixelRect().width <= 0.0f || pixelRect().height <= 0.0f) return false;
    // Planes in view space as (normal, d), inside where dot(n, p) + d >= 0.
    const float tY = orthographic ? 0.0f : TanHalfFov(), tX = tY * aspect();
    // Perspective side planes slope with depth and pass through the camera (h terms zero);
    // orthographic ones are parallel and offset (t terms zero).
    const float hY = orthographic ? orthographicSize : 0.0f, hX = hY * aspect();
    const glm::vec4 planes[6] = {
        {0, 0, 1, -Near()}, {0, 0, -1, Far()},  //
        {1, 0, tX, hX},     {-1, 0, tX, hX},    // left, right
        {0, 1, tY, hY},     {0, -1, tY, hY},    // bottom, top
    };
    const Transform& t = GetTransform();
    const glm::quat rot = t.Rotation();
    const glm::vec3 pos = t.Position();
    for (const glm::vec4& p : planes) {
        glm::vec3 n = rot * glm::vec3(p);
        // Moves the plane to world space. Unrotated at z = 5 with near 0.3, the near plane's d is
        // -5.3; a box centred at z = 4 with extent 1 gives 4 - 5.3 + 1 = -0.3 and is rejected.
        // Normals need no unit length, since only the sign counts.
        float d = p.w - glm::dot(n, pos);
        // The box corner farthest along the normal decides.
        float reach = glm::dot(glm::abs(n), box.extents);
        if (glm::dot(n, box.center) + d + reach < 0.0f) return false;
    }
    // Conservative: a box outside the volume but not wholly behind any single plane still passes.
    return true;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

// No field has Min or Max, so loading checks no range; Near, Far, TanHalfFov and pixelRect limit
// the values on use.
const TypeRegistrar<Camera, Component> kCamera("Engine.Camera", [](auto& t) {
    t.Field("fieldOfView", &Camera::fieldOfView).Unit("degrees");
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize).Unit("world units");
    t.Field("nearClipPlane", &Camera::nearClipPlane).Unit("world units");
    t.Field("farClipPlane", &Camera::farClipPlane).Unit("world units");
    t.Field("rect", &Camera::rect);
    t.Field("depth", &Camera::depth);
});

}  // namespace
}  // namespace Engine
