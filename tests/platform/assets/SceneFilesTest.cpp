// Scene files, templates and data assets: a designer's file loads into live objects, every
// problem is one clear message, and what is written loads back to the same objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestTypes.h"
#include "platform/assets/Instantiate.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneLoader.h"
#include "platform/assets/SceneWriter.h"
#include "platform/assets/Template.h"
#include "platform/math/Rotation.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Engine;
using namespace AssetsTest;

// Every kind of field, references by id, by path and to assets, an action list of many types.
const char* kGoodScene = R"({"objects": [
  {"id": "front", "name": "Front", "tag": "Door", "layer": 3,
   "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [
     {"type": "Test.Door", "id": "frontDoor", "fields": {
        "locked": true, "knocks": 7, "speed": 0.25, "title": "Front door", "state": "Locked",
        "size2": [1, 3], "offset": [0, 1, 0], "extra": [1, 2, 3, 4], "swing": [0, 45, 0], "tint": [1, 0, 0, 0.5],
        "hinge": {"angle": 45, "pivot": "Front/Pivot"}, "steps": [0.5, 1],
        "hinges": [{"angle": 10}, {"angle": 20, "pivot": "front"}],
        "target": "back", "twin": "back", "onOpen": "front", "config": "Doors/Heavy"}},
     {"type": "Test.Wait", "id": "wait", "fields": {"seconds": 2}},
     {"type": "Test.Say", "id": "say", "fields": {"text": "hi"}},
     {"type": "Test.Actions", "fields": {"actions": ["wait", "say", null]}}
   ],
   "children": [{"name": "Pivot", "active": false}]},
  {"id": "back", "name": "Back", "components": [{"type": "Test.Door", "enabled": false}]}
]})";

// Makes the parent folders first, since an ofstream creates a file but not its folders. The stream
// is a temporary, so it is flushed and closed at the end of its statement and the file can be read
// as soon as this returns.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Fixture with a scene named "Level" and a resources folder inside a temporary directory. The base
// fixture supplies the world and the log that the tests look into.
class SceneFiles : public Testing::TestWorld {
protected:
    // The members exist by the time this body runs, so the folder is there to write into. The
    // Heavy asset is on disk before any test asks for it.
    SceneFiles() {
        WriteFile(dir.Path() / "res/Doors/Heavy.json",
                  R"({"type": "Test.DoorConfig", "fields": {"weight": 99, "label": "heavy"}})");
        resources = std::make_unique<Resources>(dir.Path() / "res");
    }
    // Resetting here matters because gtest calls TearDown before it destroys the fixture: left to
    // the member's destructor, the assets would outlive the base class's TearDown.
    void TearDown() override {
        resources.reset();  // assets are engine objects: they go before the World
        TestWorld::TearDown();
    }
    // A load's objects and the problems beside them.
    struct Loaded {
        // Starts as a failure, so a Loaded that was never filled in does not pass for a good load.
        Result<LoadedObjects> objects = Fail("not loaded");
        Problems problems;
        // Both halves are needed: a load with a bad field still succeeds and only adds a problem,
        // so the result alone would hide it.
        bool Ok() const { return objects && problems.empty(); }
    };
    // Loads from text, so the file name is only the label that messages start with and no such
    // file has to exist. A null scene means the fixture's own.
    Loaded Load(const std::string& text, Scene* into = nullptr, const char* file = "bad.json") {
        Loaded out;
        // The loader gets the resources here so that asset fields such as "Doors/Heavy" can be
        // resolved while the objects load.
        out.objects =
            SceneLoader(resources.get()).LoadText(*world, into ? *into : scene, text, file, out.problems);
        return out;
    }
    // Returns null both when the path finds no object and when the object has no Door.
    Door* DoorOf(const char* path) {
        SceneObject* o = world->Find(path);
        return o ? o->GetComponent<Door>() : nullptr;
    }

