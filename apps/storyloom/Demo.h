#pragma once
// The built-in demo world: a visitor walks up to a door that opens on a timer while a lamp
// blinks. It exercises the frame loop, components, routines and the trace end to end.

#include "platform/world/World.h"

namespace Runner {

/// Creates the demo's objects in `world`'s active scene.
void BuildDemo(Engine::World& world);

}  // namespace Runner
