// The objects and components actions run through a real action list, in a small house: a door,
// a lamp with a light, a crate with a rigid body, a chest to copy. Each case is one step a
// designer writes and what the house looks like after it; names that match nothing do nothing,
// the list goes on, and loading says which names it could not match.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "../../variables/VariablesFixture.h"
#include "../TestActions.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Light.h"
#include "storyloom/core/catalogue/ActionsDebug.h"
#include "storyloom/core/catalogue/ActionsObjects.h"
#include "storyloom/core/services/EventDispatchManager.h"
#include "storyloom/core/triggers/Trigger.h"

using namespace Storyloom::Core;
using Engine::SceneObject;
using Storyloom::Variables::VariablesManager;
using Target = TargetSceneObject::Target;

namespace {

// A script that counts the by-name calls it answers.
struct Bellpull : Engine::Component {
    // Goes up by one per answered call, so a test can tell one call from two.
    int rings = 0;
    void Ring() { ++rings; }
};
// Registered during static initialization, before the tests run. The type name is what
// `componentName` and the callback list look up; the message name is what ActionSendMessage calls.
const Engine::TypeRegistrar<Bellpull, Engine::Component> kBellpull("Test.Bellpull", [](auto& t) {
    t.Message("Ring", &Bellpull::Ring);
});

// SetUp builds the same house for each test. A test then adds actions to the one list, calls Run
// once and looks at the objects through the pointers kept here.
class ActionsObjects : public Testing::VariablesWorld {
public:
    void SetUp() override {
        // Starts as an empty reference, so a non-null value after a run can only have been stored
        // by an action.
        DesignGlobal(Testing::Variable("copy", Testing::DT::SceneObject, Engine::Value()));
        door = Make("Door");
        lamp = Make("Lamp");
        light = lamp->AddComponent<Engine::Light>();
        crate = Make("Crate");
        crate->AddComponent<Engine::Rigidbody>();
        chest = Make("Chest");
        Make("Lid", &chest->GetTransform());
        // The chest is the only object in the house that answers "Ring"; the cases about
        // unanswered calls rely on the door and the lamp not having this component.
        chest->AddComponent<Bellpull>();
        spot = Make("Spot");
        // Off the origin and turned, so a copy placed here cannot be mistaken for one left at the
        // chest's own place.
        spot->GetTransform().SetPositionAndRotation({4, 0, 2}, Engine::Euler(0, 90, 0));
        lever = Make("Lever");
        actions = Testing::MakeActions(*world, "List");
        RunFrames(1);
    }
    template <class A>
    A& Add(SceneObject* target = nullptr) {
        A& a = *Testing::AddAction<A>(*actions);
        // Actions without a `target` member, such as ActionTrigger or ActionInstantiate, skip this
        // block and still go through the same helper. For the others, leaving out the argument
        // gives a target of kind SceneObject with an empty reference, which resolves to nothing
        // unless the test sets another kind.
        if constexpr (requires { a.target; }) {
            a.target.target = Target::SceneObject;
            a.target.sceneObject = target;
        }
        return a;
    }
    /// Runs the list with the lever as invoker, then a frame more (destroys complete); a debug
    /// message last shows that the list went on.
    void Run() {
        // Appended here, behind all that the test has added, so it is reached only if the earlier
        // actions let the list continue.
        Testing::AddAction<ActionDebugMessage>(*actions)->message = "done";
        log.Clear();
        actions->ExecuteWithTarget(lever);
        RunFrames(1);
        // Compares the whole list of info messages, so a missing "done" fails, and so does an
        // extra info line from another action.
        EXPECT_EQ(log.Messages(Engine::LogLevel::Info), std::vector<std::string>{"done"});
    }
    SceneObject* Find(const char* path) { return world->Find(path); }
    int LightsOn(SceneObject* o) { return static_cast<int>(o->GetComponents<Engine::Light>().size()); }

