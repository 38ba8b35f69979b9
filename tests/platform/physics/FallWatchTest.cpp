// A body or a character mover with nothing under it falls for ever; the physics world says so
// once, naming it, when it passes below its scene's kill height.

#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "platform/scene/Scene.h"

namespace {

using Engine::Scene;

class FallWatch : public Testing::PhysicsTest {
protected:
    std::vector<std::string> FallWarnings() const {
        std::vector<std::string> out;
        for (const auto& e : log.Entries())
            if (e.message.find("kill height") != std::string::npos)
                out.push_back("[" + e.object + "] " + e.message);
        return out;
    }
};

TEST_F(FallWatch, ADynamicBodyAndAMoverWithNoFloorAreReportedOnceEach) {
    world->ActiveScene()->killHeight = -10.0f;
    auto* crate = Sphere("Crate", {0, 0, 0}, 0.5f);
    crate->AddComponent<Engine::Rigidbody>();
    auto* player = Make("Player");
    auto* mover = player->AddComponent<Engine::CharacterMover>();
    // The mover falls by its own simple move, as a player script would drive it.
    for (int frame = 0; frame < 150; ++frame) {  // 3 s: about 44 m of free fall
        mover->SimpleMove({0, 0, 0});
        RunFrames(1, 0.02f);
    }
    EXPECT_LT(crate->GetTransform().Position().y, -10.0f);
    EXPECT_LT(player->GetTransform().Position().y, -10.0f);
    const std::vector<std::string> warnings = FallWarnings();
    ASSERT_EQ(warnings.size(), 2u) << testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("Crate"), std::string::npos);
    EXPECT_NE(warnings[0].find("Rigidbody fell below its scene's kill height (y = -1"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("below -10)"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("Player"), std::string::npos);
    EXPECT_NE(warnings[1].find("CharacterMover fell below"), std::string::npos) << warnings[1];
}

TEST_F(FallWatch, KinematicAndRestingBodiesAreNotReportedAndALaterFallIsReportedAgain) {
    world->ActiveScene()->killHeight = -5.0f;
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* resting = Sphere("Resting", {0, 1, 0}, 0.5f);
    resting->AddComponent<Engine::Rigidbody>();
    auto* lift = Sphere("Lift", {5, -50, 5}, 0.5f);  // kinematic, already far below: placed, not falling
    lift->AddComponent<Engine::Rigidbody>()->isKinematic = true;
    auto* rock = Sphere("Rock", {30, 0, 0}, 0.5f);
    auto* body = rock->AddComponent<Engine::Rigidbody>();
    RunFrames(100, 0.02f);
    ASSERT_EQ(FallWarnings().size(), 1u);
    EXPECT_NE(FallWarnings()[0].find("Rock"), std::string::npos);

    // Brought back up, it falls again: a second fall is a second warning.
    rock->GetTransform().SetPosition({30, 0, 0});
    body->SetVelocity({0, 0, 0});
    RunFrames(100, 0.02f);
    EXPECT_EQ(FallWarnings().size(), 2u);
    EXPECT_GT(resting->GetTransform().Position().y, 0.0f);
}

}  // namespace
