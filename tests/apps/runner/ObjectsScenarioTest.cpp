// Scenes of the objects family and of events bound in files, run through the runner at 0.02 s a
// frame; the trace is what a designer reads.
#include <gtest/gtest.h>

#include "CatalogueScenario.h"

namespace {

using Testing::RunCatalogueScenario;

// A trigger, its condition clause and the chosen list each call other lists through the events
// bound in the file: the trigger's onExecute hands its invoker on, the clause's onExecuteActions and
// the list's onFinish pass none (a constant that is no object gives none either). The entry naming
// a method Actions does not have does nothing, and loading says so.
TEST(CatalogueScenario, EventsBoundInTheFileCallOtherComponents) {
    const Testing::ScenarioRun run = RunCatalogueScenario("objects-events.scene.json", 3);
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Bell (Storyloom.Core.IgniterStart)","invoker":"Bell"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Echo (Storyloom.Core.Actions)","invoker":"Bell"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Echo (Storyloom.Core.Actions)"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Chime (Storyloom.Core.Actions)","invoker":""})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Chime (Storyloom.Core.Actions)"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Bell (Storyloom.Core.Actions)","invoker":"Bell"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Bell (Storyloom.Core.Actions)"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"After (Storyloom.Core.Actions)","invoker":""})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"After (Storyloom.Core.Actions)"})x",
    };
    EXPECT_EQ(run.trace, expected);
    const std::vector<std::string> warnings = {
        Testing::CatalogueScenario("objects-events.scene.json") +
            ": Bell (Storyloom.Core.Trigger): onExecute[1]: Storyloom.Core.Actions has no method \"Ring\" "
            "(its "
            "methods: Execute, Stop); the entry does nothing",
    };
    EXPECT_EQ(run.warnings, warnings);
}

}  // namespace
