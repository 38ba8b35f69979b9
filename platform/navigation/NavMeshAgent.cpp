/*
 * Moves one agent over a navigation mesh. Place puts it on a polygon, SetDestination or SetPath
 * hands a run of polygons to Follow, and Step, called once a frame by NavigationWorld, steers
 * towards the next corner and writes the result to the transform. The Detour corridor holds the
 * agent's place and its path, and `position`, `remaining` and the corners are copies refreshed
 * from it, so code that moves the corridor has to refresh them too. The public methods work on
 * this shared State, and without a mesh they refuse or fall back to the transform.
 */
#include "platform/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Check.h"
#include "platform/math/Angles.h"
#include "platform/math/Rotation.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/navigation/internal/AgentState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

// Closer than this to the end of its path, an agent has arrived (and its path is done).
constexpr float kArrived = 1e-3f;

// Drops the height, so that speed, steering and heading are measured on the ground plane while the
// corridor finds the height.
glm::vec3 Flat(const glm::vec3& v) {
    return {v.x, 0.0f, v.z};
}

// One NaN or infinite component would spread through the corridor into the position, so positions
// and offsets from outside are tested with this first.
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// The corridor's buffer is sized once here. Follow caps what it copies at kMaxPathPolygons, which
// leaves one slot spare.
NavMeshAgent::State::State() {
    corridor.init(kMaxPathPolygons + 1);
}

// Tries the meshes in the order they were added and takes the first with a polygon in reach, even
// if a later mesh is nearer. State changes only after such a polygon is found, so a failed call
// leaves the agent as it was; Warp relies on that.
bool NavMeshAgent::State::Place(NavMeshAgent& agent, const glm::vec3& at) {
    NavigationWorld* nav = NavigationWorld::Find(agent.GetWorld());
    if (!nav) return false;
    for (size_t i = 0; i < nav->MeshCount(); ++i) {
        NavMesh& candidate = nav->MeshAt(i);
        float nearest[3];
        const dtPolyRef ref = candidate.GetImpl().Nearest(Ptr(at), nearest);
        if (!ref) continue;
        mesh = &candidate;
        corridor.reset(ref, nearest);
        position = Vec(nearest);
        velocity = desired = glm::vec3(0.0f);
        hasPath = false;
        remaining = 0.0f;
        cornerCount = 0;
        // Clearing this lets the agent be warned about again if it loses this mesh later.
        warned = false;
        WriteTransform(agent);
        return true;
    }
    return false;
}

// Leaves `position`, the transform and the corridor's contents alone. A null `mesh` is what keeps
// the other methods from using the corridor until Place resets it.
void NavMeshAgent::State::Detach() {
    mesh = nullptr;
    hasPath = false;
    remaining = 0.0f;
    cornerCount = 0;
    velocity = desired = glm::vec3(0.0f);
}

// Asks the corridor for the next few corners and measures the way from `position` through them.
// Needs a mesh, and has to run again after each move of the corridor while there is a path.
void NavMeshAgent::State::RefreshCorners() {
    NavMesh::Impl& m = mesh->GetImpl();
    cornerCount = corridor.findCorners(corners, cornerFlags, cornerPolys, kCorners, m.query, &m.filter);
    float length = 0.0f;
    glm::vec3 from = position;
    for (int i = 0; i < cornerCount; ++i) {
        const glm::vec3 c = Vec(&corners[i * 3]);
        length += glm::distance(from, c);
        from = c;
    }
    // The path's end is not among the corners found, so the rest is taken as a straight line to
    // the target. Corners 3 m and then 4 m on, with the target 5 m beyond, give 12 m; the real way
    // can be longer, but not shorter.
    if (cornerCount > 0 && !(cornerFlags[cornerCount - 1] & DT_STRAIGHTPATH_END))
        length += glm::distance(from, Vec(corridor.getTarget()));
    remaining = length;
}

// The polygons must start with the one the agent stands on, because the corridor keeps its
// position and only its polygons and target are replaced. Clearing `arrived` lets the arrival
// event fire again, and refreshing the corners makes the remaining distance valid before the next
// Step.
void NavMeshAgent::State::Follow(NavMeshAgent& agent, const float* target, const dtPolyRef* polygons,
                                 int count, NavMeshPathStatus pathStatus) {
    corridor.setCorridor(target, polygons, std::min(count, kMaxPathPolygons));
    hasPath = true;
    arrived = false;
    status = pathStatus;
    RefreshCorners();
    (void)agent;
}

