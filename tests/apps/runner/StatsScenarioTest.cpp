// A fight told in a scene file: a stat divided, an attribute set past its maximum and hit, a
// poison that wears off, a condition on it and an igniter on the hit, through the storyloom program.
#include <gtest/gtest.h>

#include <sstream>

#include "RunnerProcess.h"

namespace {

TEST(StatsScenario, AFightChangesStatsAttributesAndEffectsAsTheListSays) {
    Testing::ProgramRun run =
        Testing::RunStoryloom({"run", "tests/scenarios/stats/stats.scene.json", "--frames", "90"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The log goes to standard error, the events to standard output.
    std::vector<std::string> said;
    std::istringstream err(run.err);
    for (std::string line; std::getline(err, line);) said.push_back(line);
    for (const std::string& line : run.OutLines())
        if (line.find("igniter.fired  [Pain") != std::string::npos) said.push_back(line);
    const std::vector<std::string> expected = {
        "info: [Fight (Storyloom.Stats.ActionDebugStat)] Stat strength: 2.5",  // 10 divided by 4
        // max-hp is 50 + strength * 5; a health set to 999 stops there
        "info: [Fight (Storyloom.Stats.ActionDebugAttribute)] Attribute health: 62.5/62.5",
        "info: [Poisoned?] poisoned",
        "info: [Pain] ouch",  // once, for the two notifications of one hit
        "info: [Fight (Storyloom.Stats.ActionDebugAttribute)] Attribute health: 50.5/62.5",
        "info: [Poisoned?] fine",  // half a second of poison is over after the wait
        "frame    63     1.05 s  igniter.fired  [Pain (Storyloom.Stats.IgniterAttrChange)]  invoker=Hero",
    };
    EXPECT_EQ(said, expected) << run.out;
}

}  // namespace
