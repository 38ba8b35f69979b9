// Callback lists written in scene and template files: each entry calls a registered method of a
// target object's components of one type, with its own constant or the invoking argument; a copy
// calls into the copy; loading checks what a designer can get wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/assets/Instantiate.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneLoader.h"
#include "platform/assets/SceneWriter.h"
#include "platform/assets/Template.h"
#include "platform/reflect/CallbackList.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Engine;

// Every call any receiver heard, as "object.type.method(argument)".
std::vector<std::string>& Heard() {
    // One list is shared by all receivers and outlives each test, so it has to be cleared before a
    // test compares it.
    static std::vector<std::string> heard;
    return heard;
}

// Has one method that takes the argument and one that does not, so the lists can be tried with
// both kinds.
struct Lamp : Component {
    void SetLevel(const Value& level) {
        // The type is written as fixed text, so a DimmerLamp also records itself as "Lamp". Two
        // objects with the same name cannot be told apart in the list.
        Heard().push_back(GetSceneObject()->name + ".Lamp.SetLevel(" + level.ToString() + ")");
    }
    void Blink() { Heard().push_back(GetSceneObject()->name + ".Lamp.Blink"); }
};
struct DimmerLamp : Lamp {};
// Answers the same method name: an entry naming Lamp never calls it.
struct Bell : Component {
    void Blink() { Heard().push_back(GetSceneObject()->name + ".Bell.Blink"); }
};
struct Switch : Component {
    CallbackList onFlip;
};
// A registered type that is not a component. It lets an entry name a type that exists but cannot
// be called on an object.
struct Recipe {
    int servings = 1;
};

const TypeRegistrar<Lamp, Component> kLamp("Test.Lamp", [](auto& t) {
    // The order of registration shows: the warning about an unknown method lists SetLevel and then
    // Blink.
    t.Message("SetLevel", &Lamp::SetLevel);
    t.Message("Blink", &Lamp::Blink);
});
// Registers no methods of its own. Entries that name Test.Lamp reach it through its base type.
const TypeRegistrar<DimmerLamp, Lamp> kDimmer("Test.DimmerLamp", [](auto&) {});
const TypeRegistrar<Bell, Component> kBell("Test.Bell", [](auto& t) { t.Message("Blink", &Bell::Blink); });
const TypeRegistrar<Switch, Component> kSwitch("Test.Switch", [](auto& t) {
    t.Field("onFlip", &Switch::onFlip);
    // The list is examined when CheckComponents runs, not while the scene is read, so a load can
    // succeed without problems and still have warnings to give.
    t.Check([](const Switch& s, Problems& out) { CheckCallbacks(s.onFlip, "onFlip", out); });
});
const TypeRegistrar<Recipe> kRecipe("Test.Recipe", [](auto& t) { t.Field("servings", &Recipe::servings); });

// Entries 0 to 4 can be called and entries 5 to 9 cannot, each for a different reason. Entry 1 and
// entry 2 leave out the argument, so they get whatever Invoke is given. The tests refer to entries
// by index, so a new one belongs at the end.
const char* kRoom = R"({"objects": [
  {"name": "Switch", "components": [{"type": "Test.Switch", "fields": {"onFlip": [
     {"target": "Hall", "component": "Test.Lamp", "method": "SetLevel", "argument": 0.5},
     {"target": "Hall", "component": "Test.Lamp", "method": "SetLevel"},
     {"target": "Hall", "component": "Test.Lamp", "method": "Blink"},
     {"target": "Hall", "component": "Test.Lamp", "method": "SetLevel", "argument": [1, 2, 3]},
     {"target": "Hall", "component": "Test.Lamp", "method": "SetLevel", "argument": "warm"},
     {"target": "Hall", "component": "Test.Lamp", "method": "Explode"},
     {"target": "Hall", "component": "Test.Lamps", "method": "Blink"},
     {"target": "Hall", "component": "Test.Recipe", "method": "Blink"},
     {"target": null, "component": "Test.Lamp", "method": "Blink"},
     {"target": "Switch", "component": "Test.Lamp", "method": "Blink"}]}}]},
  {"name": "Hall", "components": [{"type": "Test.Bell"}, {"type": "Test.Lamp"}, {"type": "Test.DimmerLamp"}]}
]})";

class CallbackLists : public Testing::TestWorld {
protected:
    CallbackLists() { Heard().clear(); }
    // Problems are added to the caller's list. Without a scene in into, the objects go to the
    // fixture's own scene.
    Result<LoadedObjects> Load(const std::string& text, Problems& problems, Scene* into = nullptr) {
        return SceneLoader(nullptr).LoadText(*world, into ? *into : scene, text, "room.json", problems);
    }
    // Expects the first root object to carry the Switch and does not check for it, so use it only
    // after a load that put one there.
    Switch& SwitchIn(const Scene& s) { return *s.RootObjects()[0]->GetComponent<Switch>(); }

    Scene& scene = world->CreateScene("Room");
};

