// The debugging actions run through a real action list: what reaches the log and the trace.
#include <gtest/gtest.h>

#include "../TestActions.h"
#include "storyloom/core/catalogue/ActionsDebug.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;

namespace {

// Tests add actions with Add and execute them once with Run. The two outputs are collected apart:
// Run returns the log lines, while `traced` fills through the sink during the run.
class ActionsDebug : public Testing::TestWorld {
public:
    void SetUp() override {
        // Each event becomes one string, its kind, a space, then its object. Set before the list
        // exists, so events from the list's creation on can land here as well.
        world->GetTrace().SetSink(
            [this](const Engine::TraceEvent& e) { traced.push_back(e.kind + " " + e.object); });
        lever = Make("Lever");
        actions = Testing::MakeActions(*world, "Debug");
    }
    template <class A>
    A& Add() {
        return *Testing::AddAction<A>(*actions);
    }
    /// Runs the list with the lever as invoker; "level [object] message" of each log line.
    std::vector<std::string> Run() {
        // Drops what was logged before the run, so the returned lines belong to this execution
        // alone.
        log.Clear();
        actions->ExecuteWithTarget(lever);
        RunFrames(1);
        std::vector<std::string> lines;
        for (const Engine::LogEntry& e : log.Entries())
            lines.push_back(std::string(Engine::ToString(e.level)) + " [" + e.object + "] " + e.message);
        return lines;
    }

    Engine::SceneObject* lever;
    Actions* actions;
    std::vector<std::string> traced;
};

TEST_F(ActionsDebug, MessagesGoToTheLogAtTheirLevelNamingTheListsObject) {
    using L = ActionDebugMessage::LogType;
    Add<ActionDebugMessage>();  // the defaults
    for (auto [level, text] :
         {std::pair{L::WARNING, "the bridge is out"}, std::pair{L::ERROR, "no way across"}}) {
        // Each pass appends a new action, so the expected lines follow the order of adding.
        auto& m = Add<ActionDebugMessage>();
        m.logType = level;
        m.message = text;
    }
    Add<ActionDebugName>();  // the invoker's name
    auto& nobody = Add<ActionDebugName>();
    // Five actions are added but four lines expected: an unresolved target logs no line, not even
    // an empty name.
    nobody._object = TargetSceneObject(TargetSceneObject::Target::Player);  // no player: nothing
    EXPECT_EQ(Run(),
              (std::vector<std::string>{"info [Debug] debug message", "warning [Debug] the bridge is out",
                                        "error [Debug] no way across", "info [Debug] Lever"}));
}

TEST_F(ActionsDebug, BreakAndPauseAreNotedInTheTraceAndTheRunGoesOn) {
    Add<ActionDebugBreak>();
    // The disabled action is skipped: two breaks in the list, but one "debug.break" in the trace.
    Add<ActionDebugBreak>().isEnabled = false;
    Add<ActionDebugPause>();
    Add<ActionDebugBeep>();
    Add<ActionDebugMessage>().message = "still running";
    EXPECT_EQ(Run(), (std::vector<std::string>{"info [Debug] still running"}));
    std::vector<std::string> noted;
    // `rfind` with position 0 matches only at the start, so this keeps the events whose kind
    // begins with "debug." and drops the rest.
    for (const std::string& t : traced)
        if (t.rfind("debug.", 0) == 0) noted.push_back(t);
    EXPECT_EQ(noted, (std::vector<std::string>{"debug.break Debug (Storyloom.Core.ActionDebugBreak)",
                                               "debug.pause Debug (Storyloom.Core.ActionDebugPause)"}));
}

}  // namespace
