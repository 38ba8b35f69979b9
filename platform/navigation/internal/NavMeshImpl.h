#pragma once
/// The Detour side of a NavMesh, for the .cpp files of platform/navigation only (never include it
/// from a public header): the mesh, one query object with its node pool, and the filter every
/// query uses (all polygons walkable, cost = distance).

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <vector>

#include "platform/navigation/NavMesh.h"

namespace Engine {

struct NavMesh::Impl {
    ~Impl();
    NavigationSettings settings;
    uint64_t id = 0;
    dtNavMesh* mesh = nullptr;
    /// Queries change the node pool while they search; the mesh itself stays as it is.
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<unsigned char> data;  ///< the tile as baked, kept for SaveFile
    size_t polygons = 0;
    float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
    float reach[3] = {2.0f, 2.0f, 2.0f};  ///< half extents of the box points are looked for in

    /// The polygon nearest to `p` within the search reach and the point on it; 0 when none.
    dtPolyRef Nearest(const float* p, float* nearest) const;
    /// The polygons from `start` (on `startRef`) to `end` (on `endRef`, the mesh's point for the
    /// goal `asked`), at most `max`; 0 when there is no path. When the path does not reach the goal
    /// (cut short, another island, or the goal lies beyond the mesh's gap to walls), `partial` is
    /// set and `end` moves to the reachable point on the last polygon.
    int FindCorridor(dtPolyRef startRef, const float* start, dtPolyRef endRef, float* end,
                     const glm::vec3& asked, dtPolyRef* polygons, int max, bool& partial) const;
};

/// The longest corridor a path or an agent keeps, in polygons; a longer one ends partial.
inline constexpr int kMaxPathPolygons = 512;

/// Conversions between glm and Detour's float triples.
inline const float* Ptr(const glm::vec3& v) {
    return &v.x;
}
inline glm::vec3 Vec(const float* p) {
    return {p[0], p[1], p[2]};
}

/// What agents and the navigation world need of a path's hidden parts.
struct NavMeshAccess {
    static std::vector<uint32_t>& Polygons(NavMeshPath& p) { return p.polygons_; }
    static const std::vector<uint32_t>& Polygons(const NavMeshPath& p) { return p.polygons_; }
    static uint64_t MeshId(const NavMeshPath& p) { return p.meshId_; }
    static void Fill(NavMeshPath& p, const float* corners, int count, NavMeshPathStatus status,
                     uint64_t meshId) {
        p.corners_.clear();
        for (int i = 0; i < count; ++i) p.corners_.push_back(Vec(corners + size_t(i) * 3));
        p.status_ = status;
        p.meshId_ = meshId;
    }
};

}  // namespace Engine
