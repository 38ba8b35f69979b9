// The designer's catalogue (`storyloom types`) and what loading a scene says about fields: run-time
// state is listed nowhere and refused by name; a number outside its range is reported with its unit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Runner.h"
#include "SceneRun.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/TempDir.h"

namespace {

// Captures the catalogue as one string, so that the tests can look for whole lines in it,
// indentation and line ends included.
std::string Catalogue() {
    std::ostringstream out;
    Runner::WriteCatalogue(out);
    return out.str();
}

TEST(Catalogue, ListsNoRunTimeStateAndShowsUnitsAndRanges) {
    // Every type registered once, beside its class, with registered bases and field types.
    const std::vector<std::string> problems = Engine::TypeRegistry::LinkProblems();
    // The message after << is evaluated only when the expectation fails, which is when the list is
    // not empty, so front() has an element to return.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const std::string catalogue = Catalogue();
    // Each name is searched with four spaces before it and a colon after it, so it matches a
    // field's own line and not part of a longer name: "downTime:" alone would also be found in
    // "countdownTime:".
    for (const char* state : {"isExecuting:", "executingIndex:", "cancelExecution:", "forceStop:", "actionsComplete:",
                              "isDestroyed:", "exitingApplication:", "isExitingApplication:", "downTime:",
                              "isPressing:", "isMouseOver:", "lastClickTime:", "playerInside:", "startTime:",
                              "hasBeenExecuted:", "iterateTime:"})
        EXPECT_EQ(catalogue.find(std::string("    ") + state), std::string::npos) << state;
    // Each text runs to the line end, so anything added after the range, or after the default of a
    // field that has none, fails the test. A changed default, unit or range in one of these
    // classes has to be changed here too.
    for (const char* line : {"    waitTime: float = 0  (at least 0 seconds)\n",
                             "    holdTime: float = 0.5  (at least 0 seconds)\n",
                             "    minDistanceToPlayer: float = 5  (at least 0 world units)\n",
                             "    slopeLimit: float = 45  (from 0 to 180 degrees)\n",
                             "    actions: array<Ref<Storyloom.Core.IAction>> = []\n"})
        EXPECT_NE(catalogue.find(line), std::string::npos) << line;
    EXPECT_NE(catalogue.find("Storyloom.Core.ActionWait  (component, base Storyloom.Core.IAction)\n"
                             "    Waits a number of seconds of game time.\n"),
              std::string::npos);
}

// A designer picks actions and conditions from the catalogue by what they do: each one that a scene
// can use says so in one line.
TEST(Catalogue, EveryActionAndConditionSaysWhatItDoes) {
    const Engine::TypeInfo* action = Engine::TypeRegistry::Find("Storyloom.Core.IAction");
    const Engine::TypeInfo* condition = Engine::TypeRegistry::Find("Storyloom.Core.ICondition");
    // A base that was not found would match no type in the loop below, and its actions or
    // conditions would go unchecked while the test passed.
    ASSERT_TRUE(action && condition);
    for (const Engine::TypeInfo* type : Engine::TypeRegistry::AllTypes()) {
        // Abstract types cannot be placed in a scene. rfind with position 0 matches only at the
        // start of the name, so types registered by tests, such as "Test.LockedDoor", are passed
        // over.
        if (type->IsAbstract() || type->Name().rfind("Storyloom.", 0) != 0) continue;
        bool isStep = false;
        // The walk starts at the type's base and climbs until it meets one of the two or runs out,
        // so a type several levels below IAction counts as well.
        for (const Engine::TypeInfo* b = type->Base(); b && !isStep; b = b->Base()) isStep = b == action || b == condition;
        if (isStep) {
            EXPECT_FALSE(type->Summary().empty()) << type->Name() << " has no summary";
        }
    }
}

// A type's own check says what loading alone cannot see; a derived type runs its base's check first.
struct TimedDoor : Engine::Component {
    // With the defaults the check below finds nothing, since 0 is not above 10. A scene that sets
    // only delay to 20 breaks it.
    float delay = 0, timeout = 10;
};
// The key starts empty, so a scene that leaves it out is reported.
struct LockedDoor : TimedDoor {
    std::string key;
};
// Registrars at namespace scope run before main, and those of one source file run from top to
// bottom, so TimedDoor is registered before the type derived from it. Both types are then in the
// registry for every test of this program, including the one that looks for link problems.
const Engine::TypeRegistrar<TimedDoor, Engine::Component> kTimedDoor("Test.TimedDoor", [](auto& t) {
    t.Field("delay", &TimedDoor::delay);
    t.Field("timeout", &TimedDoor::timeout);
    // A check adds only the field and the reason. The scene path, the object and the type are put
    // in front when the scene is loaded.
    t.Check([](const TimedDoor& door, Engine::Problems& out) {
        if (door.delay > door.timeout) out.push_back("delay: longer than timeout, so it never opens");
    });
});
// Only the key is checked here; the delay is left to the check of TimedDoor, which also runs for a
// LockedDoor.
const Engine::TypeRegistrar<LockedDoor, TimedDoor> kLockedDoor("Test.LockedDoor", [](auto& t) {
    t.Field("key", &LockedDoor::key);
    t.Check([](const LockedDoor& door, Engine::Problems& out) {
        if (door.key.empty()) out.push_back("key: empty, so no key opens it");
    });
});

// "Good" must give no line at all, and "Bad" one from each check, the base's first. Both lines
// name Test.LockedDoor, the type of the component, even where the base's check found the mistake.
TEST(Catalogue, ALoadedSceneIsToldWhatEachTypesCheckFinds) {
    Testing::TempDir dir;
    const std::string scene = dir.File("doors.scene.json");
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before the loader opens the file. A named stream would have to be closed first.
    std::ofstream(scene) << R"({"format": 1, "objects": [
        {"name": "Good", "components": [{"type": "Test.LockedDoor", "fields": {"key": "brass"}}]},
        {"name": "Bad", "components": [{"type": "Test.LockedDoor", "fields": {"delay": 20}}]}]})";
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, /*echoLog=*/false);
    EXPECT_TRUE(loaded.Ok());
    const std::vector<std::string> expected = {
        scene + ": Bad (Test.LockedDoor): delay: longer than timeout, so it never opens",
        scene + ": Bad (Test.LockedDoor): key: empty, so no key opens it",
    };
    EXPECT_EQ(loaded.warnings, expected);
}

