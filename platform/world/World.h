#pragma once
/// The World owns everything of one running game: scenes and their objects, the persistent area
/// where services live, time, the routine scheduler, the log and the engine subsystems.
/// `World::Current()` is the live World made last (null when none lives), whatever order Worlds
/// end in; every test makes its own, so nothing leaks from one to the next.
///
/// `Step(dt)` runs one frame, in this order:
///   1. time advances (game time by min(dt, maximum) × time scale); systems' BeginFrame (input)
///   2. Start for components that have not started and are active and enabled
///   3. fixed steps, while the scaled-time accumulator holds a fixed step: FixedUpdate, systems'
///      FixedStep (physics and its callbacks), routines waiting for the fixed step
///   4. Update; routines waiting for a frame, a time or a condition
///   5. systems' AfterUpdate (navigation agents); systems' AnimationPass; LateUpdate; systems'
///      AfterLateUpdate
///   6. routines waiting for the end of the frame; systems' EndFrame
///   7. deferred destroys (OnDisable, then OnDestroy), then memory is released

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectTable.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/SceneManager.h"
#include "platform/world/Time.h"
#include "platform/world/Trace.h"
#include "platform/world/WorldSystem.h"

namespace Engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current World, or null.
    static World* Current();
    /// The live World whose object table has this id (see Object::TableId), or null.
    static World* WithTable(uint32_t tableId);

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    Logger& GetLogger() { return logger_; }
    Trace& GetTrace() { return trace_; }
    /// Loads and unloads scenes by name (with notifications); the calls below are its primitives.
    SceneManager& GetSceneManager() { return *sceneManager_; }
    ObjectTable& Objects() { return table_; }
    RoutineScheduler& Routines() { return *routines_; }

    // Scenes.
    /// A new, empty, loaded scene.
    Scene& CreateScene(std::string name);
    Scene* ActiveScene() const { return activeScene_; }
    void SetActiveScene(Scene* scene);
    /// Objects kept across scene loads (and services) live here.
    Scene& PersistentScene() { return *persistent_; }
    Scene* FindScene(std::string_view name) const;
    /// Loaded scenes in load order, the persistent area excluded.
    std::vector<Scene*> LoadedScenes() const;
    /// Destroys every object of the scene at once (OnDisable, OnDestroy) and removes the scene.
    /// When it was active, the first other loaded scene becomes active.
    void UnloadScene(Scene& scene);

    // Objects.
    /// A new active object with no components, child of `parent` or a root of the active scene.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    SceneObject* CreateObjectInScene(std::string name, Scene& scene);
    /// Deferred to the end of the frame; children go with their parent.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    /// At once (OnDisable, OnDestroy now). Memory is released at the end of the frame.
    void DestroyImmediate(SceneObject* object);
    void DestroyImmediate(Component* component);
    /// Moves the object's root into the persistent area.
    void DontDestroyOnLoad(SceneObject* object);

    /// An active object by name, or by path from a root ("Root/Child").
    SceneObject* Find(std::string_view nameOrPath) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->IsDestroying() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            if (T* c = o->template GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->IsDestroying() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            for (T* c : o->template GetComponents<T>()) out.push_back(c);
        }
        return out;
    }
    /// Every live object, in creation order.
    std::vector<SceneObject*> AllObjects() const;

    /// State that belongs to this World but is declared elsewhere: the framework's "static" fields
    /// (a blocking flag, a service's instance, the last player hook) live here, so each World —
    /// and so each test — starts clean. Created on first use.
    template <class T>
    T& Local() {
        // Every type gets a process-wide slot number on first use, so this is an index into a
        // vector: services and flags read it on every call (Singleton::Instance()).
        const size_t index = LocalSlot<T>();
        if (index >= locals_.size()) locals_.resize(index + 1);
        auto& slot = locals_[index];
        if (!slot) slot = std::make_unique<LocalHolder<T>>();
        return static_cast<LocalHolder<T>&>(*slot).value;
    }

    /// The World's random numbers, seeded for reproducible runs (seed 0 unless set).
    std::mt19937& Random() { return random_; }
    void SetRandomSeed(uint32_t seed) { random_.seed(seed); }

    /// Counts re-parentings (Transform::SetParent) in this World. Systems that cache something
    /// derived from the hierarchy (physics groups a body's child colliders) look again only when
    /// it has moved on.
    uint64_t HierarchyVersion() const { return hierarchyVersion_; }
    void NoteHierarchyChange() { ++hierarchyVersion_; }
    /// Counts components attached to objects in this World, and components enabled. Systems that
    /// cache which enabled components of an object answer a callback (physics and the stay
    /// callbacks) look again once it has moved on.
    uint64_t ComponentsVersion() const { return componentsVersion_; }
    void NoteComponentAdded() { ++componentsVersion_; }
    void NoteComponentEnabled() { ++componentsVersion_; }
    /// Counts objects and components marked for destruction in this World. Until its destroy
    /// runs, a marked component reads as not active and enabled while still registered wherever
    /// it was: systems look for such components only once this has moved on.
    uint64_t DestroyVersion() const { return destroyVersion_; }

    // Frame.
    /// Runs one frame of `dt` real seconds (negative or NaN counts as 0).
    void Step(float dt);
    /// Sends OnApplicationQuit and sets the quitting flag (services are not recreated after).
    void Quit();
    bool IsQuitting() const { return quitting_; }
    /// True while the World is being destroyed: systems may drop their state whole.
    bool IsTearingDown() const { return tornDown_; }
    /// Sends OnApplicationPause to every component that has woken.
    void SetPaused(bool paused);
    /// Sends OnApplicationFocus to every component that has woken.
    void SetFocused(bool focused);

    // Engine subsystems, called in the order they were added.
    template <class T>
    T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        systems_.push_back(std::move(system));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

