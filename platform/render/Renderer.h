#pragma once
/// Something drawn: a box of local bounds placed by its object's transform, a colour, and
/// whether any camera sees it. The visibility state is evaluated after LateUpdate against every
/// enabled camera's frustum and culling mask (RenderSystem). When it changes, every active and
/// enabled component of the renderer's object that implements IVisibilityHandler is told, in
/// component order. A renderer that is disabled, deactivated or destroyed while visible becomes
/// invisible at once (and tells the same way).
///
/// Its material slots hold shared material assets. Reading a slot gives what it draws with;
/// writing goes through MaterialForWrite, which on the first write gives the renderer an instance
/// of its own (a copy named "<material> (Instance)"), so the asset other renderers share stays
/// untouched. A copy of the renderer (Instantiate) shares the slots and makes its own instances.

#include <memory>
#include <vector>

#include "platform/core/Color.h"
#include "platform/render/Bounds.h"
#include "platform/scene/Component.h"

namespace Engine {

class Material;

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
    /// The material slots, shared assets as the file names them (a slot may be empty).
    std::vector<std::shared_ptr<Material>> materials;

    size_t MaterialCount() const { return materials.size(); }
    /// The material slot `index` draws with (the shared asset, or this renderer's own instance
    /// once made); null out of range or for an empty slot.
    Material* GetMaterial(int index) const;
    /// Slot `index` made this renderer's own for writing: the first call copies the shared asset
    /// into an instance that replaces it in the slot; later calls give that instance. Null out of
    /// range or for an empty slot.
    Material* MaterialForWrite(int index);
    /// Whether slot `index` holds an instance this renderer made.
    bool OwnsMaterial(int index) const;
    /// Puts `material` (shared, not copied) into slot `index`; false, with nothing changed, when
    /// there is no such slot.
    bool SetMaterial(int index, std::shared_ptr<Material> material);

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
    /// The instances this renderer made (held, so that no other material can take the address of
    /// one while it is listed); not copied with the renderer.
    std::vector<std::shared_ptr<Material>> instances_;
};

}  // namespace Engine
