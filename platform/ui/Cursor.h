#pragma once
/// The pointer's look and behaviour in one World: its image and hotspot, its lock mode and
/// whether it shows. Lock and visibility are the Input's own state (Input.h); the image is kept
/// here. Headless: nothing is drawn; every change is written to the trace ("ui.cursor" for the
/// image, "input.cursor_lock" and "input.cursor_visible" for the rest).
///
///   Cursor& cursor = Cursor::Of(world);
///   cursor.SetCursor(texture, {4, 4});
///   cursor.SetLockState(CursorLockMode::Locked);

#include <glm/vec2.hpp>

#include "platform/core/Ref.h"
#include "platform/input/InputEvent.h"

namespace Engine {

class Texture2D;
class World;

enum class CursorMode { Auto, ForceSoftware };

class Cursor {
public:
    /// The cursor of `world`, made on first use.
    static Cursor& Of(World& world);

    /// Shows `texture` (null: the system's arrow) as the pointer, `hotspot` pixels from its
    /// top-left corner being the point that clicks.
    void SetCursor(Texture2D* texture, glm::vec2 hotspot, CursorMode mode = CursorMode::Auto);
    /// The pointer image, or null for the system's arrow (also once the texture is gone).
    Texture2D* texture() const;
    glm::vec2 hotspot() const { return hotspot_; }
    CursorMode mode() const { return mode_; }

    CursorLockMode lockState() const;
    void SetLockState(CursorLockMode mode);
    bool visible() const;
    void SetVisible(bool visible);

private:
    World* world_ = nullptr;
    Ref<Texture2D> texture_;
    glm::vec2 hotspot_{0.0f};
    CursorMode mode_ = CursorMode::Auto;
};

}  // namespace Engine
