#pragma once
/// An axis-aligned box in world units, by centre and half size.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Engine {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  ///< half the size on each axis, >= 0

    Bounds() = default;
    /// From a centre and a full size.
    Bounds(const glm::vec3& center_, const glm::vec3& size) : center(center_), extents(size * 0.5f) {}
    static Bounds MinMax(const glm::vec3& min, const glm::vec3& max) {
        return Bounds((min + max) * 0.5f, max - min);
    }

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    /// Faces included.
    bool Contains(const glm::vec3& p) const;
    bool Intersects(const Bounds& other) const;
    /// Grows the box to hold `p`.
    void Encapsulate(const glm::vec3& p);
    /// The smallest axis-aligned box holding this box transformed by `m` (a local-to-world matrix).
    Bounds Transformed(const glm::mat4& m) const;
};

}  // namespace Engine
