#pragma once
/// Position, rotation and scale of a scene object, and its place in the hierarchy.
/// Left-handed, Y up, Z forward, X right; rotations are quaternions (`q * v` rotates v).
/// World values are derived from the parent chain on demand; only local values are stored.

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetSceneObject() const { return owner_; }

    // Local values, relative to the parent.
    const glm::vec3& LocalPosition() const { return localPosition_; }
    const glm::quat& LocalRotation() const { return localRotation_; }
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);

    // World values.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    /// Product of the scales up the chain (exact without rotated non-uniform scale).
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    /// Rotation only (no scale).
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    /// Rotation and scale (no translation).
    glm::vec3 TransformVector(const glm::vec3& v) const;
    glm::vec3 InverseTransformVector(const glm::vec3& v) const;

    void Translate(const glm::vec3& delta, Space relativeTo = Space::Self);
    /// Rotates by `rotation`, about local axes (Self) or world axes (World).
    void Rotate(const glm::quat& rotation, Space relativeTo = Space::Self);

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    Transform& Root();
    /// Re-parents (null makes it a root of its scene). With `worldPositionStays` the world pose is
    /// kept, otherwise the local values are. Parenting to itself or a descendant is refused.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Transform*>& Children() const { return children_; }
    /// Finds a descendant by a path of names separated by '/' ("Arm/Hand").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(static_cast<size_t>(-1)); }

    /// A count that grows with every change of any transform's local values or parent. A system
    /// that mirrors world poses (physics) keeps the count of its last look and asks
    /// `ChangedSince(count)`: false means the world pose and scale are as they were then, without
    /// working them out. Walks the parents.
    static uint64_t ChangeCount() { return changeClock_; }
    bool ChangedSince(uint64_t count) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t->changed_ > count) return true;
        return false;
    }

private:
    friend class SceneObject;
    friend struct HierarchyAccess;  // internal/Lifecycle.h: what the World's passes drive
    void DetachFromParent();
    /// Calls `release` on each child in order (the World tears them down), then forgets them all
    /// in one pass: a child leaving meanwhile does not search this list.
    template <class Fn>
    void ReleaseChildren(Fn release) {
        std::vector<Transform*> children = children_;
        releasingChildren_ = true;
        for (Transform* child : children) release(*child);
        releasingChildren_ = false;
        std::erase_if(children_, [this](Transform* child) { return child->parent_ != this; });
    }

    SceneObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    bool releasingChildren_ = false;  ///< in ReleaseChildren: a leaving child only drops its parent
    uint64_t changed_ = 0;            ///< `changeClock_` at its last change
    void NoteChange() { changed_ = ++changeClock_; }
    static inline uint64_t changeClock_ = 0;
};

}  // namespace Engine
