#pragma once
// Runs a scene of tests/scenarios/characters through the runner's library, as
// `storyloom run SCENE --dt DT --trace -` does, and keeps the world for a look afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runner.h"
#include "SceneRun.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"
#include "storyloom/persistence/DataProviderDefault.h"

namespace Testing {

struct CharacterRun {
    Runner::LoadedScene loaded;
    std::vector<std::string> lines;

    Engine::SceneObject& Object(const std::string& name) const {
        Engine::SceneObject* o = loaded.world->Find(name);
        if (!o) ADD_FAILURE() << "no object " << name;
        return *o;
    }
    glm::vec3 Position(const std::string& name) const { return Object(name).GetTransform().Position(); }
    Storyloom::Characters::Character& CharacterOf(const std::string& name) const {
        return *Object(name).GetComponent<Storyloom::Characters::Character>();
    }
    /// The trace lines of one kind (and, when given, mentioning `object`), without frame and time.
    std::vector<std::string> Kind(const std::string& kind, const std::string& object = "") const {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            if (l.find("\"kind\":\"" + kind + "\"") == std::string::npos) continue;
            if (!object.empty() && l.find("\"object\":\"" + object) == std::string::npos) continue;
            out.push_back(l);
        }
        return out;
    }
};

/// The scenario file tests/scenarios/characters/<name>.scene.json.
inline std::string CharacterScene(const std::string& name) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/characters/" + name + ".scene.json";
}

/// Loads `scene` (any load problem or warning fails the test), saving into a store in memory, and
/// runs `seconds` at `dt` a frame with the trace on; the objects named in `watch` are traced every
/// frame ("watch" events with their position and rotation).
inline CharacterRun RunCharacters(const std::string& scene, float seconds, float dt = 0.02f,
                                  std::vector<std::string> watch = {}) {
    CharacterRun run{Runner::LoadSceneFile(scene, "", 0, false), {}};
    EXPECT_TRUE(run.loaded.Ok()) << (run.loaded.problems.empty() ? "" : run.loaded.problems[0]);
    EXPECT_TRUE(run.loaded.warnings.empty()) << (run.loaded.warnings.empty() ? "" : run.loaded.warnings[0]);
    if (!run.loaded.world) return run;
    Storyloom::Core::DataProviderDefault::SetStore(*run.loaded.world,
                                                   std::make_shared<Engine::MemoryKeyValueStore>());
    Runner::RunOptions options;
    options.seconds = seconds;
    options.dt = dt;
    options.watch = std::move(watch);
    std::ostringstream trace, out;
    Runner::Run(*run.loaded.world, options, &trace, out);
    std::istringstream in(trace.str());
    for (std::string l; std::getline(in, l);) run.lines.push_back(l);
    return run;
}

}  // namespace Testing
