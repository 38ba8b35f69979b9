/*
 * Bakes level triangles into a Detour navigation mesh with Recast, stores it in a checked binary
 * file, and answers nearest-point and path queries on it. Bake and LoadFile both end in MakeImpl,
 * which turns one block of tile bytes into a mesh, a query object and cached bounds, and keeps a
 * copy of the bytes for SaveFile. A path query snaps both ends to polygons, finds a corridor of
 * polygons between them and then pulls it straight into corners. Failures in baking and file work
 * come back as a Result with a message, while queries return a miss or false.
 */
#include "platform/navigation/NavMesh.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <glm/geometric.hpp>

#include "platform/navigation/internal/NavMeshImpl.h"

namespace Engine {

// CalculatePath passes the path's own polygon array to Detour through reinterpret_cast, which
// works only while both element types have the same width.
static_assert(sizeof(dtPolyRef) == sizeof(uint32_t),
              "paths keep Detour's polygon references as 32-bit numbers");

namespace {

constexpr int kMaxPathCorners = 512;
// The size of the query's node pool. It bounds how far one path search can spread: when the nodes
// run out, Detour ends with the best corridor found so far.
constexpr int kQueryNodes = 4096;
// The most voxels along one side of a bake: beyond it the heightfield would take gigabytes.
constexpr int kMaxGridSide = 4096;

// Starts at 1 because 0 is the mesh id of a cleared path. The counter is atomic, so meshes made on
// different threads still get different ids.
std::atomic<uint64_t> gNextMeshId{1};

// Frees what Recast allocates on every way out of Bake.
struct RecastParts {
    // Null until Bake reaches the stage that allocates it. The free functions accept null, so
    // leaving early at any stage releases just what exists.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastParts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

std::string Metres(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// The file: magic, format version, the settings it was baked with, a checksum and Detour's tile.
constexpr char kMagic[8] = {'S', 'L', 'N', 'A', 'V', 'M', 'S', 'H'};
// Raise this whenever the order or meaning of the saved fields changes, since LoadFile turns down
// any other number.
constexpr uint32_t kFileFormat = 1;
// Any file larger than this is not one of ours.
constexpr uint64_t kMaxFileBytes = 256ull << 20;

uint32_t Checksum(const unsigned char* data, size_t size) {  // FNV-1a
    uint32_t h = 2166136261u;
    // The xor comes before the multiplication, and the product wraps at 32 bits. Changing either
    // would make the files already saved fail their check.
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

// The bytes Detour's tile data of this header takes, laid out as dtCreateNavMeshData writes it.
size_t TileBytes(const dtMeshHeader& h) {
    // Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
    auto align = [](size_t n) { return (n + 3) & ~size_t(3); };
    // Each count is widened to size_t before it is multiplied, so large counts do not overflow an
    // int. A negative count would turn into a huge number here, which is why LoadFile rules those
    // out before calling.
    return align(sizeof(dtMeshHeader)) + align(sizeof(float) * 3 * size_t(h.vertCount)) +
           align(sizeof(dtPoly) * size_t(h.polyCount)) + align(sizeof(dtLink) * size_t(h.maxLinkCount)) +
           align(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
           align(sizeof(float) * 3 * size_t(h.detailVertCount)) + align(size_t(4) * h.detailTriCount) +
           align(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
           align(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
}

// A mesh made of one Detour tile; takes a copy of the tile data.
Result<std::unique_ptr<NavMesh::Impl>> MakeImpl(const unsigned char* data, size_t size,
                                                const NavigationSettings& settings) {
    auto impl = std::make_unique<NavMesh::Impl>();
    impl->settings = settings;
    impl->id = gNextMeshId.fetch_add(1);
    // Two copies are made on purpose. Detour writes links into the tile it runs on, so this one
    // keeps the bytes as they were built, for SaveFile.
    impl->data.assign(data, data + size);
    auto* owned = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
    if (!owned) return Fail("out of memory for the navigation mesh");
    std::memcpy(owned, data, size);
    impl->mesh = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh takes over the buffer once init succeeds, and frees it with
    // itself. After a failure the buffer still belongs to this function and is freed here.
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(owned, static_cast<int>(size), DT_TILE_FREE_DATA))) {
        dtFree(owned);
        return Fail("the mesh data is not a navigation mesh this build reads");
    }
    impl->query = dtAllocNavMeshQuery();
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes)))
        return Fail("out of memory for navigation queries");
    // The const pointer is needed: Detour's public getTile is the const overload, and the other
    // one is private.
    const dtNavMesh* constMesh = impl->mesh;
    const dtMeshTile* tile = constMesh->getTile(0);
    if (!tile || !tile->header) return Fail("the mesh data holds no tile");
    impl->polygons = static_cast<size_t>(tile->header->polyCount);
    std::copy(tile->header->bmin, tile->header->bmin + 3, impl->bmin);
    std::copy(tile->header->bmax, tile->header->bmax + 3, impl->bmax);
    // Half sizes of the box that Nearest searches around a point. A radius of 0.5 and a height of
    // 2 reach 2 m to each side and 2 m both up and down.
    impl->reach[0] = impl->reach[2] = settings.agentRadius * 4.0f;
    impl->reach[1] = settings.agentHeight;
    return impl;
}

}  // namespace

const char* ToString(NavMeshPathStatus status) {
    switch (status) {
        case NavMeshPathStatus::Complete:
            return "Complete";
        case NavMeshPathStatus::Partial:
            return "Partial";
        // Leaves the switch instead of returning, so a value outside the enum also ends up as
        // "Invalid".
        case NavMeshPathStatus::Invalid:
            break;
    }
    return "Invalid";
}

// Adds one message for each rule broken instead of stopping at the first, so all three can be
// reported together. Bake does not run these checks itself.
void CheckNavigationSettings(const NavigationSettings& s, Problems& out) {
    if (s.agentClimb >= s.agentHeight)
        out.push_back("agentClimb: " + Metres(s.agentClimb) + " m is not lower than agentHeight (" +
                      Metres(s.agentHeight) + " m); agents would climb over anything they fit under");
    if (s.voxelSize > s.agentRadius)
        out.push_back("voxelSize: " + Metres(s.voxelSize) + " m is coarser than agentRadius (" +
                      Metres(s.agentRadius) +
                      " m); the mesh keeps a whole voxel from walls, and narrow passages close");
    // Bake rounds the climb down to whole voxel heights. With voxelSize 0.2 a voxel is 0.1 high,
    // so a climb of 0.05 becomes 0 steps. A climb of exactly 0 draws no message, as it asks for
    // just that.
    if (s.agentClimb > 0.0f && s.agentClimb < s.voxelSize * 0.5f)
        out.push_back("agentClimb: " + Metres(s.agentClimb) + " m is below the voxel height (" +
                      Metres(s.voxelSize * 0.5f) + " m, half of voxelSize); agents climb no step at all");
}

NavMesh::Impl::~Impl() {
    // The query holds a pointer to the mesh, so it goes first. Either may still be null when
    // MakeImpl gave up halfway.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

dtPolyRef NavMesh::Impl::Nearest(const float* p, float* nearest) const {
    dtPolyRef ref = 0;
    // Detour gets finite coordinates only. A result of 0 stands for bad input, a failed search and
    // an empty search box alike; `nearest` must not be read then.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return 0;
    if (dtStatusFailed(query->findNearestPoly(p, reach, &filter, &ref, nearest))) return 0;
    return ref;
}

// Fills `polygons` with the corridor and returns its length, or 0 for none. `end` goes in as the
// goal snapped to the mesh and comes out as the point the corridor really reaches, while `asked`
// stays the goal as the caller gave it.
int NavMesh::Impl::FindCorridor(dtPolyRef startRef, const float* start, dtPolyRef endRef, float* end,
                                const glm::vec3& asked, dtPolyRef* polygons, int max, bool& partial) const {
    int count = 0;
    const dtStatus status = query->findPath(startRef, endRef, start, end, &filter, polygons, &count, max);
    if (dtStatusFailed(status) || count == 0) return 0;
    // The comparison with endRef also catches a corridor cut short because it needed more than
    // `max` polygons.
    partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polygons[count - 1] != endRef;
    // Pulls the end onto the last polygon reached, so that the straight path built later ends
    // inside the corridor.
    if (partial) query->closestPointOnPoly(polygons[count - 1], end, end, nullptr);
    // A goal off the mesh further than the mesh's gap to walls (the agent's radius and the
    // outline's rounding) is not reached either.
    const float gap = settings.agentRadius + 2.0f * settings.voxelSize;
    // Height is left out, so only the sideways miss counts. With radius 0.5 and voxelSize 0.2 the
    // gap is 0.9: a goal 0.8 m outside the mesh still counts as reached, one at 1.5 m makes the
    // path partial.
    const float dx = end[0] - asked.x, dz = end[2] - asked.z;
    if (dx * dx + dz * dz > gap * gap) partial = true;
    return count;
}

float NavMeshPath::Length() const {
    float length = 0.0f;
    // Starting at the second corner gives 0 for a path of one corner or none.
    for (size_t i = 1; i < corners_.size(); ++i) length += glm::distance(corners_[i - 1], corners_[i]);
    return length;
}

// Brings back the state of a path that was never found. The vectors keep their memory, so a path
// object used again and again seldom allocates.
void NavMeshPath::Clear() {
    corners_.clear();
    polygons_.clear();
    status_ = NavMeshPathStatus::Invalid;
    meshId_ = 0;
}

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NavMesh::~NavMesh() = default;

const NavigationSettings& NavMesh::Settings() const {
    return impl_->settings;
}
uint64_t NavMesh::Id() const {
    return impl_->id;
}
size_t NavMesh::PolygonCount() const {
    return impl_->polygons;
}
glm::vec3 NavMesh::BoundsMin() const {
    return Vec(impl_->bmin);
}
glm::vec3 NavMesh::BoundsMax() const {
    return Vec(impl_->bmax);
}
glm::vec3 NavMesh::SearchReach() const {
    return Vec(impl_->reach);
}

// Runs Recast's stages in a fixed order, each reading what the one before produced: voxels,
// walkable filters, compact field, regions, outlines, polygons, height detail. Detour then packs
// the polygons into one tile. The input is checked in full before the first stage, because Recast
// takes raw arrays and int counts.
Result<std::unique_ptr<NavMesh>> NavMesh::Bake(const NavMeshGeometry& geometry, const NavigationSettings& s) {
    if (geometry.triangles.empty())
        return Fail(
            "nothing to walk on: no enabled static collider (box, sphere, capsule or mesh without a "
            "rigid body) in the scene");
    const size_t vertexCount = geometry.vertices.size();
    // Every vertex becomes three floats, and the division keeps that total within an int.
    if (vertexCount > static_cast<size_t>(std::numeric_limits<int>::max() / 3) ||
        geometry.triangles.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return Fail("too many triangles to bake");
    std::vector<float> verts;
    verts.reserve(vertexCount * 3);
    for (const glm::vec3& v : geometry.vertices) {
        // One NaN or infinity would spoil the bounds, and with them the size of the grid.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return Fail("a collider has a vertex that is not a finite number");
        verts.insert(verts.end(), {v.x, v.y, v.z});
    }
    std::vector<int> tris;
    tris.reserve(geometry.triangles.size());
    for (uint32_t i : geometry.triangles) {
        // Recast uses the indices without checking them, so a wrong one would read past the end of
        // verts.
        if (i >= vertexCount) return Fail("a triangle names a vertex that does not exist");
        tris.push_back(static_cast<int>(i));
    }
    // One or two indices left over after the last full triangle are ignored.
    const int ntris = static_cast<int>(tris.size() / 3);
    const int nverts = static_cast<int>(vertexCount);

    rcConfig cfg{};
    cfg.cs = s.voxelSize;
    cfg.ch = s.voxelSize * 0.5f;
    cfg.walkableSlopeAngle = s.agentSlope;
    // Turns metres into voxels, rounding against the agent: height and radius up, climb down. With
    // voxelSize 0.25 a voxel is 0.125 high, so height 1.8 gives 15, climb 0.4 gives 3 and radius
    // 0.4 gives 2. Recast needs a walkable height of at least 3.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count grid cells, so they grow with the voxel size. At 0.25 m a cell covers
    // 0.0625 m², which makes 64 cells 4 m² and 400 cells 25 m². Isolated regions below the first
    // are dropped, and those below the second are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Room above the highest surface for an agent standing on it.
    cfg.bmax[1] += s.agentHeight;
    const float sideX = cfg.bmax[0] - cfg.bmin[0], sideZ = cfg.bmax[2] - cfg.bmin[2];
    // Tested on floats before the grid is sized and allocated. At voxelSize 0.25 the limit allows
    // 1024 m a side.
    if (sideX / cfg.cs > kMaxGridSide || sideZ / cfg.cs > kMaxGridSide ||
        (cfg.bmax[1] - cfg.bmin[1]) / cfg.ch > 65535)
        return Fail("the level is " + Metres(sideX) + " × " + Metres(sideZ) + " m, too large for voxelSize " +
                    Metres(s.voxelSize) + " (at most " + std::to_string(kMaxGridSide) +
                    " voxels a side); raise voxelSize");
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // False turns off Recast's log and timers, so the messages returned here are the only account
    // of a failure.
    rcContext ctx(false);
    RecastParts parts;
    // Zero is Recast's unwalkable area. The marking step below changes only triangles whose normal
    // points up steeply enough, so winding matters: a floor wound the wrong way stays unwalkable.
    // Unmarked triangles are still rasterised and act as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), 0);
    parts.solid = rcAllocHeightfield();
    if (!parts.solid ||
        !rcCreateHeightfield(&ctx, *parts.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail("out of memory for the heightfield");
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *parts.solid,
                              cfg.walkableClimb))
        return Fail("could not rasterise the colliders");
    // The order matters. This first filter makes low obstacles such as kerbs and steps walkable
    // again, and the next two then take away spans beside a drop and spans without headroom,
    // including any just restored.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *parts.solid);
    parts.compact = rcAllocCompactHeightfield();
    if (!parts.compact ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *parts.solid, *parts.compact))
        return Fail("out of memory for the compact heightfield");
    // Erosion comes first so that regions form only where the agent's centre may stand, a radius
    // away from walls and edges. The regions grow from the distance field, which must therefore
    // exist before them. The border size is 0 because a single tile has no neighbours.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *parts.compact) ||
        !rcBuildDistanceField(&ctx, *parts.compact) ||
        !rcBuildRegions(&ctx, *parts.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail("could not split the walkable surface into regions");
    parts.contours = rcAllocContourSet();
    if (!parts.contours ||
        !rcBuildContours(&ctx, *parts.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *parts.contours))
        return Fail("could not trace the outlines of the walkable surface");
    parts.polys = rcAllocPolyMesh();
    if (!parts.polys || !rcBuildPolyMesh(&ctx, *parts.contours, cfg.maxVertsPerPoly, *parts.polys))
        return Fail("could not build polygons from the walkable surface");
    parts.detail = rcAllocPolyMeshDetail();
    if (!parts.detail || !rcBuildPolyMeshDetail(&ctx, *parts.polys, *parts.compact, cfg.detailSampleDist,
                                                cfg.detailSampleMaxError, *parts.detail))
        return Fail("could not build the height detail of the polygons");
    // Tested here because Detour's builder would only report failure, without naming the settings
    // that left nothing walkable.
    if (parts.polys->npolys == 0)
        return Fail("nothing to walk on: no surface of the static colliders is flat enough (agentSlope " +
                    Metres(s.agentSlope) + "°) and wide enough for an agent of radius " +
                    Metres(s.agentRadius) + " m and height " + Metres(s.agentHeight) + " m");
    // Polygons store vertex indices in 16 bits, and 0xffff marks an unused corner.
    if (parts.polys->nverts >= 0xffff)
        return Fail("the walkable surface has " + std::to_string(parts.polys->nverts) +
                    " corners, more than one mesh holds (65535); raise voxelSize");
    // A Detour filter accepts only polygons that share a flag with its include mask, so a polygon
    // left at 0 would never be found by a query.
    for (int i = 0; i < parts.polys->npolys; ++i)
        parts.polys->flags[i] = parts.polys->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params{};
    params.verts = parts.polys->verts;
    params.vertCount = parts.polys->nverts;
    params.polys = parts.polys->polys;
    params.polyAreas = parts.polys->areas;
    params.polyFlags = parts.polys->flags;
    params.polyCount = parts.polys->npolys;
    params.nvp = parts.polys->nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    // These three are in metres, unlike the voxel counts of the same names in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    std::copy(parts.polys->bmin, parts.polys->bmin + 3, params.bmin);
    std::copy(parts.polys->bmax, parts.polys->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets a nearest-polygon search skip most of the tile instead of testing every
    // polygon.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return Fail("could not build the navigation mesh data");
    auto impl = MakeImpl(data, static_cast<size_t>(size), s);
    // MakeImpl has made its own copies, so the builder's buffer is released before the result is
    // looked at, whether it succeeded or not.
    dtFree(data);
    if (!impl) return Fail(impl.Error());
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(*impl)));
}

// Writes 40 bytes of header, namely 8 of magic, 4 of format, 20 of settings, 4 of size and 4 of
// checksum, and then the tile. The fields go out one at a time, so no padding gets in, and in the
// byte order of the machine. LoadFile reads the same offsets, so the two must change together.
Result<void> NavMesh::SaveFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(path + ": cannot be written");
    const NavigationSettings& s = impl_->settings;
    const float values[5] = {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.voxelSize};
    const uint32_t size = static_cast<uint32_t>(impl_->data.size());
    const uint32_t sum = Checksum(impl_->data.data(), impl_->data.size());
    out.write(kMagic, sizeof kMagic);
    out.write(reinterpret_cast<const char*>(&kFileFormat), sizeof kFileFormat);
    out.write(reinterpret_cast<const char*>(values), sizeof values);
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(&sum), sizeof sum);
    out.write(reinterpret_cast<const char*>(impl_->data.data()), static_cast<std::streamsize>(size));
    // Closing flushes the last buffered bytes, so the stream is tested only afterwards; a full
    // disk may not show before.
    out.close();
    if (!out) return Fail(path + ": writing failed (disk full?)");
    return Success();
}

// Checks from the outside in: file length, magic, format, checksum, tile header and settings, each
// before the data it covers is used. Only then does MakeImpl see the bytes.
Result<std::unique_ptr<NavMesh>> NavMesh::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return Fail(path + ": no such navigation mesh file (or it cannot be read)");
    // The file was opened at its end, so the position is its length. It is compared with the limit
    // before any memory is reserved.
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<uint64_t>(length) > kMaxFileBytes)
        return Fail(path + ": larger than any navigation mesh file (" + std::to_string(kMaxFileBytes >> 20) +
                    " MB)");
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    if (!in) return Fail(path + ": could not be read");
    constexpr size_t kHeader = sizeof kMagic + 4 + 5 * 4 + 4 + 4;
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return Fail(path + ": not a navigation mesh file");
    uint32_t format = 0, size = 0, sum = 0;
    float values[5];
    const unsigned char* p = bytes.data() + sizeof kMagic;
    // Copied out with memcpy because a byte buffer cannot portably be read through pointers to
    // other types.
    std::memcpy(&format, p, 4);
    std::memcpy(values, p + 4, sizeof values);
    std::memcpy(&size, p + 4 + sizeof values, 4);
    std::memcpy(&sum, p + 8 + sizeof values, 4);
    if (format != kFileFormat)
        return Fail(path + ": navigation mesh format " + std::to_string(format) +
                    "; this build reads format " + std::to_string(kFileFormat) + " (bake it again)");
    const unsigned char* data = bytes.data() + kHeader;
    // The order keeps reads inside the buffer: the size must match the bytes present before
    // Checksum runs over them, and must hold a whole header before one is copied out below.
    if (size != bytes.size() - kHeader || size < sizeof(dtMeshHeader) || Checksum(data, size) != sum)
        return Fail(path + ": damaged (its size or checksum does not match); bake it again");
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof header);
    // Detour cuts the tile into arrays by these counts alone. Requiring that they add up to
    // exactly `size` keeps those arrays within the data.
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION || header.vertCount < 0 ||
        header.polyCount < 0 || header.maxLinkCount < 0 || header.detailMeshCount < 0 ||
        header.detailVertCount < 0 || header.detailTriCount < 0 || header.bvNodeCount < 0 ||
        header.offMeshConCount < 0 || TileBytes(header) != size)
        return Fail(path + ": its mesh data is not one this build reads; bake it again");
    NavigationSettings settings;
    settings.agentRadius = values[0];
    settings.agentHeight = values[1];
    settings.agentClimb = values[2];
    settings.agentSlope = values[3];
    settings.voxelSize = values[4];
    // The finite test is needed as well, because NaN is not below 0 and would pass the second one.
    for (float v : values)
        if (!std::isfinite(v) || v < 0.0f) return Fail(path + ": damaged settings; bake it again");
    auto impl = MakeImpl(data, size, settings);
    if (!impl) return Fail(path + ": " + impl.Error());
    return std::unique_ptr<NavMesh>(new NavMesh(std::move(*impl)));
}

