// The patrol-chase-attack example of docs/behavior.md, its graph and scene taken from the page as
// written, run through the runner's library: the node changes the page shows are the run's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Runner.h"
#include "SceneRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

/// The text of each fenced block of `file` whose fence line is exactly `fence` ("```json", or
/// "```" for plain blocks).
std::vector<std::string> Blocks(const std::string& file, const std::string& fence) {
    std::vector<std::string> blocks;
    std::ifstream in(file);
    bool open = false, wanted = false;
    for (std::string line; std::getline(in, line);) {
        if (open) {
            if (line == "```")
                open = false;
            else if (wanted)
                blocks.back() += line + '\n';
        } else if (line.starts_with("```")) {
            open = true;
            wanted = line == fence;
            if (wanted) blocks.emplace_back();
        }
    }
    return blocks;
}

TEST(BehaviorDocs, PatrolChaseAttackRunsAsThePageSays) {
    const std::string page = std::string(STORYLOOM_SOURCE_DIR) + "/docs/behavior.md";
    const std::vector<std::string> graphs = Blocks(page, "```json"), scenes = Blocks(page, "```jsonc"),
                                   shown = Blocks(page, "```");
    ASSERT_EQ(graphs.size(), 1u);
    ASSERT_EQ(scenes.size(), 1u);
    Testing::TempDir dir;
    fs::create_directories(dir.Path() / "Resources" / "Behaviors");
    std::ofstream(dir.Path() / "Resources" / "Behaviors" / "PatrolChaseAttack.json") << graphs[0];
    const std::string scene = dir.File("guard.scene.json");
    std::ofstream(scene) << scenes[0];

    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, /*echoLog=*/false);
    ASSERT_TRUE(loaded.objects) << loaded.objects.Error();
    for (const std::string& p : loaded.problems) ADD_FAILURE() << p;
    Runner::RunOptions options;
    options.frames = 150;
    options.readable = false;
    std::ostringstream trace, out;
    Runner::RunSummary summary = Runner::Run(*loaded.world, options, &trace, out);
    EXPECT_EQ(summary.errors, 0u);
    EXPECT_EQ(summary.warnings, 0u) << out.str();

    // The first changes of Chase, Patrol and Attack other than a guard failing, as the page's
    // plain block lists them.
    std::string changes;
    int attacks = 0, attackFrame = -1;
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) {
        auto e = nlohmann::json::parse(line);
        if (e["kind"] == "log" && e.value("message", "") == "attack!") ++attacks;
        if (e["kind"] != "behaviorNode" || e.contains("guard")) continue;
        const std::string node = e["node"], to = e["to"];
        const int frame = e["frame"];
        if (node != "Chase" && node != "Patrol" && node != "Attack") continue;
        if ((node == "Patrol" && to == "Running") || (attackFrame >= 0 && frame > attackFrame)) continue;
        if (node == "Attack") attackFrame = frame;
        changes += "frame " + std::to_string(frame) + "  behaviorNode [Guard]  node=" + node +
                   "  from=" + e["from"].get<std::string>() + "  to=" + to + "\n";
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(std::find_if(shown.begin(), shown.end(), [&](const std::string& b) { return b == changes; }),
              shown.end())
        << changes;
    EXPECT_GE(attacks, 2) << "it strikes again after each recovery";
    loaded.world->Quit();
}

}  // namespace
