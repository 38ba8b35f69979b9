/*
 * Writes a scene as JSON text: a floor, a player and a chosen number of rooms. Each room is a
 * trigger box with its own counter "n", which an action list raises by 1 when the player enters.
 * With `loops` a second list waits, counts and restarts itself. Parts refer to each other by ids
 * that end in the room number, so an id and its references must be changed together.
 */
#include "support/RoomsScene.h"

#include <cstdio>
#include <random>

namespace Testing {

namespace {

// A local number variable "n" of object `room`, as the count actions name it.
std::string Counter(const std::string& id, const std::string& room) {
    // The texts are joined without escaping, so `id` and `room` must not contain quotes or
    // backslashes.
    return R"({"type":"Storyloom.Variables.ActionVariableAdd","id":")" + id +
           R"(","fields":{"variable":{"variableType":"LocalVariable","local":{"name":"n","targetType":"SceneObject","targetObject":")" +
           room + R"("}},"value":1}})";
}

std::string Room(int i, float wait, bool loops) {
    const std::string n = std::to_string(i);
    const std::string room = "o" + n;
    char gid[32];
    std::snprintf(gid, sizeof gid, "load-%05d", i);
    char position[64];
    // Rooms stand ten to a row, 3 units apart: room 23 gets x = 3 * 3 - 15 = -6 and z = 2 * 3 = 6.
    // The boxes are 2 wide, which leaves a gap of 1 between neighbours.
    std::snprintf(position, sizeof position, "[%d,1,%d]", (i % 10) * 3 - 15, (i / 10) * 3);
    char waitText[32];
    std::snprintf(waitText, sizeof waitText, "%.3f", static_cast<double>(wait));
    std::string s;
    s += R"({"id":")" + room + R"(","name":"Obj)" + n + R"(","transform":{"position":)" + position +
         R"(},"components":[)";
    s += R"({"type":"Storyloom.Variables.LocalVariables","fields":{"gid":")" + std::string(gid) +
         R"(","references":["v)" + n + R"("]}},)";
    s += R"({"type":"Storyloom.Variables.MBVariable","id":"v)" + n +
         R"(","fields":{"variable":{"name":"n","type":"Number","save":true,"varNum":{"value":0}}}},)";
    s += R"({"type":"Engine.BoxCollider","fields":{"isTrigger":true,"size":[2,3,2]}},)";
    s += R"({"type":"Engine.Rigidbody","fields":{"isKinematic":true,"useGravity":false}},)";
    s += R"({"type":"Storyloom.Core.Trigger","fields":{"igniters":{"keys":[-1],"values":["enter)" + n +
         R"("]},"items":[{"option":"Actions","actions":"onEnter)" + n + R"("}]}},)";
    s += R"({"type":"Storyloom.Core.IgniterPlayerEnter","id":"enter)" + n + R"(","enabled":false})";
    if (loops)
        s += R"(,{"type":"Storyloom.Core.Trigger","fields":{"items":[{"option":"Actions","actions":"loop)" +
             n + R"("}]}})";
    s += R"(],"children":[{"name":"Enter","components":[)";
    s += R"({"type":"Storyloom.Core.Actions","id":"onEnter)" + n + R"(","fields":{"actionsList":"el)" + n +
         R"("}},)";
    s += R"({"type":"Storyloom.Core.IActionsList","id":"el)" + n + R"(","fields":{"actions":["ec)" + n +
         R"("]}},)";
    s += Counter("ec" + n, room) + "]}";
    // Without a loop the text ends here, closing the children and the room; otherwise a second
    // child follows.
    if (!loops) return s + "]}";
    s += ",";
    s += R"({"name":"Loop","components":[)";
    s += R"({"type":"Storyloom.Core.Actions","id":"loop)" + n + R"(","fields":{"actionsList":"ll)" + n +
         R"("}},)";
    // The order matters: the wait comes first, so each round takes time before it counts and
    // restarts.
    s += R"({"type":"Storyloom.Core.IActionsList","id":"ll)" + n + R"(","fields":{"actions":["w)" + n +
         R"(","lc)" + n + R"(","r)" + n + R"("]}},)";
    s += R"({"type":"Storyloom.Core.ActionWait","id":"w)" + n + R"(","fields":{"waitTime":)" + waitText +
         "}},";
    s += Counter("lc" + n, room) + ",";
    s += R"({"type":"Storyloom.Core.ActionRestartActions","id":"r)" + n + R"("}]}]})";
    return s;
}

}  // namespace

std::string RoomsSceneJson(int rooms, bool loops) {
    // The fixed seed gives the same waits on each call, so scenes of the same size are identical.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> extra(0.0f, 1.0f);
    char floor[160];
    // The floor grows with the room count and always starts at z = -20: for 100 rooms the centre
    // is 75 and the length 190, so it reaches from -20 to 170.
    std::snprintf(floor, sizeof floor,
                  R"({"name":"Floor","transform":{"position":[0,-0.5,%g]},)"
                  R"("components":[{"type":"Engine.BoxCollider","fields":{"size":[40,1,%g]}}]})",
                  rooms * 0.75, rooms * 1.5 + 40.0);
    std::string s = R"({"format":1,"name":"Rooms","objects":[)";
    s += floor;
    s += R"(,{"name":"Player","transform":{"position":[0,1,-5]},"components":[)"
         R"({"type":"Engine.CharacterMover","fields":{"radius":0.4,"height":1.8}},)"
         R"({"type":"Storyloom.Characters.PlayerCharacter","fields":{"gid":"rooms-player",)"
         R"("inputType":"TankControl","characterLocomotion":{"runSpeed":6}}}]})";
    for (int i = 0; i < rooms; ++i) {
        // Waits lie between 0.1 and 1.1, so the loops drift apart and do not all restart together.
        float wait = 0.1f + extra(random);
        s += ",";
        s += Room(i, wait, loops);
    }
    s += "]}";
    return s;
}

}  // namespace Testing
