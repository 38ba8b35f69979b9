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

namespace Storyloom::Characters {
class Character;
}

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

    /// The stick's direction for `player`: while the character can be controlled the stick is
    /// shown and its direction returned; otherwise (or without a character) the stick is hidden
    /// and (0, 0) returned.
    glm::vec2 GetDirection(const Characters::Character* player);
    /// The same, for a player whose controllable flag is already known.
    glm::vec2 GetDirection(bool controllable);
    /// Shows or hides the stick's object (nothing without a stick).
    void SetVisibility(bool visible);

    void OnCreate() override;
    void OnDestroy() override;

private:
    void CreateStick();
    void OnSceneLoaded();
    /// Follows the player character's controllable flag: one listener, moved to the player of
    /// the latest scene.
    void UpdatePlayerSubscription();

    Engine::Event<Engine::Scene&, Engine::LoadSceneMode>::Token sceneLoaded_ = 0;
    Engine::Ref<Characters::Character> listenedPlayer_;
    Engine::Event<bool>::Token controllableListener_ = 0;
};

}  // namespace Storyloom::Core
