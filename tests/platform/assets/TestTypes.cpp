/*
 * Registers the test types under the names that scene and asset files use for them. The registrars
 * are constants at namespace scope, so their constructors do the work during static
 * initialisation, before the tests run. Each one ties field names to members, and a type's base is
 * given as the second template argument.
 */
#include "TestTypes.h"

#include "platform/reflect/TypeRegistry.h"

namespace AssetsTest {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

const EnumRegistrar<DoorState> kDoorState("Test.DoorState", {{"Closed", DoorState::Closed},
                                                            {"Open", DoorState::Open},
                                                            {"Locked", DoorState::Locked}});
const TypeRegistrar<Hinge> kHinge("Test.Hinge", [](auto& t) {
    t.Field("angle", &Hinge::angle);
    t.Field("axis", &Hinge::axis);
    t.Field("pivot", &Hinge::pivot);
});
// Asset as the base is what makes this type a data asset instead of a component.
const TypeRegistrar<DoorConfig, Engine::Asset> kDoorConfig("Test.DoorConfig", [](auto& t) {
    t.Field("weight", &DoorConfig::weight);
    t.Field("label", &DoorConfig::label);
    t.Field("fallback", &DoorConfig::fallback);
});
// Registered without fields although it cannot be created: the loader can then call it abstract
// rather than unknown.
const TypeRegistrar<TestAction, Engine::Component> kAction("Test.Action", [](auto&) {});
const TypeRegistrar<TestWait, TestAction> kWait("Test.Wait", [](auto& t) { t.Field("seconds", &TestWait::seconds); });
const TypeRegistrar<TestSay, TestAction> kSay("Test.Say", [](auto& t) { t.Field("text", &TestSay::text); });
const TypeRegistrar<TestActions, Engine::Component> kActions("Test.Actions",
                                                             [](auto& t) { t.Field("actions", &TestActions::actions); });
// awakeSawKnocks and awakeSawTarget are left out on purpose of the tests: they record what Awake
// saw and are not file data.
const TypeRegistrar<Door, Engine::Component> kDoor("Test.Door", [](auto& t) {
    t.Field("locked", &Door::locked);
    t.Field("knocks", &Door::knocks);
    t.Field("speed", &Door::speed);
    t.Field("title", &Door::title);
    t.Field("state", &Door::state);
    t.Field("size2", &Door::size2);
    t.Field("offset", &Door::offset);
    t.Field("extra", &Door::extra);
    t.Field("swing", &Door::swing);
    t.Field("tint", &Door::tint);
    t.Field("hinge", &Door::hinge);
    t.Field("steps", &Door::steps);
    t.Field("hinges", &Door::hinges);
    t.Field("target", &Door::target);
    t.Field("twin", &Door::twin);
    t.Field("onOpen", &Door::onOpen);
    t.Field("config", &Door::config);
});

}  // namespace AssetsTest
