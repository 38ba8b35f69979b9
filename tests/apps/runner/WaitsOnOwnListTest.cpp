// A list that waits for itself would never end: loading the scene warns, naming the file, the
// action and its field, and the run goes on past the wait (with a warning) to the list's end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Runner.h"
#include "SceneRun.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kScene = R"({
  "format": 1,
  "objects": [
    {
      "id": "door",
      "name": "Door",
      "components": [
        { "type": "Storyloom.Core.Actions", "id": "doorActions", "fields": { "actionsList": "list" } },
        { "type": "Storyloom.Core.IActionsList", "id": "list", "fields": { "actions": ["again", "open"] } },
        { "type": "Storyloom.Core.ActionActions", "id": "again",
          "fields": { "actions": "doorActions", "waitToFinish": true } },
        { "type": "Storyloom.Core.ActionWait", "id": "open", "fields": { "waitTime": 0.05 } }
      ]
    },
    { "name": "Starter", "components": [ { "type": "Test.StartList", "fields": { "list": "doorActions" } } ] }
  ]
})";

TEST(WaitsOnOwnList, LoadingWarnsAndTheRunGoesOnToTheListsEnd) {
    Testing::TempDir dir;
    const std::string scene = dir.File("door.scene.json");
    std::ofstream(scene) << kScene;
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
    ASSERT_TRUE(loaded.result.Ok());
    EXPECT_TRUE(loaded.result.problems.empty());
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_EQ(loaded.warnings[0],
              scene +
                  ": Door (Storyloom.Core.ActionActions): actions: waits for its own list, "
                  "which can never finish while it waits");

    Runner::RunOptions options;
    options.frames = 10;
    std::ostringstream trace, out;
    Runner::Run(*loaded.world, options, &trace, out);
    EXPECT_NE(trace.str().find("\"kind\":\"list.finished\""), std::string::npos) << trace.str();
    EXPECT_NE(trace.str().find("waits for its own list to finish"), std::string::npos);
}

}  // namespace
