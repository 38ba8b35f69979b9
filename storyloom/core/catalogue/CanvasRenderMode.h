#pragma once
/// Makes the canvas on its object follow the project's render mode (`DatabaseGeneral`'s
/// `generalRenderMode`), so every framework canvas renders one way: screen-space overlay;
/// screen-space in front of the camera; or in the world, seen through the camera as its event
/// camera. The camera is the camera hook's, else the main camera. It is chosen once, when the
/// component wakes; an object without a canvas is left as it is.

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

private:
    Engine::Ref<Engine::Camera> camera_;
};

}  // namespace Storyloom::Core