    // Declared before the resources, so it is destroyed after them and the folder outlasts what
    // reads from it.
    Testing::TempDir dir;
    std::unique_ptr<Resources> resources;
    // Initialised from the world, which the base class must therefore have created by the end of
    // its constructor.
    Scene& scene = world->CreateScene("Level");
};

// Loads the big scene once and checks it field by field. Most values differ from the defaults in
// TestTypes.h, so a field that was silently skipped shows up as a wrong value.
TEST_F(SceneFiles, LoadsEveryKindOfFieldAndComesAliveWithReferencesSet) {
    Loaded r = Load(kGoodScene);
    ASSERT_TRUE(r.Ok()) << r.problems.front();
    // The count includes nested objects: Front, its child Pivot and Back make 3, while only Front
    // and Back are roots.
    EXPECT_EQ(r.objects->objectCount, 3u);
    ASSERT_EQ(r.objects->roots.size(), 2u);
    SceneObject* front = world->Find("Front");
    SceneObject* back = world->Find("Back");
    ASSERT_TRUE(front && back);
    EXPECT_EQ(front->GetScene(), &scene);
    EXPECT_EQ(front->tag, "Door");
    EXPECT_EQ(front->layer, 3);
    EXPECT_EQ(front->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
    // Rotations go through a conversion from Euler angles, so they are compared by the angle
    // between them with a small tolerance. The plain numbers here, such as 0.25, are exact in a
    // float and can be compared directly.
    EXPECT_LT(Angle(front->GetTransform().LocalRotation(), Euler(0, 90, 0)), 1e-3f);
    EXPECT_FALSE(front->GetTransform().GetChild(0)->GetSceneObject().ActiveSelf());

    Door& d = *front->GetComponent<Door>();
    EXPECT_TRUE(d.locked);
    EXPECT_EQ(d.knocks, 7);
    EXPECT_EQ(d.speed, 0.25f);
    EXPECT_EQ(d.title, "Front door");
    EXPECT_EQ(d.state, DoorState::Locked);
    EXPECT_EQ(d.size2, glm::vec2(1, 3));
    EXPECT_EQ(d.extra, glm::vec4(1, 2, 3, 4));
    EXPECT_LT(Angle(d.swing, Euler(0, 45, 0)), 1e-3f);
    EXPECT_EQ(d.tint, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(d.hinge.angle, 45.0f);
    EXPECT_EQ(d.hinge.axis, glm::vec3(0, 1, 0));  // a record field the file leaves out keeps its default
    // The file gives this one as the path "Front/Pivot", which leads to the child object that has
    // no id.
    EXPECT_EQ(d.hinge.pivot.Get(), &front->GetTransform().GetChild(0)->GetSceneObject());
    EXPECT_EQ(d.steps, (std::vector<float>{0.5f, 1.0f}));
    ASSERT_EQ(d.hinges.size(), 2u);
    // A reference inside a record inside a list is resolved too, here by the id "front".
    EXPECT_EQ(d.hinges[1].pivot.Get(), front);
    EXPECT_EQ(d.target.Get(), back);
    EXPECT_EQ(d.twin.Get(),
              back->GetComponent<Door>());  // an object id names its component of the field's type
    // The file says "front", an object id. The field holds a Test.Actions, so the reference must
    // end at that component of the object.
    ASSERT_TRUE(d.onOpen);
    auto& actions = d.onOpen->actions;
    ASSERT_EQ(actions.size(), 3u);
    // The list holds references to the abstract TestAction, and components of derived types fit
    // into it by their own ids.
    EXPECT_EQ(actions[0].Get(), front->GetComponent<TestWait>());
    EXPECT_EQ(actions[1].Get(), front->GetComponent<TestSay>());
    // A null entry keeps its place in the list as an empty reference, which is why the size is 3
    // and not 2.
    EXPECT_EQ(actions[2].Get(), nullptr);
    ASSERT_TRUE(d.config);
    EXPECT_EQ(d.config->weight, 99.0f);
    EXPECT_EQ(d.config, resources->Load<DoorConfig>("Doors/Heavy"));  // cached: one object per path

    // The value tells the order: -1 would mean Awake never ran, and 3, the default of knocks,
    // would mean it ran before the fields were read.
    EXPECT_EQ(d.awakeSawKnocks, 7);  // Awake ran after the fields and references were set
    EXPECT_TRUE(d.awakeSawTarget);
    EXPECT_FALSE(back->GetComponent<Door>()->Enabled());
}

// Each case puts one bad field in front of a good one, "knocks": 5, in an otherwise valid file.
// One message must come out, and the object, its Door and the good field must still be there.
TEST_F(SceneFiles, EachBadPartGivesOneMessageNamingFileObjectAndFieldAndTheRestLoads) {
    struct Case {
        const char* what;
        std::string fields;  // Test.Door fields of object "A"
        // Only the beginning of the message: the one for a missing resource goes on with text that
        // the table leaves out.
        const char* expected;
    };
    const Case cases[] = {
        {"unknown field", R"("speeed": 2)",
         "bad.json: A: Test.Door.speeed: unknown field of Test.Door (skipped)"},
        {"wrong field type", R"("speed": "fast")",
         "bad.json: A: Test.Door.speed: expected a number, got the string \"fast\""},
        {"wrong type deep inside", R"("hinges": [{}, {"angle": true}])",
         "bad.json: A: Test.Door.hinges[1].angle: expected a number, got a boolean"},
        {"unknown enumeration name", R"("state": "Ajar")",
         "bad.json: A: Test.Door.state: unknown value \"Ajar\" of Test.DoorState (one of: Closed, Open, "
         "Locked)"},
        {"dangling object reference", R"("target": "ghost")",
         "bad.json: A: Test.Door.target: dangling reference \"ghost\": no object or component with that id "
         "or path "
         "in the file"},
        {"missing resource", R"("config": "Doors/Nope")",
         "bad.json: A: Test.Door.config: missing resource \"Doors/Nope\" (no file "},
        {"resource outside the root", R"("config": "../secret")",
         "bad.json: A: Test.Door.config: missing resource \"../secret\" (the resource path \"../secret\" may "
         "not contain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so that the root count below sees only this case's object.
        Scene& s = world->CreateScene(c.what);
        // For the case "wrong field type" the fields become {"speed": "fast", "knocks": 5}.
        std::string text = R"({"objects": [{"name": "A", "components": [{"type": "Test.Door", "fields": {)" +
                           c.fields + R"(, "knocks": 5}}]}]})";
        Loaded r = Load(text, &s);
        // On a wrong count the second problem is printed. Index 1 is valid there, because a list
        // that is neither empty nor of size 1 has at least two entries.
        ASSERT_EQ(r.problems.size(), 1u) << (r.problems.empty() ? "" : r.problems[1]);
        // rfind with position 0 can match only at the very start, so this is a "starts with" test.
        EXPECT_EQ(r.problems[0].rfind(c.expected, 0), 0u) << r.problems[0];
        ASSERT_EQ(s.RootObjects().size(), 1u);
        Door* door = s.RootObjects()[0]->GetComponent<Door>();
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->knocks, 5);  // the good fields around the bad one still load
        // 1.5 is the default: the two cases with a bad speed value or name leave it alone, and the
        // others never touch it.
        EXPECT_EQ(door->speed, 1.5f);
    }
}

// Problems of the file as a whole or of its structure. Each gives exactly one message, and the
// number of roots tells how much of the file was still loaded.
TEST_F(SceneFiles, FileLevelProblemsAreReportedAndNothingCrashes) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
        // Roots left in the scene: 0 where the whole file is refused, 1 where only a component, a
        // field or a later object is dropped.
        size_t roots;
    };
    // Positions count from 1. The truncated text is 25 characters long, so its error is at column
    // 26, just past the end; 1e400 starts at column 29 of the second line. With duplicate ids the
    // first object, A, stays, and B goes together with its child C.
    const Case cases[] = {
        {"truncated JSON", R"({"objects": [{"name": "A")", "bad.json: line 1, column 26: syntax error", 0},
        {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Test.Nope"}]}]})",
         "bad.json: A: components[0]: unknown component type \"Test.Nope\" (skipped)", 1},
        {"abstract component type",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Action"}]}]})",
         "bad.json: A: components[0]: \"Test.Action\" is abstract and cannot be created (skipped)", 1},
        {"duplicate ids",
         R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x", "children": [{"name": "C"}]}]})",
         "bad.json: B: id: duplicate id \"x\" (already used by A); this object is skipped with its children",
         1},
        {"component of the wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Test.Wait", "id": "w"}, {"type": "Test.Door", "fields": {"twin": "w"}}]}]})",
         "bad.json: A: Test.Door.twin: the component \"w\" is a Test.Wait, not a Test.Door", 1},
        {"not an object list", R"({"objects": 3})",
         "bad.json: objects: expected an array of objects, got the number 3", 0},
        {"a newer format", R"({"format": 2, "objects": [{"name": "A"}]})",
         "bad.json: format: this build reads scene format 1, not 2", 0},
        {"a format that is no number", R"({"format": "1", "objects": []})",
         "bad.json: format: this build reads scene format 1, not the string \"1\"", 0},
        {"a number past a double",
         "{\"objects\": [{\"name\": \"A\",\n \"transform\": {\"position\": [1e400, 0, 0]}}]}",
         "bad.json: line 2, column 29: the number 1e400 is too large (beyond the range of a double)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& s = world->CreateScene(c.what);
        Loaded r = Load(c.text, &s);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].rfind(c.expected, 0), 0u) << r.problems[0];
        EXPECT_EQ(s.RootObjects().size(), c.roots);
        EXPECT_TRUE(log.Contains(r.problems[0]));  // also logged
    }
    // Files that cannot be read: missing, a folder, a device (which would never end).
    std::filesystem::create_directories(dir.Path() / "folder.json");
    // The expected texts are searched for anywhere in the error, since the first two files lie in
    // a temporary folder whose path differs from run to run. Reading /dev/zero yields zero bytes
    // without end, so the kind of file has to be checked before its content is read.
    const std::pair<std::string, const char*> unreadable[] = {
        {(dir.Path() / "nope.json").string(), "nope.json: the scene file does not exist"},
        {(dir.Path() / "folder.json").string(), "folder.json: the scene file is a folder, not a file"},
        {"/dev/zero", "/dev/zero: the scene file is not a regular file"},
    };
    for (const auto& [file, expected] : unreadable) {
        Problems problems;
        // No resources are passed, as these loads fail before any asset could be needed.
        auto missing = SceneLoader().Load(*world, scene, file, problems);
        ASSERT_FALSE(missing);
        EXPECT_NE(missing.Error().find(expected), std::string::npos) << missing.Error();
        // The same message is returned as the error and added to the problems, once.
        EXPECT_EQ(problems, Problems{missing.Error()});
    }
}

