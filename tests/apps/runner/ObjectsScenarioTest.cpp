// Scenes of the objects family and of events bound in files, run through the runner at 0.02 s a
// frame; the trace is what a designer reads.
#include <gtest/gtest.h>

#include "SceneTrace.h"

namespace {

std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/catalogue/" + file;
}

// A catalogue scene's trace, without the "action.run" lines (the lines say what each action did),
// and its load's warnings.
Testing::SceneTrace RunScenario(const std::string& scene, int frames, const std::string& input = "") {
    Testing::SceneTrace run =
        Testing::RunSceneTrace(Scenario(scene), frames, input.empty() ? "" : Scenario(input));
    std::erase_if(run.lines,
                  [](const std::string& l) { return l.find(R"("kind":"action.run")") != std::string::npos; });
    return run;
}

// A trigger, its condition clause and the chosen list each call other lists through the events
// bound in the file: the trigger's onExecute hands its invoker on, the clause's onExecuteActions and
// the list's onFinish pass none (a constant that is no object gives none either). The entry naming
// a method Actions does not have does nothing, and loading says so.
TEST(CatalogueScenario, EventsBoundInTheFileCallOtherComponents) {
    const Testing::SceneTrace run = RunScenario("objects-events.scene.json", 3);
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
    EXPECT_EQ(run.lines, expected);
    const std::vector<std::string> warnings = {
        Scenario("objects-events.scene.json") +
            ": Bell (Storyloom.Core.Trigger): onExecute[1]: Storyloom.Core.Actions has no method \"Ring\" "
            "(its "
            "methods: Execute, Stop); the entry does nothing",
    };
    EXPECT_EQ(run.warnings, warnings);
}

// A house set in order by one list: the door shut and tagged, the window opened, the hall given one
// light (a second unique one is not added) and dimmed, the chest copied to a spot; a bell rung by
// message, a gong through a callback list, an alarm's trigger run and a named event heard by the
// porter, each with the house as invoker where one is handed on. A condition clause confirms the
// state; the original chest is destroyed and its copy, held by a variable, lives on.
TEST(CatalogueScenario, ObjectsAndComponentsChangeAsTheListSays) {
    const Testing::SceneTrace run = RunScenario("objects.scene.json", 3);
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"House (Storyloom.Core.IgniterStart)","invoker":"House"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"House (Storyloom.Core.Actions)","invoker":"House"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"copy","value":"Chest"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Bell (Storyloom.Core.Actions)","invoker":""})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Bell","level":"info","message":"ding"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Bell (Storyloom.Core.Actions)"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Gong (Storyloom.Core.Actions)","invoker":""})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Gong","level":"info","message":"bong"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Gong (Storyloom.Core.Actions)"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Alarm (Storyloom.Core.Actions)","invoker":"House"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Alarm","level":"info","message":"House"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Alarm (Storyloom.Core.Actions)"})x",
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Porter (Storyloom.Core.IgniterEventReceive)","invoker":"House"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Porter (Storyloom.Core.Actions)","invoker":"House"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Porter","level":"info","message":"the porter heard it"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Porter (Storyloom.Core.Actions)"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Check","level":"info","message":"the door is shut and locked, the window open, the chest copied"})x",
        R"x({"frame":2,"time":0.04,"kind":"log","object":"House","level":"info","message":"Chest"})x",
        R"x({"frame":2,"time":0.04,"kind":"list.finished","object":"House (Storyloom.Core.Actions)"})x",
    };
    EXPECT_EQ(run.lines, expected);
    EXPECT_TRUE(run.warnings.empty()) << run.warnings.front();
}

// A button on a canvas, selected by the first frame's list, driven by scripted input: the
// pointer moves over it, a right click does nothing, a left click runs the door's list with the
// button as invoker, and Return submits the selected button to the same effect.
TEST(CatalogueScenario, AButtonRunsItsListOnALeftClickAndOnSubmit) {
    const Testing::SceneTrace run = RunScenario("objects-button.scene.json", 12, "objects-button.input.json");
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Setup (Storyloom.Core.IgniterStart)","invoker":"Setup"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Setup (Storyloom.Core.Actions)","invoker":"Setup"})x",
        R"x({"frame":1,"time":0.02,"kind":"ui.select","object":"Canvas/Open"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Setup (Storyloom.Core.Actions)"})x",
        R"x({"frame":2,"time":0.04,"kind":"input.mouse_move","object":"","x":100,"y":100})x",
        R"x({"frame":3,"time":0.06,"kind":"input.key_down","object":"","key":"Mouse1"})x",
        R"x({"frame":4,"time":0.08,"kind":"input.key_up","object":"","key":"Mouse1"})x",
        R"x({"frame":6,"time":0.12,"kind":"input.key_down","object":"","key":"Mouse0"})x",
        R"x({"frame":7,"time":0.14,"kind":"input.key_up","object":"","key":"Mouse0"})x",
        R"x({"frame":7,"time":0.14,"kind":"list.started","object":"Door (Storyloom.Core.Actions)","invoker":"Open"})x",
        R"x({"frame":7,"time":0.14,"kind":"log","object":"Door","level":"info","message":"Open"})x",
        R"x({"frame":7,"time":0.14,"kind":"list.finished","object":"Door (Storyloom.Core.Actions)"})x",
        R"x({"frame":10,"time":0.19999999,"kind":"input.key_down","object":"","key":"Return"})x",
        R"x({"frame":10,"time":0.19999999,"kind":"list.started","object":"Door (Storyloom.Core.Actions)","invoker":"Open"})x",
        R"x({"frame":10,"time":0.19999999,"kind":"log","object":"Door","level":"info","message":"Open"})x",
        R"x({"frame":10,"time":0.19999999,"kind":"list.finished","object":"Door (Storyloom.Core.Actions)"})x",
        R"x({"frame":11,"time":0.22,"kind":"input.key_up","object":"","key":"Return"})x",
    };
    EXPECT_EQ(run.lines, expected);
    EXPECT_TRUE(run.warnings.empty()) << run.warnings.front();
}

}  // namespace
