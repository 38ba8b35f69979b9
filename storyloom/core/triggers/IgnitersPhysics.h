#pragma once
/// Igniters that watch volumes, collisions and physics rays: the player entering, leaving or
/// staying in a volume, any collider (or one object, or a tag) doing so, collisions beginning,
/// and rays from the camera through the pointer.
///
/// Volume igniters add a kinematic rigid body to their object on their first frame when it has
/// none, so that volume events are delivered. `IgniterCollisionExit` and its tag form fire when
/// contact starts, as scenes built with them expect.

#include <string>

#include "platform/input/KeyCode.h"
#include "platform/ui/EventHandlers.h"
#include "storyloom/core/triggers/Igniter.h"
#include "storyloom/variables/VariableProperty.h"

namespace Engine {
struct Collision;
}

namespace Storyloom::Core {

/// Shared by the volume igniters: the kinematic body on the first frame, and the two store
/// fields (the igniter's own object, the collider's object).
class VolumeIgniter : public Igniter {
public:
    Variables::VariableProperty storeSelf;
    Variables::VariableProperty storeCollider;
    void Start() override;

protected:
    void Store(Engine::SceneObject* other);
};

class IgniterPlayerEnter : public Igniter {
public:
    void OnTriggerEnter(Engine::Collider& other) override;
};

class IgniterPlayerExit : public Igniter {
public:
    void OnTriggerExit(Engine::Collider& other) override;
};

class IgniterPlayerEnterPressKey : public Igniter {
public:
    Engine::KeyCode keyCode = Engine::KeyCode::E;
    bool playerInside = false;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
    void Update() override;
};

class IgniterPlayerStayTimeout : public Igniter {
public:
    float duration = 2.0f;
    float startTime = 0.0f;
    bool hasBeenExecuted = false;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerStay(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;
};

/// Any collider (or only `otherCollider`'s object) entering its volume.
class IgniterTriggerEnter : public VolumeIgniter {
public:
    Engine::Ref<Engine::SceneObject> otherCollider;
    void OnTriggerEnter(Engine::Collider& other) override;
};

class IgniterTriggerExit : public VolumeIgniter {
public:
    Engine::Ref<Engine::SceneObject> otherCollider;
    void OnTriggerExit(Engine::Collider& other) override;
};

class IgniterTriggerEnterTag : public VolumeIgniter {
public:
    std::string objectWithTag;
    void OnTriggerEnter(Engine::Collider& other) override;
};

/// An empty `objectWithTag` accepts any collider.
class IgniterTriggerExitTag : public VolumeIgniter {
public:
    std::string objectWithTag;
    void OnTriggerExit(Engine::Collider& other) override;
};

class IgniterTriggerStayTimeout : public VolumeIgniter {
public:
    Engine::Ref<Engine::SceneObject> otherCollider;
    float duration = 2.0f;
    float startTime = 0.0f;
    bool hasBeenExecuted = false;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnTriggerStay(Engine::Collider& other) override;
    void OnTriggerExit(Engine::Collider& other) override;

private:
    bool Accepts(const Engine::Collider& other) const;
};

/// Shared by the collision igniters: the two store fields (no kinematic body is added).
class CollisionIgniter : public Igniter {
public:
    Variables::VariableProperty storeSelf;
    Variables::VariableProperty storeCollider;

protected:
    void Store(Engine::SceneObject* other);
};

class IgniterCollisionEnter : public CollisionIgniter {
public:
    Engine::Ref<Engine::SceneObject> otherCollider;
    void OnCollisionEnter(const Engine::Collision& collision) override;
};

/// Fires when contact starts.
class IgniterCollisionExit : public CollisionIgniter {
public:
    Engine::Ref<Engine::SceneObject> otherCollider;
    void OnCollisionEnter(const Engine::Collision& collision) override;
};

class IgniterCollisionEnterTag : public CollisionIgniter {
public:
    std::string withTag;
    void OnCollisionEnter(const Engine::Collision& collision) override;
};

/// Fires when contact starts.
class IgniterCollisionExitTag : public CollisionIgniter {
public:
    std::string withTag;
    void OnCollisionEnter(const Engine::Collision& collision) override;
};

/// The frame `key` goes up, if a ray from the hooked camera through the pointer first hits one of
/// its object's colliders. Nothing without a camera hook or camera.
class IgniterCursorRaycast : public Igniter {
public:
    Engine::KeyCode key = Engine::KeyCode::Mouse0;
    /// Stores the hit object.
    Variables::VariableProperty storeCollider;
    void Update() override;
};

/// A pointer click on its object with `mouseButton` (0 left, 1 right, 2 middle).
class IgniterRaycastMousePosition : public Igniter, public Engine::IPointerClickHandler {
public:
    int mouseButton = 0;
    /// Stores the world position of the pointer's hit (a 3-vector).
    Variables::VariableProperty storeWorldPosition;
    void OnPointerClick(Engine::PointerEventData& data) override;
};

}  // namespace Storyloom::Core
