// The placement a scene load leaves for the player: the first player character that wakes takes it.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "storyloom/characters/PlayerCharacter.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/persistence/ScenePlayerPlacement.h"
#include "support/world/TestWorld.h"

namespace {

using Storyloom::Characters::PlayerCharacter;
using Storyloom::Core::HookPlayer;
using Storyloom::Core::ScenePlayerPlacement;

// Checks that a stored placement is used once: adding a PlayerCharacter moves its object there and
// clears the record's active flag, so a later character keeps its own position. With nothing
// stored, no player is moved.
class Placement : public Testing::TestWorld {};

TEST_F(Placement, TheFirstPlayerCharacterMovesThereAndConsumesIt) {
    const glm::vec3 spot{4.0f, 0.5f, -2.0f};
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    ScenePlayerPlacement::Store(spot, turned);

    auto* first = Make("Player");
    // No frame is run before the checks, so the move has to happen while the component is being
    // added.
    first->AddComponent<PlayerCharacter>();
    auto* second = Make("Second player");
    // Set before the component is added, so a second use of the record would show as a jump to
    // `spot`.
    second->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    second->AddComponent<PlayerCharacter>();

    EXPECT_EQ(first->GetTransform().Position(), spot);
    // Rotation gets a tolerance for rounding, while the position must match exactly.
    EXPECT_LT(glm::length(first->GetTransform().Rotation() - turned), 1e-6f);
    EXPECT_EQ(second->GetTransform().Position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_NE(first->GetComponent<HookPlayer>(), nullptr);  // each player marks its object
    // The record outlives its use and is only marked inactive.
    ASSERT_NE(ScenePlayerPlacement::Current(), nullptr);
    EXPECT_FALSE(ScenePlayerPlacement::Current()->active);
}

TEST_F(Placement, WithoutARecordAPlayerStaysWhereItWasMade) {
    EXPECT_EQ(ScenePlayerPlacement::Current(), nullptr);
    auto* player = Make("Player");
    player->GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    player->AddComponent<PlayerCharacter>();
    EXPECT_EQ(player->GetTransform().Position(), glm::vec3(1.0f, 0.0f, 0.0f));
}

}  // namespace
