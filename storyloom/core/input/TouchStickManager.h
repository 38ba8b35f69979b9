#pragma once
/// The touch stick service: it creates the on-screen stick once (from the general settings'
/// `templateTouchstick`, else the template at RESOURCE_PATH, else a built-in stick in the bottom
/// left corner of the screen), shows it only while there is a player that can be controlled, and
/// gives the player controller the stick's direction.
///
/// The stick's copy lives under the service's own object, so it survives scene loads. After each
/// load the stick shows when the scene has a player hook; when the player is a PlayerCharacter
/// the stick also follows its controllable flag (hidden during cut-scenes).

#include <glm/vec2.hpp>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "storyloom/core/input/TouchStick.h"
#include "storyloom/core/services/Singleton.h"

namespace Storyloom::Core {

class TouchStickManager : public Singleton<TouchStickManager> {
public:
    static constexpr const char* SERVICE_NAME = "TouchStickManager";
    /// The stick template looked for in the resources when the settings name none.
    static constexpr const char* RESOURCE_PATH = "Storyloom/Input/TouchStick";

    /// True makes the player controller steer with the stick on every platform (one per World).
    static bool FORCE_USAGE();
    static void SetForceUsage(bool force);

    /// The stick made from the template (null when the template has none).
    Engine::Ref<TouchStick> touchStick;

    /// The stick's direction for a player that can (`controllable`) or cannot be controlled: in
    /// the first case the stick is shown and its direction returned; otherwise the stick is hidden
    /// and (0, 0) returned.
    glm::vec2 GetDirection(bool controllable);
    /// Shows or hides the stick's object (nothing without a stick).
    void SetVisibility(bool visible);

    void OnCreate() override;
    void OnDestroy() override;

private:
    void CreateStick();
    void OnSceneLoaded();

    Engine::Event<Engine::Scene&, Engine::LoadSceneMode>::Token sceneLoaded_ = 0;
};

}  // namespace Storyloom::Core
