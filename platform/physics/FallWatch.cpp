/*
 * Keeps the objects that are below their kill height in a list sorted by id, so `Look` finds each
 * by binary search. A pass is `BeginPass`, then `Look` for each object, then `EndPass`, which
 * drops the entries that no `Look` marked.
 */
#include "platform/physics/FallWatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

void FallWatch::Look(const SceneObject& object, float y, const char* what) {
    const Scene* scene = object.GetScene();
    const float killHeight = scene ? scene->killHeight : Scene::kDefaultKillHeight;
    const int id = object.GetInstanceID();
    auto it = std::lower_bound(below_.begin(), below_.end(), id);
    const bool reported = it != below_.end() && it->id == id;
    // A height exactly at the limit counts as above. NaN would fail the comparison, so it is
    // tested separately and gives no warning.
    if (y >= killHeight || std::isnan(y)) {
        if (reported) below_.erase(it);  // back above: a later fall is reported again
        return;
    }
    if (reported) {
        it->seen = true;
        return;
    }
    below_.insert(it, Below{id, true});
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " (y = %.1f, below %g)", static_cast<double>(y),
                  static_cast<double>(killHeight));
    Log::Warning(std::string(what) + " fell below its scene's kill height" + numbers +
                     ": nothing under it? The scene setting \"killHeight\" sets the height",
                 &object);
}

void FallWatch::BeginPass() {
    for (Below& b : below_) b.seen = false;
}

void FallWatch::EndPass() {
    std::erase_if(below_, [](const Below& b) { return !b.seen; });
}

}  // namespace Engine
