/*
 * Keeps the pointer image, hotspot and mode of one World, and passes lock state and visibility
 * through to that world's Input. Those two are read back from Input at each call, so there is no
 * second copy here that could disagree with it.
 */
#include "platform/ui/Cursor.h"

#include "platform/input/Input.h"
#include "platform/render/Texture2D.h"
#include "platform/world/World.h"

namespace Engine {

Cursor& Cursor::Of(World& world) {
    Cursor& cursor = world.Local<Cursor>();
    // `world_` starts out null and the other methods dereference it without a check, so a Cursor
    // has to be obtained through Of before it is used.
    cursor.world_ = &world;
    return cursor;
}

Texture2D* Cursor::texture() const {
    return texture_.Get();
}

void Cursor::SetCursor(Texture2D* texture, glm::vec2 hotspot, CursorMode mode) {
    texture_ = texture;
    hotspot_ = hotspot;
    mode_ = mode;
    // The event is written at each call, even if the same image and hotspot are set again. The
    // mode is stored but is not part of the event.
    world_->GetTrace().Emit(
        "ui.cursor", nullptr,
        {{"texture", texture ? texture->LogName() : std::string()}, {"hotspot", hotspot}});
}

CursorLockMode Cursor::lockState() const {
    return Input::Of(*world_).cursorLockState();
}

void Cursor::SetLockState(CursorLockMode mode) {
    Input::Of(*world_).SetCursorLockState(mode);
}

bool Cursor::visible() const {
    return Input::Of(*world_).cursorVisible();
}

void Cursor::SetVisible(bool visible) {
    Input::Of(*world_).SetCursorVisible(visible);
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

// Fields of the cursor's settings name these (the lock mode is the Input's own).
const EnumRegistrar<CursorLockMode> kCursorLockMode("Engine.CursorLockMode",
                                                    {{"None", CursorLockMode::None},
                                                     {"Locked", CursorLockMode::Locked},
                                                     {"Confined", CursorLockMode::Confined}});
const EnumRegistrar<CursorMode> kCursorMode("Engine.CursorMode",
                                            {{"Auto", CursorMode::Auto},
                                             {"ForceSoftware", CursorMode::ForceSoftware}});

}  // namespace
}  // namespace Engine
