// Navigation from scene files: the "navigation" scene settings and what loading and
// `storyloom validate` say about bad ones, baked mesh files, and a runner scenario in which an
// agent walks to a marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Main.h"
#include "Runner.h"
#include "SceneRun.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "support/TempDir.h"

namespace ScenarioTest {

/// Sends its object's agent to the marker on its first frame.
struct WalkTo : Engine::Component {
    // Filled from the "marker" field registered below; it may stay empty, which Start checks for.
    Engine::Ref<Engine::SceneObject> marker;
    void Start() override {
        // Without an agent or a marker the component does nothing. The marker's position is read
        // once, so an agent would not follow a marker that moves later.
        auto* agent = GetSceneObject()->GetComponent<Engine::NavMeshAgent>();
        if (agent && marker) agent->SetDestination(marker.Get()->GetTransform().Position());
    }
};
// Constructing this constant registers the type during static initialization, so scene files
// loaded by the tests can name "Test.WalkTo".
const Engine::TypeRegistrar<WalkTo, Engine::Component> kWalkTo("Test.WalkTo", [](auto& t) {
    t.Summary("Sends its object's navigation agent to the marker when it starts.");
    t.Field("marker", &WalkTo::marker);
});

}  // namespace ScenarioTest

namespace {

// Rooted in the source directory set at build time, not in the working directory of the test run.
const std::string kScenarios = std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/navigation/";

// A floor with the given settings object; the scene file is written into `dir`.
std::string FloorScene(const Testing::TempDir& dir, const std::string& settings) {
    // The name is fixed, so each call with the same `dir` overwrites the previous scene, and the
    // messages expected in the tests rely on this name.
    const std::string file = dir.File("floor.scene.json");
    // The settings are pasted in as raw JSON, which lets a case pass something that is not an
    // object, such as 5. The temporary stream closes at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(file) << R"({ "format": 1, "settings": { "navigation": )" << settings << R"( }, "objects": [
        { "name": "Floor", "transform": { "position": [0, -0.5, 0] },
          "components": [ { "type": "Engine.BoxCollider", "fields": { "size": [10, 1, 10] } } ] } ] })";
    return file;
}

// The storyloom program's command line, run in this process.
int StoryloomMain(std::vector<std::string> args) {
    // The program name takes the place of argv[0]. It has to go in before the pointers are
    // collected, because inserting moves the strings and would leave those pointers dangling.
    args.insert(args.begin(), "storyloom");
    std::vector<char*> argv;
    // The pointers refer into `args`, which must stay unchanged until Main returns.
    for (std::string& a : args) argv.push_back(a.data());
    return Runner::Main(static_cast<int>(argv.size()), argv.data());
}

// What `storyloom validate` prints of a scene: the load's problems and warnings.
std::vector<std::string> Validate(const std::string& file) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(file, "", 0, false);
    // Problems come first, then warnings; the tests compare the whole list, so this order is part
    // of what they expect.
    std::vector<std::string> out = loaded.problems;
    out.insert(out.end(), loaded.warnings.begin(), loaded.warnings.end());
    return out;
}

