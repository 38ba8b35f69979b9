/*
 * Turns a pointer position into a ray through the Camera on the same object and reports what the
 * physics world finds along it. Raycast fetches that camera on each call and gives up early when
 * it is missing, inactive or does not cover the pointer. Hits are appended to the caller's list,
 * which is neither cleared nor sorted here.
 */
#include "platform/ui/PhysicsRaycaster.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

Camera* PhysicsRaycaster::eventCamera() const {
    return GetSceneObject() ? GetSceneObject()->GetComponent<Camera>() : nullptr;
}

void PhysicsRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    Camera* cam = eventCamera();
    if (!cam || !cam->IsActiveAndEnabled()) return;
    if (!cam->pixelRect().Contains(data.position)) return;
    const Ray ray = cam->ScreenPointToRay(data.position);
    // The ray starts on the near plane; along it the far plane lies this far away.
    const glm::vec3 forward = cam->GetTransform().Forward();
    const float cosine = glm::dot(ray.direction, forward);
    // Off-centre rays are longer than the gap between the planes: with near 1, far 101 and a
    // cosine of 0.8, the reach is 100 / 0.8 = 125.
    const float reach = cosine > 1e-6f ? (cam->farClipPlane - cam->nearClipPlane) / cosine : 0.0f;
    // Written as a negation so that a NaN reach is refused too, along with far planes at or before
    // the near one.
    if (!(reach > 0.0f)) return;
    const uint32_t mask = eventMask & cam->cullingMask;
    for (const RaycastHit& hit : PhysicsWorld::Of(GetWorld()).RaycastAll(ray, reach, {mask})) {
        SceneObject* o = hit.GetSceneObject();
        if (!o) continue;
        RaycastResult r;
        r.sceneObject = o;
        r.distance = hit.distance;
        r.worldPosition = hit.point;
        r.worldNormal = hit.normal;
        r.screenPosition = data.position;
        results.push_back(r);
    }
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<PhysicsRaycaster, BaseRaycaster> kPhysicsRaycaster("Engine.PhysicsRaycaster",
                                                                       [](auto&) {});

}  // namespace
}  // namespace Engine
