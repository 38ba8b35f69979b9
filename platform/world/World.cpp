#include "platform/world/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <vector>

namespace Engine {

namespace {
// Every live World, in the order they were made (a handful at most).
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
}  // namespace

World* World::Current() {
    return Context::Current().GetWorld();
}

World* World::WithTable(uint32_t tableId) {
    for (World* w : LiveWorlds())
        if (w->table_.Id() == tableId) return w;
    return nullptr;
}

size_t World::NextLocalSlot() {
    static size_t next = 0;
    return next++;
}

World::World() {
    LiveWorlds().push_back(this);
    routines_ = std::make_unique<RoutineScheduler>(time_);
    sceneManager_ = std::make_unique<SceneManager>(*this);

    auto persistent = std::make_unique<Scene>(0, "DontDestroyOnLoad");
    persistent->persistent_ = true;
    persistent_ = persistent.get();
    scenes_.push_back(std::move(persistent));
    activeScene_ = &CreateScene("Untitled");
}

World::~World() {
    // Its objects' last calls resolve handles and log in this World, even while a newer one lives.
    context_.MakeCurrent();
    if (!quitting_) Quit();
    tornDown_ = true;
    for (auto& scene : scenes_) scene->clearing_ = true;
    // Objects go first (OnDisable, OnDestroy), deepest scenes last loaded first, the persistent
    // area last; then the routines, whose locals may still hold components alive.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        SceneObject* o = it->get();
        if (o->IsAlive() && !o->GetTransform().Parent()) TeardownObject(o);
    }
    routines_.reset();
    sceneManager_.reset();
    graveyard_.clear();
    objects_.clear();
    systems_.clear();
    locals_.clear();

    std::erase(LiveWorlds(), this);
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene& World::CreateScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(nextSceneHandle_++, std::move(name)));
    return *scenes_.back();
}

void World::RemoveScene(Scene& scene) {
    if (!scene.RootObjects().empty()) {
        UnloadScene(scene);
        return;
    }
    if (activeScene_ == &scene) activeScene_ = nullptr;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it != scenes_.end()) {
        sceneGraveyard_.push_back(std::move(*it));
        scenes_.erase(it);
    }
}

void World::SetActiveScene(Scene* scene) {
    if (!scene || !scene->IsLoaded() || scene->IsPersistent()) {
        Log::Warning("SetActiveScene: the scene is not loaded or cannot be active");
        return;
    }
    activeScene_ = scene;
}

Scene* World::FindScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (!s->IsPersistent() && s->IsLoaded() && s->Name() == name) return s.get();
    return nullptr;
}

std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (!s->IsPersistent() && s->IsLoaded()) out.push_back(s.get());
    return out;
}

void World::UnloadScene(Scene& scene) {
    if (scene.IsPersistent()) {
        Log::Warning("UnloadScene: the persistent area cannot be unloaded");
        return;
    }
    std::vector<SceneObject*> roots = scene.RootObjects();
    scene.clearing_ = true;
    for (SceneObject* root : roots) {
        if (root->IsAlive()) {
            MarkDestroying(root);
            TeardownObject(root);
        }
    }
    scene.clearing_ = false;
    scene.roots_.clear();
    scene.loaded_ = false;
    if (activeScene_ == &scene) {
        activeScene_ = nullptr;
        for (auto& s : scenes_)
            if (s.get() != &scene && !s->IsPersistent() && s->IsLoaded()) {
                activeScene_ = s.get();
                break;
            }
    }
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it != scenes_.end()) {
        sceneGraveyard_.push_back(std::move(*it));
        scenes_.erase(it);
    }
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject* World::CreateObject(std::string name, Transform* parent) {
    if (parent && parent->GetSceneObject().IsDestroying()) {
        Log::Warning("CreateObject: the parent is destroyed; the object is created at the root");
        parent = nullptr;
    }
    Scene* scene = parent ? parent->GetSceneObject().GetScene() : activeScene_;
    if (!scene) scene = &CreateScene("Untitled");
    if (!activeScene_) activeScene_ = scene;
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* o = objects_.back().get();
    o->scene_ = scene;
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
        o->activeInHierarchy_ = parent->GetSceneObject().ActiveInHierarchy();
    } else {
        scene->AddRoot(o);
    }
    return o;
}

SceneObject* World::CreateObjectInScene(std::string name, Scene& scene) {
    // A scene that is still loading takes objects; one that was unloaded does not.
    bool known = std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (!known ||
        (!scene.IsLoaded() && !scene.RootObjects().empty() && scene.RootObjects()[0]->IsDestroying())) {
        Log::Warning("CreateObjectInScene: the scene '" + scene.Name() + "' is not loaded");
        return nullptr;
    }
    SceneObject* o = CreateObject(std::move(name));
    if (o->scene_ != &scene) {
        o->scene_->RemoveRoot(o);
        o->scene_ = &scene;
        scene.AddRoot(o);
    }
    return o;
}

