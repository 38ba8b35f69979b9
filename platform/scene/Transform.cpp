/*
 * Converts between local and world space and maintains the parent and child links. World reads
 * recurse up the parent chain, while world writes turn the value into the parent's space and store
 * it as a local one. Changes to local values or parent also advance the shared change clock, which
 * is what ChangedSince relies on. SetParent ties the two halves together: it reads the world pose,
 * swaps the links, restores the pose if asked, and then lets the owner refresh its active state.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/internal/SceneAccess.h"
#include "platform/world/World.h"

namespace Engine {

namespace {
// Divides per axis and gives 0 where the divisor is nearly zero, so a flattened axis yields no
// infinities: (6, 5, 1) by (2, 0, 4) gives (3, 0, 0.25).
glm::vec3 SafeDivide(const glm::vec3& a, const glm::vec3& b) {
    auto d = [](float x, float y) { return std::abs(y) < 1e-12f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    NoteChange();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    float len = glm::length(q);
    // Stored rotations are kept at unit length; one too short to normalise becomes the identity.
    localRotation_ = len > 1e-12f ? q / len : glm::quat(1, 0, 0, 0);
    NoteChange();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    NoteChange();
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::Position() const {
    // A transform's own rotation and scale do not move its origin, so only the parent's mapping
    // applies.
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

glm::quat Transform::Rotation() const {
    // Normalised at each level so that rounding does not build up along a deep chain.
    return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

glm::vec3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
    // With an unrotated parent at x = 10 and scale 2, a world x of 14 is stored as (14 - 10) / 2 =
    // 2.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    NoteChange();
}

void Transform::SetRotation(const glm::quat& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    // Scale first, then rotation, then translation, the same order as LocalToWorldMatrix; the
    // result is in the parent's space and climbs from there.
    glm::vec3 local = localPosition_ + localRotation_ * (localScale_ * p);
    return parent_ ? parent_->TransformPoint(local) : local;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    // Undoes the chain from the root down: the ancestors' part comes off first, then this
    // transform's translation, rotation and scale, the reverse of TransformPoint.
    glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
    return SafeDivide(glm::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    return Rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(Rotation()) * d;
}

glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    glm::vec3 local = localRotation_ * (localScale_ * v);
    return parent_ ? parent_->TransformVector(local) : local;
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    glm::vec3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    return SafeDivide(glm::inverse(localRotation_) * inParent, localScale_);
}

void Transform::Translate(const glm::vec3& delta, Space relativeTo) {
    if (relativeTo == Space::Self) {
        // TransformDirection leaves scale out, so `delta` is a world distance along the local
        // axes. Under an unrotated parent of scale 2, moving by 1 changes the local position by
        // 0.5.
        SetPosition(Position() + TransformDirection(delta));
    } else {
        SetPosition(Position() + delta);
    }
}

void Transform::Rotate(const glm::quat& rotation, Space relativeTo) {
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the local axes; on the left, as below, about the
        // world axes.
        SetLocalRotation(localRotation_ * rotation);
    } else {
        SetRotation(rotation * Rotation());
    }
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Counts a transform as a child of itself, which is how SetParent refuses self-parenting as well
// as cycles.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::DetachFromParent() {
    if (parent_) {
        // While the parent is in ReleaseChildren its list is left alone; that method erases the
        // entries whose `parent_` no longer points to it, in one pass.
        if (!parent_->releasingChildren_) std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else if (Scene* scene = owner_.GetScene()) {
        SceneAccess::RemoveRoot(*scene, &owner_);
    }
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return true;
    SL_CHECK_V(!owner_.IsDestroying(), false, "SetParent: the object is destroyed", &owner_);
    SL_CHECK_V(!(parent && parent->IsChildOf(*this)), false,
               "SetParent: cannot parent an object to itself or to one of its children", &owner_);
    SL_CHECK_V(!(parent && parent->owner_.IsDestroying()), false, "SetParent: the new parent is destroyed",
               &owner_);
    // World values come from the parent chain, so they must be read before the links change.
    glm::vec3 worldPos = Position();
    glm::quat worldRot = Rotation();
    glm::vec3 worldScale = LossyScale();

    // Must run while the owner still has its old scene, since a root is removed from that scene's
    // list.
    DetachFromParent();
    parent_ = parent;
    NoteChange();
    owner_.GetWorld().NoteHierarchyChange();
    if (parent) {
        parent->children_.push_back(this);
        if (parent->owner_.GetScene() != owner_.GetScene())
            owner_.SetSceneRecursive(parent->owner_.GetScene());
    } else if (Scene* scene = owner_.GetScene()) {
        SceneAccess::AddRoot(*scene, &owner_);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // The local scale is whatever gives the old world scale under the new parent: 2 under a
        // parent of scale 4 becomes 0.5, and an axis the parent flattens to 0 becomes 0.
        localScale_ = parent ? SafeDivide(worldScale, parent->LossyScale()) : worldScale;
        NoteChange();
    }
    // Comes last because it may run Awake, OnEnable or OnDisable, which then see the final links
    // and pose.
    owner_.RefreshActiveInHierarchy();
    return true;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty names are skipped, so "/Arm//Hand" finds the same transform as "Arm/Hand".
        if (head.empty()) continue;
        const Transform* next = nullptr;
        // Takes the first live match at each level and does not go back: if two children are
        // called "Arm" and only the second has a "Hand", "Arm/Hand" gives null.
        for (Transform* c : current->children_) {
            if (!c->owner_.IsDestroying() && c->owner_.name == head) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    // An empty path, or one of slashes alone, never leaves this transform and gives null.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

size_t Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* siblings = parent_ ? &parent_->children_ : nullptr;
    if (siblings) {
        auto it = std::find(siblings->begin(), siblings->end(), this);
        return static_cast<size_t>(it - siblings->begin());
    }
    if (Scene* scene = owner_.GetScene()) {
        // RootObjects drops the entries of removed roots first, so they do not count towards the
        // index.
        auto& roots = scene->RootObjects();
        auto it = std::find(roots.begin(), roots.end(), &owner_);
        return static_cast<size_t>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(size_t index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The index applies to the list after removal: moving A to 2 in [A, B, C] leaves [B, C],
        // then gives [B, C, A]. Larger values are clamped to the end, which SetAsLastSibling uses.
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), item);
    };
    if (parent_) {
        move(parent_->children_, this);
    } else if (Scene* scene = owner_.GetScene()) {
        move(SceneAccess::Roots(*scene), &owner_);
    }
}

}  // namespace Engine
