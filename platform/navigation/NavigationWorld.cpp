/*
 * Keeps a World's navigation meshes, each tied to a scene or to none, and the enabled agents that
 * walk on them. Scene settings arrive through ApplySceneSettings, which loads or bakes a mesh and
 * passes it to AddMesh; AddMesh then places agents that were waiting for one. Agents hold plain
 * pointers to meshes, so meshes leave through DropMesh, which moves the agents off first.
 * AfterUpdate steps the agents each frame, and the functions in Navigation forward queries to the
 * current World.
 */
#include "platform/navigation/NavigationWorld.h"

#include <algorithm>
#include <filesystem>

#include "platform/assets/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/SceneGeometry.h"
#include "platform/navigation/internal/AgentState.h"
#include "platform/scene/Scene.h"
#include "platform/world/World.h"

namespace Engine {

NavigationWorld::NavigationWorld(World& world) : world_(world) {
    // The callback captures `this`, so the destructor has to unsubscribe while the scene manager
    // still exists.
    unloadToken_ =
        world.GetSceneManager().sceneUnloaded.Subscribe([this](Scene& scene) { RemoveMeshOf(scene); });
}

NavigationWorld::~NavigationWorld() {
    // A World being torn down has dropped its scene manager before its systems.
    if (!world_.IsTearingDown()) world_.GetSceneManager().sceneUnloaded.Unsubscribe(unloadToken_);
}

// Creates the system on first use, whereas Find returns null if there is none. Queries use Find,
// so asking for a path does not create it.
NavigationWorld& NavigationWorld::Of(World& world) {
    if (NavigationWorld* n = world.GetSystem<NavigationWorld>()) return *n;
    return *world.AddSystem(std::make_unique<NavigationWorld>(world));
}

NavigationWorld* NavigationWorld::Find(const World& world) {
    return world.GetSystem<NavigationWorld>();
}

// A scene has at most one mesh here, so its old one goes first and agents on that one are moved or
// detached. A handle of -1 marks a mesh without a scene. The returned reference is to the mesh
// itself, not to its entry, so it survives growth of the list but not the mesh's removal.
NavMesh& NavigationWorld::AddMesh(std::unique_ptr<NavMesh> mesh, const Scene* scene) {
    if (scene) RemoveMeshOf(*scene);
    meshes_.push_back({std::move(mesh), scene ? scene->Handle() : -1});
    NavMesh& added = *meshes_.back().mesh;
    PlaceWaitingAgents();
    return added;
}

// The old mesh is replaced only after the bake has succeeded; on failure the scene keeps what it
// had.
Result<NavMesh*> NavigationWorld::BakeScene(const Scene& scene, const NavigationSettings& settings) {
    auto baked = NavMesh::Bake(CollectStaticGeometry(scene), settings);
    if (!baked) return Fail(baked.Error());
    return &AddMesh(std::move(*baked), &scene);
}

void NavigationWorld::DropMesh(size_t index) {
    // Taken out of the list but kept alive until the function returns: agents still point to it,
    // and Place below must not find it again.
    std::unique_ptr<NavMesh> gone = std::move(meshes_[index].mesh);
    meshes_.erase(meshes_.begin() + static_cast<std::ptrdiff_t>(index));
    // Agents on it step onto another mesh where they stand (a scene loaded in its place), or go off.
    for (NavMeshAgent* agent : agents_) {
        NavMeshAgent::State& s = agent->GetState();
        if (s.mesh != gone.get()) continue;
        // Agents that find another mesh lose their path, since its polygons belonged to the old
        // one. Those that find none stay in the list and are tried again when a mesh is added.
        const glm::vec3 at = s.position;
        s.Detach();
        s.Place(*agent, at);
    }
}

void NavigationWorld::RemoveMeshOf(const Scene& scene) {
    // Runs backwards because DropMesh erases the entry, which shifts only the ones already
    // visited.
    for (size_t i = meshes_.size(); i-- > 0;)
        if (meshes_[i].sceneHandle == scene.Handle()) DropMesh(i);
}

// Null when the scene has no settings kept. The pointer leads into the stored list, and a later
// SetSettingsOf can overwrite what it points to.
const NavigationSettings* NavigationWorld::SettingsOf(const Scene& scene) const {
    for (const auto& [handle, settings] : settings_)
        if (handle == scene.Handle()) return &settings;
    return nullptr;
}

void NavigationWorld::SetSettingsOf(const Scene& scene, const NavigationSettings& settings) {
    for (auto& [handle, kept] : settings_)
        if (handle == scene.Handle()) {
            kept = settings;
            return;
        }
    settings_.emplace_back(scene.Handle(), settings);
}

// Each drop may put agents on a mesh that is still left, so they are detached for good only with
// the last one. The scenes' settings stay.
void NavigationWorld::Clear() {
    while (!meshes_.empty()) DropMesh(meshes_.size() - 1);
}

NavMesh* NavigationWorld::FindMesh(uint64_t id) const {
    for (const Entry& e : meshes_)
        if (e.mesh->Id() == id) return e.mesh.get();
    return nullptr;
}

NavMeshHit NavigationWorld::SamplePosition(const glm::vec3& point, float maxDistance) const {
    // Starts at an infinite distance, so the first hit is taken; of two equally near hits the
    // earlier mesh's is kept.
    NavMeshHit best;
    for (const Entry& e : meshes_) {
        NavMeshHit hit = e.mesh->SamplePosition(point, maxDistance);
        if (hit.hit && hit.distance < best.distance) best = hit;
    }
    return best;
}

// The first mesh that gives a path wins, even a partial one, and later meshes are not tried for a
// complete one. A path stays on a single mesh.
bool NavigationWorld::CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) const {
    for (const Entry& e : meshes_)
        if (e.mesh->CalculatePath(from, to, path)) return true;
    path.Clear();
    return false;
}

