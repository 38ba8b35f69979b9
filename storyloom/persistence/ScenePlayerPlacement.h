#pragma once
/// Where the player stands in the scene it is sent to. `ActionLoadScenePlayer` stores a placement
/// record once its scene load has started; the first player created in the new scene takes it
/// (moves there and consumes the record), so a placement applies to one player only:
///
///   // the action, once the load has started:
///   ScenePlayerPlacement::Store(position, rotation);
///   // the player character, while it is created:
///   ScenePlayerPlacement::ApplyTo(GetTransform());
///
/// The record is the player's static placement slot (`PlayerCharacter.ON_LOAD_SCENE_DATA`); its
/// storage belongs to the current World, so every World starts with none.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Engine {
class Transform;
}

namespace Storyloom::Core {

/// A placement for the next player: world position and rotation. A new record is active; taking
/// it consumes it.
struct OnLoadSceneData {
    bool active = false;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    OnLoadSceneData() = default;
    OnLoadSceneData(const glm::vec3& p, const glm::quat& r) : active(true), position(p), rotation(r) {}
    void Consume() { active = false; }
};

/// The current World's placement slot.
class ScenePlayerPlacement {
public:
    /// The record (consumed or not), or null when none was stored in this World (or no World lives).
    static OnLoadSceneData* Current();
    /// Replaces the record with a new active one.
    static void Store(const glm::vec3& position, const glm::quat& rotation);
    /// When an active record exists: moves `transform` to its world position and rotation,
    /// consumes it, traces "player.placed" and returns true. Otherwise changes nothing and returns false.
    static bool ApplyTo(Engine::Transform& transform);
};

}  // namespace Storyloom::Core
