#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Engine::Event;

TEST(Event, CallsListenersInSubscriptionOrder) {
    Event<int> e;
    std::vector<std::string> calls;
    e.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    e.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));
}

// A listener changing the list during a call: added listeners wait for the next call, removed
// ones are not called after their removal, and a listener may remove itself.
TEST(Event, ListenersMayChangeTheListDuringACall) {
    Event<> e;
    std::vector<std::string> calls;
    Event<>::Token self = 0, later = 0;
    self = e.Subscribe([&] {
        calls.push_back("self");
        e.Unsubscribe(self);
        e.Unsubscribe(later);
        e.Subscribe([&] { calls.push_back("added"); });
    });
    later = e.Subscribe([&] { calls.push_back("later"); });
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
    calls.clear();
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
    EXPECT_EQ(e.Count(), 1u);
}

TEST(Event, NestedInvokeAndUnknownToken) {
    Event<int> e;
    int total = 0;
    e.Subscribe([&](int depth) {
        total += 1;
        if (depth < 3) e.Invoke(depth + 1);
    });
    e.Invoke(0);
    EXPECT_EQ(total, 4);
    EXPECT_FALSE(e.Unsubscribe(999));
}