NavMeshHit NavMesh::SamplePosition(const glm::vec3& point, float maxDistance) const {
    NavMeshHit hit;
    // Written as a negation so that NaN is turned away together with negative distances.
    if (!(maxDistance >= 0.0f)) return hit;
    // Detour searches a box; beyond the mesh's own size a larger box finds nothing more.
    const float span = glm::distance(BoundsMin(), BoundsMax()) + 1.0f;
    const float r =
        std::min(maxDistance, span + std::fabs(point.x) + std::fabs(point.y) + std::fabs(point.z));
    const float extents[3] = {r, r, r};
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return hit;
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour also reports success when the box holds no polygon and leaves the reference at 0, so
    // both are tested.
    if (dtStatusFailed(impl_->query->findNearestPoly(Ptr(point), extents, &impl_->filter, &ref, nearest)) ||
        !ref)
        return hit;
    const float d = glm::distance(point, Vec(nearest));
    // The box reaches √3 × r into its corners: only the sphere counts.
    if (d > maxDistance) return hit;
    hit.hit = true;
    hit.position = Vec(nearest);
    hit.distance = d;
    return hit;
}

// Returns true for a partial path too, so callers must read the status to know whether the goal
// was reached. Although the method is const, each search rewrites the node pool inside the query,
// so searches on one mesh must not overlap.
bool NavMesh::CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) const {
    // Clearing first means that a false return leaves an empty, invalid path and not the result of
    // an earlier search.
    path.Clear();
    Impl& m = *impl_;
    float start[3], end[3];
    const dtPolyRef startRef = m.Nearest(Ptr(from), start);
    const dtPolyRef endRef = m.Nearest(Ptr(to), end);
    if (!startRef || !endRef) return false;
    // Detour writes straight into this array, so it gets its full size first and is cut to the
    // real count afterwards.
    path.polygons_.resize(kMaxPathPolygons);
    bool partial = false;
    const int count =
        m.FindCorridor(startRef, start, endRef, end, to, reinterpret_cast<dtPolyRef*>(path.polygons_.data()),
                       kMaxPathPolygons, partial);
    if (count == 0) {
        path.Clear();
        return false;
    }
    path.polygons_.resize(static_cast<size_t>(count));
    std::vector<float> corners(kMaxPathCorners * 3);
    int cornerCount = 0;
    // Pulls the corridor tight into the corners where the way bends. `end` is the point
    // FindCorridor may have moved, so a partial path stops where the corridor does. The two null
    // arguments leave out the flags and polygon of each corner.
    m.query->findStraightPath(start, end, reinterpret_cast<const dtPolyRef*>(path.polygons_.data()), count,
                              corners.data(), nullptr, nullptr, &cornerCount, kMaxPathCorners);
    NavMeshAccess::Fill(path, corners.data(), cornerCount,
                        partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete, m.id);
    return true;
}

}  // namespace Engine