void NavMeshAgent::State::WriteTransform(NavMeshAgent& agent) {
    if (!agent.updatePosition) return;
    Transform& t = agent.GetTransform();
    t.SetPosition(position);
    // Read back instead of copied from `position`: Step compares exactly, and a value rounded by
    // the transform would look like a move by someone else.
    written = t.Position();
}

void NavMeshAgent::State::Step(NavMeshAgent& agent, float dt) {
    // Written as a negation so that a NaN `dt` is refused along with zero and negative ones; the
    // velocity is divided by it below.
    if (!mesh || !(dt > 0.0f)) return;
    NavMesh::Impl& m = mesh->GetImpl();
    Transform& t = agent.GetTransform();
    // A move of the transform by someone else is followed over the surface.
    if (agent.updatePosition) {
        const glm::vec3 p = t.Position();
        // The corridor slides from its old place towards the new one, so a wall between them stops
        // it; Warp is the way to jump. A position that is not finite is skipped here and
        // overwritten by WriteTransform at the end.
        if (p != written && Finite(p)) {
            corridor.movePosition(Ptr(p), m.query, &m.filter);
            position = Vec(corridor.getPos());
        }
    }
    if (hasPath) RefreshCorners();

    desired = glm::vec3(0.0f);
    float allowed = -1.0f;  // the longest step that does not pass the stopping point (-1: any)
    // If any of these fails, `desired` stays zero and the agent brakes at its acceleration instead
    // of halting at once.
    if (hasPath && cornerCount > 0 && !agent.isStopped && remaining > agent.stoppingDistance) {
        const glm::vec3 toCorner = Flat(Vec(corners) - position);
        const float d = glm::length(toCorner);
        const bool endAhead = (cornerFlags[cornerCount - 1] & DT_STRAIGHTPATH_END) != 0;
        float want = std::max(0.0f, agent.speed);
        const float toStop = remaining - agent.stoppingDistance;
        // The highest speed that can still be braked to zero over `toStop` is sqrt(2 *
        // acceleration * distance). At 8 m/s² that is 4 m/s with 1 m left, above the default 3.5
        // m/s, and 2 m/s with 0.25 m left.
        if (endAhead && agent.autoBraking)
            want = std::min(want, std::sqrt(2.0f * std::max(0.0f, agent.acceleration) * toStop));
        if (d > 1e-6f) desired = toCorner * (want / d);
        // Capped only when the end is the very next corner, since the distance left is then a
        // single straight line.
        if (endAhead && cornerCount == 1) allowed = toStop;
    }
    // Velocity turns and changes speed towards the desired one at `acceleration`.
    const glm::vec3 current = Flat(velocity);
    glm::vec3 change = desired - current;
    const float maxChange = std::max(0.0f, agent.acceleration) * dt;
    const float changeLength = glm::length(change);
    // With an acceleration of 8 and a frame of 0.02 s the velocity changes by at most 0.16 m/s.
    // The division cannot be by zero, as the length is greater than a limit that is at least zero.
    if (changeLength > maxChange) change *= maxChange / changeLength;
    glm::vec3 step = (current + change) * dt;
    if (allowed >= 0.0f) {
        const float length = glm::length(step);
        if (length > allowed) step *= allowed / length;
    }
    // Taken after a move by someone else has been followed, so that move does not count as the
    // agent's own velocity.
    const glm::vec3 before = position;
    if (step != glm::vec3(0.0f)) {
        const glm::vec3 goal = position + step;
        corridor.movePosition(Ptr(goal), m.query, &m.filter);
        position = Vec(corridor.getPos());
    }
    // Measured from where the corridor let the agent go, not from the step asked for, so an agent
    // held by a wall loses its speed.
    velocity = (position - before) / dt;

    if (hasPath) {
        RefreshCorners();
        // `arrived` keeps the event to one per path. With a stopping distance of 2 m it fires at 2
        // m and the path stays; the path is dropped below only at its real end.
        if (!arrived && remaining <= std::max(agent.stoppingDistance, kArrived)) {
            arrived = true;
            agent.GetWorld().GetTrace().Emit("agent.arrived", &agent,
                                             {{"position", position}, {"status", ToString(status)}});
        }
        if (cornerCount == 0 || remaining <= kArrived) {
            // The corridor counts a corner within a centimetre as reached: the last step lands on it.
            corridor.movePosition(corridor.getTarget(), m.query, &m.filter);
            position = Vec(corridor.getPos());
            velocity = glm::vec3(0.0f);  // at rest there, not coasting on past it
            hasPath = false;
            remaining = 0.0f;
            cornerCount = 0;
        }
    }

    if (agent.updateRotation) {
        const glm::vec3 heading = Flat(velocity);
        // Compares a squared length, so below 1 mm/s the agent keeps its facing instead of turning
        // to a meaningless direction.
        if (glm::dot(heading, heading) > 1e-6f) {
            const glm::vec3 forward = t.Forward();
            // Yaw is 0 facing +z and 90 facing +x; both angles must use the same order of
            // arguments.
            const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
            const float target = glm::degrees(std::atan2(heading.x, heading.z));
            const float turned = MoveTowardsAngle(yaw, target, std::max(0.0f, agent.angularSpeed) * dt);
            // Upright replaces the whole rotation with the yaw, dropping pitch and roll. Otherwise
            // only this frame's turn is applied about the world's up axis, which keeps the tilt.
            if (agent.updateUpAxis)
                t.SetRotation(AngleAxis(turned, glm::vec3(0, 1, 0)));
            else
                t.SetRotation(AngleAxis(DeltaAngle(yaw, turned), glm::vec3(0, 1, 0)) * t.Rotation());
        }
    }
    WriteTransform(agent);
}

