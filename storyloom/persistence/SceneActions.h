#pragma once
/// Actions that load and unload scenes by name (the name is a text property, read for the
/// invoker when the action runs). A name that is empty or not in the build list makes the action
/// end at once with a warning naming it.
///
/// `ActionLoadScene` loads at once and ends on the next frame, or with `async` loads over frames
/// and ends once the new scene is alive. `ActionLoadScenePlayer` loads in single mode and leaves
/// a placement for the first player of the new scene (see ScenePlayerPlacement.h), stored only
/// once the load has started. `ActionUnloadSceneAsync` unloads a loaded scene over the next frame
/// and ends when it is gone.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "platform/world/SceneManager.h"
#include "storyloom/core/actions/IAction.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Core {

class ActionLoadScene : public IAction {
public:
    Variables::StringProperty sceneName;
    Engine::LoadSceneMode mode = Engine::LoadSceneMode::Single;
    bool async = false;

    /// Ends at once, with a warning, for a name that is empty or not in the build list.
    bool InstantExecute(Engine::SceneObject* target, const ActionArray& list, int index) override;
    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;

private:
    std::string name_;  ///< the name this run loads
};

class ActionLoadScenePlayer : public IAction {
public:
    Variables::StringProperty sceneName;
    /// World position the player is placed at in the new scene.
    glm::vec3 playerPosition{0.0f};
    glm::quat playerRotation{1.0f, 0.0f, 0.0f, 0.0f};

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& list, int index) override;
};

class ActionUnloadSceneAsync : public IAction {
public:
    Variables::StringProperty sceneName;

    /// Ends at once, with a warning, for a name that is empty or names no loaded scene.
    bool InstantExecute(Engine::SceneObject* target, const ActionArray& list, int index) override;
    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;

private:
    int scene_ = 0;  ///< handle of the scene this run unloads
};

}  // namespace Storyloom::Core
