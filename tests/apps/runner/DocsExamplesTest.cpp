// The files a newcomer copies from: every JSON block of docs/ (scenes, lone objects, templates,
// data assets, input files) loads without a problem, and every scene of examples/ validates and
// runs through the storyloom program, so the documentation cannot drift from the code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Runner.h"
#include "RunnerProcess.h"
#include "SceneRun.h"
#include "platform/assets/Resources.h"
#include "platform/input/ScriptedInputSource.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct Block {
    std::string where;  // "docs/x.md:12"
    std::string text;
};

// The ```json blocks of a Markdown file; ```jsonc marks a fragment with comments, not a whole file.
std::vector<Block> JsonBlocks(const fs::path& file) {
    std::vector<Block> blocks;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    Block* open = nullptr;
    while (std::getline(in, line)) {
        ++number;
        if (open) {
            if (line.starts_with("```"))
                open = nullptr;
            else
                open->text += line + '\n';
        } else if (line == "```json") {
            blocks.push_back(
                {file.lexically_relative(STORYLOOM_SOURCE_DIR).string() + ":" + std::to_string(number), ""});
            open = &blocks.back();
        }
    }
    return blocks;
}

// Loads a scene file and runs it for a second: the load has no problems and the run logs no error.
void ExpectSceneLoadsAndRuns(const std::string& file, const std::string& where) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(file, "", 0, false);
    ASSERT_TRUE(loaded.objects) << where << ": " << loaded.objects.Error();
    for (const std::string& p : loaded.problems) ADD_FAILURE() << where << ": " << p;
    Runner::RunOptions options;
    options.frames = 60;
    std::ostringstream out;
    Runner::RunSummary summary = Runner::Run(*loaded.world, options, nullptr, out);
    loaded.world->Quit();
    EXPECT_EQ(summary.errors, 0u) << where << "\n" << out.str();
}

}  // namespace

TEST(DocsAndExamples, EveryJsonBlockInTheDocsLoads) {
    Testing::TempDir dir;
    fs::create_directories(dir.Path() / "Resources" / "Docs");
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(STORYLOOM_SOURCE_DIR) / "docs")) {
        if (entry.path().extension() != ".md") continue;
        for (const Block& block : JsonBlocks(entry.path())) {
            SCOPED_TRACE(block.where);
            Json json = Json::parse(block.text, nullptr, /*allow_exceptions=*/false);
            if (json.is_discarded()) {
                ADD_FAILURE() << "not JSON (a fragment is fenced as ```jsonc)";
                continue;
            }
            const std::string name = "block" + std::to_string(checked++);
            if (json.is_array() || json.contains("events")) {
                Engine::InputScriptResult input = Engine::ScriptedInputSource::Parse(block.text, block.where);
                EXPECT_TRUE(input.Ok()) << input.Error();
            } else if (json.contains("type")) {  // a data asset or a template
                Testing::WriteFile((dir.Path() / "Resources" / "Docs" / (name + ".json")).string(),
                                   block.text);
                Engine::World world;
                Engine::Resources resources(dir.Path() / "Resources");
                Engine::Problems problems;
                auto asset = resources.LoadWithProblems("Docs/" + name, problems);
                EXPECT_TRUE(asset) << asset.Error();
                for (const std::string& p : problems) ADD_FAILURE() << p;
            } else {  // a scene, or one object of a scene
                if (!json.contains("objects")) json = Json{{"objects", Json::array({json})}};
                const std::string file = dir.File(name + ".scene.json");
                Testing::WriteFile(file, json.dump());
                ExpectSceneLoadsAndRuns(file, block.where);
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// Each example scene validates, and runs with its input file (NAME.input.json) when there is one.
TEST(DocsAndExamples, EveryExampleSceneValidatesAndRuns) {
    Testing::TempDir dir;
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(STORYLOOM_SOURCE_DIR) / "examples")) {
        const std::string file = entry.path().string();
        if (!file.ends_with(".scene.json")) continue;
        ++scenes;
        Testing::ProgramRun validate = Testing::RunStoryloom({"validate", file});
        EXPECT_EQ(validate.status, 0) << validate.out;
        EXPECT_TRUE(validate.out.ends_with(" objects, no problems\n")) << validate.out;
        std::vector<std::string> run = {"run", file, "--seconds", "8", "--save-db", dir.File("saves.sqlite")};
        std::string input = file.substr(0, file.size() - 11) + ".input.json";
        if (fs::exists(input)) run.insert(run.end(), {"--input", input});
        Testing::ProgramRun ran = Testing::RunStoryloom(run);
        EXPECT_EQ(ran.status, 0) << file << "\n" << ran.err;
        EXPECT_NE(ran.out.find(" warnings, 0 errors"), std::string::npos) << ran.out;
        EXPECT_NE(ran.out.find("events, 0 warnings"), std::string::npos) << file << "\n" << ran.err;
    }
    EXPECT_GT(scenes, 0);
}