NavMeshAgent::NavMeshAgent() : state_(std::make_unique<State>()) {}
// Defined here because the header only declares State, and unique_ptr needs the full type to
// delete it.
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::OnEnable() {
    NavigationWorld& nav = NavigationWorld::Of(GetWorld());
    nav.AddAgent(*this);
    state_->written = GetTransform().Position();
    // With no mesh yet there is nothing to warn about: the agent waits in the list until AddMesh
    // places it. Setting `warned` stops PlaceWaitingAgents from repeating the message.
    if (nav.MeshCount() > 0 && !state_->Place(*this, GetTransform().Position())) {
        state_->warned = true;
        Log::Warning(
            "NavMeshAgent: no navigation mesh near the agent; it stays off the mesh until Warp finds one",
            this);
    }
}

void NavMeshAgent::OnDisable() {
    // Find rather than Of, so that disabling an agent does not create a NavigationWorld.
    if (NavigationWorld* nav = NavigationWorld::Find(GetWorld())) nav->RemoveAgent(*this);
    state_->Detach();
}

// Searches into the `search` buffer, and only Follow touches the corridor, so a failed search
// leaves the current path running.
bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    State& s = *state_;
    SL_CHECK_V(s.mesh, false, "SetDestination: the agent is not on a navigation mesh", this);
    NavMesh::Impl& m = s.mesh->GetImpl();
    float end[3];
    const dtPolyRef endRef = m.Nearest(Ptr(target), end);
    if (!endRef) return false;
    s.destination = Vec(end);
    bool partial = false;
    const int count = m.FindCorridor(s.corridor.getFirstPoly(), s.corridor.getPos(), endRef, end, target,
                                     s.search, kMaxPathPolygons, partial);
    if (count == 0) return false;
    s.Follow(*this, end, s.search, count, partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete);
    return true;
}

bool NavMeshAgent::SetPath(const NavMeshPath& path) {
    State& s = *state_;
    SL_CHECK_V(s.mesh, false, "SetPath: the agent is not on a navigation mesh", this);
    const auto& polygons = NavMeshAccess::Polygons(path);
    SL_CHECK_V(path.Status() != NavMeshPathStatus::Invalid && !polygons.empty() && !path.Corners().empty(),
               false, "SetPath: the path is invalid (no path was found)", this);
    // Polygon references mean something only on the mesh they came from.
    SL_CHECK_V(NavMeshAccess::MeshId(path) == s.mesh->Id(), false,
               "SetPath: the path was found on another navigation mesh than the agent's", this);
    // The path may have been found before the agent moved on. If it runs over polygons 7, 8, 9 and
    // the agent stands on 8, it follows 8, 9.
    const dtPolyRef here = s.corridor.getFirstPoly();
    const auto at = std::find(polygons.begin(), polygons.end(), here);
    if (at == polygons.end()) {
        // Found from somewhere else: walk to the same end from where the agent stands.
        const NavMeshPathStatus wanted = path.Status();
        if (!SetDestination(path.Corners().back())) return false;
        // The end of a partial path is itself reachable, so the new search can report Complete;
        // the caller's original goal is still not reached.
        if (wanted == NavMeshPathStatus::Partial) s.status = wanted;
        return true;
    }
    const auto first = static_cast<size_t>(at - polygons.begin());
    s.destination = path.Corners().back();
    // The path stores its polygons as uint32_t, so this cast needs a Detour built with 32-bit
    // polygon references.
    s.Follow(*this, Ptr(path.Corners().back()), reinterpret_cast<const dtPolyRef*>(polygons.data()) + first,
             static_cast<int>(polygons.size() - first), path.Status());
    return true;
}