// Nesting is counted outside strings only: names full of brackets and escaped quotes load.
TEST_F(SceneFiles, BracketsInsideNamesDoNotCountAsNesting) {
    // Far more brackets than the 500 object levels a scene file may hold, so counting them as
    // nesting would get the file refused.
    const std::string brackets(3000, '[');
    // The second name starts with an escaped quote, which must not end the string and expose the
    // brackets. The third ends with an escaped backslash, so the quote after it does close the
    // string; taking that quote for an escaped one would run on past the name.
    const std::string names[] = {brackets, "\\\"" + brackets, "\\\\" + brackets + "\\\\"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 8));
        Scene& s = world->CreateScene(name.substr(0, 8));
        Loaded r = Load("{\"objects\": [{\"name\": \"" + name + "\"}]}", &s);
        EXPECT_TRUE(r.Ok()) << (r.problems.empty() ? "" : r.problems.front());
        EXPECT_EQ(s.RootObjects().size(), 1u);
    }
}

// Writes the loaded scene, loads that text into a second scene and writes it again. Equal texts
// show that the writer and the loader agree, and the checks after that look at the live objects.
TEST_F(SceneFiles, WhatIsWrittenLoadsBackToTheSameObjects) {
    ASSERT_TRUE(Load(kGoodScene).Ok());
    Problems writing;
    Result<std::string> first = SceneWriter::Write(scene, writing);
    ASSERT_TRUE(first && writing.empty()) << (writing.empty() ? first.Error() : writing.front());

    Scene& again = world->CreateScene("Again");
    Loaded r = Load(*first, &again, "written.json");
    ASSERT_TRUE(r.Ok()) << r.problems.front() << "\n" << *first;
    Result<std::string> second = SceneWriter::Write(again, writing);
    // ValueOr turns a failed second write into an empty string, so the comparison fails instead of
    // reading a value that is not there.
    EXPECT_EQ(second.ValueOr({}), *first);
    EXPECT_TRUE(writing.empty());

    // References in the copy point into the copy, assets stay shared.
    SceneObject* front = again.RootObjects()[0];
    SceneObject* back = again.RootObjects()[1];
    Door& d = *front->GetComponent<Door>();
    // Compared with the Back of the second scene: a reference still leading to the first scene's
    // Back would fail here.
    EXPECT_EQ(d.target.Get(), back);
    EXPECT_EQ(d.onOpen->actions[1].Get(), front->GetComponent<TestSay>());
    EXPECT_EQ(d.hinge.pivot.Get(), &front->GetTransform().GetChild(0)->GetSceneObject());
    // Compares pointers, not contents, so both doors must hold the one cached asset.
    EXPECT_EQ(d.config, DoorOf("Front")->config);
    EXPECT_LT(Angle(front->GetTransform().LocalRotation(), Euler(0, 90, 0)), 1e-3f);
    EXPECT_FALSE(back->GetComponent<Door>()->Enabled());
}

