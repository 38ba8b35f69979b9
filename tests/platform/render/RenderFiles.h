#pragma once
// A World with a resources folder of its own, for render tests that load scene and asset files.
//   class MyTest : public RenderTest::Files {};
//   WriteResource("Pictures/Wall", R"({"type": "Engine.Texture2D", ...})");
//   auto problems = LoadScene(R"({"objects": [...]})");

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneLoader.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

namespace RenderTest {

class Files : public Testing::TestWorld {
protected:
    Files() : resources(std::make_unique<Engine::Resources>(dir.Path())) {}
    void TearDown() override {
        resources.reset();  // assets are engine objects: they go before the World
        TestWorld::TearDown();
    }
    /// Writes `<root>/<path>.json`.
    void WriteResource(const std::string& path, const std::string& text) {
        std::filesystem::path file = dir.Path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    /// Loads `text` as the scene file "level.json"; every problem of the load, the load's own
    /// error first.
    Engine::Problems LoadScene(const std::string& text) {
        Engine::Problems problems;
        auto loaded =
            Engine::SceneLoader(resources.get()).LoadText(*world, scene, text, "level.json", problems);
        if (!loaded) problems.insert(problems.begin(), loaded.Error());
        return problems;
    }

    Testing::TempDir dir;
    std::unique_ptr<Engine::Resources> resources;
    Engine::Scene& scene = world->CreateScene("Level");
};

}  // namespace RenderTest
