// The named-event bus: one event however its name is written, pre-resolved ids, and dispatches
// that allocate nothing once a name has been seen.
#include <gtest/gtest.h>

#include "storyloom/core/services/EventDispatchManager.h"
#include "support/AllocationCounter.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;

namespace {
class EventDispatch : public Testing::TestWorld {};
}  // namespace

// Whether a name is already normal agrees with what normalising makes of it.
TEST_F(EventDispatch, NormalNamesAreThoseNormalisingLeavesAlone) {
    struct Case {
        const char* name;
        const char* normal;
    };
    const Case cases[] = {
        {"door-open", "door-open"},
        {"Door Open", "door-open"},
        {"  door open\t", "door-open"},
        {"door\topen", "door\topen"},
        {"DOOR-OPEN", "door-open"},
        {"", ""},
        {" ", ""},
        {"door-open!", "door-open!"},
        {"level-2/Ä", "level-2/Ä"},  // only ASCII letters change case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventDispatchManager::Normalise(c.name), c.normal) << '"' << c.name << '"';
        EXPECT_EQ(EventDispatchManager::IsNormal(c.name), std::string(c.name) == c.normal)
            << '"' << c.name << '"';
    }
}

TEST_F(EventDispatch, AnIdReachesTheListenersOfItsNameSubscribedBeforeAndAfter) {
    auto* bus = EventDispatchManager::Instance();
    std::vector<std::string> heard;
    bus->Subscribe("Door Open", [&](Engine::SceneObject*) { heard.push_back("first"); });
    EventDispatchManager::EventId id = bus->Resolve("  DOOR OPEN ");
    bus->Subscribe("door-open", [&](Engine::SceneObject*) { heard.push_back("second"); });
    bus->Dispatch(id, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    // An id that names no event dispatches to nobody.
    heard.clear();
    bus->Dispatch(EventDispatchManager::EventId{}, nullptr);
    bus->Dispatch(EventDispatchManager::EventId{12345}, nullptr);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(bus->ListenerCount("Door Open"), 2u);
    EXPECT_EQ(bus->ListenerCount("never-seen"), 0u);
}

// A listener that subscribes to many new names while its event is dispatched by id: the event
// being called stays where it is, and the new listeners hear only later dispatches.
TEST_F(EventDispatch, ListenersSubscribingToNewNamesDuringADispatch) {
    auto* bus = EventDispatchManager::Instance();
    int later = 0;
    int calls = 0;
    bus->Subscribe("open", [&](Engine::SceneObject*) {
        ++calls;
        for (int i = 0; i < 100; ++i)
            bus->Subscribe("door-" + std::to_string(calls) + "-" + std::to_string(i),
                           [&](Engine::SceneObject*) { ++later; });
        bus->Subscribe("open", [&](Engine::SceneObject*) { ++later; });
    });
    EventDispatchManager::EventId open = bus->Resolve("open");
    bus->Dispatch(open, nullptr);
    EXPECT_EQ(later, 0);
    bus->Dispatch("door-1-99", nullptr);
    bus->Dispatch(open, nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(later, 2);  // door-1-99 once, the listener added to "open" on the first call once
}

// After the first dispatch of a name, dispatching it again allocates nothing, whether the name is
// normal, needs normalising, is too long for a short-string buffer, or comes as an id.
TEST_F(EventDispatch, DispatchingAllocatesNothing) {
    auto* bus = EventDispatchManager::Instance();
    int count = 0;
    bus->Subscribe("the lighthouse door opens at dawn", [&](Engine::SceneObject*) { ++count; });
    bus->Subscribe("door-open", [&](Engine::SceneObject*) { ++count; });
    const std::string names[] = {"door-open", "Door Open", "the-lighthouse-door-opens-at-dawn",
                                 "The Lighthouse Door Opens At Dawn"};
    for (const std::string& name : names) {
        bus->Dispatch(name, nullptr);
        Testing::AllocationScope scope;
        for (int i = 0; i < 100; ++i) bus->Dispatch(name, nullptr);
        EXPECT_EQ(scope.Count(), 0u) << name;
    }
    EventDispatchManager::EventId id = bus->Resolve("door-open");
    Testing::AllocationScope scope;
    for (int i = 0; i < 100; ++i) bus->Dispatch(id, nullptr);
    EXPECT_EQ(scope.Count(), 0u) << "by id";
    EXPECT_EQ(count, 4 * 101 + 100);
}

// Many names dispatched in turn, some alike but for a letter, some written in other forms: each
// dispatch reaches the listeners of its own name only, however the names share the bus's notes
// of recent names.
TEST_F(EventDispatch, AlikeNamesDispatchedInTurnReachOnlyTheirOwnListeners) {
    auto* bus = EventDispatchManager::Instance();
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("door-" + std::to_string(i) + "-x");
    names.push_back("door-a-x");
    names.push_back("door-b-x");
    names.push_back("dxxr-a-x");
    std::vector<int> heard(names.size(), 0);
    for (size_t i = 0; i < names.size(); ++i)
        bus->Subscribe(names[i], [&heard, i](Engine::SceneObject*) { ++heard[i]; });
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < names.size(); ++i) bus->Dispatch(names[i], nullptr);
        for (size_t i = names.size(); i-- > 0;) bus->Dispatch(names[i], nullptr);
        bus->Dispatch("DOOR-A-X", nullptr);  // normalised to a name already noted
    }
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(heard[i], names[i] == "door-a-x" ? 9 : 6) << names[i];
    EXPECT_EQ(bus->Resolve("door-b-x").index, bus->Resolve("Door-B-X").index);
}

