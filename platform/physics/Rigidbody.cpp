/*
 * Reads and drives one simulated body through an opaque slot that is null while the component is
 * not registered with the physics world. Getters look at the body as it stands, while velocity and
 * force calls first go through CurrentBody, which remakes the body if certain settings changed.
 * Forces and velocities reach dynamic bodies only, and wake them. MovePosition and MoveRotation
 * merely leave a request in the slot for the next sync. Without a body, velocities come from the
 * stored fields and poses from the scene object's transform.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/internal/PhysicsWorldImpl.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

namespace {
btRigidBody* BodyOf(const void* slot) {
    auto* s = static_cast<const BodySlot*>(slot);
    return s && s->body ? s->body.get() : nullptr;
}
}  // namespace

// May replace the Bullet body, so a pointer obtained before this call must not be used after it.
// The body is read from the slot only once the rebuild is done.
void* Rigidbody::CurrentBody() {
    // Settings changed since the last sync (mass, kind) apply before a force is.
    auto* s = static_cast<BodySlot*>(slot_);
    if (!s) return nullptr;
    // A kinematic body is built with mass 0 whatever `mass` says, so changing `mass` from 1 to 5
    // on one causes no rebuild.
    if (s->kinematic != isKinematic || (!isKinematic && s->mass != mass) || s->constraints != constraints)
        s->impl->RebuildObject(s->object);
    return s->body.get();
}

Rigidbody::~Rigidbody() = default;

glm::vec3 Rigidbody::GetVelocity() const {
    if (btRigidBody* b = BodyOf(slot_)) return ToGlm(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    // Stored even when there is no body, so that a velocity set early is there when the body
    // enters the world.
    velocity_ = v;
    if (auto* b = static_cast<btRigidBody*>(CurrentBody()); b && !isKinematic) {
        b->setLinearVelocity(ToBt(v));
        // Bullet's velocity setters do not wake a sleeping body; without this the new velocity
        // would have no effect until something else woke it.
        b->activate(true);
    }
}

glm::vec3 Rigidbody::GetAngularVelocity() const {
    if (btRigidBody* b = BodyOf(slot_)) return ToGlm(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    angularVelocity_ = w;
    if (auto* b = static_cast<btRigidBody*>(CurrentBody()); b && !isKinematic) {
        b->setAngularVelocity(ToBt(w));
        b->activate(true);
    }
}

// Bullet wants the offset from the centre of mass along world axes. A turn of (0, 2, 0) at offset
// (3, 0, 0) adds (0, 0, -6) to the linear velocity.
glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& p) const {
    if (btRigidBody* b = BodyOf(slot_))
        return ToGlm(b->getVelocityInLocalPoint(ToBt(p) - b->getCenterOfMassPosition()));
    return velocity_;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    auto* b = static_cast<btRigidBody*>(CurrentBody());
    if (!b || isKinematic) return;
    // Taken from the body, so it matches what Bullet divides by; the floor avoids dividing by an
    // inverse mass of 0.
    float m = 1.0f / std::max(b->getInvMass(), 1e-12f);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division: for mass 4, an acceleration of 3
            // becomes a force of 12, and 12 × 0.25 gives 3 again.
            b->applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(ToBt(force * m));
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
    AddForce(GetRotation() * localForce, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    auto* b = static_cast<btRigidBody*>(CurrentBody());
    if (!b || isKinematic) return;
    btVector3 t = ToBt(torque);
    // The mass-free modes scale by the inertia so that they change angular velocity directly.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        btVector3 inv = b->getInvInertiaDiagLocal();
        // An inverse inertia of 0 marks an axis that cannot turn; it gets 0 here instead of a
        // division by zero.
        btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0,
                          inv.z() > 0 ? 1 / inv.z() : 0);
        const btMatrix3x3& basis = b->getWorldTransform().getBasis();
        // The inertia is diagonal only in the body's own frame, so the vector is turned into that
        // frame, scaled per axis and turned back. With inverse inertia 0.5, a requested 3 becomes
        // 6, which Bullet halves to 3.
        t = basis * (inertia * (basis.transpose() * t));
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
        b->applyTorque(t);
    } else {
        b->applyTorqueImpulse(t);
    }
    b->activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    auto* b = static_cast<btRigidBody*>(CurrentBody());
    if (!b || isKinematic) return;
    float m = 1.0f / std::max(b->getInvMass(), 1e-12f);
    btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(ToBt(force), rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(ToBt(force * m), rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(ToBt(force), rel);
            break;
        // Only the mass is cancelled, not the inertia: the linear velocity changes by `force`,
        // while the resulting spin still depends on the body's inertia.
        case ForceMode::VelocityChange:
            b->applyImpulse(ToBt(force * m), rel);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    const glm::vec3 position = GetPosition();
    const float distance = glm::length(position - center);
    float scale = 1.0f;
    if (radius > 0.0f) {
        // Distance is measured from the real centre, not the lowered one. With radius 10 and
        // distance 3 the scale is 0.7.
        if (distance > radius) return;
        scale = 1.0f - distance / radius;
    }
    // With the centre at the origin, the body at (3, 0, 0) and a modifier of 4, this is (3, 4, 0),
    // normalised to (0.6, 0.8, 0). A force of 50 at scale 0.7 then pushes with (21, 28, 0).
    glm::vec3 away = position - (center - glm::vec3(0.0f, upwardsModifier, 0.0f));
    const float length = glm::length(away);
    away = length > 1e-6f ? away / length : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForce(away * (force * scale), mode);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    auto* s = static_cast<BodySlot*>(slot_);
    if (!s) {
        if (SceneObject* o = GetSceneObject()) o->GetTransform().SetPosition(position);
        return;
    }
    // Position and rotation have separate flags, so either can be requested alone. A second call
    // before the sync overwrites the first, and GetPosition returns the old pose until the request
    // is taken.
    s->hasMovePosition = true;
    s->impl->movesRequested = true;
    s->movePosition = position;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    auto* s = static_cast<BodySlot*>(slot_);
    if (!s) {
        if (SceneObject* o = GetSceneObject()) o->GetTransform().SetRotation(rotation);
        return;
    }
    s->hasMoveRotation = true;
    s->impl->movesRequested = true;
    s->moveRotation = glm::normalize(rotation);
}

glm::vec3 Rigidbody::GetPosition() const {
    if (btRigidBody* b = BodyOf(slot_)) return ToGlm(b->getWorldTransform().getOrigin());
    SceneObject* o = GetSceneObject();
    return o ? o->GetTransform().Position() : glm::vec3(0.0f);
}

glm::quat Rigidbody::GetRotation() const {
    if (btRigidBody* b = BodyOf(slot_)) return ToGlm(b->getWorldTransform().getRotation());
    SceneObject* o = GetSceneObject();
    return o ? o->GetTransform().Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* b = BodyOf(slot_);
    return b && !isKinematic && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    btRigidBody* b = BodyOf(slot_);
    if (!b || isKinematic) return;
    // Cleared before sleeping, or the body would resume its old motion when woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* b = BodyOf(slot_); b && !isKinematic) b->activate(true);
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

// The names are spelled out as strings, so reordering the enumerators does not change which name
// stands for which mode.
const EnumRegistrar<ForceMode> kForceMode("Engine.ForceMode",
                                          {{"Force", ForceMode::Force},
                                           {"Acceleration", ForceMode::Acceleration},
                                           {"Impulse", ForceMode::Impulse},
                                           {"VelocityChange", ForceMode::VelocityChange}});

const TypeRegistrar<Rigidbody, Component> kRigidbody("Engine.Rigidbody", [](auto& t) {
    t.Field("mass", &Rigidbody::mass).Unit("kg").Min(0);
    t.Field("drag", &Rigidbody::drag).Unit("per second").Min(0);
    t.Field("angularDrag", &Rigidbody::angularDrag).Unit("per second").Min(0);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
});

}  // namespace
}  // namespace Engine
