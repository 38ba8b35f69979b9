/*
 * Checks a new triangle mesh in full before storing it, so a rejected call leaves the vertices,
 * triangles and version as they were.
 */
#include "platform/physics/MeshCollider.h"

#include <string>

#include "platform/core/Check.h"
#include "platform/core/Log.h"

namespace Engine {

bool MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> triangles) {
    SL_CHECK_V(triangles.size() % 3 == 0, false,
               "MeshCollider.SetMesh: " + std::to_string(triangles.size()) +
                   " triangle indices is not a multiple of 3; the mesh is unchanged",
               this);
    for (size_t i = 0; i < triangles.size(); ++i) {
        SL_CHECK_V(triangles[i] < vertices.size(), false,
                   "MeshCollider.SetMesh: triangle index " + std::to_string(i) + " is " +
                       std::to_string(triangles[i]) + " but there are only " +
                       std::to_string(vertices.size()) + " vertices; the mesh is unchanged",
                   this);
    }
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    // `Shape()` carries this number, so a replaced mesh compares unequal to the earlier shape
    // although its `mesh` pointer is the same.
    ++version_;
    return true;
}

}  // namespace Engine
