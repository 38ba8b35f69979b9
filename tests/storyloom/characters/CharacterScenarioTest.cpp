// Scenario scenes of characters run through the runner: characters steered by a CharacterScript
// walk courses, jump, dash, walk to points (over the navigation mesh or straight), follow, teleport
// and come back from a save. The trace says what happened when; the world says where they ended.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "ScenarioRun.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"

using Testing::CharacterRun;
using Testing::CharacterScene;
using Testing::RunCharacters;

namespace {

float Yaw(const CharacterRun& run, const std::string& name) {
    return Engine::EulerAngles(run.Object(name).GetTransform().Rotation()).y;
}

// The given field of every line, in order.
template <class T>
std::vector<T> Field(const std::vector<std::string>& lines, const char* field) {
    std::vector<T> out;
    for (const std::string& l : lines) out.push_back(nlohmann::json::parse(l)[field].get<T>());
    return out;
}

// The watched position of `object` at `frame`.
glm::vec3 WatchedAt(const CharacterRun& run, const std::string& object, int frame) {
    for (const std::string& l : run.Kind("watch", object)) {
        nlohmann::json j = nlohmann::json::parse(l);
        if (j["frame"].get<int>() == frame) return {j["position"][0], j["position"][1], j["position"][2]};
    }
    ADD_FAILURE() << "no watch of " << object << " at frame " << frame;
    return glm::vec3(0.0f);
}

}  // namespace

// Steps lower than the step offset are climbed at full speed; a 30° slope is walked up; a 60° one
// (steeper than the 45° limit) stops the character at its foot.
TEST(CharacterScenario, WalksUpStepsAndSlopesButStopsAtSteepOnes) {
    CharacterRun run = RunCharacters(CharacterScene("steps-and-slopes"), 2.5f);
    const float skin = 0.08f;
    const glm::vec3 climber = run.Position("Climber");
    EXPECT_NEAR(climber.y, 0.75f + skin, 0.01f) << "on the landing, three steps up";
    EXPECT_NEAR(climber.z, 9.92f, 0.05f) << "the steps did not slow it";
    const glm::vec3 hiker = run.Position("Hiker");
    EXPECT_GT(hiker.y, 2.8f) << "up the gentle slope";
    EXPECT_NEAR(hiker.z, 9.92f, 0.05f);
    const glm::vec3 stopped = run.Position("Stopped");
    EXPECT_LT(stopped.z, 4.7f) << "at the foot of the steep slope";
    EXPECT_LT(stopped.y, 0.2f);
}

