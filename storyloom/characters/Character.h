#pragma once
/// A humanoid that walks, runs, jumps, dashes, slides down steep slopes and follows scripted root
/// motion: the public face every other subsystem talks to. Its movement model is
/// `characterLocomotion` (CharacterLocomotion.h); it moves through the `Engine::CharacterMover` on
/// its object (and a `Engine::NavMeshAgent` when navigation is allowed), once per frame from its
/// Update. `characterState` summarises the frame's motion for the animation layer.
///
/// Saving: with `save` on, the character registers with the save manager at creation; its record
/// is {"position":{"x","y","z"},"rotation":{"x","y","z","w"}} under "character:{id}" (the gid, or
/// "player" for the player character).
///
/// Subclasses (the player character) replace Update and call Character::Update for the
/// character's own step.

#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "storyloom/characters/CharacterLocomotion.h"
#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/persistence/IGameSave.h"
#include "storyloom/persistence/ScenePlayerPlacement.h"

namespace Engine {
struct ControllerColliderHit;
}

namespace Storyloom::Characters {

class CharacterAnimator;
class CharacterRagdoll;
class CharacterHeadTrack;

class Character : public Core::GlobalID, public Core::IGameSave {
public:
    static constexpr const char* ERR_NOCAM = "No Main Camera found.";

    /// The frame's motion, written by CharacterLocomotion every frame. Flags are 0 or 1 as floats
    /// so that the animation layer can blend them.
    struct State {
        glm::vec3 forwardSpeed{0.0f};  ///< velocity in the character's axes (x right, y up, z forward), m/s
        float sidesSpeed = 0.0f;       ///< radians, heading of that velocity (0 ahead, positive right)
        float pivotSpeed = 0.0f;       ///< turning signal of the active system
        bool targetLock = false;       ///< reserved for the animation layer
        float isGrounded = 1.0f;
        float isSliding = 0.0f;
        float isDashing = 0.0f;
        float verticalSpeed = 0.0f;  ///< world vertical velocity, m/s
        glm::vec3 normal{0.0f};      ///< the last ground normal
    };

    /// The save record.
    struct SaveData {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    /// A placement waiting for the player character of the next scene: the record a scene load
    /// leaves in the World (ScenePlayerPlacement, which the player takes when it is created).
    using OnLoadSceneData = Core::OnLoadSceneData;

    CharacterLocomotion characterLocomotion;
    State characterState;
    Engine::Ref<CharacterAnimator> animator;  ///< none until character animation exists on the object
    CharacterRagdoll* ragdoll = nullptr;
    /// The jump-chain index of the jump that just started (0: from the ground).
    Engine::Event<int> onJump;
    /// The vertical speed at landing (negative when falling), m/s.
    Engine::Event<float> onLand;
    Engine::Event<> onDash;
    Engine::Event<CharacterLocomotion::STEP> onStep;
    Engine::Event<bool> onIsControllable;
    bool save = false;
    SaveData initSaveData;

    bool IsControllable() const { return characterLocomotion.isControllable; }
    bool IsRagdoll() const;
    bool IsGrounded() const;
    const State& GetCharacterState() const { return characterState; }
    CharacterAnimator* GetCharacterAnimator() const;
    CharacterHeadTrack* GetHeadTracker() const { return nullptr; }
    /// 0 idle, 1 walk, 2 run, from the horizontal speed.
    int GetCharacterMotion() const;
    /// Is this the player's character (the player character says yes).
    virtual bool IsPlayer() const { return false; }

    /// Jumps with `jumpForce` (or the given vertical speed) and tells the animator; the jump's
    /// chain number, or -1 when no jump was allowed.
    int Jump();
    int Jump(float force);
    /// False (and nothing happens) while the character is busy.
    bool Dash(const glm::vec3& direction, float impulse, float duration, float drag);
    void RootMovement(float impulse, float duration, float gravityInfluence,
                      const Engine::AnimationCurve& acForward, const Engine::AnimationCurve& acSides,
                      const Engine::AnimationCurve& acVertical);
    /// Does nothing without an initialised ragdoll.
    void SetRagdoll(bool active, bool autoStand = false);
    void InitializeRagdoll() {}

    // Save contract.
    std::string GetUniqueName() const override { return "character:" + GetUniqueCharacterID(); }
    std::string GetSaveDataType() const override { return "Storyloom.Characters.Character.SaveData"; }
    Core::SaveRecord GetSaveData() override;
    void ResetData() override;
    bool OnLoad(const Core::SaveRecord& data) override;
    virtual std::string GetUniqueCharacterID() const { return GetID(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    /// The save record as JSON text.
    static std::string ToJson(const SaveData& data);

protected:
    /// The player character registers with limitOnLoad.
    virtual bool LimitSaveOnLoad() const { return false; }
    /// Places the character (transform, and agent when it drives it).
    void Place(const glm::vec3& position, const glm::quat& rotation);

private:
    void OnMoverHit(const Engine::ControllerColliderHit& hit);
    uint64_t hitToken_ = 0;
    bool registered_ = false;
};

}  // namespace Storyloom::Characters
