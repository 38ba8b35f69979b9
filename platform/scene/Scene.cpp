#include "platform/scene/Scene.h"

#include <algorithm>

namespace Engine {

void Scene::RemoveRoot(SceneObject* o) {
    // A scene being torn down drops all its roots at once afterwards.
    if (clearing_) return;
    size_t at = roots_.size();
    // Roots going in the order they came: the next one follows the last removal's empty entries.
    for (size_t i = nextRemoval_; i < roots_.size() && i < nextRemoval_ + 8; ++i) {
        if (roots_[i] == o) {
            at = i;
            break;
        }
        if (roots_[i]) break;
    }
    // Otherwise newest first (teardown walks newest first): search from the back.
    if (at == roots_.size()) {
        auto it = std::find(roots_.rbegin(), roots_.rend(), o);
        if (it == roots_.rend()) return;
        at = static_cast<size_t>(roots_.rend() - it) - 1;
    }
    roots_[at] = nullptr;
    ++removed_;
    nextRemoval_ = at + 1;
    if (removed_ * 2 > roots_.size()) DropRemoved();
}

void Scene::DropRemoved() const {
    std::erase(roots_, nullptr);
    removed_ = 0;
    nextRemoval_ = 0;  // the next root to go in creation order is now the first
}

}  // namespace Engine
