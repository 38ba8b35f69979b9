/*
 * Keeps the concrete types in an unnamed namespace and hands them out only as base pointers; the
 * integer given to MakeIncrement stays the caller's and must outlive every Run.
 */
#include "Baselines.h"

namespace Baseline {

Tickable::~Tickable() = default;
Runnable::~Runnable() = default;

namespace {
struct Tick : Tickable {
    float value = 0;
    void Update() override { value += 1.0f; }
};
struct Increment : Runnable {
    int* counter = nullptr;
    bool Run() override {
        ++*counter;
        return true;
    }
};
}  // namespace

std::unique_ptr<Tickable> MakeTick() { return std::make_unique<Tick>(); }

std::unique_ptr<Runnable> MakeIncrement(int* counter) {
    auto a = std::make_unique<Increment>();
    a->counter = counter;
    return a;
}

}  // namespace Baseline