// What is written must load back: a tree deeper than a scene file may hold is refused, naming
// its root, and one at the limit is written, loads back whole and copies whole.
TEST_F(SceneFiles, TreesDeeperThanAFileMayHoldAreNotWritten) {
    // Builds a single line of objects, each the child of the one before, and returns the top one.
    // The root is level 1, hence the loop from 1: chain(3) makes Top and two objects below it.
    auto chain = [&](size_t levels) {
        SceneObject* root = world->CreateObjectInScene("Top", scene);
        SceneObject* at = root;
        for (size_t i = 1; i < levels; ++i) at = world->CreateObject("n", &at->GetTransform());
        return root;
    };
    Problems problems;
    // One level too many, 501. The limit is spelled out in the expected message, so changing
    // kMaxObjectDepth means changing that text too.
    Result<std::string> deep = SceneWriter::Write({chain(kMaxObjectDepth + 1)}, problems);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.Error(), "Top: the objects nest deeper than 500 levels, more than a scene file may hold");

    // A second tree in the same scene. The writer is given its root rather than the scene, so the
    // deeper tree from above is not written with it.
    SceneObject* top = chain(kMaxObjectDepth);
    Result<std::string> text = SceneWriter::Write({top}, problems);
    ASSERT_TRUE(text) << text.Error();
    Scene& again = world->CreateScene("Again");
    Loaded back = Load(*text, &again, "deep.json");
    EXPECT_TRUE(back.Ok()) << (back.problems.empty() ? back.objects.Error() : back.problems.front());
    // A failed load falls back to an empty LoadedObjects, whose count cannot match.
    EXPECT_EQ(back.objects.ValueOr({}).objectCount, kMaxObjectDepth);
    SceneObject* copy = Instantiate(*top, nullptr);
    ASSERT_NE(copy, nullptr);
    // Starts at 1 for the copy itself and adds one for each step to a first child, so 499 steps
    // give 500.
    size_t depth = 1;
    for (Transform* t = &copy->GetTransform(); t->ChildCount() > 0; t = t->Children()[0]) ++depth;
    EXPECT_EQ(depth, kMaxObjectDepth);
}

