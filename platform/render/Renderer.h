#pragma once
/// Something drawn: a box of local bounds placed by its object's transform, a colour, and
/// whether any camera sees it. The visibility state is evaluated after LateUpdate against every
/// enabled camera's frustum and culling mask (RenderSystem). When it changes, every active and
/// enabled component of the renderer's object that implements IVisibilityHandler is told, in
/// component order. A renderer that is disabled, deactivated or destroyed while visible becomes
/// invisible at once (and tells the same way).

#include "platform/core/Color.h"
#include "platform/render/Bounds.h"
#include "platform/scene/Component.h"

namespace Engine {

/// Implement on a component to hear when its object's renderer starts or stops being seen.
class IVisibilityHandler {
public:
    virtual ~IVisibilityHandler() = default;
    /// The renderer is now seen by at least one camera.
    virtual void OnBecameVisible() {}
    /// The renderer is no longer seen by any camera.
    virtual void OnBecameInvisible() {}
};

class Renderer : public Component {
public:
    /// The drawn box in the object's local space (default: the unit cube about the origin).
    Bounds localBounds{glm::vec3(0.0f), glm::vec3(1.0f)};
    Color color = Color::White();

    /// localBounds through the object's transform, as a world axis-aligned box.
    Bounds bounds() const;
    /// Seen by some enabled camera at the last visibility pass.
    bool isVisible() const { return visible_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    void SetVisible(bool visible);
    bool visible_ = false;
    bool registered_ = false;
};

}  // namespace Engine
