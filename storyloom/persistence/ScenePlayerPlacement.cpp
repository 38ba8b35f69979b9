/*
 * Holds at most one pending player placement per World: Store overwrites it, and ApplyTo moves a
 * transform there once and marks it used.
 */
#include "storyloom/persistence/ScenePlayerPlacement.h"

#include <optional>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/World.h"

namespace Storyloom::Core {
namespace {

// An empty optional means nothing was ever stored; a used placement stays here with `active`
// false.
struct PlacementSlot {
    std::optional<OnLoadSceneData> record;
};

}  // namespace

OnLoadSceneData* ScenePlayerPlacement::Current() {
    Engine::World* world = Engine::World::Current();
    if (!world) return nullptr;
    auto& slot = world->Local<PlacementSlot>().record;
    return slot ? &*slot : nullptr;
}

void ScenePlayerPlacement::Store(const glm::vec3& position, const glm::quat& rotation) {
    if (Engine::World* world = Engine::World::Current())
        world->Local<PlacementSlot>().record = OnLoadSceneData(position, rotation);
}

bool ScenePlayerPlacement::ApplyTo(Engine::Transform& transform) {
    OnLoadSceneData* record = Current();
    // Both tests are needed, since Current also returns used records. After one Store, a first
    // ApplyTo returns true and a second returns false.
    if (!record || !record->active) return false;
    transform.SetPositionAndRotation(record->position, record->rotation);
    record->Consume();
    Engine::SceneObject& object = transform.GetSceneObject();
    object.GetWorld().GetTrace().Emit("player.placed", &object,
                                      {{"position", Engine::Value(record->position)}});
    return true;
}

}  // namespace Storyloom::Core
