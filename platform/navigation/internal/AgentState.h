#pragma once
/// The run-time state of a NavMeshAgent, for the .cpp files of platform/navigation only: its place
/// on a mesh, the corridor of polygons it follows (Detour's path corridor) and the corners ahead.
/// Every buffer is made with the agent, so moving it allocates nothing.

#include <recastnavigation/DetourPathCorridor.h>

#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/internal/NavMeshImpl.h"

namespace Engine {

struct NavMeshAgent::State {
    /// Corners looked ahead each frame; beyond them the remaining distance runs straight to the end.
    static constexpr int kCorners = 32;

    State();
    NavMesh* mesh = nullptr;  ///< the mesh it stands on; null while off the mesh
    dtPathCorridor corridor;
    bool hasPath = false;
    bool arrived = false;  ///< reported for the current path
    bool warned = false;   ///< told the log it is off the mesh
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    glm::vec3 position{0.0f}, velocity{0.0f}, desired{0.0f}, destination{0.0f};
    glm::vec3 written{0.0f};  ///< the transform position it last wrote
    float remaining = 0.0f;
    int cornerCount = 0;
    float corners[kCorners * 3];
    unsigned char cornerFlags[kCorners];
    dtPolyRef cornerPolys[kCorners];
    dtPolyRef search[kMaxPathPolygons];

    /// Puts the agent on the first mesh near `at`; false when none is.
    bool Place(NavMeshAgent& agent, const glm::vec3& at);
    void Detach();
    /// Corners from the agent's position and the remaining distance along them.
    void RefreshCorners();
    /// Takes the corridor (`count` polygons ending at `target`) as the agent's path.
    void Follow(NavMeshAgent& agent, const float* target, const dtPolyRef* polygons, int count,
                NavMeshPathStatus pathStatus);
    void WriteTransform(NavMeshAgent& agent);
    /// One frame of `dt` seconds of movement.
    void Step(NavMeshAgent& agent, float dt);
};

}  // namespace Engine