void World::MarkDestroying(SceneObject* o) {
    o->destroying_ = true;
    for (auto& c : o->components_) {
        c->ownerLive_ = false;
        c->RefreshRunnable();
    }
    for (Transform* child : o->transform_.Children()) MarkDestroying(&child->GetSceneObject());
}

void World::Destroy(SceneObject* object) {
    if (!object) {
        Log::Warning("Destroy: no object given");
        return;
    }
    if (object->IsDestroying()) {
        Log::Warning("Destroy: the object is already destroyed", object);
        return;
    }
    MarkDestroying(object);
    destroyObjects_.push_back(object);
}

void World::Destroy(Component* component) {
    if (!component) {
        Log::Warning("Destroy: no component given");
        return;
    }
    if (component->IsDestroying() || !component->owner_) {
        Log::Warning("Destroy: the component is already destroyed", component);
        return;
    }
    component->destroying_ = true;
    component->RefreshRunnable();
    destroyComponents_.push_back(component);
}

void World::DestroyImmediate(SceneObject* object) {
    if (!object || !object->IsAlive()) {
        Log::Warning("DestroyImmediate: no live object given");
        return;
    }
    MarkDestroying(object);
    TeardownObject(object);
}

void World::DestroyImmediate(Component* component) {
    if (!component || !component->IsAlive() || !component->owner_) {
        Log::Warning("DestroyImmediate: no live component given");
        return;
    }
    component->destroying_ = true;
    component->RefreshRunnable();
    TeardownComponent(component);
}

void World::DontDestroyOnLoad(SceneObject* object) {
    if (!object || object->IsDestroying()) {
        Log::Warning("DontDestroyOnLoad: no live object given");
        return;
    }
    SceneObject* root = &object->GetTransform().Root().GetSceneObject();
    if (root != object)
        Log::Warning("DontDestroyOnLoad: only root objects can be kept; keeping its root", object);
    if (root->scene_ == persistent_) return;
    if (root->scene_) root->scene_->RemoveRoot(root);
    persistent_->AddRoot(root);
    root->SetSceneRecursive(persistent_);
}

void World::TeardownComponent(Component* c) {
    if (!c->IsAlive()) return;
    c->destroying_ = true;
    c->RefreshRunnable();
    SceneObject* owner = c->owner_;
    auto guard = [&](const char* what, auto&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            Log::Error(std::string(what) + " threw: " + e.what(), c);
        }
    };
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        guard("OnDisable", [&] { c->OnDisable(); });
    }
    if (c->awoken_) guard("OnDestroy", [&] { c->OnDestroy(); });
    routines_->StopAllOwnedBy(c);
    c->ReleaseHandle();
    listsDirty_ = true;
    if (owner) {
        auto& list = owner->components_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
        if (it != list.end()) {
            graveyard_.push_back(std::move(*it));
            list.erase(it);
        }
    }
    c->owner_ = nullptr;
}

void World::TeardownObject(SceneObject* o) {
    if (!o->IsAlive()) return;
    MarkDestroying(o);
    // Components first, in order, then children; the object is detached from the hierarchy last.
    std::vector<Component*> comps;
    for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps) TeardownComponent(c);
    std::vector<Transform*> children = o->transform_.Children();
    for (Transform* child : children) TeardownObject(&child->GetSceneObject());
    o->transform_.DetachFromParent();
    o->ReleaseHandle();
    deadObjects_ = true;
}

void World::ProcessDestroyQueue() {
    // OnDestroy may destroy more; keep going until the queues are empty.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        std::vector<Component*> comps;
        comps.swap(destroyComponents_);
        for (Component* c : comps) TeardownComponent(c);
        std::vector<SceneObject*> objs;
        objs.swap(destroyObjects_);
        for (SceneObject* o : objs) TeardownObject(o);
    }
}

void World::ReleaseDeadObjects() {
    if (listsDirty_) {
        auto dead = [](Component* c) { return !c->IsAlive(); };
        std::erase_if(updates_, dead);
        std::erase_if(lateUpdates_, dead);
        std::erase_if(fixedUpdates_, dead);
        listsDirty_ = false;
    }
    if (!graveyard_.empty()) graveyard_.clear();
    if (deadObjects_) {
        std::erase_if(objects_, [](auto& o) { return !o->IsAlive(); });
        deadObjects_ = false;
    }
    if (!sceneGraveyard_.empty()) sceneGraveyard_.clear();
}

SceneObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.empty()) return nullptr;
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        std::string_view head = nameOrPath.substr(0, slash);
        std::string_view rest = nameOrPath.substr(slash + 1);
        for (auto& o : objects_) {
            if (o->IsDestroying() || o->transform_.Parent() || o->name != head) continue;
            if (Transform* t = o->transform_.Find(rest); t && t->GetSceneObject().ActiveInHierarchy())
                return &t->GetSceneObject();
        }
        return nullptr;
    }
    for (auto& o : objects_)
        if (!o->IsDestroying() && o->ActiveInHierarchy() && o->name == nameOrPath) return o.get();
    return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->IsDestroying() && o->ActiveInHierarchy() && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->IsDestroying() && o->ActiveInHierarchy() && o->tag == tag) out.push_back(o.get());
    return out;
}

