// Graph files with faults a designer makes: the scene still loads and runs, and each fault is a
// warning naming the graph, the node, its kind and the field, on every Behavior that uses it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runner.h"
#include "SceneRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct Fault {
    const char* what;
    const char* objects;  ///< the graph file's "objects"
    // Only the tail of each warning, from the node's name on; the test puts the scene path, object
    // and graph in front. The order counts, since the whole list is compared at once.
    std::vector<std::string> expected;
};

TEST(GraphFiles, FaultsAreWarningsNamingTheNode) {
    // The order of `expected` need not be that of the nodes in the JSON: in the third case Loop
    // stands before Sub in the file, yet Sub's warning is expected first.
    const Fault faults[] = {
        {"a decorator without decoration, an entry naming nothing",
         R"([{ "name": "G", "components": [ { "type": "Storyloom.Behavior.NodeRoot", "fields": { "outputs": ["top"] } } ],
              "children": [
                { "name": "Top", "components": [ { "type": "Storyloom.Behavior.NodeComposite", "id": "top",
                                                   "fields": { "composite": "Sequence", "outputs": ["once", null] } } ] },
                { "name": "Once", "components": [ { "type": "Storyloom.Behavior.NodeDecorator", "id": "once" } ] } ] }])",
         {"node Top (NodeComposite): outputs: an entry names no node (skipped)",
          "node Once (NodeDecorator): decorator: no decoration set; the node fails"}},
        {"switched-on lists that are not set, children on a task",
         R"([{ "name": "G", "components": [ { "type": "Storyloom.Behavior.NodeRoot", "fields": { "outputs": ["walk"] } } ],
              "children": [
                { "name": "Walk", "components": [ { "type": "Storyloom.Behavior.NodeTask", "id": "walk",
                    "fields": { "useConditionsList": true, "useActionsList": true, "outputs": ["other"] } } ] },
                { "name": "Other", "components": [ { "type": "Storyloom.Behavior.NodeTask", "id": "other" } ] } ] }])",
         {"node Walk (NodeTask): templateConditionsList: useConditionsList is set but no list is; the node "
          "is not "
          "guarded",
          "node Walk (NodeTask): templateActionsList: useActionsList is set but no list is; the task "
          "succeeds at once",
          "node Walk (NodeTask): outputs: a task has no children (ignored)"}},
        {"outputs that lead back, a sub-graph without graph",
         R"([{ "name": "G", "components": [ { "type": "Storyloom.Behavior.NodeRoot", "fields": { "outputs": ["loop"] } } ],
              "children": [
                { "name": "Loop", "components": [ { "type": "Storyloom.Behavior.NodeComposite", "id": "loop",
                                                    "fields": { "outputs": ["sub", "loop"] } } ] },
                { "name": "Sub", "components": [ { "type": "Storyloom.Behavior.NodeBehaviorGraph", "id": "sub" } ] } ] }])",
         {"node Sub (NodeBehaviorGraph): behaviorGraph: not set; the node fails",
          "node Loop (NodeComposite): outputs: lead back to this node; here it fails"}},
        {"no root at all", R"([{ "name": "G" }])", {"no NodeRoot; every tick gives Success"}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        // Made anew for each case, as every case writes the same two file names.
        Testing::TempDir dir;
        fs::create_directories(dir.Path() / "Resources" / "Behaviors");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the scene is loaded. `objects` goes in unquoted because it is already
        // a JSON array.
        std::ofstream(dir.Path() / "Resources" / "Behaviors" / "Faulty.json")
            << R"({ "type": "Storyloom.Behavior.BehaviorGraph", "objects": )" << f.objects << "}";
        const std::string scene = dir.File("npc.scene.json");
        // The scene names the graph by its path below Resources, without the extension:
        // "Behaviors/Faulty" for Resources/Behaviors/Faulty.json.
        std::ofstream(scene) << R"({ "format": 1, "objects": [ { "name": "Npc", "components": [
            { "type": "Storyloom.Behavior.Behavior", "fields": { "behaviorGraph": "Behaviors/Faulty" } } ] } ] })";
        Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, /*echoLog=*/false);
        // A failure here leaves the whole test, so the remaining cases are not run; the code below
        // needs the loaded world.
        ASSERT_TRUE(loaded.objects) << loaded.objects.Error();
        std::vector<std::string> expected;
        // The fourth case, for example, becomes the scene path followed by ": Npc
        // (Storyloom.Behavior.Behavior): behaviorGraph: Behaviors/Faulty: no NodeRoot; every tick
        // gives Success".
        for (const std::string& line : f.expected)
            expected.push_back(
                scene + ": Npc (Storyloom.Behavior.Behavior): behaviorGraph: Behaviors/Faulty: " + line);
        // A faulty graph must be reported under `warnings` alone; an entry in `problems` fails the
        // case.
        EXPECT_TRUE(loaded.problems.empty());
        // Equal means the same count, order and text, so an extra or repeated warning fails too.
        EXPECT_EQ(loaded.warnings, expected);
        Runner::RunOptions options;
        options.frames = 5;
        options.readable = false;
        std::ostringstream out;
        // No trace stream is passed: only the error count matters here, and `out` serves as the
        // failure message.
        Runner::RunSummary summary = Runner::Run(*loaded.world, options, nullptr, out);
        EXPECT_EQ(summary.errors, 0u) << out.str();
        loaded.world->Quit();
    }
}

}  // namespace
