#pragma once
// The built-in demo world: a visitor walks up to a door that opens on a timer while a lamp
// blinks; the same scene as examples/first.scene.json, built in code. The door and the visitor are
// framework action lists; the lamp is a runner-only component. It exercises the frame loop,
// components, routines, triggers, action lists and the trace end to end.

#include "platform/world/World.h"

namespace Runner {

/// Creates the demo's objects in `world`'s active scene.
void BuildDemo(Engine::World& world);

}  // namespace Runner
