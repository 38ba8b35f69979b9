#pragma once
/// Hooks: marker components through which every subsystem finds the player and the camera.
/// The hook of a kind created last is `Instance()`; a destroyed hook reads as absent.
/// `Get<C>()` finds (and remembers) a component of the hook's object.

#include <typeindex>
#include <unordered_map>

#include "platform/world/World.h"

namespace Storyloom::Core {

template <class T>
class IHook : public Engine::Component {
public:
    /// The hook of kind T created last, or null.
    static T* Instance() {
        Engine::World* world = Engine::World::Current();
        return world ? static_cast<T*>(world->Local<Slot>().instance.Get()) : nullptr;
    }

    /// A component of type C on the hook's object, or null (nothing is remembered then).
    template <class C>
    C* Get() {
        auto key = std::type_index(typeid(C));
        auto it = components.find(key);
        if (it != components.end()) {
            if (auto* c = dynamic_cast<C*>(it->second.Get())) return c;
            components.erase(it);  // the remembered component is gone
        }
        Engine::SceneObject* object = GetSceneObject();
        C* found = object ? object->GetComponent<C>() : nullptr;
        if (found) components[key] = Engine::Ref<Engine::Component>(found);
        return found;
    }

    void Awake() override {
        GetWorld().template Local<Slot>().instance = Engine::Ref<Engine::Component>(this);
    }
    void OnDestroy() override {
        auto& slot = GetWorld().template Local<Slot>();
        if (slot.instance.Get() == this) slot.instance.Reset();
    }

    /// Remembered components of the hook's object, by type.
    std::unordered_map<std::type_index, Engine::Ref<Engine::Component>> components;

private:
    struct Slot {
        Engine::Ref<Engine::Component> instance;
    };
};

/// Marks the player's object (a PlayerCharacter adds one to its object when it has none).
class HookPlayer : public IHook<HookPlayer> {};
/// Marks the main camera's object.
class HookCamera : public IHook<HookCamera> {};

}  // namespace Storyloom::Core
