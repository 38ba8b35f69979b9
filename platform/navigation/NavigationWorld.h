#pragma once
/// The navigation of one World: the navigation meshes of its scenes and the agents on them. Added
/// as an IWorldSystem on first use (`Of`; `Find` does not create). A scene file with
/// "settings": { "navigation": { ... } } gets its mesh when it loads: baked from its static
/// colliders once its objects are alive, or read from `bakedFile`. Unloading the scene drops it.
///
/// Each frame, after Update and the frame's routines (IWorldSystem::AfterUpdate), every enabled
/// agent is moved, in the order agents were enabled. Steady frames allocate nothing.

#include <memory>
#include <vector>

#include "platform/core/Event.h"
#include "platform/navigation/NavMesh.h"
#include "platform/world/WorldSystem.h"

namespace Engine {

class NavMeshAgent;
class Scene;
class World;

class NavigationWorld : public IWorldSystem {
public:
    explicit NavigationWorld(World& world);
    ~NavigationWorld() override;

    static NavigationWorld& Of(World& world);
    static NavigationWorld* Find(const World& world);

    /// Makes `mesh` the mesh of `scene` (null: a mesh of no scene, kept until Clear), replacing the
    /// scene's previous one; agents off the mesh try to get on it.
    NavMesh& AddMesh(std::unique_ptr<NavMesh> mesh, const Scene* scene = nullptr);
    /// Bakes the scene's static colliders with `settings` and makes it the scene's mesh.
    Result<NavMesh*> BakeScene(const Scene& scene, const NavigationSettings& settings);
    void RemoveMeshOf(const Scene& scene);
    /// The "navigation" settings the scene's file gave, or null (none, or the scene is gone).
    const NavigationSettings* SettingsOf(const Scene& scene) const;
    /// Remembers a scene file's settings (done by its load).
    void SetSettingsOf(const Scene& scene, const NavigationSettings& settings);
    void Clear();
    /// The meshes in the order they came.
    size_t MeshCount() const { return meshes_.size(); }
    NavMesh& MeshAt(size_t index) const { return *meshes_[index].mesh; }
    /// The mesh of this id, or null (a path or an agent whose mesh has gone).
    NavMesh* FindMesh(uint64_t id) const;

    /// The nearest point within `maxDistance` on any mesh.
    NavMeshHit SamplePosition(const glm::vec3& point, float maxDistance) const;
    /// A path on the first mesh near `from`; false (path cleared) when there is none.
    bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path) const;

    void AfterUpdate(World& world) override;

    /// Agents enabled now, in the order they were enabled (NavMeshAgent::OnEnable / OnDisable).
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    const std::vector<NavMeshAgent*>& Agents() const { return agents_; }

private:
    struct Entry {
        std::unique_ptr<NavMesh> mesh;
        int sceneHandle;  ///< -1: no scene
    };
    void PlaceWaitingAgents();
    void DropMesh(size_t index);
    World& world_;
    std::vector<Entry> meshes_;
    std::vector<std::pair<int, NavigationSettings>> settings_;  ///< by scene handle
    std::vector<NavMeshAgent*> agents_;
    Event<Scene&>::Token unloadToken_ = 0;
};

/// The current World's navigation, for callers with no World at hand.
namespace Navigation {
NavMeshHit SamplePosition(const glm::vec3& point, float maxDistance);
bool CalculatePath(const glm::vec3& from, const glm::vec3& to, NavMeshPath& path);
}  // namespace Navigation

}  // namespace Engine
