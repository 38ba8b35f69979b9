#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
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

// Listeners of every kind of callable: a small lambda kept in its entry, one too large for that,
// a std::function, each holding state that must live exactly as long as its subscription.
TEST(Event, ListenersOfEverySizeAreCalledAndReleasedWithTheirSubscription) {
    auto held = std::make_shared<int>(0);
    Event<int> e;
    std::vector<std::string> calls;
    std::string longText = "a text long enough to need a buffer of its own";
    const auto small =
        e.Subscribe([held, &calls](int v) { calls.push_back("small" + std::to_string(v + *held)); });
    const auto large = e.Subscribe([held, &calls, longText, pad = std::array<int, 16>{}](int v) {
        calls.push_back("large" + std::to_string(v + pad[3]) + longText.substr(0, 2));
    });
    std::function<void(int)> function = [held, &calls](int v) {
        calls.push_back("function" + std::to_string(v));
    };
    const auto wrapped = e.Subscribe(function);
    function = nullptr;
    EXPECT_EQ(held.use_count(), 4);
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"small1", "large1a ", "function1"}));
    // A copy has the same listeners, each its own copy of the state.
    {
        Event<int> copy(e);
        EXPECT_EQ(held.use_count(), 7);
        calls.clear();
        copy.Invoke(2);
        EXPECT_EQ(calls, (std::vector<std::string>{"small2", "large2a ", "function2"}));
        EXPECT_TRUE(copy.Unsubscribe(large));
    }
    EXPECT_EQ(held.use_count(), 4);
    for (auto token : {small, large, wrapped}) EXPECT_TRUE(e.Unsubscribe(token));
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(e.Empty());
}

// A listener that unsubscribes itself (and clears the whole list) goes on using what it holds
// until it returns: its state is released when the call is over, not during it.
TEST(Event, AListenerRemovingItselfKeepsItsStateUntilItReturns) {
    auto held = std::make_shared<int>(7);
    for (bool clear : {false, true}) {
        Event<> e;
        Event<>::Token self = 0;
        int seen = 0;
        std::string text = "a text long enough to need a buffer of its own";
        self = e.Subscribe([&, held, text] {
            if (clear)
                e.Clear();
            else
                e.Unsubscribe(self);
            seen = *held + static_cast<int>(text.size());
        });
        e.Invoke();
        EXPECT_EQ(seen, 7 + static_cast<int>(text.size())) << clear;
        EXPECT_EQ(held.use_count(), 1) << clear;
        EXPECT_EQ(e.Count(), 0u) << clear;
        e.Invoke();  // calls nobody
    }
}

// A listener that throws leaves the event as it was before the call: later changes to the list
// take effect at once, and the listeners added during the failed call are called next time.
TEST(Event, AThrowingListenerLeavesTheEventUsable) {
    Event<> e;
    std::vector<std::string> calls;
    bool fail = true;
    const auto thrower = e.Subscribe([&] {
        if (!fail) return;
        e.Subscribe([&] { calls.push_back("added while failing"); });
        throw std::runtime_error("listener failed");
    });
    EXPECT_THROW(e.Invoke(), std::runtime_error);
    fail = false;
    EXPECT_TRUE(e.Unsubscribe(thrower));
    EXPECT_EQ(e.Count(), 1u);
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"added while failing"}));
}
