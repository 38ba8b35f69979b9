#pragma once
/// Something the event system asks what lies under a pointer: the interface of a canvas
/// (GraphicRaycaster) or the colliders seen by a camera (PhysicsRaycaster). Raycasters register
/// themselves while enabled.

#include <climits>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/PointerEventData.h"

namespace Engine {

class Camera;

class BaseRaycaster : public Component {
public:
    /// Appends what lies under `data.position`, in any order.
    virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;
    /// The camera the hits are seen through, or null (overlay interface).
    virtual Camera* eventCamera() const { return nullptr; }
    /// Raycasters with a higher priority come first (after camera depth).
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Engine
