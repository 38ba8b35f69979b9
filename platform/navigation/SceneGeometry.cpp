/*
 * Turns a scene's colliders into one triangle list in world space. The walk starts at the root
 * objects and goes depth first, filtering colliders on the way; each one that passes is handed to
 * the builder for its shape. The builders append to the same geometry, so each notes the vertex
 * count before it starts and offsets its indices by it. Winding is settled as triangles are added,
 * because it decides which faces can be walked: hulls are turned outward, mesh faces upward.
 */
#include "platform/navigation/SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace Engine {

namespace {

constexpr int kSegments = 16;
// Each cap gets kRings / 2 + 1 = 5 rings, so a hull has 10 rings of 16 points: 160 vertices, and 9
// bands of 32 triangles, 288 in all.
constexpr int kRings = 8;  // per whole sphere; half of them on each cap

// Adds a triangle facing away from `inside` (Recast walks faces whose normal points up).
void AddFacingOut(NavMeshGeometry& g, uint32_t a, uint32_t b, uint32_t c, const glm::vec3& inside) {
    const glm::vec3& va = g.vertices[a];
    const glm::vec3 n = glm::cross(g.vertices[b] - va, g.vertices[c] - va);
    const glm::vec3 centroid = (va + g.vertices[b] + g.vertices[c]) / 3.0f;
    // A negative dot product means the normal points towards `inside`; swapping two corners
    // reverses it. A triangle without area gives 0 and keeps its order.
    if (glm::dot(n, centroid - inside) < 0.0f) std::swap(b, c);
    g.triangles.insert(g.triangles.end(), {a, b, c});
}

glm::vec3 ClosestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Both ends coincide for a sphere, and the division below would be by zero.
    if (len2 <= 0.0f) return a;
    // The clamp keeps the result on the segment: with a = (0,0,0), b = (0,2,0) and p = (1,3,0) the
    // ratio is 6 / 4 = 1.5, cut to 1, which gives b.
    return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
}

void AppendBox(const BoxCollider& box, NavMeshGeometry& g) {
    const glm::mat4 m = box.GetTransform().LocalToWorldMatrix();
    const uint32_t base = static_cast<uint32_t>(g.vertices.size());
    // The bits of i choose the side on each axis, so corner 5 (binary 101) is +x, -y, +z. kFaces
    // relies on this order.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        g.vertices.push_back(glm::vec3(m * glm::vec4(box.center + corner * box.size, 1.0f)));
    }
    const glm::vec3 inside = glm::vec3(m * glm::vec4(box.center, 1.0f));
    // Each face as two triangles over corner indices (bit 0: x, bit 1: y, bit 2: z).
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces) {
        // Each face lists its corners around the edge, so the two triangles share the diagonal
        // f[0] to f[2]. Opposite faces are listed in the same direction and a mirrored transform
        // flips them all, so the winding is left to AddFacingOut.
        AddFacingOut(g, base + f[0], base + f[1], base + f[2], inside);
        AddFacingOut(g, base + f[0], base + f[2], base + f[3], inside);
    }
}

// A capsule (a sphere when `half` is 0): rings of the two caps joined by the cylinder between.
void AppendCapsule(const glm::vec3& centre, const glm::vec3& axis, float radius, float half,
                   NavMeshGeometry& g) {
    // The cross product with a nearly parallel helper would be close to zero and could not be
    // normalized, so an axis close to vertical uses X instead.
    const glm::vec3 helper = std::fabs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 u = glm::normalize(glm::cross(axis, helper));
    const glm::vec3 w = glm::cross(axis, u);
    const glm::vec3 a = centre - axis * half, b = centre + axis * half;
    const uint32_t base = static_cast<uint32_t>(g.vertices.size());
    int rings = 0;
    for (int cap = 0; cap < 2; ++cap) {
        for (int i = 0; i <= kRings / 2; ++i) {
            // The angle runs from -90 to 0 degrees on the first cap and from 0 to 90 on the
            // second. Both caps therefore have a full-width ring, and the band between those two
            // is the cylinder wall; with `half` 0 they coincide and the band has no area.
            const float phi =
                static_cast<float>(M_PI) * (static_cast<float>(cap * (kRings / 2) + i) / kRings - 0.5f);
            const glm::vec3 offset = cap == 0 ? a : b;
            for (int j = 0; j < kSegments; ++j) {
                const float theta = 2.0f * static_cast<float>(M_PI) * static_cast<float>(j) / kSegments;
                const glm::vec3 dir =
                    std::cos(phi) * (std::cos(theta) * u + std::sin(theta) * w) + std::sin(phi) * axis;
                g.vertices.push_back(offset + dir * radius);
            }
            ++rings;
        }
    }
    for (int r = 0; r + 1 < rings; ++r) {
        for (int j = 0; j < kSegments; ++j) {
            // The modulo closes the ring: the last point, j = 15, joins back to point 0.
            const uint32_t p0 = base + r * kSegments + j, p1 = base + r * kSegments + (j + 1) % kSegments;
            const uint32_t q0 = p0 + kSegments, q1 = p1 + kSegments;
            const glm::vec3 mid = (g.vertices[p0] + g.vertices[q1]) * 0.5f;
            // The nearest point of the axis is beside the quad on the wall and the cap's centre on
            // a cap, so facing away from it is facing out.
            const glm::vec3 inside = ClosestOnSegment(mid, a, b);
            AddFacingOut(g, p0, p1, q1, inside);
            AddFacingOut(g, p0, q1, q0, inside);
        }
    }
}

