// Scenario scenes of the transform, physics and nearest-object actions, run through the runner:
// the trace says what ran when and what was stored; the world after the run says where things are.

#include <gtest/gtest.h>

#include <sstream>

#include "Runner.h"
#include "SceneRun.h"
#include "SceneTrace.h"
#include "platform/math/Rotation.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

struct Ran {
    Runner::LoadedScene loaded;
    std::vector<std::string> lines;
    Engine::SceneObject& Object(const char* name) const {
        Engine::SceneObject* o = loaded.world->Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
};

// Loads tests/scenarios/catalogue/<name>.scene.json (with <name>.input.json when `input`), runs it
// at 0.02 s a frame and keeps the world.
Ran RunScene(const std::string& name, int frames, bool input = false) {
    const std::string base = std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/catalogue/" + name;
    Ran ran{Runner::LoadSceneFile(base + ".scene.json", "", 0, false), {}};
    EXPECT_TRUE(ran.loaded.Ok()) << (ran.loaded.problems.empty() ? "" : ran.loaded.problems[0]);
    EXPECT_TRUE(ran.loaded.warnings.empty()) << ran.loaded.warnings[0];
    std::string error;
    if (input) {
        EXPECT_TRUE(Runner::AttachInputFile(*ran.loaded.world, base + ".input.json", error)) << error;
    }
    ran.lines = Testing::RunTrace(*ran.loaded.world, frames);
    return ran;
}

// The trace lines of one kind, from the frame on ("frame:object" and the rest dropped).
std::vector<std::string> Lines(const std::vector<std::string>& lines, const std::string& kind) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.find("\"kind\":\"" + kind + "\"") != std::string::npos) out.push_back(l);
    return out;
}

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

// The crane jumps the crate to (4, 0, 0) at once (facing where it went), slides it 3 m along its
// own forward in 0.1 s, turns it a quarter right, makes it look up at a point while staying
// upright, and puts it on the cart. The track rolls the cart 10 m in 1 s and brakes it after
// half a second: the cart stays where it was stopped.
TEST(MotionScenario, TransformsMoveTurnLookAndStopHalfWay) {
    Ran ran = RunScene("motion-transforms", 40);
    const std::vector<std::string> crane = {
        R"x({"frame":1,"time":0.02,"kind":"action.run","object":"Crane (Storyloom.Core.ActionTransformMove)","index":0})x",
        R"x({"frame":2,"time":0.04,"kind":"action.run","object":"Crane (Storyloom.Core.ActionTransformMove)","index":1})x",
        R"x({"frame":8,"time":0.16,"kind":"action.run","object":"Crane (Storyloom.Core.ActionTransformRotate)","index":2})x",
        R"x({"frame":15,"time":0.29999998,"kind":"action.run","object":"Crane (Storyloom.Core.ActionLookAt)","index":3})x",
        R"x({"frame":15,"time":0.29999998,"kind":"action.run","object":"Crane (Storyloom.Core.ActionTransform)","index":4})x",
    };
    std::vector<std::string> runs;
    for (const auto& l : Lines(ran.lines, "action.run"))
        if (l.find("Crane") != std::string::npos) runs.push_back(l);
    EXPECT_EQ(runs, crane);

    Engine::Transform& cart = ran.Object("Cart").GetTransform();
    Engine::Transform& crate = ran.Object("Crate").GetTransform();
    // Stopped at 0.52 s of its second: 5.2 m.
    ExpectNear(cart.Position(), {0, 0, 5.2f}, 0.05f);
    EXPECT_EQ(crate.Parent(), &cart);
    // Jumped to x 4 facing +x, slid 3 m on to x 7; parented when the cart was at z 2.8.
    ExpectNear(crate.LocalPosition(), {7, 0, -2.8f}, 0.05f);
    // Looking at (4, 10, 0) from (7, 0, 0) while upright: heading -x.
    ExpectNear(crate.Forward(), {-1, 0, 0});
    ExpectNear(crate.Up(), {0, 1, 0});
    ExpectNear(crate.LossyScale(), {2, 2, 2});
    EXPECT_EQ(ran.lines, RunScene("motion-transforms", 40).lines);  // deterministic
}