TEST(NavigationScene, BadSettingsAreNamedAndTheSceneStillGetsAMesh) {
    Testing::TempDir dir;
    const std::string f = dir.File("floor.scene.json") + ": settings: navigation: ";
    struct Case {
        const char* settings;
        // The complete messages in order; an empty list means that nothing at all may be reported.
        std::vector<std::string> problems;
        // Whether the scene ends up with a mesh. Bad values fall back to defaults and still give
        // one; radius 6 does not, because the middle of the 10 m floor is only 5 m from its edges.
        bool baked;
    } cases[] = {
        {R"({})", {}, true},
        {R"({ "agentRadius": -1 })",
         {f +
          "agentRadius: the value -1 is out of range (from 0.01 to 100 metres); the field keeps its default"},
         true},
        {R"({ "agentSlope": 90 })",
         {f + "agentSlope: the value 90 is out of range (from 0 to 89 degrees); the field keeps its default"},
         true},
        {R"({ "agentHeight": "tall" })",
         {f + "agentHeight: expected a number, got the string \"tall\""},
         true},
        {R"({ "agentClimb": 2, "agentHeight": 1.5 })",
         {f + "agentClimb: 2 m is not lower than agentHeight (1.5 m); agents would climb over anything they "
              "fit under"},
         true},
        {R"({ "voxelSize": 0.6 })",
         {f + "voxelSize: 0.6 m is coarser than agentRadius (0.5 m); the mesh keeps a whole voxel from "
              "walls, and "
              "narrow passages close"},
         true},
        {R"({ "agentClimb": 0.01 })",
         {f + "agentClimb: 0.01 m is below the voxel height (0.05 m, half of voxelSize); agents climb no "
              "step at all"},
         true},
        {R"({ "agentSpeed": 3 })",
         {f + "agentSpeed: unknown field of Engine.NavigationSettings (skipped)"},
         true},
        {R"(5)",
         {dir.File("floor.scene.json") + ": settings: navigation: an object of navigation settings, not the "
                                         "number 5 (defaults used)"},
         true},
        {R"({ "bakedFile": "missing.navmesh" })",
         {f + "bakedFile: " + dir.File("missing.navmesh") +
          ": no such navigation mesh file (or it cannot be read); baked from the scene's colliders instead"},
         true},
        {R"({ "agentRadius": 6 })",
         {f +
          "nothing to walk on: no surface of the static colliders is flat enough (agentSlope 45°) and wide "
          "enough for an agent of radius 6 m and height 2 m; the scene has no navigation mesh"},
         false},
    };
    for (const Case& c : cases) {
        // Adds the settings text to a failure, so the failing row can be told from the others.
        SCOPED_TRACE(c.settings);
        const std::string file = FloorScene(dir, c.settings);
        EXPECT_EQ(Validate(file), c.problems);
        // Validate returns only the messages and drops its scene, so the file is loaded a second
        // time to look at the world.
        Runner::LoadedScene loaded = Runner::LoadSceneFile(file, "", 0, false);
        const auto* nav = Engine::NavigationWorld::Find(*loaded.world);
        // The pointer is tested first, so a scene without a navigation world counts as not baked.
        EXPECT_EQ(nav && nav->MeshCount() == 1, c.baked);
    }
}

// What validate says about agents it can see in the file.
TEST(NavigationScene, ValidateNamesAgentsThatCannotWalk) {
    Testing::TempDir dir;
    const std::string file = dir.File("agents.scene.json");
    // Each row breaks one thing and expects one message. "Lost" stands at x = z = 40, while the
    // floor reaches only 5 m from the origin, so there is no mesh near it.
    struct Case {
        const char* agent;  ///< the agent object
        std::string warning;
    } cases[] = {
        {R"({ "name": "Fine", "components": [ { "type": "Engine.NavMeshAgent" } ] })", ""},
        {R"({ "name": "Stuck", "components": [ { "type": "Engine.NavMeshAgent", "fields": { "acceleration": 0 } } ] })",
         file + ": Stuck (Engine.NavMeshAgent): acceleration: 0, so the agent never starts moving"},
        {R"({ "name": "Stiff", "components": [ { "type": "Engine.NavMeshAgent", "fields": { "angularSpeed": 0 } } ] })",
         file + ": Stiff (Engine.NavMeshAgent): angularSpeed: 0 with updateRotation on, so the agent never "
                "turns the "
                "way it walks"},
        {R"({ "name": "Lost", "transform": { "position": [40, 0, 40] },
              "components": [ { "type": "Engine.NavMeshAgent" } ] })",
         file + ": Lost (Engine.NavMeshAgent): NavMeshAgent: no navigation mesh near the agent; it stays off "
                "the mesh "
                "until Warp finds one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agent);
        // The floor and the empty navigation settings are the same for every row: they give a
        // default mesh, so a warning can only come from the agent inserted after them.
        std::ofstream(file) << R"({ "format": 1, "settings": { "navigation": {} }, "objects": [
            { "name": "Floor", "transform": { "position": [0, -0.5, 0] },
              "components": [ { "type": "Engine.BoxCollider", "fields": { "size": [10, 1, 10] } } ] }, )"
                            << c.agent << "] }";
        // An empty warning has to become an empty list; a list holding one empty string would not
        // equal it.
        const std::vector<std::string> expected =
            c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning};
        EXPECT_EQ(Validate(file), expected);
    }
}

