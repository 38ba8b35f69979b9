#pragma once
/// Base of every service: a hidden component created on first use in the World's persistent
/// area, surviving scene loads, never recreated while the application quits.
///
///   class TimeManager : public Singleton<TimeManager> { ... };
///   if (auto* time = TimeManager::Instance()) time->SetTimeScale(0.5f, 2);
///
/// `Instance()` is null while quitting (and without a World): every caller tests it.
/// The per-type "static" state lives in the current World, so each World starts clean.

#include <string>

#include "platform/core/Log.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

/// Shared, non-template part of the service base.
class SingletonBase : public Engine::Component {
public:
    /// Runs once, when the service is created or adopted from a scene.
    virtual void OnCreate() {}
    /// True keeps the service across scene loads.
    virtual bool ShouldNotDestroyOnLoad() { return true; }

    /// "[Singleton] Multiple instances of a service found; using '{0}'" — {0} is the object's name.
    static constexpr const char* MSG_MULTI_INSTANCE =
        "[Singleton] Multiple instances of a service found; using '{0}'";

protected:
    /// Adopts or creates; shared by every Singleton<T>.
    static SingletonBase* Acquire(Engine::World& world, Engine::Ref<SingletonBase>& slot, bool showDebug,
                                  const char* typeName, SingletonBase* (*find)(Engine::World&),
                                  SingletonBase* (*create)(Engine::SceneObject&), size_t (*count)(Engine::World&));
    bool created_ = false;
};

template <class T>
class Singleton : public SingletonBase {
public:
    /// The live instance, created on first use; null while quitting or without a World.
    static T* Instance() {
        Engine::World* world = Engine::World::Current();
        if (!world) return nullptr;
        State& state = world->Local<State>();
        if (auto* live = state.instance.Get()) return static_cast<T*>(live);
        if (world->IsQuitting()) return nullptr;
        return static_cast<T*>(Acquire(
            *world, state.instance, state.showDebug, T::SERVICE_NAME,
            [](Engine::World& w) -> SingletonBase* { return w.FindObjectOfType<T>(); },
            [](Engine::SceneObject& o) -> SingletonBase* { return o.AddComponent<T>(); },
            [](Engine::World& w) { return w.FindObjectsOfType<T>().size(); }));
    }
    /// The live instance if there is one, without creating it.
    static T* Existing() {
        Engine::World* world = Engine::World::Current();
        return world ? static_cast<T*>(world->Local<State>().instance.Get()) : nullptr;
    }
    /// Forces creation.
    static void WakeUp() { Instance(); }
    /// The application is quitting: services are not created any more.
    static bool IsExiting() {
        Engine::World* world = Engine::World::Current();
        return !world || world->IsQuitting();
    }
    static void SetShowDebug(bool show) {
        if (auto* world = Engine::World::Current()) world->Local<State>().showDebug = show;
    }

    void OnDestroy() override {
        // A destroyed duplicate must not clear the live instance.
        if (Engine::World* world = Engine::World::Current()) {
            State& state = world->Local<State>();
            if (state.instance.Get() == this || !state.instance) state.instance.Reset();
        }
    }

private:
    struct State {
        Engine::Ref<SingletonBase> instance;
        bool showDebug = false;
    };
};

}  // namespace Storyloom::Core