// The pointer rests on the ball: its near point and the ball are stored. The barrel gets heavier,
// the bomb between them goes off (the mist, a volume, is not pushed), the ball gets a lift and
// gravity changes. Half a second later the pointer shows nothing: nothing is stored.
TEST(MotionScenario, PhysicsPushesBodiesAndStoresWhatThePointerShows) {
    Ran ran = RunScene("motion-physics", 30, true);
    const std::vector<std::string> stored = {
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"point","value":[0.0,0.0,9.5]})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"hit","value":"Ball"})x",
    };
    EXPECT_EQ(Lines(ran.lines, "variable.changed"), stored);
    EXPECT_EQ(Lines(ran.lines, "list.finished").size(), 1u);

    auto velocity = [&](const char* name) {
        return ran.Object(name).GetComponent<Engine::Rigidbody>()->GetVelocity();
    };
    // 8 N s at 1 m: 6.4 m/s for the 1 kg ball, then 2 m/s up; 8 N s at 2 m: 4.8 N s for the 4 kg barrel.
    ExpectNear(velocity("Ball"), {-6.4f, 2, 0});
    ExpectNear(velocity("Barrel"), {1.2f, 0, 0});
    ExpectNear(velocity("Mist"), {0, 0, 0});
    EXPECT_EQ(ran.Object("Barrel").GetComponent<Engine::Rigidbody>()->mass, 4.0f);
    ExpectNear(Engine::PhysicsWorld::Of(*ran.loaded.world).GetGravity(), {0, -1, 0});
    EXPECT_EQ(ran.lines, RunScene("motion-physics", 30, true).lines);  // deterministic
}

// The scout stores the nearest enemy and, within 5 m, the nearest rigid body (none: an empty
// reference); it gathers the enemies within 10 m nearest first, the two-collider hydra twice and
// the troll far off not at all; with the default 10 m it then finds the crate.
TEST(MotionScenario, NearestAndGatheredObjects) {
    Ran ran = RunScene("motion-nearest", 3);
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"foe","value":"Orc"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"box","value":null})x",
        R"x({"frame":1,"time":0.02,"kind":"list.added","object":"Bag","index":0,"value":"Orc"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.added","object":"Bag","index":1,"value":"Goblin"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.added","object":"Bag","index":2,"value":"Hydra"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.added","object":"Bag","index":3,"value":"Hydra"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"box","value":"Crate"})x",
    };
    std::vector<std::string> stored;
    for (const auto& l : ran.lines)
        if (l.find("variable.changed") != std::string::npos || l.find("list.added") != std::string::npos)
            stored.push_back(l);
    EXPECT_EQ(stored, expected);
}

// Names that match nothing the file can show: a component class no type has, a tag no object
// carries and no ActionChangeTag gives. Loading warns, naming the field; a tag taken from a
// variable is not judged. The gathering action's default class, "Character", names the
// characters' class and is not warned about.
TEST(MotionScenario, ValidateWarnsAboutClassNamesAndTagsThatMatchNothing) {
    const std::string scene =
        std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/catalogue/motion-bad-names.scene.json";
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false);
    EXPECT_TRUE(loaded.Ok());
    const std::vector<std::string> expected = {
        scene +
            ": Seeker (Storyloom.Core.ActionNearestComponent): componentName: \"Lantern\" names no single "
            "component class, so nothing qualifies",
        scene +
            ": Seeker (Storyloom.Core.ActionNearestTag): tagName: no object in the scene is tagged "
            "\"Enemmy\", nor is it given by an ActionChangeTag, so only objects tagged later can be found",
        scene +
            ": Seeker (Storyloom.Core.ActionGatherTagsByDistance): withTag: no object in the scene is tagged "
            "\"Boss\", nor is it given by an ActionChangeTag, so only objects tagged later can be found",
    };
    EXPECT_EQ(loaded.warnings, expected);
}
