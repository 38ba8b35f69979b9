// `storyloom validate` names saved objects whose key a run would refuse (a name of the framework's
// own records) or share (two objects with one gid), before a first save loses their state.
#include <gtest/gtest.h>

#include "RunnerProcess.h"
#include "support/TempDir.h"

TEST(ValidateSaveKeys, ReservedAndSharedGidsAreWarnedAbout) {
    Testing::TempDir dir;
    const std::string scene = dir.File("keys.scene.json");
    Testing::WriteFile(scene, R"({ "format": 1, "objects": [
      { "name": "Box", "components": [ { "type": "Storyloom.Core.RememberTransform", "fields": { "gid": "scenes-data" } } ] },
      { "name": "Crate", "components": [ { "type": "Storyloom.Core.RememberTransform", "fields": { "gid": "variables:global" } } ] },
      { "name": "DoorA", "components": [ { "type": "Storyloom.Core.RememberTransform", "fields": { "gid": "door-1" } } ] },
      { "name": "DoorB", "components": [ { "type": "Storyloom.Core.RememberActive", "fields": { "gid": "door-1" } } ] },
      { "name": "Lamp", "components": [ { "type": "Storyloom.Core.RememberActive", "fields": { "gid": "lamp-1" } } ] } ] })");
    Testing::ProgramRun run = Testing::RunStoryloom({"validate", scene});
    EXPECT_EQ(run.status, 0) << run.out << run.err;  // warnings, not problems of the file
    const std::vector<std::string> expected = {
        "warning: " + scene +
            ": Box: gid: \"scenes-data\" is the name of one of the framework's own save records; this object "
            "would not be saved",
        "warning: " + scene +
            ": Crate: gid: \"variables:global\" is the name of one of the framework's own save records; this "
            "object would not be saved",
        "warning: " + scene +
            ": DoorB: gid: \"door-1\" is also the save key of DoorA: only one of the two can be saved under "
            "it",
        scene + ": 5 objects, no problems, 3 warning(s)",
    };
    EXPECT_EQ(run.OutLines(), expected);
}
