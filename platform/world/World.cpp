/*
 * Owns the scenes and objects, runs the frame and takes things down in stages. Destroying first
 * marks an object or component, then ends it with its callbacks, and ReleaseDeadObjects frees the
 * memory at the end of the frame, so a callback may destroy what is still being walked. Step sets
 * the order of a frame: starts, fixed steps, updates, late updates, then the destroy queue.
 * Components reach the update lists through the start pass, and RunCallbacks walks those lists
 * without copying them. Unloaded scenes likewise wait in a graveyard of their own.
 */
#include "platform/world/World.h"

#include "platform/core/Check.h"
#include "platform/scene/internal/Lifecycle.h"
#include "platform/scene/internal/SceneAccess.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <vector>

namespace Engine {

World* World::Current() {
    return Context::Current().GetWorld();
}

World* World::WithTable(uint32_t tableId) {
    Context* context = Context::WithTable(tableId);
    return context ? context->GetWorld() : nullptr;
}

size_t World::NextLocalSlot() {
    static size_t next = 0;
    return next++;
}

World::World() {
    routines_ = std::make_unique<RoutineScheduler>(time_);
    sceneManager_ = std::make_unique<SceneManager>(*this);

    auto persistent = std::make_unique<Scene>(0, "DontDestroyOnLoad");
    SceneAccess::MakePersistent(*persistent);
    persistent_ = persistent.get();
    scenes_.push_back(std::move(persistent));
    activeScene_ = &CreateScene("Untitled");
}

World::~World() {
    // Its objects' last calls resolve handles and log in this World, even while a newer one lives.
    context_.MakeCurrent();
    if (!quitting_) Quit();
    tornDown_ = true;
    for (auto& scene : scenes_) SceneAccess::SetUnloading(*scene, true);
    // Objects go first (OnDisable, OnDestroy), deepest scenes last loaded first, the persistent
    // area last; then the routines, whose locals may still hold components alive.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        SceneObject* o = it->get();
        // A child is passed over here and goes with its root, because TeardownObject works its way
        // down the tree.
        if (o->IsAlive() && !o->GetTransform().Parent()) TeardownObject(o);
    }
    // The components ended above still lie in the graveyard, so the routines' locals go before the
    // memory they may point to; systems_ and locals_ outlast the objects.
    routines_.reset();
    sceneManager_.reset();
    graveyard_.clear();
    objects_.clear();
    systems_.clear();
    locals_.clear();
}

// ---------------------------------------------------------------------------------------------
// Scenes

Scene& World::CreateScene(std::string name) {
    // Held by pointer, so the reference stays good when scenes_ grows. Handles count up, which
    // lets UnloadSceneAsync look for a scene that may be gone without meeting another in its
    // place.
    scenes_.push_back(std::make_unique<Scene>(nextSceneHandle_++, std::move(name)));
    return *scenes_.back();
}

// Drops an empty scene quietly; one that already has objects needs the full unload. No successor
// is chosen for the active scene here: CreateObject makes a new one when it finds none.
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
    SL_CHECK(scene && scene->IsLoaded() && !scene->IsPersistent(),
             "SetActiveScene: the scene is not loaded or cannot be active", nullptr);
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
    SL_CHECK(!scene.IsPersistent(), "UnloadScene: the persistent area cannot be unloaded", nullptr);
    // A copy, because callbacks may change the scene's list during the loop. An earlier root's
    // OnDestroy may have ended a later one, hence the check below; its memory is still there to be
    // asked.
    std::vector<SceneObject*> roots = scene.RootObjects();
    SceneAccess::SetUnloading(scene, true);
    for (SceneObject* root : roots) {
        if (root->IsAlive()) {
            MarkDestroying(root);
            TeardownObject(root);
        }
    }
    SceneAccess::SetUnloading(scene, false);
    SceneAccess::Roots(scene).clear();
    SceneAccess::SetLoaded(scene, false);
    if (activeScene_ == &scene) {
        // The first other loaded scene, in the order of scenes_, takes over; with none left there
        // is no active scene.
        activeScene_ = nullptr;
        for (auto& s : scenes_)
            if (s.get() != &scene && !s->IsPersistent() && s->IsLoaded()) {
                activeScene_ = s.get();
                break;
            }
    }
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it != scenes_.end()) {
        // Kept until ReleaseDeadObjects, because SceneManager still hands the scene to listeners
        // after this returns.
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
    // A child lives in its parent's scene, whichever scene is active; a root goes to the active
    // one.
    Scene* scene = parent ? parent->GetSceneObject().GetScene() : activeScene_;
    if (!scene) scene = &CreateScene("Untitled");
    if (!activeScene_) activeScene_ = scene;
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject* o = objects_.back().get();
    ObjectLifecycle::PlaceIn(*o, scene);
    if (parent) {
        HierarchyAccess::AttachNew(o->GetTransform(), *parent);
        ObjectLifecycle::InheritActive(*o, parent->GetSceneObject().ActiveInHierarchy());
    } else {
        SceneAccess::AddRoot(*scene, o);
    }
    return o;
}