TEST(NavigationScene, ABakedMeshFileLoadsInsteadOfBaking) {
    Testing::TempDir dir;
    // `storyloom bake SCENE OUT` writes the mesh the scene bakes.
    const std::string out = dir.File("level.navmesh"), scene = kScenarios + "level.scene.json";
    // Everything below depends on this file: it is loaded through a scene, and its bytes are the
    // source of the broken copies.
    EXPECT_EQ(StoryloomMain({"bake", scene, out}), 0);
    Runner::LoadedScene level = Runner::LoadSceneFile(scene, "", 0, false);
    ASSERT_TRUE(level.Ok());
    // A reference into the world owned by `level`, which therefore has to outlive the path
    // comparison below.
    const Engine::NavMesh& baked = Engine::NavigationWorld::Of(*level.world).MeshAt(0);

    // A scene with no colliders at all: its mesh comes from the file, with the file's settings.
    const std::string file = dir.File("empty.scene.json");
    // The bare file name is looked up beside the scene file, which is why both are written into
    // `dir`.
    std::ofstream(file) << R"({ "format": 1, "settings": { "navigation": { "bakedFile": "level.navmesh" } },
                                "objects": [] })";
    Runner::LoadedScene loaded = Runner::LoadSceneFile(file, "", 0, false);
    ASSERT_TRUE(loaded.Ok()) << loaded.problems.front();
    auto& nav = Engine::NavigationWorld::Of(*loaded.world);
    ASSERT_EQ(nav.MeshCount(), 1u);
    EXPECT_EQ(nav.MeshAt(0).PolygonCount(), baked.PolygonCount());
    EXPECT_EQ(nav.MeshAt(0).Settings().agentRadius, baked.Settings().agentRadius);
    Engine::NavMeshPath fromFile, fromBake;
    ASSERT_TRUE(nav.CalculatePath({0, 0, -4}, {0, 0, 4}, fromFile));
    ASSERT_TRUE(baked.CalculatePath({0, 0, -4}, {0, 0, 4}, fromBake));
    // Compared exactly, with no tolerance: the file has to bring back the same mesh data, not
    // merely a similar mesh.
    EXPECT_EQ(fromFile.Corners(), fromBake.Corners());

    // Files that are not what they should be are refused, naming the file.
    std::string bytes;
    {
        // Binary mode keeps line-ending translation from altering the bytes, and the enclosing
        // block closes the file once they are read.
        std::ifstream in(dir.File("level.navmesh"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Returns the full path, so a table row can create its file and name it in one expression.
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(dir.File(name), std::ios::binary) << content;
        return dir.File(name);
    };
    std::string newer = bytes, damaged = bytes;
    // This byte belongs to the format number, which the expected message reports as 2. The rest of
    // the file is left as it was, so the format has to be judged before any checksum that covers
    // this byte.
    newer[8] = 2;
    // XOR with a nonzero value is certain to change the byte, whatever it was. The size stays the
    // same, so only the checksum can reveal this damage; the shortened copy covers the size.
    damaged[bytes.size() / 2] ^= 0x5a;
    // "hello" is only 5 bytes long and ends before the format number at byte 8, so the loader must
    // refuse it without relying on a full header.
    struct Case {
        std::string file, message;
    } cases[] = {
        {write("text.navmesh", "hello"), ": not a navigation mesh file"},
        {write("newer.navmesh", newer),
         ": navigation mesh format 2; this build reads format 1 (bake it again)"},
        {write("damaged.navmesh", damaged), ": damaged (its size or checksum does not match); bake it again"},
        {write("short.navmesh", bytes.substr(0, bytes.size() - 10)),
         ": damaged (its size or checksum does not match); bake it again"},
        {dir.File("none.navmesh"), ": no such navigation mesh file (or it cannot be read)"},
    };
    for (const Case& c : cases) {
        auto mesh = Engine::NavMesh::LoadFile(c.file);
        // Stops the test here if a bad file loads, since the next line needs an error to read.
        ASSERT_FALSE(mesh.Ok());
        EXPECT_EQ(mesh.Error(), c.file + c.message);
    }
}

TEST(NavigationScene, BakeRefusesScenesWithoutNavigation) {
    Testing::TempDir dir;
    // Three different reasons to refuse: this scene has no navigation settings, the next has them
    // but its floor is too narrow for radius 6, and the third file does not exist.
    const std::string plain = dir.File("plain.scene.json");
    std::ofstream(plain) << R"({ "format": 1, "objects": [] })";
    const std::string bare = FloorScene(dir, R"({ "agentRadius": 6 })");
    EXPECT_EQ(StoryloomMain({"bake", plain, dir.File("a.navmesh")}), 2);
    EXPECT_EQ(StoryloomMain({"bake", bare, dir.File("b.navmesh")}), 2);
    EXPECT_EQ(StoryloomMain({"bake", dir.File("none.scene.json"), dir.File("c.navmesh")}), 2);
    // A refused bake must leave no output behind, not even an empty file that a scene could later
    // name as its baked mesh.
    for (const char* name : {"a.navmesh", "b.navmesh", "c.navmesh"})
        EXPECT_FALSE(std::filesystem::exists(dir.File(name)));
}

TEST(NavigationScene, TheAgentTypesAreInTheCatalogue) {
    const Engine::TypeInfo* agent = Engine::TypeRegistry::Find("Engine.NavMeshAgent");
    ASSERT_NE(agent, nullptr);
    EXPECT_FALSE(agent->Summary().empty());
    // FindField gives an index, so 0 is a valid answer and only a negative one means that the
    // field is unknown.
    for (const char* field : {"radius", "height", "speed", "angularSpeed", "acceleration", "stoppingDistance",
                              "autoBraking", "isStopped", "updatePosition", "updateRotation", "updateUpAxis"})
        EXPECT_GE(agent->FindField(field), 0) << field;
    std::ostringstream catalogue;
    Runner::WriteCatalogue(catalogue);
    EXPECT_NE(catalogue.str().find("Engine.NavigationSettings  (record)"), std::string::npos);
    // The leading spaces are part of the match. The line also pins the default and the range,
    // which the messages for bad settings quote as well.
    EXPECT_NE(catalogue.str().find("    agentSlope: float = 45  (from 0 to 89 degrees)"), std::string::npos);
}

// The runner: an agent walks round a hedge to a marker and stops half a metre short of it.
TEST(NavigationScene, AnAgentWalksToAMarker) {
    auto run = [] {
        Runner::LoadedScene loaded =
            Runner::LoadSceneFile(kScenarios + "walk-to-marker.scene.json", "", 0, false);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return the lines.
        EXPECT_TRUE(loaded.Ok()) << (loaded.problems.empty() ? "" : loaded.problems[0]);
        Runner::RunOptions options;
        // 300 frames of 0.02 s make 6 s, and a watch line every 50 frames makes one per second.
        options.frames = 300;
        options.dt = 0.02f;
        options.watch = {"Walker"};
        options.watchEvery = 50;
        std::ostringstream trace, out;
        // Only the trace is compared; the other output goes into `out` and is ignored.
        Runner::Run(*loaded.world, options, &trace, out);
        std::vector<std::string> lines;
        std::istringstream in(trace.str());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    };
    // The numbers can be checked by hand. From frame 50 to 100 the walker moves (1.4365, 1.3916)
    // in x and z, which is 2 m in one second at a heading of 45.9 degrees from +z towards +x. On
    // arrival it is (0.366, 0.341) from the marker, a distance of 0.5, and frame 274 * 0.02 s =
    // 5.48 s.
    const std::vector<std::string> expected = {
        // Round the east end of the hedge (x = 3), then back west to the marker at (0, 0, 4).
        R"x({"frame":50,"time":1.0,"kind":"watch","object":"Walker","position":[1.2709997,0.05000007,-2.768718],"rotation":[0.0,45.909466,0.0]})x",
        R"x({"frame":100,"time":2.0,"kind":"watch","object":"Walker","position":[2.7074819,0.05000007,-1.3771284],"rotation":[0.0,45.909466,0.0]})x",
        R"x({"frame":150,"time":3.0,"kind":"watch","object":"Walker","position":[3.5553606,0.05000007,0.2249406],"rotation":[0.0,352.19965,0.0]})x",
        R"x({"frame":200,"time":4.0,"kind":"watch","object":"Walker","position":[2.4110894,0.05000007,1.7560201],"rotation":[0.0,312.94415,0.0]})x",
        R"x({"frame":250,"time":5.0,"kind":"watch","object":"Walker","position":[0.947052,0.05000007,3.1185865],"rotation":[0.0,312.94394,0.0]})x",
        // Half a metre (its stopping distance) short of the marker, at rest.
        R"x({"frame":274,"time":5.48,"kind":"agent.arrived","object":"Walker (Engine.NavMeshAgent)","position":[0.36600965,0.05000007,3.659358],"status":"Complete"})x",
        R"x({"frame":300,"time":6.0,"kind":"watch","object":"Walker","position":[0.36600965,0.05000007,3.659358],"rotation":[0.0,312.9437,0.0]})x",
    };
    // Whole lines are compared as text, so a missing or second arrival fails the test, and so does
    // a change in the last printed digit of a position.
    EXPECT_EQ(run(), expected);
}

}  // namespace