// Shrinks the corridor to the polygon underfoot. The velocity is kept, so the following Steps
// brake the agent to rest.
void NavMeshAgent::ResetPath() {
    State& s = *state_;
    s.hasPath = false;
    s.remaining = 0.0f;
    s.cornerCount = 0;
    if (s.mesh) s.corridor.reset(s.corridor.getFirstPoly(), s.corridor.getPos());
}

// A disabled agent is detached and not stepped, so placing it would leave it on a mesh that
// nothing moves it over.
bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!IsActiveAndEnabled()) return false;
    return state_->Place(*this, position);
}

// Leaves the velocity as it is. WriteTransform records the new position, so the next Step does not
// take it for a move by someone else.
void NavMeshAgent::Move(const glm::vec3& offset) {
    State& s = *state_;
    SL_CHECK(s.mesh, "Move: the agent is not on a navigation mesh", this);
    SL_CHECK(Finite(offset), "Move: the offset is not a finite vector; the agent stays where it is", this);
    NavMesh::Impl& m = s.mesh->GetImpl();
    const glm::vec3 goal = s.position + offset;
    s.corridor.movePosition(Ptr(goal), m.query, &m.filter);
    s.position = Vec(s.corridor.getPos());
    if (s.hasPath) s.RefreshCorners();
    s.WriteTransform(*this);
}

bool NavMeshAgent::HasPath() const {
    return state_->hasPath;
}
// Keeps the last path's status after that path has ended; HasPath tells whether it is still being
// followed.
NavMeshPathStatus NavMeshAgent::PathStatus() const {
    return state_->status;
}
float NavMeshAgent::RemainingDistance() const {
    return state_->hasPath ? state_->remaining : 0.0f;
}
glm::vec3 NavMeshAgent::PathEndPosition() const {
    return state_->hasPath ? Vec(state_->corridor.getTarget()) : NextPosition();
}
glm::vec3 NavMeshAgent::Destination() const {
    return state_->destination;
}
glm::vec3 NavMeshAgent::DesiredVelocity() const {
    return state_->desired;
}
glm::vec3 NavMeshAgent::GetVelocity() const {
    return state_->velocity;
}
glm::vec3 NavMeshAgent::SteeringTarget() const {
    return state_->hasPath && state_->cornerCount > 0 ? Vec(state_->corners) : NextPosition();
}
glm::vec3 NavMeshAgent::NextPosition() const {
    return state_->mesh ? state_->position : GetTransform().Position();
}
bool NavMeshAgent::IsOnNavMesh() const {
    return state_->mesh != nullptr;
}

// Works the corners out anew from the whole corridor, up to 64 of them, instead of using the few
// kept for steering. The polygons and mesh id go along, so SetPath can take the result.
void NavMeshAgent::GetPath(NavMeshPath& out) const {
    out.Clear();
    const State& s = *state_;
    if (!s.mesh || !s.hasPath) return;
    NavMesh::Impl& m = s.mesh->GetImpl();
    auto& polygons = NavMeshAccess::Polygons(out);
    polygons.assign(s.corridor.getPath(), s.corridor.getPath() + s.corridor.getPathCount());
    float corners[64 * 3];
    int count = 0;
    m.query->findStraightPath(s.corridor.getPos(), s.corridor.getTarget(), s.corridor.getPath(),
                              s.corridor.getPathCount(), corners, nullptr, nullptr, &count, 64);
    NavMeshAccess::Fill(out, corners, count, s.status, m.id);
}

}  // namespace Engine
