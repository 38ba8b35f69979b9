#pragma once
/// The movement model of a `Character`: the designer's tuning (speeds, gravity, jumps, facing)
/// and the run-time bookkeeping of vertical speed, ground contact and jumps. It is a plain record
/// held by value inside its character, which calls `Setup` at creation and `Update` every frame.
///
/// Horizontal motion comes from exactly one locomotion system (ILocomotionSystem.h). Each movement
/// command makes the system of its kind the active one (a new one when the kind changes) and hands
/// it the request: steer in a direction, steer like a tank, turn in place, walk to a point,
/// follow a transform. Systems move the capsule `CharacterMover` of the owner's object, or drive
/// its `NavMeshAgent` when navigation is used.
///
/// Frame rate: vertical motion is integrated exactly over each frame (the frame's average vertical
/// speed moves the capsule), and dashes, arrivals and turns use time-correct forms, so a course
/// run at 30, 60 or 120 frames per second takes the same path.
///
/// Copying (scene clones) copies the designer's fields only; the copy is set up by its own
/// character.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Ref.h"
#include "platform/physics/Physics.h"
#include "storyloom/characters/TargetRotation.h"
#include "storyloom/core/targets/TargetPosition.h"

namespace Engine {
class CharacterMover;
class NavMeshAgent;
class Transform;
class World;
}  // namespace Engine

namespace Storyloom::Characters {

class Character;
class ILocomotionSystem;

class CharacterLocomotion {
public:
    /// Seconds after leaving the ground during which a jump still counts as a ground jump.
    static constexpr float JUMP_COYOTE_TIME = 0.3f;
    /// The lowest vertical speed kept while grounded (metres per second).
    static constexpr float MAX_GROUND_VSPEED = -9.8f;
    /// Seconds after leaving the ground during which the state still reports grounded.
    static constexpr float GROUND_TIME_OFFSET = 0.1f;
    /// The navigation agent's acceleration (metres per second²).
    static constexpr float ACCELERATION = 25.0f;

    enum class ANIM_CONSTRAINT { NONE = 0, KEEP_MOVEMENT = 1, KEEP_POSITION = 2 };
    enum class LOCOMOTION_SYSTEM { CapsuleMover = 0, NavigationMeshAgent = 1 };
    enum class FACE_DIRECTION {
        MovementDirection = 0,
        CameraDirection = 1,
        Target = 2,
        GroundPlaneCursor = 3,
        GroundPlaneCursorDelta = 4
    };
    enum class OVERRIDE_FACE_DIRECTION {
        None = -1,
        MovementDirection = 0,
        CameraDirection = 1,
        Target = 2,
        GroundPlaneCursor = 3,
        GroundPlaneCursorDelta = 4
    };
    enum class STEP { Any = 0, Left = 1, Right = 2 };

    using Callback = std::function<void()>;

    // Designer data.
    bool isControllable = true;    ///< player input is accepted (SetIsControllable)
    bool isBusy = false;           ///< a traversal move owns the character: dashes are refused
    float runSpeed = 4.0f;         ///< metres per second, top horizontal speed
    float angularSpeed = 540.0f;   ///< degrees per second
    float gravity = -9.81f;        ///< metres per second²
    float maxFallSpeed = -100.0f;  ///< metres per second, terminal speed (only its size is used)
    bool canRun = true;            ///< false halves the speed
    bool canJump = true;
    float jumpForce = 6.0f;         ///< metres per second, vertical speed a jump gives
    int jumpTimes = 1;              ///< jumps before touching ground again (1: no air jump)
    float timeBetweenJumps = 0.5f;  ///< seconds, the least time between two jumps
    float pushForce = 1.0f;         ///< multiplier for pushing bodies; 0: no pushing, no ground normal
    glm::vec3 terrainNormal{0.0f, 1.0f, 0.0f};  ///< normal of the last walkable surface touched
    float verticalSpeed = 0.0f;                 ///< metres per second
    OVERRIDE_FACE_DIRECTION overrideFaceDirection = OVERRIDE_FACE_DIRECTION::None;
    Core::TargetPosition overrideFaceDirectionTarget;
    FACE_DIRECTION faceDirection = FACE_DIRECTION::MovementDirection;
    Core::TargetPosition faceDirectionTarget;
    bool canUseNavigationMesh = false;  ///< walk-to commands find paths on the navigation mesh

    // Run-time state.
    float lastGroundTime = 0.0f;  ///< game seconds the character was last grounded
    float lastJumpTime = 0.0f;    ///< game seconds of the last jump
    int jumpChain = 0;            ///< jumps made since last grounded
    Character* character = nullptr;
    ANIM_CONSTRAINT animatorConstraint = ANIM_CONSTRAINT::NONE;
    Engine::Ref<Engine::CharacterMover> capsuleMover;
    Engine::Ref<Engine::NavMeshAgent> navigationAgent;
    /// Which mover moved the character this frame.
    LOCOMOTION_SYSTEM currentLocomotionType = LOCOMOTION_SYSTEM::CapsuleMover;
    /// The active system (the directional one after Setup).
    std::unique_ptr<ILocomotionSystem> currentLocomotionSystem;
    bool useGravity = true;
    /// The velocity the active system asked of the capsule in its last move (metres per second):
    /// what pushes bodies, since a capsule blocked by a body barely moves.
    glm::vec3 requestedVelocity{0.0f};

