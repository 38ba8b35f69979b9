// The designer's catalogue (`storyloom types`) and what loading a scene says about fields: run-time
// state is listed nowhere and refused by name; a number outside its range is reported with its unit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SceneRun.h"
#include "support/TempDir.h"

namespace {

std::string Catalogue() {
    std::ostringstream out;
    Runner::WriteCatalogue(out);
    return out.str();
}

TEST(Catalogue, ListsNoRunTimeStateAndShowsUnitsAndRanges) {
    const std::string catalogue = Catalogue();
    for (const char* state : {"isExecuting:", "executingIndex:", "cancelExecution:", "forceStop:", "actionsComplete:",
                              "isDestroyed:", "exitingApplication:", "isExitingApplication:", "downTime:",
                              "isPressing:", "isMouseOver:", "lastClickTime:", "playerInside:", "startTime:",
                              "hasBeenExecuted:", "iterateTime:"})
        EXPECT_EQ(catalogue.find(std::string("    ") + state), std::string::npos) << state;
    for (const char* line : {"    waitTime: float = 0  (at least 0 seconds)\n",
                             "    holdTime: float = 0.5  (at least 0 seconds)\n",
                             "    minDistanceToPlayer: float = 5  (at least 0 world units)\n",
                             "    slopeLimit: float = 45  (from 0 to 180 degrees)\n",
                             "    actions: array<Ref<Storyloom.Core.IAction>> = []\n"})
        EXPECT_NE(catalogue.find(line), std::string::npos) << line;
}

TEST(Catalogue, ASceneThatSetsRunTimeStateOrLeavesARangeIsToldWhichFieldAndWhy) {
    Testing::TempDir dir;
    const std::string scene = dir.File("state.scene.json");
    std::ofstream(scene) << R"({"format": 1, "objects": [{"name": "Waiter", "components": [
        {"type": "Storyloom.Core.IActionsList", "fields": {"actions": ["wait"], "isExecuting": true}},
        {"type": "Storyloom.Core.ActionWait", "id": "wait", "fields": {"waitTime": -2, "forceStop": true}}]}]})";
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, /*echoLog=*/false);
    const std::vector<std::string> expected = {
        scene + ": Waiter: Storyloom.Core.IActionsList.isExecuting: run-time state of Storyloom.Core.IActionsList, "
                "set while the game runs; a file cannot set it (skipped)",
        scene + ": Waiter: Storyloom.Core.ActionWait.waitTime: the value -2 is out of range (at least 0 seconds); "
                "the field keeps its default",
        scene + ": Waiter: Storyloom.Core.ActionWait.forceStop: run-time state of Storyloom.Core.ActionWait, set "
                "while the game runs; a file cannot set it (skipped)",
    };
    EXPECT_EQ(loaded.result.problems, expected);
}

}  // namespace