void NavigationWorld::AddAgent(NavMeshAgent& agent) {
    // An agent listed twice would be stepped twice a frame and move at double speed.
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void NavigationWorld::RemoveAgent(NavMeshAgent& agent) {
    auto it = std::find(agents_.begin(), agents_.end(), &agent);
    if (it != agents_.end()) agents_.erase(it);
}

void NavigationWorld::PlaceWaitingAgents() {
    for (NavMeshAgent* agent : agents_) {
        NavMeshAgent::State& s = agent->GetState();
        // Place is tried before `warned` is looked at, so an agent already warned about still gets
        // its chance on each new mesh; only the message is held back.
        if (s.mesh || s.Place(*agent, agent->GetTransform().Position()) || s.warned) continue;
        s.warned = true;
        Log::Warning(
            "NavMeshAgent: no navigation mesh near the agent; it stays off the mesh until Warp finds one",
            agent);
    }
}

void NavigationWorld::AfterUpdate(World& world) {
    const float dt = world.GetTime().DeltaTime();
    // By index: an agent's trace listener may enable or disable agents.
    for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->GetState().Step(*agents_[i], dt);
}

namespace Navigation {

NavMeshHit SamplePosition(const glm::vec3& point, float maxDistance) {
    World* world = World::Current();
    NavigationWorld* nav = world ? NavigationWorld::Find(*world) : nullptr;
    return nav ? nav->SamplePosition(point, maxDistance) : NavMeshHit{};
}

bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) {
    World* world = World::Current();
    NavigationWorld* nav = world ? NavigationWorld::Find(*world) : nullptr;
    if (!nav) {
        // Cleared so that a caller reusing a path does not go on with the result of an earlier
        // search.
        path.Clear();
        return false;
    }
    return nav->CalculatePath(from, to, path);
}

}  // namespace Navigation

namespace {

// "settings": { "navigation": { ... } } of a scene file, once its objects are alive: the mesh is
// read from `bakedFile` or baked from the scene's static colliders.
void ApplySceneSettings(World& world, Scene& scene, const void* record, const std::string& fileName,
                        Problems& problems) {
    // The record comes without its type; the cast holds because the section is registered below
    // with the type index of NavigationSettings.
    const auto& settings = *static_cast<const NavigationSettings*>(record);
    const std::string prefix = fileName + ": settings: navigation: ";
    Problems found;
    CheckNavigationSettings(settings, found);
    // These problems are only reported: loading or baking goes ahead with the settings as given.
    for (const std::string& f : found) problems.push_back(prefix + f);
    NavigationWorld& nav = NavigationWorld::Of(world);
    // Stored before the mesh is made, so SettingsOf answers for this scene even if loading and
    // baking both fail.
    nav.SetSettingsOf(scene, settings);
    if (!settings.bakedFile.empty()) {
        // Relative to the scene file's folder: "levels/a.json" with "a.nav" gives "levels/a.nav".
        const std::filesystem::path file = std::filesystem::path(fileName).parent_path() / settings.bakedFile;
        auto loaded = NavMesh::LoadFile(file.string());
        if (loaded) {
            NavMesh& mesh = nav.AddMesh(std::move(*loaded), &scene);
            world.GetTrace().Emit("navigation.loaded", nullptr,
                                  {{"scene", scene.Name()},
                                   {"file", settings.bakedFile},
                                   {"polygons", static_cast<float>(mesh.PolygonCount())}});
            return;
        }
        // A file that cannot be read is not the end: the problem is noted and control falls
        // through to the bake.
        problems.push_back(prefix + "bakedFile: " + loaded.Error() +
                           "; baked from the scene's colliders instead");
    }
    auto baked = nav.BakeScene(scene, settings);
    if (!baked) {
        problems.push_back(prefix + baked.Error() + "; the scene has no navigation mesh");
        return;
    }
    world.GetTrace().Emit(
        "navigation.baked", nullptr,
        {{"scene", scene.Name()}, {"polygons", static_cast<float>((*baked)->PolygonCount())}});
}

// The constructor of the static object below registers the section during static initialisation,
// before main and so before a scene is loaded from there.
struct RegisterSceneSection {
    RegisterSceneSection() {
        RegisterSceneSettings("navigation", std::type_index(typeid(NavigationSettings)), &ApplySceneSettings);
    }
} kRegisterSceneSection;

}  // namespace

}  // namespace Engine
