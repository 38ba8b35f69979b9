#pragma once
/// Reports a dynamic rigid body or a character mover that falls below its scene's kill height
/// (`Scene::killHeight`), once per fall: a scene without a floor under its player otherwise lets
/// it fall for ever without a word. An object that comes back above the height (teleported, say)
/// is reported again if it falls once more. Nothing is moved or destroyed: the warning is all.

#include <vector>

namespace Engine {

class SceneObject;

class FallWatch {
public:
    /// Looks at `object` (a dynamic body's or a mover's) at world height `y`; warns on the first
    /// look below its scene's kill height, naming the object and the kind of thing that fell.
    void Look(const SceneObject& object, float y, const char* what);
    /// Brackets one look at every body and mover: objects reported before and not looked at in
    /// the pass (destroyed, or no longer a body) are forgotten, so the list never outgrows what
    /// is falling now.
    void BeginPass();
    void EndPass();

private:
    struct Below {
        int id;     ///< instance id of an object below its kill height, already reported
        bool seen;  ///< looked at in the current pass
        bool operator<(int other) const { return id < other; }
    };
    std::vector<Below> below_;  ///< sorted by id
};

}  // namespace Engine