// References are set up in both directions: target, onOpen, the list entry and the hinge pivot
// stay within Root's tree, while twin leads out of it. Only the first group may change in the
// copy.
TEST_F(SceneFiles, InstantiateRemapsReferencesInsideTheCopyAndKeepsThoseOutside) {
    SceneObject* outside = Make("Outside");
    auto* outsideDoor = outside->AddComponent<Door>();
    SceneObject* root = Make("Root");
    SceneObject* child = Make("Child", &root->GetTransform());
    auto* door = root->AddComponent<Door>();
    auto* say = child->AddComponent<TestSay>();
    auto* list = root->AddComponent<TestActions>();
    say->text = "hello";
    list->actions = {Ref<TestAction>(say)};
    door->knocks = 9;
    door->target = child;
    door->twin = outsideDoor;
    door->onOpen = list;
    // The pivot is the copied root itself, held in a record in a list, so remapping has to reach
    // into nested values.
    door->hinges = {Hinge{30, {1, 0, 0}, root}};
    root->GetTransform().SetLocalPosition({5, 0, 0});

    SceneObject* copy = Instantiate(*root, &outside->GetTransform());
    ASSERT_NE(copy, nullptr);
    SceneObject* copyChild = &copy->GetTransform().GetChild(0)->GetSceneObject();
    Door& d = *copy->GetComponent<Door>();
    EXPECT_EQ(&copy->GetTransform().Parent()->GetSceneObject(), outside);
    // The local position is carried over unchanged and now counts from the new parent.
    EXPECT_EQ(copy->GetTransform().LocalPosition(), glm::vec3(5, 0, 0));
    EXPECT_EQ(d.knocks, 9);
    // Awake of the copy saw the copied value; a 3 would mean that it ran while knocks still had
    // its default.
    EXPECT_EQ(d.awakeSawKnocks, 9);
    EXPECT_EQ(d.target.Get(), copyChild);
    EXPECT_EQ(d.twin.Get(), outsideDoor);
    EXPECT_EQ(d.onOpen.Get(), copy->GetComponent<TestActions>());
    ASSERT_EQ(d.onOpen->actions.size(), 1u);
    // The list sits on the root and its entry on the child, so this reference crosses objects
    // inside the copy.
    EXPECT_EQ(d.onOpen->actions[0].Get(), copyChild->GetComponent<TestSay>());
    EXPECT_EQ(copyChild->GetComponent<TestSay>()->text, "hello");
    EXPECT_EQ(d.hinges[0].pivot.Get(), copy);
    EXPECT_EQ(door->target.Get(), child);  // the original is untouched
}