// Listeners changing the bus while it dispatches by name: one removes a listener after it and
// adds one, the next dispatches the event again from inside the call. The removed listener is not
// called after its removal, the added one only from the next dispatch on, and the dispatch from
// inside reaches the listeners as they are then.
TEST_F(EventDispatch, ListenersChangingTheBusDuringADispatch) {
    auto* bus = EventDispatchManager::Instance();
    std::vector<std::string> heard;
    EventDispatchManager::Token removed = 0;
    int depth = 0;
    bus->Subscribe("Door Open", [&](Engine::SceneObject*) {
        heard.push_back("first");
        if (removed != 0) {
            bus->Unsubscribe("door-open", removed);
            removed = 0;
            bus->Subscribe("DOOR OPEN", [&](Engine::SceneObject*) { heard.push_back("added"); });
        }
    });
    bus->Subscribe("door-open", [&](Engine::SceneObject*) {
        heard.push_back("again" + std::to_string(depth));
        if (depth++ == 0) bus->Dispatch("door-open", nullptr);
    });
    removed = bus->Subscribe("door-open", [&](Engine::SceneObject*) { heard.push_back("removed"); });
    bus->Dispatch("door-open", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "again0", "first", "again1"}));
    heard.clear();
    bus->Dispatch(" Door Open ", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "again2", "added"}));
    EXPECT_EQ(bus->ListenerCount("door-open"), 3u);
}

// An id resolved before its event had listeners still reaches them all once the list has grown
// far past its first storage, and the same name written in other cases and spacing reaches the
// same listeners whichever form was dispatched first.
TEST_F(EventDispatch, AnIdAndEveryFormOfTheNameReachTheGrownList) {
    auto* bus = EventDispatchManager::Instance();
    EventDispatchManager::EventId id = bus->Resolve("Lamp Lit");
    int heard = 0;
    for (int i = 0; i < 200; ++i)
        bus->Subscribe(i % 2 ? "lamp-lit" : "LAMP LIT", [&](Engine::SceneObject*) { ++heard; });
    bus->Dispatch(id, nullptr);
    EXPECT_EQ(heard, 200);
    for (const char* name : {"LAMP-LIT", "lamp-lit", "Lamp Lit", "lamp-lit", "\tlamp lit"}) {
        heard = 0;
        bus->Dispatch(name, nullptr);
        EXPECT_EQ(heard, 200) << name;
    }
    heard = 0;
    bus->Dispatch("lamp-lot", nullptr);
    bus->Dispatch("lamp-lit!", nullptr);
    EXPECT_EQ(heard, 0);
}
