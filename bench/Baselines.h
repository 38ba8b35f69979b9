#pragma once
// Plain objects behind virtual calls, for the baselines of the frame and action-list benchmarks.
// Their concrete types live in Baselines.cpp so that a loop calling them sees only the abstract
// base, as the engine's frame passes and action lists do with game code. Were the one
// implementation visible, the compiler would inline it behind a type check and the baseline
// would time an inlined increment, not a virtual call.

#include <memory>

namespace Baseline {

struct Tickable {
    virtual ~Tickable();
    virtual void Update() = 0;
};
/// Adds 1 to a float of its own on each Update.
std::unique_ptr<Tickable> MakeTick();

struct Runnable {
    virtual ~Runnable();
    virtual bool Run() = 0;
};
/// Increments `*counter` and returns true on each Run.
std::unique_ptr<Runnable> MakeIncrement(int* counter);

}  // namespace Baseline
