#pragma once
/// A navigation mesh: the walkable surface of a level as convex polygons, baked from static
/// colliders (`NavMesh::Bake`) or read from a file baked earlier (`NavMesh::LoadFile`), and the
/// queries on it. Recast builds it and Detour answers the queries; neither shows in this header.
///
/// A mesh is owned by the World's `NavigationWorld` (one per scene that asks for one) or by
/// whoever baked it. Queries are synchronous and deterministic.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Result.h"

namespace Engine {

/// What a baked mesh is made for: the agent it leaves room for, the steepest and highest steps it
/// walks, and how fine the voxels are. Scene file: "settings": { "navigation": { ... } }.
struct NavigationSettings {
    float agentRadius = 0.5f;  ///< metres: the mesh keeps this far from walls and edges
    float agentHeight = 2.0f;  ///< metres: the lowest ceiling it walks under
    float agentClimb = 0.4f;   ///< metres: the highest step it walks up or down
    float agentSlope = 45.0f;  ///< degrees: the steepest ground it walks on
    float voxelSize = 0.1f;    ///< metres: the grid the surface is measured on (height: half of it)
    /// A baked mesh file (NavMesh::SaveFile) to load instead of baking, relative to the scene file.
    std::string bakedFile;
};

/// Checks that no single field can catch: values that contradict each other or that the grid
/// cannot show. One "field: what is wrong" line each; baking still goes ahead.
void CheckNavigationSettings(const NavigationSettings& settings, Problems& out);

/// A triangle soup in world space: the input of a bake.
struct NavMeshGeometry {
    std::vector<glm::vec3> vertices;
    std::vector<uint32_t> triangles;  ///< three vertex indices each, either winding
};

enum class NavMeshPathStatus : uint8_t {
    Complete,  ///< reaches the point asked for
    Partial,   ///< ends at the reachable point nearest to it
    Invalid,   ///< no path: the start or the end is not near the mesh
};
const char* ToString(NavMeshPathStatus status);

/// The result of SamplePosition.
struct NavMeshHit {
    bool hit = false;
    glm::vec3 position{0.0f};                                 ///< the nearest point on the mesh
    float distance = std::numeric_limits<float>::infinity();  ///< from the point asked about, metres
};

/// A path over a mesh: its corners (start, each turn, end) and whether it reaches its goal. It also
/// keeps the polygons it crosses, so an agent given it follows the same corridor.
class NavMeshPath {
public:
    const std::vector<glm::vec3>& Corners() const { return corners_; }
    NavMeshPathStatus Status() const { return status_; }
    /// Metres along the corners.
    float Length() const;
    void Clear();

private:
    friend class NavMesh;
    friend struct NavMeshAccess;
    std::vector<glm::vec3> corners_;
    std::vector<uint32_t> polygons_;
    NavMeshPathStatus status_ = NavMeshPathStatus::Invalid;
    uint64_t meshId_ = 0;  ///< the mesh it was found on (0: none)
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Bakes the walkable surface of `geometry` for `settings`. Fails, saying why, when nothing is
    /// walkable or the level is too large for one mesh at this voxel size.
    static Result<std::unique_ptr<NavMesh>> Bake(const NavMeshGeometry& geometry,
                                                 const NavigationSettings& settings);
    /// Reads a mesh written by SaveFile; a file of a newer format, a damaged one or anything else is
    /// refused with a message naming the file.
    static Result<std::unique_ptr<NavMesh>> LoadFile(const std::string& path);
    /// Writes the mesh and the settings it was baked with (format in docs/navigation.md).
    Result<void> SaveFile(const std::string& path) const;

    const NavigationSettings& Settings() const;
    /// Unique among the meshes of this process: paths remember the mesh they were found on.
    uint64_t Id() const;
    size_t PolygonCount() const;
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;

    /// The nearest point on the mesh within `maxDistance` metres of `point` (a sphere: a point
    /// farther than that is no hit, even inside the box Detour searches).
    NavMeshHit SamplePosition(const glm::vec3& point, float maxDistance) const;
    /// A path from `from` to `to`, each looked for on the mesh within the search reach (below).
    /// True when a complete or partial path was found; `path` is cleared (Invalid) otherwise.
    bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) const;
    /// How far from the mesh a path's ends, a destination or an agent may be and still be taken to
    /// the mesh: horizontally four agent radii, vertically one agent height (metres).
    glm::vec3 SearchReach() const;

    struct Impl;
    Impl& GetImpl() const { return *impl_; }

private:
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
