#pragma once
// `storyloom tree`: the object tree of every loaded scene as indented text, one object a line with
// its non-default properties, and under it its components with the fields that differ from
// their type's defaults.
//
//   scene porch
//     Player  position=[0,1,0]
//       + Engine.CharacterMover  radius=0.4  height=1.8
//       Camera  (inactive)
//
// Of a record field only the members that differ are shown; objects and components that are
// referred to carry the id ("#4") the scene writer gave them, which the referring field names.

#include <ostream>

#include "platform/world/World.h"

namespace Runner {

void WriteTree(const Engine::World& world, std::ostream& out);

}  // namespace Runner