// Refused fields are reported in problems, unlike the findings of a type's check, which go to
// warnings.
TEST(Catalogue, ASceneThatSetsRunTimeStateOrLeavesARangeIsToldWhichFieldAndWhy) {
    Testing::TempDir dir;
    const std::string scene = dir.File("state.scene.json");
    std::ofstream(scene) << R"({"format": 1, "objects": [{"name": "Waiter", "components": [
        {"type": "Storyloom.Core.IActionsList", "fields": {"actions": ["wait"], "isExecuting": true}},
        {"type": "Storyloom.Core.ActionWait", "id": "wait", "fields": {"waitTime": -2, "forceStop": true}}]}]})";
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, /*echoLog=*/false);
    // The lines follow the scene text: component by component, and within ActionWait waitTime
    // before forceStop. The "actions" field beside isExecuting is valid and gives no line, so one
    // refused field does not spoil its neighbours.
    const std::vector<std::string> expected = {
        scene + ": Waiter: Storyloom.Core.IActionsList.isExecuting: run-time state of Storyloom.Core.IActionsList, "
                "set while the game runs; a file cannot set it (skipped)",
        scene + ": Waiter: Storyloom.Core.ActionWait.waitTime: the value -2 is out of range (at least 0 seconds); "
                "the field keeps its default",
        scene + ": Waiter: Storyloom.Core.ActionWait.forceStop: run-time state of Storyloom.Core.ActionWait, set "
                "while the game runs; a file cannot set it (skipped)",
    };
    EXPECT_EQ(loaded.problems, expected);
}

}  // namespace

namespace {

// The igniter fired in a two-frame run of `scene` on `platform`, as "frame:object", and the load's warnings.
std::pair<std::vector<std::string>, std::vector<std::string>> FiredOn(const std::string& scene,
                                                                      Storyloom::Core::Platforms platform) {
    // The scene is loaded afresh on each call, so an igniter added for one platform is not there
    // for the next.
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, "", 0, false, platform);
    EXPECT_TRUE(loaded.Ok());
    Runner::RunOptions options;
    options.frames = 2;
    std::ostringstream trace, out;
    Runner::Run(*loaded.world, options, &trace, out);
    std::vector<std::string> fired;
    std::istringstream in(trace.str());
    // The part kept starts at the "object" key, which cuts off frame and time: callers compare
    // which igniter fired and for whom, not when.
    for (std::string l; std::getline(in, l);)
        if (l.find("\"kind\":\"igniter.fired\"") != std::string::npos)
            fired.push_back(l.substr(l.find("\"object\":")));
    return {fired, loaded.warnings};
}

}  // namespace

// One trigger with an igniter for Mobile and another for Desktop: the run's platform picks one, and
// a platform with neither falls back to a first-frame IgniterStart with a warning naming the trigger.
TEST(Platform, TheRunsPlatformPicksTheTriggersIgniter) {
    // Key 1 leads to "phone" and key 3 to "desk". Both igniters are disabled in the file, so one
    // that fires has been picked for the platform of the run.
    Testing::TempDir dir;
    const std::string scene = dir.File("platforms.scene.json");
    std::ofstream(scene) << R"({"format": 1, "objects": [
        {"name": "Door", "components": [{"type": "Storyloom.Core.Trigger",
                                         "fields": {"igniters": {"keys": [1, 3], "values": ["phone", "desk"]}}}]},
        {"name": "Phone", "components": [{"type": "Storyloom.Core.IgniterStart", "id": "phone", "enabled": false}]},
        {"name": "Desk", "components": [{"type": "Storyloom.Core.IgniterStart", "id": "desk", "enabled": false}]}]})";
    struct Case {
        Storyloom::Core::Platforms platform;
        const char* fired;
        std::vector<std::string> warnings;
    };
    // Editor is 0, and the trigger has neither key 0 nor key -1, so the added igniter sits on the
    // trigger's own object and "Door" is both object and invoker.
    const Case cases[] = {
        {Storyloom::Core::Platforms::Desktop,
         R"x("object":"Desk (Storyloom.Core.IgniterStart)","invoker":"Desk"})x",
         {}},
        {Storyloom::Core::Platforms::Mobile,
         R"x("object":"Phone (Storyloom.Core.IgniterStart)","invoker":"Phone"})x",
         {}},
        {Storyloom::Core::Platforms::Editor,
         R"x("object":"Door (Storyloom.Core.IgniterStart)","invoker":"Door"})x",
         {scene +
          ": Door (Storyloom.Core.Trigger): has no igniter for Editor (0) nor one for every platform (-1), "
          "so an IgniterStart was added: it runs on its first frame"}},
    };
    for (const Case& c : cases) {
        auto [fired, warnings] = FiredOn(scene, c.platform);
        // Comparing with a list of one also fails when both igniters fire, or when one fires again
        // in the second frame.
        EXPECT_EQ(fired, std::vector<std::string>{c.fired});
        EXPECT_EQ(warnings, c.warnings);
    }
}