SceneObject* World::CreateObjectInScene(std::string name, Scene& scene) {
    // A scene that is still loading takes objects; one that was unloaded does not.
    const bool known =
        std::any_of(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    const bool unloaded =
        !scene.IsLoaded() && !scene.RootObjects().empty() && scene.RootObjects()[0]->IsDestroying();
    SL_CHECK_V(known && !unloaded, nullptr,
               "CreateObjectInScene: the scene '" + scene.Name() + "' is not loaded", nullptr);
    SceneObject* o = CreateObject(std::move(name));
    if (o->GetScene() != &scene) {
        SceneAccess::RemoveRoot(*o->GetScene(), o);
        ObjectLifecycle::PlaceIn(*o, &scene);
        SceneAccess::AddRoot(scene, o);
    }
    return o;
}

// Marks the whole subtree at once, so a child counts as destroyed as soon as its parent does, even
// though its callbacks wait for TeardownObject.
void World::MarkDestroying(SceneObject* o) {
    ++destroyVersion_;
    ObjectLifecycle::MarkDestroying(*o);
    for (auto& c : ObjectLifecycle::Components(*o)) ComponentLifecycle::MarkOwnerGone(*c);
    for (Transform* child : o->GetTransform().Children()) MarkDestroying(&child->GetSceneObject());
}

void World::Destroy(SceneObject* object) {
    SL_CHECK(object, "Destroy: no object given", nullptr);
    SL_CHECK(!object->IsDestroying(), "Destroy: the object is already destroyed", object);
    MarkDestroying(object);
    // Destroying a child and then its parent queues both: the child is torn down and detached
    // first, so the parent's teardown no longer meets it. The other way round, the second call is
    // refused, as the child is marked already.
    destroyObjects_.push_back(object);
}

void World::Destroy(Component* component) {
    SL_CHECK(component, "Destroy: no component given", nullptr);
    SL_CHECK(!component->IsDestroying() && component->GetSceneObject(),
             "Destroy: the component is already destroyed", component);
    ++destroyVersion_;
    ComponentLifecycle::MarkDestroying(*component);
    destroyComponents_.push_back(component);
}

// Ends the object within this call, but its memory waits for ReleaseDeadObjects. An object already
// queued by Destroy is accepted, since it is alive until torn down; the queue later finds it ended
// and skips it.
void World::DestroyImmediate(SceneObject* object) {
    SL_CHECK(object && object->IsAlive(), "DestroyImmediate: no live object given", nullptr);
    MarkDestroying(object);
    TeardownObject(object);
}

void World::DestroyImmediate(Component* component) {
    SL_CHECK(component && component->IsAlive() && component->GetSceneObject(),
             "DestroyImmediate: no live component given", nullptr);
    ++destroyVersion_;
    ComponentLifecycle::MarkDestroying(*component);
    TeardownComponent(component);
}

void World::DontDestroyOnLoad(SceneObject* object) {
    SL_CHECK(object && !object->IsDestroying(), "DontDestroyOnLoad: no live object given", nullptr);
    SceneObject* root = &object->GetTransform().Root().GetSceneObject();
    if (root != object)
        Log::Warning("DontDestroyOnLoad: only root objects can be kept; keeping its root", object);
    if (root->GetScene() == persistent_) return;
    // The old scene is read from the root itself, so this has to come before MoveToScene puts the
    // new one in its place.
    if (root->GetScene()) SceneAccess::RemoveRoot(*root->GetScene(), root);
    SceneAccess::AddRoot(*persistent_, root);
    ObjectLifecycle::MoveToScene(*root, persistent_);
}

void World::TeardownComponent(Component* c) {
    SceneObject* owner = c->GetSceneObject();
    if (!EndComponent(c) || !owner) return;
    auto& list = ObjectLifecycle::Components(*owner);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) {
        graveyard_.push_back(std::move(*it));
        list.erase(it);
    }
}

