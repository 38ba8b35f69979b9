// Steady frames of real scenes allocate nothing: physics contacts, trigger volumes, the character
// mover, the interface event system and looping action lists all reuse their buffers.
#include <gtest/gtest.h>

#include <fstream>

#include "Runner.h"
#include "SceneRun.h"
#include "support/AllocationCounter.h"
#include "support/RoomsScene.h"
#include "support/TempDir.h"

namespace {

struct SteadyCase {
    const char* name;
    std::string scene;  ///< scene file
    std::string input;  ///< input script
    int warmUpFrames;
};

std::string Example(const char* file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/examples/" + file;
}

std::string Write(const Testing::TempDir& dir, const char* name, const std::string& text) {
    std::string path = dir.File(name);
    std::ofstream(path) << text;
    return path;
}

// Loads the scene with its input, runs the warm-up frames, then counts the allocations of each of
// 300 frames at 60 frames a second.
std::vector<size_t> AllocationsPerFrame(const SteadyCase& c) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(c.scene, "", 0, false);
    EXPECT_TRUE(loaded.Ok()) << c.name;
    std::string error;
    EXPECT_TRUE(Runner::AttachInputFile(*loaded.world, c.input, error)) << error;
    const float dt = 1.0f / 60.0f;
    for (int f = 0; f < c.warmUpFrames; ++f) loaded.world->Step(dt);
    std::vector<size_t> counts;
    for (int f = 0; f < 300; ++f) {
        Testing::AllocationScope scope;
        loaded.world->Step(dt);
        counts.push_back(scope.Count());
    }
    return counts;
}

}  // namespace

// Warm-up frames let buffers grow to the scene's size and one-off moments (a visit counted, the
// save) pass; then 300 frames with contacts, volumes, the walking mover and the event system.
TEST(SteadyFrames, AllocateNothing) {
    Testing::TempDir dir;
    const std::string walk = Write(dir, "walk.input.json", Testing::kWalkInputJson);
    const SteadyCase cases[] = {
        // The porch story, then the player standing on past its end.
        {"porch example", Example("porch.scene.json"), Example("porch.input.json"), 420},
        // 60 rooms, each volume touching the floor; the player has walked through one room in
        // ten and walks on along the floor.
        {"rooms scene", Write(dir, "rooms.scene.json", Testing::RoomsSceneJson(60, false)), walk, 300},
        // The same with each room's looping list (wait, count, restart) going round meanwhile.
        {"rooms scene with looping lists", Write(dir, "loops.scene.json", Testing::RoomsSceneJson(60)), walk,
         300},
    };
    for (const SteadyCase& c : cases) {
        std::vector<size_t> counts = AllocationsPerFrame(c);
        size_t total = 0;
        std::string frames;
        for (size_t f = 0; f < counts.size(); ++f) {
            total += counts[f];
            if (counts[f] && frames.size() < 200)
                frames += " " + std::to_string(f) + ":" + std::to_string(counts[f]);
        }
        EXPECT_EQ(total, 0u) << c.name << ": allocations in frames (frame:count)" << frames;
    }
}
