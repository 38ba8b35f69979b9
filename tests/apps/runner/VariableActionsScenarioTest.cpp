// A scene that counts its visits, computes, draws random numbers, branches on a number, picks the
// nearest guard post and walks the patrol, run through the runner at 0.02 s a frame; and a scene
// with the mistakes a designer makes in these actions, as `storyloom validate` shows them.
#include <gtest/gtest.h>

#include "SceneRun.h"
#include "SceneTrace.h"

namespace {

std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/variables/actions/" + file;
}

/// The trace without the "action.run" lines (the other lines say what each action did).
std::vector<std::string> WithoutActionRuns(std::vector<std::string> lines) {
    std::erase_if(lines,
                  [](const std::string& l) { return l.find(R"("kind":"action.run")") != std::string::npos; });
    return lines;
}

}  // namespace

// Two visits, 2 × 10 + 1 = 21, 1 / 0 (an infinity, which JSON writes as null), a text that takes
// no subtraction, a die from 1 to 6 and a chance in [0, 1] from seed 0, the branch for the second
// visit, the nearest post (East, 2 m away), the patrol one post after the other (each waits
// 0.05 s, over 4 or 5 frames of 0.02 s), then every variable back to its design.
TEST(VariableActionsScenario, CountsBranchesPicksAndWalksThePatrol) {
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Script (Storyloom.Core.IgniterStart)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Script (Storyloom.Core.Actions)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"","scope":"global","name":"visits","value":1})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"","scope":"global","name":"visits","value":2})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"","scope":"global","name":"total","value":21})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"","scope":"global","name":"ratio","value":"Infinity"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Script (Storyloom.Variables.ActionVariableSubtract)","level":"warning","message":"ActionVariableSubtract: variable \"title\" holds a String, not a Number; it is left unchanged"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"","scope":"global","name":"roll","value":4})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"","scope":"global","name":"chance","value":0.5928446})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Script (Storyloom.Variables.ActionVariableDebug)","level":"info","message":"roll: 4"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Script","level":"info","message":"second visit"})x",
        R"x({"frame":2,"time":0.04,"kind":"variable.changed","object":"","scope":"global","name":"closest","value":"East"})x",
        R"x({"frame":2,"time":0.04,"kind":"log","object":"Script (Storyloom.Variables.ActionVariableDebug)","level":"info","message":"closest: East"})x",
        R"x({"frame":2,"time":0.04,"kind":"log","object":"Guard","level":"info","message":"North"})x",
        R"x({"frame":6,"time":0.12,"kind":"log","object":"Guard","level":"info","message":"East"})x",
        R"x({"frame":11,"time":0.22,"kind":"log","object":"Guard","level":"info","message":"South"})x",
        R"x({"frame":17,"time":0.34,"kind":"log","object":"Script (Storyloom.Variables.ActionVariableDebug)","level":"info","message":"visits: 0"})x",
        R"x({"frame":17,"time":0.34,"kind":"list.finished","object":"Script (Storyloom.Core.Actions)"})x",
    };
    const Testing::SceneTrace run = Testing::RunSceneTrace(Scenario("visits.scene.json"), 20);
    EXPECT_TRUE(run.warnings.empty()) << run.warnings[0];
    EXPECT_EQ(WithoutActionRuns(run.lines), expected);
    // The same seed, the same run, to the byte.
    EXPECT_EQ(Testing::SceneTraceLines(Scenario("visits.scene.json"), 20), run.lines);
}

// The hero joins the crowd at the front; the cursor steps back from the first element round to
// the last; the crowd has more than two and holds Bob. Bob is destroyed and the empty elements
// cleared in the same frame: he goes at once. The first element leaves.
TEST(VariableActionsScenario, ACrowdJoinedClearedAndLeft) {
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Script (Storyloom.Core.IgniterStart)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Script (Storyloom.Core.Actions)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.added","object":"Crowd","index":0,"value":"Hero"})x",
        R"x({"frame":1,"time":0.02,"kind":"variable.changed","object":"Crowd","scope":"local","name":"cursor","value":2})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Script","level":"info","message":"a crowd with Bob"})x",
        R"x({"frame":2,"time":0.04,"kind":"list.removed","object":"Crowd","index":2,"value":"Bob"})x",
        R"x({"frame":2,"time":0.04,"kind":"log","object":"Script","level":"info","message":"no crowd with Bob"})x",
        R"x({"frame":3,"time":0.06,"kind":"list.removed","object":"Crowd","index":0,"value":"Hero"})x",
        R"x({"frame":3,"time":0.06,"kind":"log","object":"Script","level":"info","message":"no crowd with Bob"})x",
        R"x({"frame":4,"time":0.08,"kind":"list.finished","object":"Script (Storyloom.Core.Actions)"})x",
    };
    const Testing::SceneTrace run = Testing::RunSceneTrace(Scenario("crowd.scene.json"), 10);
    EXPECT_TRUE(run.warnings.empty()) << run.warnings[0];
    EXPECT_EQ(WithoutActionRuns(run.lines), expected);
}

// Another seed draws other numbers, and again the same ones on every run with it.
TEST(VariableActionsScenario, TheSeedChoosesTheDraws) {
    const auto draws = [](uint32_t seed) {
        Runner::LoadedScene loaded = Runner::LoadSceneFile(Scenario("visits.scene.json"), "", seed, false);
        EXPECT_TRUE(loaded.Ok());
        std::vector<std::string> drawn;
        for (const std::string& line : Testing::RunTrace(*loaded.world, 2))
            if (line.find(R"("name":"roll")") != std::string::npos ||
                line.find(R"("name":"chance")") != std::string::npos)
                drawn.push_back(line.substr(line.find(R"("name")")));
        loaded.world->Quit();
        return drawn;
    };
    const std::vector<std::string> seed0 = draws(0), seed1 = draws(1);
    EXPECT_EQ(seed0, (std::vector<std::string>{R"("name":"roll","value":4})",
                                               R"("name":"chance","value":0.5928446})"}));
    ASSERT_EQ(seed1.size(), 2u);
    EXPECT_NE(seed1, seed0);
    EXPECT_EQ(draws(1), seed1);
}

TEST(VariableActionsScenario, ValidateNamesEachMistake) {
    const std::string file = Scenario("mistakes.scene.json");
    const std::vector<std::string> expected = {
        file +
            ": Script (Storyloom.Variables.ActionVariableAdd): variable: there is no global variable "
            "\"vists\"; nothing is changed",
        file +
            ": Script (Storyloom.Variables.ActionVariableMath): expression: empty; result is never changed",
        file +
            ": Script (Storyloom.Variables.ActionVariableMath): expression: \"{0} * (2 + {1}\" does not "
            "parse: Missing close parenthesis",
        file +
            ": Script (Storyloom.Variables.ActionVariableRandom): maxValue: below minValue; the number is "
            "drawn between the two",
        file +
            ": Script (Storyloom.Variables.ConditionVariableNumber): variable: names no global variable; it "
            "compares as no value",
        file +
            ": Script (Storyloom.Variables.ConditionVariableBool): comparison: only number comparisons read "
            "it; "
            "this condition tests equality",
        file +
            ": Script (Storyloom.Variables.ActionListVariableLoop): listVariables: Shelf has no list "
            "variable; nothing is done",
        file +
            ": Script (Storyloom.Variables.ActionListVariableLoop): actions: names no Actions; the loop does "
            "nothing",
        file +
            ": Script (Storyloom.Variables.ConditionListVariableCount): listVariable: names no object; the "
            "condition is false",
    };
    EXPECT_EQ(Testing::RunSceneTrace(file, 1).warnings, expected);
}