TEST_F(CallbackLists, EachEntryCallsItsMethodOnTheTargetsComponentsOfItsType) {
    Problems problems;
    ASSERT_TRUE(Load(kRoom, problems));
    // Five callable entries reach two lamps each, which gives ten lines. The argument "flipped"
    // shows up only for entry 1, since the others have a constant of their own or call Blink,
    // which takes none.
    SwitchIn(scene).onFlip.Invoke(Value("flipped"));
    // Lamp and the DimmerLamp that derives from it are called, the Bell never; entries that name
    // nothing callable do nothing.
    const std::vector<std::string> expected = {
        "Hall.Lamp.SetLevel(0.5)",
        "Hall.Lamp.SetLevel(0.5)",
        "Hall.Lamp.SetLevel(flipped)",
        "Hall.Lamp.SetLevel(flipped)",
        "Hall.Lamp.Blink",
        "Hall.Lamp.Blink",
        "Hall.Lamp.SetLevel((1, 2, 3))",
        "Hall.Lamp.SetLevel((1, 2, 3))",
        "Hall.Lamp.SetLevel(warm)",
        "Hall.Lamp.SetLevel(warm)",
    };
    EXPECT_EQ(Heard(), expected);
    // Entries that cannot call anything are passed over silently when invoked. Telling the
    // designer about them is left to the check.
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(CallbackLists, LoadingWarnsAboutEveryEntryThatCannotCallAnything) {
    Problems problems;
    ASSERT_TRUE(Load(kRoom, problems));
    // A wrong method, type or target is no loading error. The five warnings come from
    // CheckComponents below.
    EXPECT_TRUE(problems.empty()) << problems.front();
    const std::vector<std::string> expected = {
        "Switch (Test.Switch): onFlip[5]: Test.Lamp has no method \"Explode\" (its methods: SetLevel, "
        "Blink); the entry "
        "does nothing",
        "Switch (Test.Switch): onFlip[6]: unknown component type \"Test.Lamps\"; the entry does nothing",
        "Switch (Test.Switch): onFlip[7]: \"Test.Recipe\" is a record type, not a component type; the entry "
        "does "
        "nothing",
        "Switch (Test.Switch): onFlip[8]: no target object; the entry does nothing",
        "Switch (Test.Switch): onFlip[9]: the target Switch has no Test.Lamp; the entry does nothing",
    };
    EXPECT_EQ(CheckComponents(world->AllObjects()), expected);
}

TEST_F(CallbackLists, ArgumentsOfAnotherKindAreRefusedByName) {
    Problems problems;
    // The load itself succeeds even though three arguments are refused, so one bad argument does
    // not cost the designer the whole scene.
    ASSERT_TRUE(
        Load(R"({"objects": [{"name": "Switch", "components": [{"type": "Test.Switch", "fields": {"onFlip": [
        {"target": "Switch", "component": "Test.Lamp", "method": "Blink", "argument": {"level": 1}},
        {"target": "Switch", "component": "Test.Lamp", "method": "Blink", "argument": [1, 2, 3, 4, 5]},
        {"target": "Switch", "component": "Test.Lamp", "method": "Blink", "argument": 1e300}]}}]}]})",
             problems));
    const std::string shape =
        "null, a boolean, a number, a string, or 2, 3 or 4 numbers (a 2-vector, a 3-vector, a colour)";
    const std::vector<std::string> expected = {
        "room.json: Switch: Test.Switch.onFlip[0].argument: expected " + shape + ", got an object",
        "room.json: Switch: Test.Switch.onFlip[1].argument: expected " + shape + ", got an array",
        "room.json: Switch: Test.Switch.onFlip[2].argument: the number 1e+300 does not fit a float (the "
        "largest is "
        "about 3.4e38)",
    };
    // That Switch has no Lamp is not mentioned here, because the loader reports only the form of
    // the arguments.
    EXPECT_EQ(problems, expected);
}

TEST_F(CallbackLists, WrittenListsLoadBackToTheSameCalls) {
    Problems problems;
    ASSERT_TRUE(Load(kRoom, problems));
    // A colour and a boolean are set in memory because the room's text has neither, so the round
    // trip covers them along with the number, the vector and the string.
    SwitchIn(scene).onFlip[1].argument = Value(Color(1, 0, 0, 1));
    SwitchIn(scene).onFlip[2].argument = Value(true);
    Result<std::string> first = SceneWriter::Write(scene, problems);
    ASSERT_TRUE(first && problems.empty()) << (problems.empty() ? first.Error() : problems.front());

    Scene& again = world->CreateScene("Again");
    ASSERT_TRUE(Load(*first, problems, &again));
    EXPECT_TRUE(problems.empty()) << problems.front();
    // Writing the reloaded scene must give the same text, so nothing is lost or reordered on the
    // way through the file.
    EXPECT_EQ(SceneWriter::Write(again, problems).ValueOr({}), *first);
    const CallbackList& copy = SwitchIn(again).onFlip;
    // All ten entries survive, including the five that call nothing, so saving a scene does not
    // throw away a designer's unfinished work.
    ASSERT_EQ(copy.size(), 10u);
    // Both scenes live in one world and each has a Hall. The target must be the one in the scene
    // just loaded, not its namesake in the first.
    EXPECT_EQ(copy[0].target.Get(), again.RootObjects()[1]);
    EXPECT_EQ(copy[0].argument, Value(0.5f));
    EXPECT_EQ(copy[1].argument, Value(Color(1, 0, 0, 1)));
    EXPECT_EQ(copy[2].argument, Value(true));
    EXPECT_EQ(copy[3].argument, Value(glm::vec3(1, 2, 3)));
    EXPECT_EQ(copy[4].argument, Value("warm"));
}

