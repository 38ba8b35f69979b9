#include "platform/scene/Scene.h"

#include <algorithm>

namespace Engine {

void Scene::RemoveRoot(SceneObject* o) { std::erase(roots_, o); }

}  // namespace Engine