    CharacterLocomotion();
    CharacterLocomotion(const CharacterLocomotion& other);
    CharacterLocomotion& operator=(const CharacterLocomotion& other);
    ~CharacterLocomotion();

    /// Binds to `owner`: finds its mover (and agent), starts the clocks, activates the
    /// directional system with no direction.
    void Setup(Character& owner);
    /// The per-frame step: the active system moves, then vertical speed and the state follow.
    void Update();

    // Movement commands (each activates the system of its kind first).
    /// Steer along `direction` (world); its length scales the speed, clamped to 1.
    void SetDirectionalDirection(const glm::vec3& direction, const TargetRotation* rotation = nullptr);
    /// Move along `direction` (world) while turning by `rotationY` (-1..1).
    void SetTankDirection(const glm::vec3& direction, float rotationY);
    /// Turn in place towards `direction`.
    void SetRotation(const glm::vec3& direction);
    /// Walk to `position`; `callback` runs once on arrival. Path-finds when navigation is allowed.
    void SetTarget(const glm::vec3& position, const TargetRotation* rotation, float stopThreshold,
                   Callback callback = nullptr);
    /// Walk to the first hit of `ray` against `layerMask`; nothing changes when it hits nothing.
    void SetTarget(const Engine::Ray& ray, uint32_t layerMask, const TargetRotation* rotation,
                   float stopThreshold, Callback callback = nullptr);
    /// Keep within the ring from `minRadius` to `maxRadius` metres around `target`.
    void FollowTarget(Engine::Transform* target, float minRadius, float maxRadius);
    /// Arrive where the character stands, at once (the callback runs on the next update).
    void Stop(const TargetRotation* rotation = nullptr, Callback callback = nullptr);

    /// A burst along `direction`: full speed for `duration` seconds, then it decays with `drag`;
    /// `impulse` is the distance (metres) the decay covers.
    void Dash(const glm::vec3& direction, float impulse, float duration, float drag);
    /// Scripted motion: the curves (normalised time → metres per unit of `impulse`) give the
    /// cumulative displacement along the character's forward, right and up axes over `duration`
    /// seconds; `gravityInfluence` (0..1) keeps that part of the vertical speed.
    void RootMovement(float impulse, float duration, float gravityInfluence,
                      const Engine::AnimationCurve& acForward, const Engine::AnimationCurve& acSides,
                      const Engine::AnimationCurve& acVertical);

    /// Jumps with `jumpForce`; see Jump(float).
    int Jump();
    /// Returns the new jump-chain count (>= 1), or -1 when the jump is refused.
    int Jump(float force);

    void Teleport(const glm::vec3& position);
    /// Teleports and leaves the character standing, facing `rotation`.
    void Teleport(const glm::vec3& position, const glm::quat& rotation);

    void SetAnimatorConstraint(ANIM_CONSTRAINT constraint) { animatorConstraint = constraint; }
    /// New capsule height (centre at half of it) and agent height, metres.
    void ChangeHeight(float height);
    void SetIsControllable(bool value);
    glm::vec3 GetAimDirection() const;
    glm::vec3 GetMovementDirection() const;
    void UseGravity(bool value) { useGravity = value; }
    void SetVerticalSpeed(float value) { verticalSpeed = value; }
    /// Designer values that contradict each other, one "field: what is wrong" line each (the
    /// character's load check).
    void CheckDesign(std::vector<std::string>& out) const;
    /// Finds or adds the navigation agent when navigation is allowed, and prepares it.
    void GenerateNavigationAgent();

    /// Makes a system of type T the active one: kept when it already is exactly T, else the old
    /// one is discarded and a new T is set up (defined in ILocomotionSystem.h).
    template <class T>
    T& ChangeLocomotionSystem();

    // What the systems read.
    Engine::CharacterMover* Mover() const;
    Engine::NavMeshAgent* Agent() const;
    Engine::Transform* GetTransform() const;
    /// Game seconds now and this frame's seconds.
    float Now() const;
    float DeltaTime() const;
    /// The vertical speed that moves the capsule this frame: the average over the frame of the
    /// speed gravity gives (exact for constant gravity), within the terminal speed.
    float FrameVerticalSpeed() const;
    /// The face direction in use: the override when set.
    FACE_DIRECTION EffectiveFaceDirection() const;

private:
    /// The system replaced during this update, kept alive until the update ends: a system's own
    /// code (an arrival callback) may issue a command that replaces it.
    std::unique_ptr<ILocomotionSystem> retiredSystem_;
    void UpdateVerticalSpeed(bool isGrounded);
    void UpdateCharacterState(LOCOMOTION_SYSTEM locomotionSystem);
    void ActivateDirectional(const glm::vec3& direction);
};

}  // namespace Storyloom::Characters
