#pragma once
/// The root of a tree of interface elements. Canvases lay out their tree after LateUpdate and
/// before each pointer hit test. By render mode, a root canvas:
///   ScreenSpaceOverlay  covers the screen: its rectangle is the screen size divided by
///                       `scaleFactor`, its object sits at the screen centre scaled by
///                       `scaleFactor`, so world units below it are screen pixels.
///   ScreenSpaceCamera   covers `worldCamera`'s rectangle of the screen, placed `planeDistance`
///                       in front of that camera and facing the way it looks, scaled so that one
///                       canvas unit still shows as `scaleFactor` pixels; without a camera it is
///                       an overlay canvas.
///   WorldSpace          stays where its transform puts it, its rectangle its own size; the
///                       pointer sees it through its event camera.
/// The GraphicRaycaster hit-tests every mode: overlay by screen point, the others along the
/// event camera's ray through the pointer.

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Among overlay canvases, higher orders draw on top and are hit first.
    int sortingOrder = 0;
    /// Interface units to pixels (> 0; a CanvasScaler on the object sets it each layout).
    float scaleFactor = 1.0f;
    /// The camera of a ScreenSpaceCamera canvas (it draws in front of it), or the event camera
    /// of a WorldSpace canvas (the pointer is seen through it). Unused in overlay mode. A weak
    /// handle: it reads as null once the camera is destroyed.
    Ref<Camera> worldCamera;
    /// ScreenSpaceCamera: world units in front of the camera (> 0).
    float planeDistance = 100.0f;

    /// The camera pointer events on this canvas are seen through: null for an overlay canvas
    /// (and for a ScreenSpaceCamera canvas without a camera, which then acts as an overlay);
    /// `worldCamera`, else the main camera, for a WorldSpace canvas.
    Camera* eventCamera() const;

    /// No canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    /// Order in which root canvases were enabled; later ones draw over earlier ones of the same
    /// sorting order.
    int renderOrder() const { return renderOrder_; }

    /// Lays out every rectangle of the canvas's tree.
    void Layout();
    /// Sets a root canvas's own rectangle and scale from the screen (and its scaler).
    void FitToScreen(RectTransform& own);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int renderOrder_ = 0;
};

}  // namespace Engine