void AppendMesh(const MeshCollider& mesh, NavMeshGeometry& g) {
    const glm::mat4 m = mesh.GetTransform().LocalToWorldMatrix();
    const uint32_t base = static_cast<uint32_t>(g.vertices.size());
    for (const glm::vec3& v : mesh.Vertices()) g.vertices.push_back(glm::vec3(m * glm::vec4(v, 1.0f)));
    const auto& t = mesh.Triangles();
    // One or two indices left over at the end of the list are ignored.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        uint32_t a = base + t[i], b = base + t[i + 1], c = base + t[i + 2];
        // Either winding walks: a face pointing down is turned up.
        const glm::vec3 n = glm::cross(g.vertices[b] - g.vertices[a], g.vertices[c] - g.vertices[a]);
        // The normal comes from the transformed vertices, so rotation and mirroring are already
        // counted. An upright face has n.y = 0 and keeps its winding.
        if (n.y < 0.0f) std::swap(b, c);
        g.triangles.insert(g.triangles.end(), {a, b, c});
    }
}

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

void Collect(const SceneObject& o, NavMeshGeometry& g) {
    // Returning here leaves out the object's whole subtree, not just its own colliders.
    if (!o.ActiveInHierarchy() || o.IsDestroying()) return;
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        const auto* collider = dynamic_cast<const Collider*>(o.ComponentAt(i));
        // Only this collider is passed over; the object's other colliders and its children are
        // still looked at.
        if (!collider || !collider->IsActiveAndEnabled() || collider->isTrigger ||
            collider->GetAttachedRigidbody())
            continue;
        AppendColliderGeometry(*collider, g);
    }
    for (const Transform* child : o.GetTransform().Children()) Collect(child->GetSceneObject(), g);
}

}  // namespace

bool AppendColliderGeometry(const Collider& collider, NavMeshGeometry& g) {
    if (dynamic_cast<const CharacterMover*>(&collider)) return false;
    const Transform& t = collider.GetTransform();
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        AppendBox(*box, g);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        const glm::vec3 s = t.LossyScale();
        // A sphere stays round under uneven scale by taking the largest factor, sign dropped:
        // radius 0.5 at scale (1, -3, 2) gives 1.5.
        const float r = sphere->radius * std::max(std::fabs(s.x), MaxAbs(s.y, s.z));
        AppendCapsule(t.TransformPoint(sphere->center), glm::vec3(0, 1, 0), r, 0.0f, g);
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        const glm::vec3 s = t.LossyScale();
        // `direction` is used as an index into the scale and the axis, so it has to stay within 0
        // to 2.
        const int d = std::clamp(capsule->direction, 0, 2);
        const float along = std::fabs(s[d]);
        const float across = MaxAbs(s[(d + 1) % 3], s[(d + 2) % 3]);
        const float r = capsule->radius * across;
        // `half` is the distance from the centre to each cap's centre. Unscaled, height 2 and
        // radius 0.5 give 1 - 0.5 = 0.5; height 0.8 would give -0.1, raised to 0, a sphere.
        const float half = std::max(0.0f, capsule->height * along * 0.5f - r);
        glm::vec3 axis(0.0f);
        axis[d] = 1.0f;
        // Scale is already in r and half, so the axis takes only the rotation and must have length
        // 1.
        AppendCapsule(t.TransformPoint(capsule->center), glm::normalize(t.Rotation() * axis), r, half, g);
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider)) {
        AppendMesh(*mesh, g);
    } else {
        return false;
    }
    return true;
}

NavMeshGeometry CollectStaticGeometry(const Scene& scene) {
    NavMeshGeometry g;
    for (const SceneObject* root : scene.RootObjects()) Collect(*root, g);
    return g;
}

}  // namespace Engine