std::vector<SceneObject*> World::AllObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_)
        if (o->IsAlive()) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Frame

void World::QueueStart(Component* c) {
    if (c->startQueued_ || c->started_) return;
    c->startQueued_ = true;
    startQueue_.push_back(c);
}

void World::RunStartPass() {
    // Components that start here may create others that start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        c->startQueued_ = false;
        if (c->started_ || !c->IsActiveAndEnabled()) continue;  // queued again when enabled
        c->started_ = true;
        try {
            c->Start();
        } catch (const std::exception& e) {
            Log::Error(std::string("Start threw: ") + e.what(), c);
        }
        if (!c->IsAlive()) continue;
        fixedUpdates_.push_back(c);
        updates_.push_back(c);
        lateUpdates_.push_back(c);
    }
    startQueue_.clear();
}

template <class Fn>
void World::RunCallbacks(std::vector<Component*>& list, uint8_t bit, const char* what, Fn call) {
    // Components start only in the start pass, so the list neither grows nor moves while it is
    // walked: its storage can be read once.
    Component* const* items = list.data();
    const size_t n = list.size();
    bool dropped = false;
    size_t i = 0;
    // The try block sits outside the inner loop so that the loop is a straight run of checks and
    // calls; a throwing callback is logged and the walk goes on with the next component.
    while (i < n) {
        try {
            for (; i < n; ++i) {
                Component* c = items[i];
                // Components live wherever they were allocated; fetching a few ahead hides that.
                if (i + 8 < n) __builtin_prefetch(items[i + 8]);
                assert(c->RunsCallback(bit) == (c->IsActiveAndEnabled() && (c->callbacks_ & bit)));
                if (c->RunsCallback(bit)) [[likely]] {
                    call(c);
                } else if (!(c->callbacks_ & bit)) {
                    dropped = true;
                }
            }
        } catch (const std::exception& e) {
            Log::Error(std::string(what) + " threw: " + e.what(), items[i]);
            ++i;
        }
    }
    if (dropped) std::erase_if(list, [bit](Component* c) { return !(c->callbacks_ & bit); });
}

void World::RunFixedSteps() {
    const double fixed = time_.fixedDeltaTime_;
    // A tiny tolerance keeps frame times that add up to a step (0.01 + 0.01) from missing it.
    const double tolerance = fixed * 1e-6;
    while (time_.accumulator_ + tolerance >= fixed) {
        time_.accumulator_ -= fixed;
        time_.fixedTime_ += fixed;
        ++time_.fixedStepCount_;
        time_.inFixedStep_ = true;
        RunCallbacks(fixedUpdates_, Component::kFixedUpdate, "FixedUpdate",
                     [](Component* c) { c->FixedUpdate(); });
        ForEachSystem([&](IWorldSystem& s) { s.FixedStep(*this, time_.fixedDeltaTime_); });
        routines_->RunFixedPhase();
        time_.inFixedStep_ = false;
    }
    if (time_.accumulator_ < 0) time_.accumulator_ = 0;
}

void World::Step(float dt) {
    if (!(dt >= 0.0f) || std::isinf(dt)) dt = 0.0f;
    Time& t = time_;
    ++t.frameCount_;
    t.unscaledDeltaTime_ = dt;
    t.unscaledTime_ += dt;
    t.realTime_ += dt;
    t.deltaTime_ = std::min(dt, t.maximumDeltaTime_) * t.timeScale_;
    t.gameTime_ += t.deltaTime_;
    t.accumulator_ += t.deltaTime_;

    ForEachSystem([&](IWorldSystem& s) { s.BeginFrame(*this); });
    RunStartPass();
    RunFixedSteps();
    RunCallbacks(updates_, Component::kUpdate, "Update", [](Component* c) { c->Update(); });
    routines_->RunUpdatePhase();
    ForEachSystem([&](IWorldSystem& s) { s.AnimationPass(*this); });
    RunCallbacks(lateUpdates_, Component::kLateUpdate, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    ForEachSystem([&](IWorldSystem& s) { s.AfterLateUpdate(*this); });
    routines_->RunEndOfFramePhase();
    ForEachSystem([&](IWorldSystem& s) { s.EndFrame(*this); });
    ProcessDestroyQueue();
    ReleaseDeadObjects();
    routines_->Collect();
}

void World::Quit() {
    if (quitting_) return;
    quitting_ = true;
    for (SceneObject* o : AllObjects()) {
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            if (c && c->IsAlive() && c->awoken_) c->OnApplicationQuit();
        }
    }
}

void World::SetPaused(bool paused) {
    for (SceneObject* o : AllObjects()) {
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            if (c && c->IsAlive() && c->awoken_) c->OnApplicationPause(paused);
        }
    }
}

}  // namespace Engine
