#pragma once
/// Finds the colliders seen through its camera under a pointer, so pointer events reach objects
/// in the world. Put it on an object with a Camera. The ray goes from the near plane through the
/// pointer, up to the far plane, and hits layers in both `eventMask` and the camera's culling
/// mask; the receiver is the collider's object. Pointers outside the camera's rectangle hit
/// nothing. Interface on overlay canvases always comes before what this raycaster finds.

#include <cstdint>

#include "platform/physics/Physics.h"
#include "platform/ui/BaseRaycaster.h"

namespace Engine {

class PhysicsRaycaster : public BaseRaycaster {
public:
    /// Layers it may hit: bit `1 << layer` (the default leaves out "Ignore Raycast").
    uint32_t eventMask = LayerMask::kDefaultRaycastLayers;

    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
};

}  // namespace Engine
