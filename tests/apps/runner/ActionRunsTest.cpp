// Action runs through the runner: a wait keeps its time when its object is destroyed, and a list
// that waits for itself is named when the scene loads and goes on past that wait.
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

TEST(ActionRuns, AListWaitingForItselfIsNamedAtLoadAndGoesOn) {
    Testing::TempDir dir;
    const std::string scene = dir.File("door.scene.json");
    std::ofstream(scene) << kScene;
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
    ASSERT_TRUE(loaded.Ok());
    EXPECT_TRUE(loaded.problems.empty());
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

// The frame of the first trace line of `kind`, or -1.
int FrameOf(const std::string& trace, const std::string& kind) {
    const size_t at = trace.find("\"kind\":\"" + kind + "\"");
    if (at == std::string::npos) return -1;
    const size_t line = trace.rfind('\n', at) + 1;
    const size_t frame = trace.find("\"frame\":", line);
    return std::stoi(trace.substr(frame + 8));
}

// The door's list waits one second, then says "opened". Its parent's list ends after a short wait
// and, with destroyAfterFinishing, destroys the parent and the door with it at frame 2 or 3: the
// door's run goes on, and its wait keeps its time.
constexpr const char* kGateScene = R"({
  "format": 1,
  "objects": [
    {
      "name": "Gate",
      "components": [
        { "type": "Storyloom.Core.Actions", "id": "gateActions",
          "fields": { "actionsList": "gateList", "destroyAfterFinishing": DESTROYS } },
        { "type": "Storyloom.Core.IActionsList", "id": "gateList", "fields": { "actions": ["gateWait"] } },
        { "type": "Storyloom.Core.ActionWait", "id": "gateWait", "fields": { "waitTime": 0.01 } }
      ],
      "children": [
        {
          "name": "Door",
          "components": [
            { "type": "Storyloom.Core.Actions", "id": "doorActions", "fields": { "actionsList": "doorList" } },
            { "type": "Storyloom.Core.IActionsList", "id": "doorList", "fields": { "actions": ["doorWait", "say"] } },
            { "type": "Storyloom.Core.ActionWait", "id": "doorWait", "fields": { "waitTime": 1.0 } },
            { "type": "Test.Say", "id": "say", "fields": { "text": "opened" } }
          ]
        }
      ]
    },
    { "name": "Opener", "components": [ { "type": "Test.StartList", "fields": { "list": "doorActions" } } ] },
    { "name": "Closer", "components": [ { "type": "Test.StartList", "fields": { "list": "gateActions" } } ] }
  ]
})";

TEST(ActionRuns, AWaitKeepsItsTimeWhenItsObjectIsDestroyed) {
    int openedAt[2] = {-1, -1};
    for (bool destroys : {false, true}) {
        SCOPED_TRACE(destroys ? "the gate is destroyed" : "the gate stays");
        Testing::TempDir dir;
        const std::string scene = dir.File("gate.scene.json");
        std::string text = kGateScene;
        text.replace(text.find("DESTROYS"), 8, destroys ? "true" : "false");
        std::ofstream(scene) << text;
        Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
        ASSERT_TRUE(loaded.Ok());
        ASSERT_TRUE(loaded.problems.empty()) << loaded.problems[0];
        Runner::RunOptions options;
        options.frames = 80;
        options.dt = 0.02f;
        std::ostringstream trace, out;
        Runner::Run(*loaded.world, options, &trace, out);
        EXPECT_EQ(loaded.world->Find("Door") == nullptr, destroys);
        openedAt[destroys] = FrameOf(trace.str(), "test.say");
    }
    EXPECT_GT(openedAt[0], 50);  // one second at 0.02 s per frame
    EXPECT_EQ(openedAt[1], openedAt[0]);
}

}  // namespace
