// Tearing down an object costs time in proportion to what it holds: a generated object with very
// many components or children goes in well under a second, and four times as many take about four
// times as long (a removal that searched the list for each item would take sixteen).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "support/world/TestWorld.h"

namespace {

struct Part : Engine::Component {};

struct Holder {
    const char* name;
    std::function<void(Engine::World&, Engine::SceneObject&, int)> fill;
    std::function<void(Engine::World&, Engine::SceneObject&)> destroy;
};

void DestroyObject(Engine::World& world, Engine::SceneObject& o) {
    world.DestroyImmediate(&o);
}

double SecondsToTearDown(Engine::World& world, const Holder& holder, int count) {
    Engine::SceneObject* big = world.CreateObject("Big");
    holder.fill(world, *big, count);
    const auto start = std::chrono::steady_clock::now();
    holder.destroy(world, *big);
    world.Step(0.02f);  // deferred destroys run and memory is released at the end of the frame
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class TeardownCost : public Testing::TestWorld {};

TEST_F(TeardownCost, GrowsLinearlyWithComponentsAndChildren) {
    auto addParts = [](Engine::World&, Engine::SceneObject& o, int n) {
        for (int i = 0; i < n; ++i) o.AddComponent<Part>();
    };
    const Holder holders[] = {
        {"an object with many components", addParts, DestroyObject},
        {"an object with many children",
         [](Engine::World& w, Engine::SceneObject& o, int n) {
             for (int i = 0; i < n; ++i) w.CreateObject("Child", &o.GetTransform());
         },
         DestroyObject},
        {"many components destroyed one by one, the object kept", addParts,
         [](Engine::World& w, Engine::SceneObject& o) {
             for (Part* p : o.GetComponents<Part>()) w.Destroy(p);
         }},
    };
    constexpr int kSmall = 25'000, kLarge = 100'000;
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        // The best of three runs of each size (a loaded machine only ever adds time), and of up
        // to three more while the sizes disagree, as when a busy moment slowed one size alone.
        double small = 1e9, large = 1e9;
        for (int run = 0; run < 6 && (run < 3 || !(large < 9.0 * small + 0.005)); ++run) {
            small = std::min(small, SecondsToTearDown(*world, holder, kSmall));
            large = std::min(large, SecondsToTearDown(*world, holder, kLarge));
        }
        EXPECT_LT(large, 2.0);
        // 4x the items: linear takes about 4x; a few milliseconds of slack absorb timer noise.
        EXPECT_LT(large, 9.0 * small + 0.005) << "small " << small << " s, large " << large << " s";
    }
    EXPECT_EQ(world->FindObjectsOfType<Part>(true).size(), 0u);
}

}  // namespace
