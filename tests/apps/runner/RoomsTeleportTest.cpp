// Rooms that rest on their floor and are then teleported by an action (a move of no duration):
// the walking player enters a room brought onto its path, does not enter one taken off it, and
// leaves the room it stands in when that one goes; the others count their visits as before.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SceneTrace.h"
#include "support/RoomsScene.h"
#include "support/TempDir.h"

namespace {

// An action list that starts with the scene, waits `wait` seconds (the rooms have rested on the
// floor for many steps by then) and moves each room in `moves` to its point at once.
struct Teleport {
    int room;
    const char* to;
};

std::string Teleporter(float wait, const std::vector<Teleport>& moves) {
    std::string actions = R"({"type":"Storyloom.Core.ActionWait","id":"tw","fields":{"waitTime":)" +
                          std::to_string(wait) + "}}";
    std::string ids = R"("tw")";
    for (size_t i = 0; i < moves.size(); ++i) {
        const std::string id = "tp" + std::to_string(i);
        ids += ",\"" + id + "\"";
        actions += R"(,{"type":"Storyloom.Core.ActionTransformMove","id":")" + id +
                   R"(","fields":{"target":{"target":"SceneObject","sceneObject":"o)" +
                   std::to_string(moves[i].room) + R"("},"moveTo":{"target":"Position","targetPosition":)" +
                   moves[i].to + R"(},"rotate":false,"duration":{"value":0}}})";
    }
    return R"({"name":"Teleporter","components":[)"
           R"({"type":"Storyloom.Core.Trigger","fields":{"igniters":{"keys":[-1],"values":["start"]},)"
           R"("items":[{"option":"Actions","actions":"run"}]}},)"
           R"({"type":"Storyloom.Core.IgniterStart","id":"start","enabled":false},)"
           R"({"type":"Storyloom.Core.Actions","id":"run","fields":{"actionsList":"list"}},)"
           R"({"type":"Storyloom.Core.IActionsList","id":"list","fields":{"actions":[)" +
           ids + "]}}," + actions + "]}";
}

// The visits counted by room `room` (its saved number "n" as last changed), from the trace.
int Visits(const std::vector<std::string>& trace, int room) {
    const std::string object = "\"object\":\"Obj" + std::to_string(room) + "\"";
    int visits = 0;
    for (const std::string& line : trace) {
        if (line.find("\"kind\":\"variable.changed\"") == std::string::npos) continue;
        if (line.find(object) == std::string::npos) continue;
        const size_t at = line.find("\"value\":");
        if (at != std::string::npos) visits = std::stoi(line.substr(at + 8));
    }
    return visits;
}

}  // namespace

TEST(RoomsTeleport, ThePlayerMeetsTheRoomsWhereTheyWereTeleported) {
    // The player walks 6 m/s along x = 0 from z = -5, through rooms 5, 15 and 25 (at z = 0, 3, 6).
    // After 1 s it stands in room 5 and has not reached room 15: room 5 goes far away, room 15
    // goes off the path and room 1 (at x = -12, never on the path) comes onto it at z = 12.
    std::string scene = Testing::RoomsSceneJson(30, false);
    scene.resize(scene.size() - 2);  // the closing "]}" of the objects and of the scene
    scene += "," + Teleporter(1.0f, {{5, "[0,1,-100]"}, {15, "[9,1,3]"}, {1, "[0,1,12]"}}) + "]}";
    Testing::TempDir dir;
    const std::string scenePath = dir.File("rooms.scene.json");
    const std::string inputPath = dir.File("walk.input.json");
    std::ofstream(scenePath) << scene;
    std::ofstream(inputPath) << Testing::kWalkInputJson;

    const std::vector<std::string> trace = Testing::SceneTraceLines(scenePath, 200, inputPath);
    EXPECT_EQ(Visits(trace, 5), 1);   // entered before it went
    EXPECT_EQ(Visits(trace, 15), 0);  // taken off the path before the player came
    EXPECT_EQ(Visits(trace, 25), 1);  // where it always was
    EXPECT_EQ(Visits(trace, 1), 1);   // brought onto the path, after resting far from it
    EXPECT_EQ(Visits(trace, 11), 0);
}