TEST_F(CallbackLists, CopiesCallIntoTheCopyAndOutsideTargetsStay) {
    SceneObject* outside = Make("Porch");
    outside->AddComponent<Lamp>();
    SceneObject* room = Make("Room");
    SceneObject* desk = Make("Desk", &room->GetTransform());
    desk->AddComponent<Lamp>();
    auto* flip = room->AddComponent<Switch>();
    // One target lies inside the object to be copied and one outside it. The copy must point at
    // its own desk but keep the same porch.
    flip->onFlip = {{desk, "Test.Lamp", "Blink", {}}, {outside, "Test.Lamp", "Blink", {}}};

    SceneObject* copy = Instantiate(*room);
    ASSERT_NE(copy, nullptr);
    // The copied desk is renamed so that the record can tell it from the original. A call that
    // went to the original would be heard as "Desk".
    copy->GetTransform().GetChild(0)->GetSceneObject().name = "CopiedDesk";
    copy->GetComponent<Switch>()->onFlip.Invoke();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"CopiedDesk.Lamp.Blink", "Porch.Lamp.Blink"}));

    Testing::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Templates");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the template is loaded from it.
    std::ofstream(dir.Path() / "Templates/Room.json") << R"({"type": "Engine.Template", "objects": [
        {"name": "Room", "components": [{"type": "Test.Switch", "fields": {"onFlip": [
           {"target": "Room/Desk", "component": "Test.Lamp", "method": "SetLevel", "argument": 2}]}}],
         "children": [{"name": "Desk", "components": [{"type": "Test.Lamp"}]}]}]})";
    Resources resources(dir.Path());
    auto tmpl = resources.Load<Template>("Templates/Room");
    ASSERT_NE(tmpl, nullptr);
    SceneObject* a = Instantiate(*tmpl);
    SceneObject* b = Instantiate(*tmpl);
    ASSERT_TRUE(a && b);
    // Both instances come from one template and have equal names, so one desk is renamed to show
    // which instance each call went into.
    b->GetTransform().GetChild(0)->GetSceneObject().name = "OtherDesk";
    Heard().clear();
    a->GetComponent<Switch>()->onFlip.Invoke();
    b->GetComponent<Switch>()->onFlip.Invoke();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Desk.Lamp.SetLevel(2)", "OtherDesk.Lamp.SetLevel(2)"}));
}

// A callee may change the list it is called from or destroy its own target: the run goes on with
// what is left and does not touch freed memory.
struct Rewirer : Component {
    Ref<Switch> source;
    void Grow() {
        Heard().push_back("Grow");
        // Adding an entry can move the list's storage while Invoke is still going through it, and
        // the shrink that follows can move it again. Invoke therefore cannot keep a reference to
        // an entry across a call.
        source->onFlip.push_back({GetSceneObject(), "Test.Rewirer", "Grow", {}});
        source->onFlip.shrink_to_fit();
    }
    void Clear() {
        Heard().push_back("Clear");
        source->onFlip.clear();
        // Clearing a vector keeps its memory, so the shrink asks for that to be given back too,
        // while the entry being called came from it.
        source->onFlip.shrink_to_fit();
    }
};
const TypeRegistrar<Rewirer, Component> kRewirer("Test.Rewirer", [](auto& t) {
    t.Message("Grow", &Rewirer::Grow);
    t.Message("Clear", &Rewirer::Clear);
});

TEST_F(CallbackLists, ACalleeThatChangesTheListEndsOrDefersWhatItChanged) {
    SceneObject* o = Make("Wiring");
    auto* s = o->AddComponent<Switch>();
    auto* r = o->AddComponent<Rewirer>();
    r->source = s;
    s->onFlip = {{o, "Test.Rewirer", "Grow", {}}, {o, "Test.Rewirer", "Grow", {}}};
    EXPECT_EQ(s->onFlip.Invoke(), 2);  // the entries added meanwhile wait for the next call
    // Two entries were called and each added one, so the list holds four although only two calls
    // were counted.
    EXPECT_EQ(s->onFlip.size(), 4u);
    // The text is long so that it is held on the heap and freed with its entry when Clear runs, in
    // the middle of the call it was passed to.
    s->onFlip = {{o, "Test.Rewirer", "Clear", {"long enough to live outside the string's own buffer"}},
                 {o, "Test.Rewirer", "Grow", {}}};
    // The first entry empties the list, so the Grow behind it no longer exists and only one call
    // is counted.
    EXPECT_EQ(s->onFlip.Invoke(), 1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Grow", "Grow", "Clear"}));
}

}  // namespace