// Runs a component's last callbacks but leaves it in its owner's list, so that a caller ending
// several can clean the list once. For a component that has already ended it does nothing and
// returns false, so one may be queued and also torn down directly in the same frame.
bool World::EndComponent(Component* c) {
    if (!c->IsAlive()) return false;
    ++destroyVersion_;
    ComponentLifecycle::MarkDestroying(*c);
    // An exception from one callback is logged here, so the steps after it still run and the
    // component does not stay half ended.
    auto guard = [&](const char* what, auto&& call) {
        try {
            call();
        } catch (const std::exception& e) {
            Log::Error(std::string(what) + " threw: " + e.what(), c);
        }
    };
    if (ComponentLifecycle::TakeDisableCall(*c)) guard("OnDisable", [&] { c->OnDisable(); });
    if (ComponentLifecycle::Awoken(*c)) guard("OnDestroy", [&] { c->OnDestroy(); });
    // After OnDestroy, so a routine started there is stopped as well.
    routines_->StopAllOwnedBy(c);
    ComponentLifecycle::Release(*c);
    // The update lists may still point at the component; the flag has ReleaseDeadObjects take it
    // out before the memory goes.
    listsDirty_ = true;
    return true;
}

void World::BuryEndedComponents(SceneObject& o) {
    // One pass keeps the live ones in order and moves the ended ones to the graveyard: removing
    // them one by one would search and shift the list once per component.
    auto& list = ObjectLifecycle::Components(o);
    // With four components of which the first and third have ended, the second moves to slot 0 and
    // the fourth to slot 1, and the resize cuts off the two emptied slots.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->IsAlive()) {
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        } else {
            graveyard_.push_back(std::move(list[i]));
        }
    }
    list.resize(kept);
}

void World::TeardownObject(SceneObject* o) {
    if (!o->IsAlive()) return;
    MarkDestroying(o);
    // Components first, in order, then children; the object is detached from the hierarchy last.
    std::vector<Component*> comps;
    // The pointers are copied, as a callback may add or remove components and so shift the list;
    // one removed meanwhile lies in the graveyard and can still be asked whether it is alive.
    comps.reserve(o->ComponentCount());
    for (auto& c : ObjectLifecycle::Components(*o)) comps.push_back(c.get());
    for (Component* c : comps) EndComponent(c);
    BuryEndedComponents(*o);
    HierarchyAccess::ReleaseChildren(o->GetTransform(),
                                     [&](Transform& child) { TeardownObject(&child.GetSceneObject()); });
    HierarchyAccess::Detach(o->GetTransform());
    ObjectLifecycle::Release(*o);
    deadObjects_ = true;
}

void World::ProcessDestroyQueue() {
    // OnDestroy may destroy more; keep going until the queues are empty.
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        std::vector<Component*> comps;
        // Swapped out so that callbacks queue into an empty vector; what they add is handled in
        // the next round.
        comps.swap(destroyComponents_);
        // Each owner's list is cleaned once, however many of its components went.
        std::vector<SceneObject*> owners;
        for (Component* c : comps) {
            SceneObject* owner = c->GetSceneObject();
            if (EndComponent(c) && owner) owners.push_back(owner);
        }
        // Sorting only brings equal owners together; the callbacks have already run in queue
        // order.
        std::sort(owners.begin(), owners.end());
        owners.erase(std::unique(owners.begin(), owners.end()), owners.end());
        for (SceneObject* owner : owners) BuryEndedComponents(*owner);
        std::vector<SceneObject*> objs;
        objs.swap(destroyObjects_);
        for (SceneObject* o : objs) TeardownObject(o);
    }
}

void World::ReleaseDeadObjects() {
    // This goes before the graveyard is cleared: the lists hold bare pointers, and `dead` reads
    // each component it is asked about.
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
            // Several roots may share a name: "Level/Door" is found under the second "Level" if
            // the first has no active "Door".
            if (o->IsDestroying() || o->GetTransform().Parent() || o->name != head) continue;
            if (Transform* t = o->GetTransform().Find(rest); t && t->GetSceneObject().ActiveInHierarchy())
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

// Includes objects marked by Destroy but not torn down yet, as those are still alive. The result
// is a copy, so a caller may create objects while walking it.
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
    if (ComponentLifecycle::MarkStartQueued(*c)) startQueue_.push_back(c);
}

