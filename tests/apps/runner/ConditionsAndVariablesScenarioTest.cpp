// Scenes that use the general conditions, the debugging actions and variable assignment, run
// through the runner at 0.02 s a frame; the trace is what a designer reads.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SceneRun.h"
#include "SceneTrace.h"
#include "support/TempDir.h"

namespace {

std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/catalogue/" + file;
}

/// The trace lines of a run at 0.02 s a frame, without the "action.run" lines (the other lines
/// say what each action did).
std::vector<std::string> RunTrace(const std::string& scene, int frames, const std::string& input = "") {
    std::vector<std::string> lines =
        Testing::SceneTraceLines(Scenario(scene), frames, input.empty() ? "" : Scenario(input));
    std::erase_if(lines,
                  [](const std::string& l) { return l.find(R"("kind":"action.run")") != std::string::npos; });
    return lines;
}

/// "frame: message" of every log line.
std::vector<std::string> LogLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.find(R"("kind":"log")") == std::string::npos) continue;
        const size_t f = l.find("\"frame\":") + 8, m = l.find("\"message\":\"") + 11;
        out.push_back(l.substr(f, l.find(',', f) - f) + ": " + l.substr(m, l.rfind('"') - m));
    }
    return out;
}

}  // namespace

// A list started on the first frame writes every kind of value from every source into the local
// variables of Notes: the invoker's name, the player, the player's position, the invoker's (x, z),
// a Bool toggled back, a number, a colour, the first element of a list. A Vector3 written into the
// number is refused (no change); toggling the number warns and changes nothing. Then a warning of
// its own, the player's name, a break and a pause noted in the trace, a beep that does nothing.
TEST(CatalogueScenario, VariableAssignmentWritesEachValueFromEachSource) {
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Script (Storyloom.Core.IgniterStart)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Script (Storyloom.Core.Actions)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"caller","value":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"who","value":"Player"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"spot","value":[1.0,0.0,2.0]})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"ground","value":[4.0,5.0]})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"lit","value":true})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"lit","value":false})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"score","value":5})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"tint","value":[1.0,0.0,0.0,1.0]})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Notes","scope":"local","name":"first","value":"apple"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Script (Storyloom.Core.ActionVariablesToggleBool)","level":"warning","message":"ActionVariablesToggleBool: variable \"score\" holds a Number, not a Bool; it is left unchanged"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Script","level":"warning","message":"every value is in place"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Script","level":"info","message":"Player"})x",
        R"x({"frame":1,"time":0.02,"kind":"debug.break","object":"Script (Storyloom.Core.ActionDebugBreak)"})x",
        R"x({"frame":1,"time":0.02,"kind":"debug.pause","object":"Script (Storyloom.Core.ActionDebugPause)"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"Script (Storyloom.Core.Actions)"})x",
    };
    EXPECT_EQ(RunTrace("conditions-variables.scene.json", 3), expected);
}

// A list checks two conditions every frame. Space is held from frame 2 to frame 4: the default key
// condition holds only in frame 4, when it comes up. The pattern true, true, false repeats.
TEST(CatalogueScenario, ConditionsCheckedEveryFrameFollowInputAndPattern) {
    const std::vector<std::string> expected = {
        "1: pattern: true", "2: pattern: true", "3: pattern: false", "4: space released",
        "4: pattern: true", "5: pattern: true", "6: pattern: false",
    };
    EXPECT_EQ(LogLines(RunTrace("conditions-input.scene.json", 6, "conditions-input.input.json")), expected);
}

// What a loaded scene is told about the names and settings it can see: a local variable that its
// holder in the file does not have, a global without a name, a valueFrom an assignment never
// reads, a pattern with no entries, a component condition with no component, a tag no object
// has, a fixed target left empty. Correct ones say nothing.
TEST(CatalogueScenario, LoadingWarnsAboutVariablesAndSettingsThatCanNeverWork) {
    Testing::TempDir dir;
    const std::string scene = dir.File("mistakes.scene.json");
    std::ofstream(scene) << R"({ "format": 1, "objects": [
      { "id": "notes", "name": "Notes", "tag": "Enemy", "components": [
          { "type": "Storyloom.Variables.LocalVariables", "fields": { "gid": "notes", "references": ["score"] } },
          { "type": "Storyloom.Variables.MBVariable", "id": "score",
            "fields": { "variable": { "name": "score", "type": "Number" } } } ] },
      { "name": "Script", "components": [
          { "type": "Storyloom.Core.ActionVariablesAssignNumber",
            "fields": { "valueFrom": "Player",
                        "variable": { "variableType": "LocalVariable", "local": { "name": "scroe", "targetObject": "notes" } } } },
          { "type": "Storyloom.Core.ActionVariablesAssignNumber",
            "fields": { "variable": { "variableType": "LocalVariable", "local": { "name": "score", "targetObject": "notes" } } } },
          { "type": "Storyloom.Core.ActionVariablesAssignString",
            "fields": { "valueFrom": "Player", "variable": { "global": { "name": "title" } } } },
          { "type": "Storyloom.Core.ActionVariablesToggleBool" },
          { "type": "Storyloom.Core.ConditionPattern", "fields": { "pattern": [] } },
          { "type": "Storyloom.Core.ConditionPattern" },
          { "type": "Storyloom.Core.ConditionEnabledComponent" },
          { "type": "Storyloom.Core.ConditionTag",
            "fields": { "targetSceneObject": { "sceneObject": "notes" }, "conditionTag": "Enemey" } },
          { "type": "Storyloom.Core.ConditionTag",
            "fields": { "targetSceneObject": { "sceneObject": "notes" }, "conditionTag": "Enemy" } },
          { "type": "Storyloom.Core.ConditionRigidbody" },
          { "type": "Storyloom.Core.ConditionRigidbody", "fields": { "target": { "target": "Player" } } } ] } ] })";
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, /*echoLog=*/false);
    EXPECT_TRUE(loaded.Ok());
    const std::string at = scene + ": Script (Storyloom.Core.";
    const std::vector<std::string> expected = {
        at + "ActionVariablesAssignNumber): valueFrom: not read by this assignment, which always writes its "
             "value",
        at + "ActionVariablesAssignNumber): variable: Notes has no local variable \"scroe\"; nothing is "
             "written",
        at + "ActionVariablesToggleBool): variable: names no global variable; nothing is written",
        at + "ConditionPattern): pattern: empty; the condition is always false",
        at + "ConditionEnabledComponent): component: not set; the condition is always false",
        at + "ConditionTag): conditionTag: no object in the scene has the tag \"Enemey\", nor is it given by "
             "an ActionChangeTag; the condition is false until one has",
        at + "ConditionRigidbody): target: no object set; the condition is always true",
    };
    EXPECT_EQ(loaded.warnings, expected);
}