// The template's target is written as the path "Chest/Lid". Both copies have an object at that
// path, so each reference must be resolved within its own copy and not by a search of the world.
TEST_F(SceneFiles, TemplatesFromResourcesInstantiateIntoIndependentCopies) {
    WriteFile(dir.Path() / "res/Templates/Chest.json", R"({"type": "Engine.Template", "objects": [
        {"name": "Chest", "components": [{"type": "Test.Door", "fields": {"target": "Chest/Lid", "config": "Doors/Heavy"}}],
         "children": [{"name": "Lid"}]}]})");
    auto chest = resources->Load<Template>("Templates/Chest");
    ASSERT_NE(chest, nullptr);
    SceneObject* a = Instantiate(*chest);
    SceneObject* b = Instantiate(*chest);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetComponent<Door>()->target.Get(), &a->GetTransform().GetChild(0)->GetSceneObject());
    EXPECT_EQ(b->GetComponent<Door>()->target.Get(), &b->GetTransform().GetChild(0)->GetSceneObject());
    EXPECT_EQ(a->GetComponent<Door>()->config->label, "heavy");
    EXPECT_TRUE(log.Warnings().empty());
}

// Ten objects are created in steps of 4, 4 and 2. All of them refer to O9, the last one, so the
// references cannot be complete until the final step.
TEST_F(SceneFiles, ChunkedLoadsCreateABudgetPerStepAndComeAliveAtTheEnd) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < 10; ++i)
        text += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) +
                R"(", "components": [{"type": "Test.Door", "fields": {"target": "O9"}}]})";
    text += "]}";
    auto job = SceneLoader().BeginText(*world, scene, text, "chunks.json");
    // False means that work is left. Four of ten objects exist now, hence the progress of 0.4, and
    // they are already roots of the scene.
    EXPECT_FALSE(job->Step(4));
    EXPECT_FLOAT_EQ(job->Progress(), 0.4f);
    EXPECT_EQ(scene.RootObjects().size(), 4u);
    EXPECT_EQ(scene.RootObjects()[0]->GetComponent<Door>()->awakeSawKnocks, -1);  // not alive yet
    EXPECT_FALSE(job->Step(4));
    // Only two objects remain, fewer than the budget, and the step reports that it is done.
    EXPECT_TRUE(job->Step(4));
    EXPECT_FLOAT_EQ(job->Progress(), 1.0f);
    // A separate call after the last step. Awake has run by the time it returns, with the
    // references already set.
    job->Activate();
    ASSERT_TRUE(job->Objects());
    EXPECT_TRUE(job->ProblemsFound().empty());
    EXPECT_EQ(job->Objects()->objectCount, 10u);
    Door* first = scene.RootObjects()[0]->GetComponent<Door>();
    EXPECT_TRUE(first->awakeSawTarget);
    EXPECT_EQ(first->target.Get(), scene.RootObjects()[9]);
}

