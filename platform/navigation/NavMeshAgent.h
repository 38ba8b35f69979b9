#pragma once
/// A navigation agent: walks its object over the navigation mesh along a path, with a top speed,
/// an acceleration, a turning speed and a stopping distance. The World's NavigationWorld moves
/// every enabled agent once a frame, after Update and the frame's routines and before the
/// animation pass (so an Update that sets a destination moves the agent in the same frame, and
/// animators and LateUpdate see where it went). Paths are found at once (`PathPending()` is always
/// false), so `RemainingDistance()` and `PathStatus()` are valid right after a path is set.
///
/// The agent sits on the mesh at its object's position when it is enabled (or when a mesh comes,
/// if none is there yet): within the mesh's search reach (NavMesh::SearchReach), or it stays off
/// the mesh (`IsOnNavMesh()` false, with a warning naming it) until `Warp` finds the mesh.
///
/// With `updatePosition` the agent writes its position into the transform each frame, and a move
/// of the transform by someone else is followed over the surface; without, it keeps its own
/// position (`NextPosition()`) and the transform is left alone. With `updateRotation` it turns the
/// object towards where it moves at `angularSpeed`; `updateUpAxis` keeps the object upright then.
/// Meshes have no off-mesh links, so `IsOnOffMeshLink()` is always false.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/navigation/NavMesh.h"
#include "platform/scene/Component.h"

namespace Engine {

class NavigationWorld;

class NavMeshAgent : public Component {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float radius = 0.5f;  ///< metres (for queries near the agent; the mesh is baked for the scene's agent)
    float height = 2.0f;  ///< metres
    float speed = 3.5f;   ///< metres per second: the top speed along a path
    float angularSpeed = 120.0f;    ///< degrees per second
    float acceleration = 8.0f;      ///< metres per second²: speeding up, slowing down and turning
    float stoppingDistance = 0.0f;  ///< metres from the path's end where the agent comes to rest
    bool autoBraking = true;        ///< slow down to stop at the end (off: full speed up to it)
    bool isStopped = false;         ///< brakes to rest and stays, keeping its path
    bool updatePosition = true;
    bool updateRotation = true;
    bool updateUpAxis = true;

    /// Finds a path to `target` (taken to the mesh within its search reach) and follows it; a
    /// partial path leads to the reachable point nearest to it. False, leaving the current path,
    /// when the agent is off the mesh or the target is nowhere near the mesh.
    bool SetDestination(const glm::vec3& target);
    /// Follows a path found by CalculatePath on the agent's mesh; false (and the path is left as it
    /// was) for an invalid path, one of another mesh, or an agent off the mesh.
    bool SetPath(const NavMeshPath& path);
    void ResetPath();
    /// Moves the agent to `position` taken to the mesh, with no path and no velocity; false, and
    /// nothing changes, when the mesh is not within the search reach of it.
    bool Warp(const glm::vec3& position);
    /// Moves by `offset` over the surface (walls stop it), keeping the path.
    void Move(const glm::vec3& offset);

    bool HasPath() const;
    bool PathPending() const { return false; }
    NavMeshPathStatus PathStatus() const;
    /// Metres along the path from the agent to its end (0 without a path).
    float RemainingDistance() const;
    /// The end of the current path (the agent's position without one).
    glm::vec3 PathEndPosition() const;
    /// The point last asked for by SetDestination, taken to the mesh.
    glm::vec3 Destination() const;
    /// The velocity the agent wants (towards the next corner, at the speed it aims for).
    glm::vec3 DesiredVelocity() const;
    /// The velocity it moved with in the last frame, metres per second.
    glm::vec3 GetVelocity() const;
    /// The corner it walks towards (its position without a path).
    glm::vec3 SteeringTarget() const;
    /// Its position on the mesh (the transform's, while it is off the mesh).
    glm::vec3 NextPosition() const;
    bool IsOnNavMesh() const;
    bool IsOnOffMeshLink() const { return false; }
    /// The agent's path as corners from where it stands (cleared when it has none).
    void GetPath(NavMeshPath& out) const;

    void OnEnable() override;
    void OnDisable() override;

    struct State;
    State& GetState() const { return *state_; }

private:
    friend class NavigationWorld;
    std::unique_ptr<State> state_;
};

}  // namespace Engine
