#pragma once
/// Finds the graphics of its canvas under a pointer: every active, enabled graphic with
/// `raycastTarget` whose rectangle holds the point and whose canvas groups all block raycasts. Put it on the
/// object with the Canvas. Graphics under a nested canvas belong to that canvas's own raycaster.

#include "platform/ui/BaseRaycaster.h"

namespace Engine {

class Canvas;
class Graphic;

class GraphicRaycaster : public BaseRaycaster {
public:
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
    /// The canvas's event camera (null for an overlay canvas).
    Camera* eventCamera() const override;
    /// Overlay canvases: their sorting order, so higher orders are hit first.
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;

private:
    void Collect(Transform& t, Canvas* own, int& depth);
    std::vector<std::pair<Graphic*, int>> graphics_;  ///< with their draw order, reused
};

}  // namespace Engine