TEST_F(SceneFiles, ResourcesNeverReadOutsideTheirRoot) {
    // A valid asset next to the resources folder, so a refusal cannot come from its content.
    WriteFile(dir.Path() / "outside/Secret.json", R"({"type": "Test.DoorConfig"})");
    // A link inside the folder that leads out of it. The path "Link/Secret" looks harmless as
    // text, so the check has to follow the link.
    std::filesystem::create_directory_symlink(dir.Path() / "outside", dir.Path() / "res/Link");
    // An empty path, absolute paths, steps upwards at the start and in the middle, a backslash, a
    // drive letter, a leading dot and the link. "./Doors/Heavy" would lead to an existing file, so
    // it is refused for its form.
    const char* refused[] = {
        "",         "/etc/passwd",   "../outside/Secret", "Doors/../../outside/Secret", "Doors\\Heavy",
        "C:/Heavy", "./Doors/Heavy", "Link/Secret"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        Problems problems;
        auto load = resources->LoadWithProblems(path, problems);
        ASSERT_FALSE(load);
        EXPECT_NE(load.Error().find("resource"), std::string::npos) << load.Error();
    }
    Problems problems;
    auto escape = resources->LoadWithProblems("Link/Secret", problems);
    EXPECT_NE(escape.Error().find("leads outside the resources folder"), std::string::npos) << escape.Error();

    WriteFile(dir.Path() / "res/Doors/Light.json",
              R"({"type": "Test.DoorConfig", "fields": {"fallback": "Doors/Heavy"}})");
    WriteFile(dir.Path() / "res/Doors/Notes.json", R"({"type": "Engine.Template", "objects": []})");
    // The folder holds Heavy, Light and Notes. Notes is a template, so asking for Test.DoorConfig
    // leaves two, expected in the order of their paths.
    auto all = resources->LoadAll("Doors", "Test.DoorConfig");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->ResourcePath(), "Doors/Heavy");
    EXPECT_EQ(all[1]->ResourcePath(), "Doors/Light");
    // Light names Heavy as its fallback and gets the same object that LoadAll returned, not a
    // second copy.
    EXPECT_EQ(std::static_pointer_cast<DoorConfig>(all[1])->fallback, all[0]);

    // A clone is a new object with the same field values, and it keeps its concrete type, which
    // the dynamic cast checks.
    auto copy = std::dynamic_pointer_cast<DoorConfig>(CloneAsset(*all[0]));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, all[0]);
    EXPECT_EQ(copy->weight, 99.0f);
}

}  // namespace
