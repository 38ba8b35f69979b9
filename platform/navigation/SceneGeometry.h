#pragma once
/// What a scene gives a navigation mesh bake: the triangles of its static colliders in world
/// space. Static means: enabled, on an active object, not a volume (`isTrigger`), not a character
/// mover, and part of no rigid body, kinematic ones included (those move, and a baked mesh does
/// not follow them). Boxes give their six faces, spheres and capsules a faceted hull (16 segments
/// around, 8 rings), meshes their triangles.

#include "platform/navigation/NavMesh.h"

namespace Engine {

class Scene;
class Collider;

/// Appends the triangles of one collider (whatever its state) to `out`; false for a collider
/// kind that gives none.
bool AppendColliderGeometry(const Collider& collider, NavMeshGeometry& out);
/// Every static collider of the scene's objects, in hierarchy order.
NavMeshGeometry CollectStaticGeometry(const Scene& scene);

}  // namespace Engine
