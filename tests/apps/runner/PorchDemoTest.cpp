/*
 * Plays the porch example scene through the runner and checks its story by searching the trace
 * text. Each playthrough loads the scene afresh, attaches a save database, optionally adds
 * scripted input, and returns the trace split into lines. The test plays twice against one
 * database path: a long run with input that saves and loads, then a short run without input that
 * starts from the saved profile. That path is all the second run receives from the first.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Runner.h"
#include "SceneRun.h"
#include "storyloom/persistence/RunSaveOptions.h"
#include "support/TempDir.h"

namespace {

std::string Example(const char* file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/examples/" + file;
}

// One run of the porch example: its trace lines.
std::vector<std::string> Play(const std::string& saveDb, int frames, std::optional<int> load,
                              bool withInput) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(Example("porch.scene.json"), "", 0, false);
    EXPECT_TRUE(loaded.Ok());
    Storyloom::Core::RunSaveOptions save;
    save.saveDb = saveDb;
    save.load = load;
    auto applied = Storyloom::Core::ApplySaveStore(*loaded.world, save);
    EXPECT_TRUE(applied) << applied.Error();
    std::string error;
    if (withInput) {
        EXPECT_TRUE(Runner::AttachInputFile(*loaded.world, Example("porch.input.json"), error)) << error;
    }
    Runner::RunOptions options;
    options.frames = frames;
    std::ostringstream trace, out;
    // The load is passed to Run as a callback, so Run decides when it happens; the save store must
    // already be applied to the same world by then.
    Runner::Run(*loaded.world, options, &trace, out,
                [&] { Storyloom::Core::StartRunLoad(*loaded.world, save); });
    std::vector<std::string> lines;
    std::istringstream in(trace.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Matches a substring within a single line, so the fields in the text must be adjacent and in the
// order the trace writes them. It tells nothing about how often or in what order lines occur.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

// The demo's story: two visits counted, E on the porch opens the door and saves, L loads that save;
// a later run that loads the save gets the count back.
TEST(PorchDemo, VisitsAreCountedSavedAndLoadedBack) {
    Testing::TempDir dir;
    std::string db = dir.File("saves.sqlite");
    auto first = Play(db, 420, std::nullopt, true);
    EXPECT_TRUE(Has(
        first,
        R"x("kind":"log","object":"Porch/Visit","level":"info","message":"The player steps onto the porch")x"));
    EXPECT_TRUE(Has(
        first,
        R"x("kind":"log","object":"Porch/Open","level":"info","message":"E pressed on the porch: the door opens")x"));
    EXPECT_TRUE(Has(first, R"x("object":"Porch/Visit","level":"info","message":"Visit number 1")x"));
    EXPECT_TRUE(Has(first, R"x("object":"Porch/Visit","level":"info","message":"Visit number 2")x"));
    EXPECT_FALSE(Has(first, R"("message":"Visit number 3 or more")"));
    EXPECT_TRUE(
        Has(first, R"x("kind":"log","object":"Porch/Open","level":"info","message":"The door is open")x"));
    // The x delimiter is needed here: the object name ends in a parenthesis followed by a quote,
    // which would close a plain raw string early.
    EXPECT_TRUE(Has(
        first,
        R"x("kind":"save","object":"SaveLoadManager(singleton) (Storyloom.Core.SaveLoadManager)","profile":1)x"));
    EXPECT_TRUE(Has(first, R"x("object":"Porch/Open","level":"info","message":"Game saved to profile 1")x"));
    // L loads the save back: the porch comes again with the two visits it had.
    EXPECT_TRUE(Has(
        first,
        R"x("kind":"load","object":"SaveLoadManager(singleton) (Storyloom.Core.SaveLoadManager)","profile":1)x"));
    EXPECT_TRUE(Has(first, R"("message":"L pressed: the game saved at the door is loaded")"));
    // With no input attached and only two frames, a visits value of 2 points to profile 1 rather
    // than to new play.
    auto second = Play(db, 2, 1, false);
    EXPECT_TRUE(Has(second, R"("kind":"load")"));
    EXPECT_TRUE(Has(second, R"("name":"visits","value":2)"));
}