// Off a 3 m ledge: the first jump after leaving it is a coyote (ground) jump; jumpTimes 1 allows no
// second, jumpTimes 2 one air jump. Falling from the start, the one jump of jumpTimes 1 is an air
// jump. A second press within the coyote time after a ground jump is refused with jumpTimes 1.
TEST(CharacterScenario, JumpChainsAndCoyoteTime) {
    CharacterRun run = RunCharacters(CharacterScene("jumps"), 2.0f, 0.02f, {"Single", "Double"});
    struct Case {
        const char* who;
        std::vector<int> answers;  ///< what each Jump command returned
        std::vector<int> chains;   ///< the chain index of each jump that started
    };
    const Case cases[] = {
        {"Single", {1, -1}, {0}},
        {"Double", {1, 2}, {0, 1}},
        {"Late", {1, -1}, {0}},
        {"Quick", {1, -1}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> jumps;
        for (const std::string& l : run.Kind("character.command", std::string(c.who) + " "))
            if (l.find("\"command\":\"Jump\"") != std::string::npos) jumps.push_back(l);
        EXPECT_EQ(Field<int>(jumps, "result"), c.answers) << c.who;
        EXPECT_EQ(Field<int>(run.Kind("character.jump", std::string(c.who) + " "), "chain"), c.chains)
            << c.who;
    }
    // The coyote jumps came after the walkers had left the ledge: they were already falling.
    for (const char* who : {"Single", "Double"}) {
        const int frame =
            nlohmann::json::parse(run.Kind("character.jump", std::string(who) + " ")[0])["frame"];
        EXPECT_LT(WatchedAt(run, who, frame - 1).y, 3.0f) << who;
    }
}

// A dash holds its speed for its duration, decays until it is no faster than running and ends;
// the one of impulse 5, no duration and drag 10 covers 5 × (1 − 4 / v0) metres. Dashing along the
// floor is no flight: no landing is reported.
TEST(CharacterScenario, DashDecaysAndEnds) {
    CharacterRun run = RunCharacters(CharacterScene("dash"), 1.5f);
    const float rate = 60.0f * std::log1p(10.0f / 60.0f);
    const float v0 = 5.0f * rate;
    EXPECT_NEAR(run.Position("Burst").z, 5.0f * (1.0f - 4.0f / v0), 0.01f);
    EXPECT_NEAR(run.Position("Dasher").z, v0 * 0.2f + 5.0f * (1.0f - 4.0f / v0), 0.01f);
    EXPECT_EQ(Field<int>(run.Kind("character.dash.end", "Burst"), "frame"), std::vector<int>{25});
    EXPECT_EQ(Field<int>(run.Kind("character.dash.end", "Dasher"), "frame"), std::vector<int>{35});
    EXPECT_TRUE(run.Kind("character.land").empty());
}

// Walking to points: over the navigation mesh around a wall (arriving later than a straight walk
// would, and turning into the asked facing), straight along a free lane, and to a point on an
// island the mesh cannot reach (a partial path: it arrives at the reachable end). Stop arrives
// where the character stands.
TEST(CharacterScenario, WalksToPointsWithAndWithoutNavigation) {
    CharacterRun run = RunCharacters(CharacterScene("walk-to"), 5.0f);
    const auto arrivals = run.Kind("character.arrived");
    ASSERT_EQ(arrivals.size(), 3u);
    auto arrivedAt = [&](const char* who) {
        for (const std::string& l : arrivals)
            if (l.find(who) != std::string::npos) return nlohmann::json::parse(l)["time"].get<float>();
        return -1.0f;
    };
    EXPECT_NEAR(arrivedAt("Straight"), 2.5f, 0.05f) << "10 m at 4 m/s";
    EXPECT_GT(arrivedAt("Pathfinder"), 3.0f) << "around the wall";
    EXPECT_GT(arrivedAt("Blocked"), 0.0f) << "a partial path still arrives";

    EXPECT_LT(Engine::Distance(run.Position("Pathfinder") * glm::vec3(1, 0, 1), {0, 0, 5}), 0.1f);
    EXPECT_NEAR(Yaw(run, "Pathfinder"), 90.0f, 0.5f) << "facing east as asked";
    EXPECT_LT(Engine::Distance(run.Position("Straight") * glm::vec3(1, 0, 1), {8, 0, 5}), 0.1f);
    const glm::vec3 blocked = run.Position("Blocked");
    EXPECT_LT(blocked.y, 0.5f) << "on the ground, not on the island";
    EXPECT_GT(Engine::Distance(blocked * glm::vec3(1, 0, 1), {-8, 0, 6}), 1.5f);
    EXPECT_LT(Engine::Distance(blocked * glm::vec3(1, 0, 1), {-8, 0, 6}), 3.0f) << "at the island's foot";
    EXPECT_NEAR(run.Position("Halting").z, -6.0f, 0.1f);
}

// Following within a ring of 1.5 to 2.5 m: both followers (straight and over the mesh) start when
// the leader is beyond 2.5 m, stop within 1.5 m, and start again only when it moves off.
TEST(CharacterScenario, FollowersKeepWithinTheRing) {
    CharacterRun run = RunCharacters(CharacterScene("follow"), 7.0f);
    const std::vector<bool> rhythm = {true, false, true, false, true, false};
    for (const char* who : {"Walker", "Tracker"}) {
        EXPECT_EQ(Field<bool>(run.Kind("character.follow", who), "following"), rhythm) << who;
        const float d = Engine::Distance(run.Position(who), run.Position("Leader"));
        EXPECT_GT(d, 1.0f) << who;
        EXPECT_LE(d, 1.5f) << who;
    }
}

// Teleporting with a rotation, to a point or to an object, leaves the character standing there,
// facing the new way, whatever it was doing.
TEST(CharacterScenario, TeleportWithRotationLeavesTheCharacterStanding) {
    CharacterRun run = RunCharacters(CharacterScene("teleport"), 2.0f);
    EXPECT_LT(Engine::Distance(run.Position("Runner") * glm::vec3(1, 0, 1), {3, 0, -4}), 1e-3f);
    EXPECT_NEAR(Yaw(run, "Runner"), 90.0f, 0.01f);
    EXPECT_LT(Engine::Distance(run.Position("Traveller") * glm::vec3(1, 0, 1), {-4, 0, 6}), 1e-3f);
    EXPECT_NEAR(Yaw(run, "Traveller"), 270.0f, 0.01f);
}

// Saved while walking east, then stopped and teleported away facing south: the load (which
// restores the scene) puts the character back where it was saved, facing east.
TEST(CharacterScenario, SaveAndLoadRestorePositionAndRotation) {
    CharacterRun run = RunCharacters(CharacterScene("save-load"), 1.8f, 0.02f, {"Hero"});
    const auto saves = run.Kind("save"), loads = run.Kind("load");
    ASSERT_FALSE(saves.empty());
    ASSERT_FALSE(loads.empty());
    const int saved = nlohmann::json::parse(saves[0])["frame"],
              loaded = nlohmann::json::parse(loads[0])["frame"];
    const glm::vec3 before = WatchedAt(run, "Hero", saved);
    EXPECT_GT(before.x, 3.0f) << "it had walked east";
    // The load restores the scene a frame before it applies the records.
    const glm::vec3 away = WatchedAt(run, "Hero", loaded - 2);
    EXPECT_NEAR(away.x, -5.0f, 1e-3f) << "teleported before the load";
    const glm::vec3 after = WatchedAt(run, "Hero", loaded);
    EXPECT_LT(Engine::Distance(after, before), 0.1f);
    const nlohmann::json atLoad = [&] {
        for (const std::string& l : run.Kind("watch", "Hero"))
            if (nlohmann::json::parse(l)["frame"] == loaded) return nlohmann::json::parse(l);
        return nlohmann::json();
    }();
    EXPECT_NEAR(atLoad["rotation"][1].get<float>(), 90.0f, 0.5f) << "facing east again";
}

// The course of examples/ at 30, 60 and 120 frames per second: up steps and a slope, a jump over
// a gap, a dash and a stop; the hero ends within 2 cm of the same point, and the guide arrives at
// its marker over the navigation mesh at each rate.
TEST(CharacterScenario, TheCourseEndsAtTheSamePlaceAtAnyFrameRate) {
    const std::string course = std::string(STORYLOOM_SOURCE_DIR) + "/examples/course.scene.json";
    std::vector<glm::vec3> ends;
    for (float fps : {30.0f, 60.0f, 120.0f}) {
        CharacterRun run = RunCharacters(course, 8.0f, 1.0f / fps);
        ends.push_back(run.Position("Hero"));
        EXPECT_EQ(run.Kind("character.arrived", "Guide").size(), 1u) << fps;
        EXPECT_LT(Engine::Distance(run.Position("Guide") * glm::vec3(1, 0, 1), {6, 0, 10}), 0.2f) << fps;
        EXPECT_EQ(run.Kind("character.jump", "Hero").size(), 1u) << fps;
        EXPECT_EQ(run.Kind("character.land", "Hero").size(), 1u) << fps;
    }
    EXPECT_NEAR(ends[0].y, 2.08f, 0.01f) << "on the far deck";
    EXPECT_GT(ends[0].z, 20.0f);
    for (size_t i = 1; i < ends.size(); ++i) EXPECT_LT(Engine::Distance(ends[0], ends[i]), 0.02f) << i;
}
