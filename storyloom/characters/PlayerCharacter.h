#pragma once
/// The character the player steers. Each frame it turns the current input into one movement
/// command for its locomotion, by `inputType`:
///   Directional   the stick or the "Horizontal"/"Vertical" axes steer on the ground plane,
///                 turned by the camera's yaw (pushing up walks the way the camera looks);
///   TankControl   forward/back along the character's facing, turning with left/right;
///   PointAndClick a click (or a finger's touch) walks to where the pointer's ray hits the world;
///   FollowPointer while the button (or a finger) is held, walks towards the pointer's point on
///                 the ground plane through the player;
///   SideScrollX / SideScrollZ   left/right walks along world x / world z (`invertAxis` flips it).
/// The stick is the touch stick (TouchStickManager) on mobile, when forced for every platform or
/// with `forceDisplayTouchstick`; otherwise the keyboard axes. The jump key jumps. Stick and axis
/// input is smoothed (`acceleration` and `deceleration` are rates: smooth time 1 ÷ rate).
///
/// It marks its object as the player (a player hook is added when missing), saves under
/// "character:player", and the first player created after `ActionLoadScenePlayer` stands where
/// that action placed it (ON_LOAD_SCENE_DATA, consumed on use).

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Ref.h"
#include "platform/input/KeyCode.h"
#include "storyloom/characters/Character.h"

namespace Engine {
class Camera;
class Input;
}  // namespace Engine

namespace Storyloom::Core {
struct OnLoadSceneData;
}

namespace Storyloom::Characters {

class PlayerCharacter : public Character {
public:
    static constexpr const char* AXIS_H = "Horizontal";
    static constexpr const char* AXIS_V = "Vertical";
    static constexpr const char* PLAYER_ID = "player";
    /// The placement waiting for the next player (stored by ActionLoadScenePlayer), or null when
    /// none was stored in this World.
    static Core::OnLoadSceneData* ON_LOAD_SCENE_DATA();

    enum class INPUT_TYPE {
        PointAndClick = 0,
        Directional = 1,
        FollowPointer = 2,
        SideScrollX = 3,
        SideScrollZ = 4,
        TankControl = 5
    };
    enum class MOUSE_BUTTON { LeftClick = 0, RightClick = 1, MiddleClick = 2 };

    INPUT_TYPE inputType = INPUT_TYPE::Directional;
    /// The button of the pointer modes (fingers count as the left button).
    MOUSE_BUTTON mouseButtonMove = MOUSE_BUTTON::LeftClick;
    /// Layers a point-and-click ray may hit, one bit per layer (-1: every layer).
    int mouseLayerMask = -1;
    /// Side-scroll modes: left/right walk the other way.
    bool invertAxis = false;
    Engine::KeyCode jumpKey = Engine::KeyCode::Space;
    /// The pointer is over the interface this frame: the pointer modes ignore it.
    bool uiConstrained = false;
    /// The camera GetMainCamera found last.
    Engine::Ref<Engine::Camera> cacheCamera;
    /// The smoothed input direction, and its smoothing velocity.
    glm::vec3 direction{0.0f};
    glm::vec3 directionVelocity{0.0f};
    /// Smooth the stick and axis input (otherwise it is used as read).
    bool useAcceleration = true;
    /// Smoothing rate while input is present, and when it is released (per second; smooth time
    /// 1 ÷ rate).
    float acceleration = 4.0f;
    float deceleration = 2.0f;
    /// Steer with the touch stick on every platform.
    bool forceDisplayTouchstick = false;

    /// Sets the smoothed direction at once, with no smoothing velocity left.
    void ForceDirection(const glm::vec3& newDirection);
    /// The camera hook's camera, else `cacheCamera`, else the main camera, else the first camera
    /// (the last two are cached); none logs "No Main Camera found." and gives null.
    Engine::Camera* GetMainCamera();

    bool IsPlayer() const override { return true; }
    std::string GetUniqueCharacterID() const override { return PLAYER_ID; }

    void Awake() override;
    void Update() override;

protected:
    virtual void UpdateInputDirectional();
    virtual void UpdateInputTank();
    virtual void UpdateInputPointClick();
    virtual void UpdateInputFollowPointer();
    virtual void UpdateInputSideScroll(const glm::vec3& axis);
    bool LimitSaveOnLoad() const override { return true; }

    /// Smooths `direction` towards `target` (see `acceleration`); a released input's tail below
    /// 0.05 squared length snaps to rest.
    void ComputeMovement(const glm::vec3& target);
    /// `uiConstrained` from the mouse and the fingers that touched down this frame.
    void UpdateUIConstraints();

private:
    /// The pointer of the pointer modes this frame: the mouse's button, or else the first finger.
    struct Pointer {
        bool pressed = false;  ///< went down this frame
        bool held = false;
        glm::vec2 position{0.0f};
    };
    Pointer ReadPointer();
    bool UsesTouchStick() const;
    /// The World's input (it lives as long as the World).
    Engine::Input& GetInput();
    /// The rotation about the vertical by the camera's yaw, recomputed only when the camera turns.
    const glm::quat& CameraYawRotation(const Engine::Camera& camera);
    /// The stick's direction (x right, y up), or false when the keyboard axes are the input.
    bool ReadStick(glm::vec2& stick);

    Engine::Input* input_ = nullptr;
    glm::quat yawOf_{0.0f, 0.0f, 0.0f, 0.0f};  ///< the camera rotation `yawRotation_` was made from
    glm::quat yawRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Storyloom::Characters
