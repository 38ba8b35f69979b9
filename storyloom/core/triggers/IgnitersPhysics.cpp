/*
 * Watches volumes, collisions and camera rays and turns matching events into ExecuteTrigger calls.
 * The volume and collision callbacks test the other object by player, reference or tag before
 * firing; the two shared bases also write it and the igniter's own object through Store. The stay
 * igniters keep a clock as well: entering stamps startTime and re-arms hasBeenExecuted, staying
 * fires once the duration has passed, and leaving restarts the clock. The key-press igniter and
 * the cursor ray poll input from Update, the first of them using a flag that its volume callbacks
 * maintain.
 */
#include "storyloom/core/triggers/IgnitersPhysics.h"

#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/world/World.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/triggers/IgniterVariable.h"

namespace Storyloom::Core {

namespace {
float Now() { return Engine::World::Current()->GetTime().GameTime(); }
Engine::SceneObject* ObjectOf(const Engine::Collider& c) { return c.GetSceneObject(); }
bool Matches(const Engine::Ref<Engine::SceneObject>& filter, const Engine::SceneObject* object) {
    // An unset filter accepts anything; one whose object is gone accepts nothing.
    if (filter.Handle().IsNull()) return true;
    return filter.Get() == object;
}
}  // namespace

void VolumeIgniter::Start() {
    Engine::SceneObject* o = GetSceneObject();
    // An existing body is left as it is, whatever its isKinematic says. A derived class that
    // overrides Start has to call this one to keep the added body.
    if (o && !o->GetComponent<Engine::Rigidbody>()) {
        // Kinematic, so forces and gravity do not move an object that merely needed a body for its
        // events.
        if (auto* body = o->AddComponent<Engine::Rigidbody>()) body->isKinematic = true;
    }
}

namespace {
Engine::Value ObjectValue(Engine::SceneObject* o) { return Engine::Value::SceneObject(Engine::Ref<Engine::Object>(o)); }
}  // namespace

void VolumeIgniter::Store(Engine::SceneObject* other) {
    StoreInto(storeSelf, ObjectValue(GetSceneObject()), other);
    StoreInto(storeCollider, ObjectValue(other), other);
}

// Writes the same two values as VolumeIgniter::Store. The two bases are siblings, so a change to
// one does not reach the other.
void CollisionIgniter::Store(Engine::SceneObject* other) {
    StoreInto(storeSelf, ObjectValue(GetSceneObject()), other);
    StoreInto(storeCollider, ObjectValue(other), other);
}

void IgniterPlayerEnter::OnTriggerEnter(Engine::Collider& other) {
    if (IsColliderPlayer(&other)) ExecuteTrigger(ObjectOf(other));
}

void IgniterPlayerExit::OnTriggerExit(Engine::Collider& other) {
    // Unlike the enter form, this passes the hooked player's object, not the collider's.
    if (IsColliderPlayer(&other)) ExecuteTrigger(HookPlayer::Instance()->GetSceneObject());
}

void IgniterPlayerEnterPressKey::OnTriggerEnter(Engine::Collider& other) {
    if (IsColliderPlayer(&other)) playerInside = true;
}
void IgniterPlayerEnterPressKey::OnTriggerExit(Engine::Collider& other) {
    if (IsColliderPlayer(&other)) playerInside = false;
}
void IgniterPlayerEnterPressKey::Update() {
    HookPlayer* player = HookPlayer::Instance();
    Engine::Input* in = Engine::Input::Current();
    // playerInside is kept by the two callbacks above. The key edge has to come while it is true,
    // so a key held while walking in does not fire.
    if (!player || !playerInside || !in || !in->GetKeyDown(keyCode)) return;
    ExecuteTrigger(player->GetSceneObject());
}

void IgniterPlayerStayTimeout::OnTriggerEnter(Engine::Collider& other) {
    if (!IsColliderPlayer(&other)) return;
    startTime = Now();
    // Re-arming here gives at most one firing per entry.
    hasBeenExecuted = false;
}
void IgniterPlayerStayTimeout::OnTriggerStay(Engine::Collider& other) {
    if (hasBeenExecuted || !IsColliderPlayer(&other)) return;
    // Strict: with duration 2 and entry at 5.0, a stay call at 7.0 does not fire and a later one
    // does.
    if (Now() - startTime > duration) {
        // Set before the trigger runs, so stay calls that follow, or one caused by the trigger
        // itself, do not fire again.
        hasBeenExecuted = true;
        ExecuteTrigger(ObjectOf(other));
    }
}
void IgniterPlayerStayTimeout::OnTriggerExit(Engine::Collider& other) {
    // hasBeenExecuted is left alone: leaving restarts the clock but does not re-arm.
    if (IsColliderPlayer(&other)) startTime = Now();
}

// Enter forms store before their filter, exit forms after it (as scenes built with them expect).
void IgniterTriggerEnter::OnTriggerEnter(Engine::Collider& other) {
    // A collider the filter rejects still overwrites the stored values, though the trigger does
    // not fire.
    Store(ObjectOf(other));
    if (Matches(otherCollider, ObjectOf(other))) ExecuteTrigger(ObjectOf(other));
}
void IgniterTriggerExit::OnTriggerExit(Engine::Collider& other) {
    if (!Matches(otherCollider, ObjectOf(other))) return;
    Store(ObjectOf(other));
    ExecuteTrigger(ObjectOf(other));
}
void IgniterTriggerEnterTag::OnTriggerEnter(Engine::Collider& other) {
    Engine::SceneObject* o = ObjectOf(other);
    Store(o);
    // An empty tag has no shortcut here, unlike in the exit form; CompareTag decides.
    if (o && o->CompareTag(objectWithTag)) ExecuteTrigger(o);
}
void IgniterTriggerExitTag::OnTriggerExit(Engine::Collider& other) {
    Engine::SceneObject* o = ObjectOf(other);
    // A null object is refused even when the tag is empty, and an empty tag skips CompareTag.
    if (!o || !(objectWithTag.empty() || o->CompareTag(objectWithTag))) return;
    Store(o);
    ExecuteTrigger(o);
}

bool IgniterTriggerStayTimeout::Accepts(const Engine::Collider& other) const {
    // Enter, stay and exit share this test, so a filtered-out collider cannot disturb the clock.
    // With no filter, the accepted colliders share one clock: with duration 2, one entering at 5.0
    // and another at 6.0 move the firing from after 7.0 to after 8.0.
    return Matches(otherCollider, ObjectOf(other));
}
void IgniterTriggerStayTimeout::OnTriggerEnter(Engine::Collider& other) {
    if (!Accepts(other)) return;
    startTime = Now();
    hasBeenExecuted = false;
}
void IgniterTriggerStayTimeout::OnTriggerStay(Engine::Collider& other) {
    if (hasBeenExecuted || !Accepts(other)) return;
    if (Now() - startTime > duration) {
        hasBeenExecuted = true;
        // The order counts: latch, then store, then fire, so the trigger's actions find the flag
        // and the stored objects up to date.
        Store(ObjectOf(other));
        ExecuteTrigger(ObjectOf(other));
    }
}
void IgniterTriggerStayTimeout::OnTriggerExit(Engine::Collider& other) {
    if (Accepts(other)) startTime = Now();
}

void IgniterCollisionEnter::OnCollisionEnter(const Engine::Collision& c) {
    // Filtering comes before storing, so a collision with another object leaves the stored values
    // as they were.
    if (!Matches(otherCollider, c.GetSceneObject())) return;
    Store(c.GetSceneObject());
    ExecuteTrigger(c.GetSceneObject());
}
// Overrides the same callback as IgniterCollisionEnter, so with equal filters both fire on the
// same contact.
void IgniterCollisionExit::OnCollisionEnter(const Engine::Collision& c) {
    if (!Matches(otherCollider, c.GetSceneObject())) return;
    Store(c.GetSceneObject());
    ExecuteTrigger(c.GetSceneObject());
}
void IgniterCollisionEnterTag::OnCollisionEnter(const Engine::Collision& c) {
    Engine::SceneObject* o = c.GetSceneObject();
    if (!o || !o->CompareTag(withTag)) return;
    Store(o);
    ExecuteTrigger(o);
}
void IgniterCollisionExitTag::OnCollisionEnter(const Engine::Collision& c) {
    Engine::SceneObject* o = c.GetSceneObject();
    if (!o || !o->CompareTag(withTag)) return;
    Store(o);
    ExecuteTrigger(o);
}

void IgniterCursorRaycast::Update() {
    Engine::Input* in = Engine::Input::Current();
    if (!in || !in->GetKeyUp(key)) return;
    // The camera is looked up anew on each release, so a changed hook takes effect without extra
    // work.
    HookCamera* hook = HookCamera::Instance();
    Engine::Camera* camera = hook ? hook->Get<Engine::Camera>() : nullptr;
    if (!camera) return;
    auto hit = Engine::Physics::Raycast(camera->ScreenPointToRay(in->mousePosition()));
    // Just the returned hit is examined: if it belongs to another object, this one is not searched
    // for behind it.
    if (!hit || !hit->collider || hit->collider->GetSceneObject() != GetSceneObject()) return;
    // After the test above the hit object is this igniter's own, so that is what gets stored.
    StoreInto(storeCollider, ObjectValue(hit->collider->GetSceneObject()), GetSceneObject());
    ExecuteTrigger();
}

void IgniterRaycastMousePosition::OnPointerClick(Engine::PointerEventData& data) {
    if (static_cast<int>(data.button) != mouseButton) return;
    // The position comes from the pointer event's own raycast; no new ray is cast here.
    StoreInto(storeWorldPosition, Engine::Value(data.pointerCurrentRaycast.worldPosition), GetSceneObject());
    ExecuteTrigger();
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::TypeRegistrar;

// Objects in one source file are initialized in order, so the two bases are registered ahead of
// the classes that name them as base.
const TypeRegistrar<VolumeIgniter, Igniter> kVolume("Storyloom.Core.VolumeIgniter", [](auto& t) {
    t.Field("storeSelf", &VolumeIgniter::storeSelf);
    t.Field("storeCollider", &VolumeIgniter::storeCollider);
});
const TypeRegistrar<CollisionIgniter, Igniter> kCollision("Storyloom.Core.CollisionIgniter", [](auto& t) {
    t.Field("storeSelf", &CollisionIgniter::storeSelf);
    t.Field("storeCollider", &CollisionIgniter::storeCollider);
});
// The player igniters derive straight from Igniter, so they have no store fields and do not get
// the kinematic body from VolumeIgniter::Start.
const TypeRegistrar<IgniterPlayerEnter, Igniter> kPlayerEnter("Storyloom.Core.IgniterPlayerEnter",
                                                              [](auto&) {});
const TypeRegistrar<IgniterPlayerExit, Igniter> kPlayerExit("Storyloom.Core.IgniterPlayerExit", [](auto&) {});
const TypeRegistrar<IgniterPlayerEnterPressKey, Igniter> kPlayerEnterPressKey(
    "Storyloom.Core.IgniterPlayerEnterPressKey", [](auto& t) {
        t.Field("keyCode", &IgniterPlayerEnterPressKey::keyCode);
        t.State("playerInside", &IgniterPlayerEnterPressKey::playerInside);
    });
const TypeRegistrar<IgniterPlayerStayTimeout, Igniter> kPlayerStay(
    "Storyloom.Core.IgniterPlayerStayTimeout", [](auto& t) {
        t.Field("duration", &IgniterPlayerStayTimeout::duration).Unit("seconds").Min(0);
        t.State("startTime", &IgniterPlayerStayTimeout::startTime);
        t.State("hasBeenExecuted", &IgniterPlayerStayTimeout::hasBeenExecuted);
    });
const TypeRegistrar<IgniterTriggerEnter, VolumeIgniter> kTriggerEnter(
    "Storyloom.Core.IgniterTriggerEnter",
    [](auto& t) { t.Field("otherCollider", &IgniterTriggerEnter::otherCollider); });
const TypeRegistrar<IgniterTriggerExit, VolumeIgniter> kTriggerExit(
    "Storyloom.Core.IgniterTriggerExit",
    [](auto& t) { t.Field("otherCollider", &IgniterTriggerExit::otherCollider); });
const TypeRegistrar<IgniterTriggerEnterTag, VolumeIgniter> kTriggerEnterTag(
    "Storyloom.Core.IgniterTriggerEnterTag",
    [](auto& t) { t.Field("objectWithTag", &IgniterTriggerEnterTag::objectWithTag); });
const TypeRegistrar<IgniterTriggerExitTag, VolumeIgniter> kTriggerExitTag(
    "Storyloom.Core.IgniterTriggerExitTag",
    [](auto& t) { t.Field("objectWithTag", &IgniterTriggerExitTag::objectWithTag); });
// startTime and hasBeenExecuted go in as State, since the callbacks rewrite them; the filter and
// duration are settings.
const TypeRegistrar<IgniterTriggerStayTimeout, VolumeIgniter> kTriggerStay(
    "Storyloom.Core.IgniterTriggerStayTimeout", [](auto& t) {
        t.Field("otherCollider", &IgniterTriggerStayTimeout::otherCollider);
        t.Field("duration", &IgniterTriggerStayTimeout::duration).Unit("seconds").Min(0);
        t.State("startTime", &IgniterTriggerStayTimeout::startTime);
        t.State("hasBeenExecuted", &IgniterTriggerStayTimeout::hasBeenExecuted);
    });
const TypeRegistrar<IgniterCollisionEnter, CollisionIgniter> kCollisionEnter(
    "Storyloom.Core.IgniterCollisionEnter",
    [](auto& t) { t.Field("otherCollider", &IgniterCollisionEnter::otherCollider); });
const TypeRegistrar<IgniterCollisionExit, CollisionIgniter> kCollisionExit(
    "Storyloom.Core.IgniterCollisionExit",
    [](auto& t) { t.Field("otherCollider", &IgniterCollisionExit::otherCollider); });
const TypeRegistrar<IgniterCollisionEnterTag, CollisionIgniter> kCollisionEnterTag(
    "Storyloom.Core.IgniterCollisionEnterTag",
    [](auto& t) { t.Field("withTag", &IgniterCollisionEnterTag::withTag); });
const TypeRegistrar<IgniterCollisionExitTag, CollisionIgniter> kCollisionExitTag(
    "Storyloom.Core.IgniterCollisionExitTag",
    [](auto& t) { t.Field("withTag", &IgniterCollisionExitTag::withTag); });
const TypeRegistrar<IgniterCursorRaycast, Igniter> kCursorRaycast(
    "Storyloom.Core.IgniterCursorRaycast", [](auto& t) {
        t.Field("key", &IgniterCursorRaycast::key);
        t.Field("storeCollider", &IgniterCursorRaycast::storeCollider);
    });
const TypeRegistrar<IgniterRaycastMousePosition, Igniter> kRaycastMousePosition(
    "Storyloom.Core.IgniterRaycastMousePosition", [](auto& t) {
        t.Field("mouseButton", &IgniterRaycastMousePosition::mouseButton).Range(0, 2);  // pointer buttons
        t.Field("storeWorldPosition", &IgniterRaycastMousePosition::storeWorldPosition);
    });

}  // namespace
}  // namespace Storyloom::Core
