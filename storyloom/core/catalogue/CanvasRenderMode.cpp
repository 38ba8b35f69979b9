/*
 * Sets a canvas's render mode and camera from the general settings, in at most two passes. Awake
 * makes the first and notes in awaitsCamera_ whether a needed camera was not found. Start repeats
 * the whole of Apply only in that case, and makes no further try.
 */
#include "storyloom/core/catalogue/CanvasRenderMode.h"

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/services/DatabaseGeneral.h"

namespace Storyloom::Core {

void CanvasRenderMode::Awake() {
    awaitsCamera_ = !Apply();
}

void CanvasRenderMode::Start() {
    if (awaitsCamera_) Apply();
    awaitsCamera_ = false;
}

bool CanvasRenderMode::Apply() {
    Engine::Canvas* canvas = GetSceneObject()->GetComponent<Engine::Canvas>();
    // True here means there is nothing to wait for, not that a mode was set.
    if (!canvas) return true;
    std::shared_ptr<DatabaseGeneral> settings = DatabaseGeneral::Load();
    if (!settings) return true;
    Engine::Camera* cam = nullptr;
    if (HookCamera* hook = HookCamera::Instance()) cam = hook->Get<Engine::Camera>();
    // A camera hook on an object without a camera gives none: the main camera stands in.
    if (!cam) cam = Engine::Camera::main(GetWorld());
    // Kept in overlay mode too, where the canvas itself is given no camera.
    camera_ = cam;
    switch (settings->generalRenderMode) {
        case DatabaseGeneral::GENERAL_SCREEN_SPACE::ScreenSpaceOverlay:
            canvas->renderMode = Engine::RenderMode::ScreenSpaceOverlay;
            return true;
        case DatabaseGeneral::GENERAL_SCREEN_SPACE::ScreenSpaceCamera:
            canvas->renderMode = Engine::RenderMode::ScreenSpaceCamera;
            break;
        case DatabaseGeneral::GENERAL_SCREEN_SPACE::WorldSpaceCamera:
            canvas->renderMode = Engine::RenderMode::WorldSpace;
            break;
    }
    // A null camera is stored as well; the false result of Awake's call then makes Start try
    // again.
    canvas->worldCamera = cam;
    return cam != nullptr;
}

namespace {

const Engine::TypeRegistrar<CanvasRenderMode, Engine::Component> kCanvasRenderMode(
    "Storyloom.Core.CanvasRenderMode", [](auto& t) {
        t.Summary("Makes the canvas on its object render as the project's general settings say.");
    });

}  // namespace

}  // namespace Storyloom::Core