    SceneObject *door, *lamp, *crate, *chest, *spot, *lever;
    Engine::Light* light;
    Actions* actions;
};

using F = ActionsObjects;

// Both functions take the fixture as an argument because the table is built before any fixture
// exists; they must not capture objects of the house.
struct Step {
    const char* what;
    std::function<void(F&)> build;
    std::function<void(F&)> expect;
};

// Each row runs as a test of its own on a freshly built house, so rows cannot affect one another
// and their order does not matter.
const Step kSteps[] = {
    {"set inactive", [](F& f) { f.Add<ActionSetActive>(f.door).active = false; },
     [](F& f) { EXPECT_FALSE(f.door->ActiveSelf()); }},
    {"set active by default",
     [](F& f) {
         // The door starts active, so it is switched off first; otherwise the row would pass even
         // if the action did nothing.
         f.door->SetActive(false);
         f.Add<ActionSetActive>(f.door);
     },
     [](F& f) { EXPECT_TRUE(f.door->ActiveSelf()); }},
    {"toggle twice, then once",
     [](F& f) {
         // Three toggles from active: off, on, off. An odd count leaves the door inactive, while a
         // toggle that could only switch off would give the same end state.
         for (int i = 0; i < 3; ++i) f.Add<ActionToggleActive>(f.door);
     },
     [](F& f) { EXPECT_FALSE(f.door->ActiveSelf()); }},
    {"toggle the invoker", [](F& f) { f.Add<ActionToggleActive>().target.target = Target::Invoker; },
     [](F& f) { EXPECT_FALSE(f.lever->ActiveSelf()); }},
    {"destroy with children", [](F& f) { f.Add<ActionDestroy>(f.chest); },
     [](F& f) {
         // Null because Run lets a further frame pass, in which the destroy completes.
         EXPECT_EQ(f.Find("Chest"), nullptr);
         EXPECT_EQ(f.Find("Chest/Lid"), nullptr);
     }},
    {"change the tag", [](F& f) { f.Add<ActionChangeTag>(f.door).newTag = "Locked"; },
     [](F& f) { EXPECT_EQ(f.door->tag, "Locked"); }},
    {"add the default, a light", [](F& f) { f.Add<ActionAddComponent>(f.door); },
     [](F& f) { EXPECT_EQ(f.LightsOn(f.door), 1); }},
    {"add a second light", [](F& f) { f.Add<ActionAddComponent>(f.lamp); },
     [](F& f) { EXPECT_EQ(f.LightsOn(f.lamp), 2); }},
    {"add a unique light to a lamp that has one",
     [](F& f) { f.Add<ActionAddComponent>(f.lamp).unique = true; },
     [](F& f) { EXPECT_EQ(f.LightsOn(f.lamp), 1); }},
    {"add by the short class name", [](F& f) { f.Add<ActionAddComponent>(f.door).componentName = "Light"; },
     [](F& f) { EXPECT_EQ(f.LightsOn(f.door), 1); }},
    {"add a script by its registered name",
     [](F& f) { f.Add<ActionAddComponent>(f.door).componentName = "Test.Bellpull"; },
     [](F& f) { EXPECT_NE(f.door->GetComponent<Bellpull>(), nullptr); }},
    {"add an unknown class, an abstract one and a record: nothing",
     [](F& f) {
         // One action per name, all aimed at the door, which starts without components; a count of
         // 0 shows that none of the three added anything.
         for (const char* name : {"Lantern", "Engine.Collider", "Engine.Rect"})
             f.Add<ActionAddComponent>(f.door).componentName = name;
     },
     [](F& f) { EXPECT_EQ(f.door->ComponentCount(), 0u); }},
    {"disable the light",
     [](F& f) {
         auto& a = f.Add<ActionEnableComponent>(f.lamp);
         a.componentName = "Engine.Light";
         a.enable = Storyloom::Variables::BoolProperty(false);
     },
     [](F& f) { EXPECT_FALSE(f.light->Enabled()); }},
    {"enable it again by default",
     [](F& f) {
         // Disabled directly, so that the action's default value of `enable` has something to
         // change.
         f.light->SetEnabled(false);
         f.Add<ActionEnableComponent>(f.lamp).componentName = "Light";
     },
     [](F& f) { EXPECT_TRUE(f.light->Enabled()); }},
    {"a rigid body and an empty name are left alone",
     [](F& f) {
         // A rigid body has no enabled flag to clear, so it still reports enabled after being told
         // to switch off.
         auto& body = f.Add<ActionEnableComponent>(f.crate);
         body.componentName = "Engine.Rigidbody";
         body.enable = Storyloom::Variables::BoolProperty(false);
         // No component name is given here; the lamp's light must stay on rather than be picked as
         // a fallback.
         f.Add<ActionEnableComponent>(f.lamp).enable = Storyloom::Variables::BoolProperty(false);
     },
     [](F& f) {
         EXPECT_TRUE(f.crate->GetComponent<Engine::Rigidbody>()->Enabled());
         EXPECT_TRUE(f.light->Enabled());
     }},
    {"send a message twice; one nobody answers",
     [](F& f) {
         // Two separate actions with one call each bring `rings` to 2.
         f.Add<ActionSendMessage>(f.chest).method = "Ring";
         f.Add<ActionSendMessage>(f.chest).method = "Ring";
         f.Add<ActionSendMessage>(f.chest);  // "MyMethod"
     },
     [](F& f) { EXPECT_EQ(f.chest->GetComponent<Bellpull>()->rings, 2); }},
    {"call methods through the callback list",
     [](F& f) {
         // The second entry aims at the lamp, which has no Bellpull: it is passed over, and the
         // chest's entry still counts one ring.
         f.Add<ActionMethods>().events = {{f.chest, "Test.Bellpull", "Ring", {}},
                                          {f.lamp, "Test.Bellpull", "Ring", {}}};
     },
     [](F& f) { EXPECT_EQ(f.chest->GetComponent<Bellpull>()->rings, 1); }},
    {"a target that resolves to nothing",
     [](F& f) {
         f.Add<ActionSetActive>(nullptr).active = false;
         // Replaces the target kind that Add has set, so this covers a lookup that fails, not just
         // an empty reference.
         f.Add<ActionDestroy>().target.target = Target::Player;  // there is no player
         f.Add<ActionAddComponent>(nullptr);
         f.Add<ActionEnableComponent>(nullptr).componentName = "Engine.Light";
         f.Add<ActionChangeTag>(nullptr).newTag = "x";
         f.Add<ActionSendMessage>(nullptr).method = "Ring";
         f.Add<ActionTrigger>();
         f.Add<ActionComment>().comment = "all of the above do nothing";
     },
     [](F& f) {
         // Looks at the whole house, not only at likely targets: an action that fell back to the
         // invoker or another object would show up as a changed state or tag.
         for (SceneObject* o : {f.door, f.lamp, f.crate, f.chest, f.lever}) {
             EXPECT_TRUE(o->ActiveSelf() && !o->IsDestroying()) << o->name;
             EXPECT_EQ(o->tag, "Untagged") << o->name;
         }
         // The default of ActionAddComponent is a light, so a wrongly chosen door would have one
         // now.
         EXPECT_EQ(f.LightsOn(f.door), 0);
     }},
};

// Adds the parameter in a subclass, which leaves the plain fixture usable for the TEST_F cases
// further down.
class ObjectsStep : public ActionsObjects, public ::testing::WithParamInterface<Step> {};

TEST_P(ObjectsStep, ChangesTheHouseAsItSays) {
    // Has to come before Run, which closes the list with its own message and executes it.
    GetParam().build(*this);
    Run();
    GetParam().expect(*this);
}

INSTANTIATE_TEST_SUITE_P(ActionsObjects, ObjectsStep, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so all else is dropped: "add a second light" becomes
                             // "addasecondlight". Two labels that shrink to the same name would
                             // clash.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(ActionsObjects, InstantiateCopiesAtThePlaceAndStoresTheCopy) {
    auto& copy = Add<ActionInstantiate>();
    copy.template_.sceneObject = chest;
    // With a transform as the place, the copy takes both position and rotation from the spot.
    copy.initLocation = TargetPosition(TargetPosition::Target::Transform);
    copy.initLocation.targetTransform = spot;
    copy.storeInstance.global.name = "copy";
    // Runs second and names the same variable: had it stored an empty reference, the copy would be
    // lost and the null check below would fail.
    auto& nothing = Add<ActionInstantiate>();  // no template: nothing made, nothing stored
    nothing.storeInstance.global.name = "copy";
    Run();
    SceneObject* made = SceneObjectOf(VariablesManager::GetGlobal("copy"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, chest);
    // The Lid was copied along with the chest.
    EXPECT_EQ(made->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(made->GetTransform().Position(), glm::vec3(4, 0, 2));
    EXPECT_LT(Engine::Angle(made->GetTransform().Rotation(), Engine::Euler(0, 90, 0)), 1e-3f);
    // The original has stayed at the origin; only the copy was placed.
    EXPECT_EQ(chest->GetTransform().Position(), glm::vec3(0));
}

TEST_F(ActionsObjects, TriggerAndDispatchHandTheInvokerOn) {
    auto* bell = Make("Bell");
    auto* trigger = bell->AddComponent<Trigger>();
    auto* rung = Testing::MakeActions(*world, "Rung");
    // The trigger's single item runs the `rung` list, so the invoker has to pass from "List"
    // through the trigger into a second list.
    trigger->items.push_back({Trigger::ItemOpts::Actions, nullptr, rung});
    std::vector<std::string> heard;
    // This listener and the event's write to the same vector, so the final comparison checks the
    // order of the two actions as well as the invoker each receives.
    rung->onExecute.Subscribe([&](SceneObject* invoker) { heard.push_back("trigger: " + invoker->name); });
    EventDispatchManager::Instance()->Subscribe(
        "door-opened", [&](SceneObject* invoker) { heard.push_back("event: " + invoker->name); });
    // Lets the trigger's own first run happen now; otherwise it could fall into the frame inside
    // Run and add an entry.
    RunFrames(1);
    heard.clear();  // the trigger's own first run, from the igniter it adds
    Add<ActionTrigger>().trigger = trigger;
    Add<ActionDispatchEvent>().eventName = "door-opened";
    Add<ActionDispatchEvent>();  // "my-event": nobody listens
    Run();
    EXPECT_EQ(heard, (std::vector<std::string>{"trigger: Lever", "event: Lever"}));
}

TEST_F(ActionsObjects, LoadingWarnsAboutNamesThatMatchNothing) {
    struct Named {
        std::function<void(ActionsObjects&)> build;
        std::string warning;  // empty: none
    };
    using F = ActionsObjects;
    // Each row adds one action, and its text is the warning without the action's log name, which
    // the loop puts in front.
    const Named cases[] = {
        {[](F& f) { f.Add<ActionAddComponent>(f.door); }, ""},
        {[](F& f) { f.Add<ActionAddComponent>(f.door).componentName = "Light"; }, ""},
        {[](F& f) { f.Add<ActionAddComponent>(f.door).componentName = "Lantern"; },
         "componentName: no component class is named \"Lantern\"; the action does nothing"},
        {[](F& f) { f.Add<ActionAddComponent>(f.door).componentName = "Engine.Rect"; },
         "componentName: \"Engine.Rect\" is a record type, not a component class; the action does nothing"},
        {[](F& f) { f.Add<ActionAddComponent>(f.door).componentName = "Engine.Collider"; },
         "componentName: Engine.Collider is an abstract class and cannot be added; the action does nothing"},
        {[](F& f) { f.Add<ActionEnableComponent>(f.door); }, ""},
        {[](F& f) { f.Add<ActionEnableComponent>(f.door).componentName = "Engine.Rigidbody"; },
         "componentName: Engine.Rigidbody has no enabled flag; the action does nothing"},
        {[](F& f) { f.Add<ActionEnableComponent>(f.door).componentName = "Engine.RectTransform"; },
         "componentName: Engine.RectTransform has no enabled flag; the action does nothing"},
        {[](F& f) { f.Add<ActionEnableComponent>(f.door).componentName = "Lantern"; },
         "componentName: no component class is named \"Lantern\"; the action does nothing"},
        {[](F& f) { f.Add<ActionSendMessage>(f.chest).method = "Ring"; }, ""},
        {[](F& f) { f.Add<ActionSendMessage>(f.door).method = "Ring"; },
         "method: no component of Door answers \"Ring\"; the action does nothing"},
        {[](F& f) { f.Add<ActionSendMessage>().target.target = Target::Invoker; },
         "method: no component class answers \"MyMethod\"; the action does nothing"},
        {[](F& f) {
             // The type and method exist, but the door has no such component, so the warning names
             // the entry by its index and the target.
             f.Add<ActionMethods>().events = {{f.door, "Test.Bellpull", "Ring", {}}};
         },
         "events[0]: the target Door has no Test.Bellpull; the entry does nothing"},
        {[](F& f) { f.Add<ActionTrigger>(); }, "trigger: none is set; the action does nothing"},
    };
    for (const Named& c : cases) {
        // Empties the list so that `back()` below is the action this row adds.
        actions->GetList()->actions.clear();
        c.build(*this);
        IAction* action = actions->GetList()->actions.back().Get();
        std::vector<std::string> expected;
        if (!c.warning.empty()) expected.push_back(action->LogName() + ": " + c.warning);
        // The check runs without executing the list. The comparison is exact: a row with an empty
        // text expects no warning at all.
        EXPECT_EQ(Engine::CheckComponents({actions->GetSceneObject()}), expected);
        // Destroyed at once instead of at a later frame, because the next row checks the same
        // object and would otherwise get this action's warning too. Clearing the list only drops
        // the reference.
        world->DestroyImmediate(action);
    }
}

}  // namespace
