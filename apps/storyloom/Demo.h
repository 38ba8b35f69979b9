#pragma once
// The built-in demo world: a visitor walks up to a door that opens on a timer while a lamp
// blinks; the same scene as examples/first.scene.json, built in code. The door, the lamp and the
// visitor each run a framework action list. It exercises the frame loop,
// components, routines, triggers, action lists and the trace end to end.

#include "platform/world/World.h"

namespace Runner {

/// Creates the demo's objects in `world`'s active scene.
void BuildDemo(Engine::World& world);

}  // namespace Runner
