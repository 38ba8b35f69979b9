#pragma once
/// The few World internals that the scene classes and the scene manager drive, and nothing else
/// may: a component's Start queued when it becomes active and enabled, and the scene manager's
/// direct scene moves during a load (a scene still loading becomes active; a load that could not
/// start drops its empty scene). One friend of World instead of one per caller.

#include "platform/world/World.h"

namespace Engine {

struct WorldAccess {
    static void QueueStart(World& world, Component* component) { world.QueueStart(component); }
    static void MakeActive(World& world, Scene& scene) { world.activeScene_ = &scene; }
    static void RemoveScene(World& world, Scene& scene) { world.RemoveScene(scene); }
};

}  // namespace Engine