private:
    friend struct WorldAccess;  // internal/WorldAccess.h: what the scene classes drive

    /// Drops an empty scene that never loaded (a load that could not start).
    void RemoveScene(Scene& scene);
    /// Calls `fn` with every live component that has woken (what application callbacks reach).
    template <class Fn>
    void ForEachAwokenComponent(Fn fn);
    /// By index: a system may add another (created on first use) while the hooks run; the new one
    /// takes part from the next hook on.
    template <class Fn>
    void ForEachSystem(Fn fn) {
        for (size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i]);
    }
    void QueueStart(Component* c);
    void RunStartPass();
    void RunFixedSteps();
    template <class Fn>
    void RunCallbacks(std::vector<Component*>& list, uint8_t bit, const char* what, Fn call);
    void ProcessDestroyQueue();
    void TeardownObject(SceneObject* o);
    void TeardownComponent(Component* c);
    /// OnDisable, OnDestroy, routines stopped, handle released; the owner's list keeps it until
    /// BuryEndedComponents. False when it had ended already.
    bool EndComponent(Component* c);
    void BuryEndedComponents(SceneObject& o);
    void ReleaseDeadObjects();
    void MarkDestroying(SceneObject* o);

    struct LocalBase {
        virtual ~LocalBase() = default;
    };
    static size_t NextLocalSlot();
    template <class T>
    static size_t LocalSlot() {
        static const size_t index = NextLocalSlot();
        return index;
    }
    template <class T>
    struct LocalHolder : LocalBase {
        T value{};
    };

    // Declared first so that it is destroyed last: every object releases its handle into it.
    ObjectTable table_;
    Logger logger_;
    /// Makes this World current (its table, logger and culture) until it ends or a newer one is
    /// made (see Context.h). Declared before the rest, so it stays current while they go.
    Context context_{table_, logger_, this};
    Time time_;
    Trace trace_{time_};
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<SceneManager> sceneManager_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* persistent_ = nullptr;
    Scene* activeScene_ = nullptr;
    int nextSceneHandle_ = 1;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<IWorldSystem>> systems_;
    std::vector<std::unique_ptr<LocalBase>> locals_;  ///< by LocalSlot<T>()
    std::mt19937 random_{0u};
    uint64_t hierarchyVersion_ = 0;
    uint64_t componentsVersion_ = 1;
    uint64_t destroyVersion_ = 0;

    std::vector<Component*> startQueue_;
    std::vector<Component*> fixedUpdates_, updates_, lateUpdates_;
    std::vector<SceneObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    // Torn-down components and scenes are kept until the end of the frame, so that a pass that
    // is iterating never touches freed memory.
    std::vector<Keep<Component>> graveyard_;
    std::vector<std::unique_ptr<Scene>> sceneGraveyard_;
    bool listsDirty_ = false;
    bool deadObjects_ = false;
    bool quitting_ = false;
    bool tornDown_ = false;
};

}  // namespace Engine