void World::RunStartPass() {
    // Components that start here may create others that start in the same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        // Read by index, because starting a component may grow startQueue_ and move its storage.
        Component* c = startQueue_[i];
        if (!ComponentLifecycle::BeginStart(*c)) continue;  // queued again when enabled
        try {
            c->Start();
        } catch (const std::exception& e) {
            Log::Error(std::string("Start threw: ") + e.what(), c);
        }
        // Start may have ended the component. Otherwise it enters all three lists, even when Start
        // threw; RunCallbacks later drops it from those whose callback it does not use.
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
                assert(ComponentLifecycle::RunsCallback(*c, bit) ==
                       (c->IsActiveAndEnabled() && ComponentLifecycle::UsesCallback(*c, bit)));
                if (ComponentLifecycle::RunsCallback(*c, bit)) [[likely]] {
                    call(c);
                } else if (!ComponentLifecycle::UsesCallback(*c, bit)) {
                    // Only a component without this callback leaves the list, and only after the
                    // walk, since `items` and `n` were read once. One that is merely disabled
                    // stays, ready for when it is enabled again.
                    dropped = true;
                }
            }
        } catch (const std::exception& e) {
            Log::Error(std::string(what) + " threw: " + e.what(), items[i]);
            // `i` still stands at the component that threw; without this it would be called again
            // without end.
            ++i;
        }
    }
    if (dropped)
        std::erase_if(list, [bit](Component* c) { return !ComponentLifecycle::UsesCallback(*c, bit); });
}

void World::RunFixedSteps() {
    const double step = time_.FixedDeltaTime();
    // With the default step of 0.02 s, cap of 1/3 s and time scale of 1, a frame of 2 s on an
    // empty accumulator runs 16 steps and carries about 0.013 s over.
    while (time_.EnterFixedStep(step)) {
        RunCallbacks(fixedUpdates_, Component::kFixedUpdate, "FixedUpdate",
                     [](Component* c) { c->FixedUpdate(); });
        ForEachSystem([&](IWorldSystem& s) { s.FixedStep(*this, time_.FixedDeltaTime()); });
        routines_->RunFixedPhase();
        time_.LeaveFixedStep();
    }
}

void World::Step(float dt) {
    // A negative, infinite or NaN time counts as 0; the frame still runs in full, with its
    // callbacks.
    if (!(dt >= 0.0f) || std::isinf(dt)) dt = 0.0f;
    time_.AdvanceFrame(dt);

    ForEachSystem([&](IWorldSystem& s) { s.BeginFrame(*this); });
    RunStartPass();
    RunFixedSteps();
    RunCallbacks(updates_, Component::kUpdate, "Update", [](Component* c) { c->Update(); });
    routines_->RunUpdatePhase();
    ForEachSystem([&](IWorldSystem& s) { s.AfterUpdate(*this); });
    ForEachSystem([&](IWorldSystem& s) { s.AnimationPass(*this); });
    RunCallbacks(lateUpdates_, Component::kLateUpdate, "LateUpdate", [](Component* c) { c->LateUpdate(); });
    ForEachSystem([&](IWorldSystem& s) { s.AfterLateUpdate(*this); });
    routines_->RunEndOfFramePhase();
    ForEachSystem([&](IWorldSystem& s) { s.EndFrame(*this); });
    // The update lists are no longer being walked, so ending and freeing can begin. The release
    // has to follow the queue, or what was ended now would stay allocated for another frame.
    ProcessDestroyQueue();
    ReleaseDeadObjects();
    routines_->Collect();
}

// Reaches disabled components too, since having awoken and being alive are the only conditions.
template <class Fn>
void World::ForEachAwokenComponent(Fn fn) {
    for (SceneObject* o : AllObjects()) {
        for (size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            if (c && c->IsAlive() && ComponentLifecycle::Awoken(*c)) fn(*c);
        }
    }
}

void World::Quit() {
    if (quitting_) return;
    // Set before the callbacks, so a Quit called from OnApplicationQuit returns at once.
    quitting_ = true;
    ForEachAwokenComponent([](Component& c) { c.OnApplicationQuit(); });
}

void World::SetPaused(bool paused) {
    ForEachAwokenComponent([paused](Component& c) { c.OnApplicationPause(paused); });
}

void World::SetFocused(bool focused) {
    ForEachAwokenComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
}

}  // namespace Engine
