#pragma once
/// Makes the canvas on its object follow the project's render mode (`DatabaseGeneral`'s
/// `generalRenderMode`), so every framework canvas renders one way: screen-space overlay;
/// screen-space in front of the camera; or in the world, seen through the camera as its event
/// camera. The camera is the camera hook's, else the main camera. It is chosen when the component
/// wakes; a mode that needs a camera and found none then (the camera's object comes later in the
/// scene file and has not woken yet) looks once more at Start, when the whole scene is awake. An
/// object without a canvas is left as it is.

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Engine {
class Camera;
}

namespace Storyloom::Core {

class CanvasRenderMode : public Engine::Component {
public:
    /// The camera chosen when it woke (a weak handle: null once that camera is destroyed).
    Engine::Camera* camera() const { return camera_.Get(); }

    void Awake() override;
    void Start() override;

private:
    /// Sets the canvas's mode and camera; false when the mode needs a camera and there is none.
    bool Apply();
    Engine::Ref<Engine::Camera> camera_;
    bool awaitsCamera_ = false;
};

}  // namespace Storyloom::Core
