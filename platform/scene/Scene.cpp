#include "platform/scene/Scene.h"

#include <algorithm>

namespace Engine {

void Scene::RemoveRoot(SceneObject* o) {
    // A scene being torn down drops all its roots at once afterwards.
    if (clearing_) return;
    // Newest roots are the likeliest to go (and teardown walks newest first): search from the back.
    auto it = std::find(roots_.rbegin(), roots_.rend(), o);
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
}

}  // namespace Engine
