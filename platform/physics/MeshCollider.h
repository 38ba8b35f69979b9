#pragma once
/// A collider made of triangles given as data: vertices in the object's local space and three
/// vertex indices per triangle. Static and kinematic meshes collide with their triangles; a mesh
/// on a dynamic body (or with `convex` set) uses the convex hull of its vertices.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"

namespace Engine {

class MeshCollider : public Collider {
public:
    /// Use the convex hull of the vertices instead of the triangles.
    bool convex = false;

    /// Replaces the mesh. Returns false (with a warning naming the fault) and keeps the old mesh
    /// when the index count is not a multiple of 3 or an index is out of range.
    bool SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> triangles);
    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Triangles() const { return triangles_; }
    size_t TriangleCount() const { return triangles_.size() / 3; }

    ColliderShape Shape() const override {
        ColliderShape s;
        s.kind = ColliderShape::Kind::Mesh;
        s.mesh = this;
        s.meshVersion = version_;
        s.convex = convex;
        return s;
    }

private:
    std::vector<glm::vec3> vertices_;
    std::vector<uint32_t> triangles_;
    uint32_t version_ = 0;
};

}  // namespace Engine
