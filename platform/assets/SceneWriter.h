#pragma once
/// Writes live objects back to the scene format, so that loading the text gives the same objects:
/// names, tags, layers, active flags, local transforms, children, and each component of a
/// registered type with all its registered fields. References to objects and components inside
/// the written trees get ids; references to anything outside are written as null (with a
/// problem), asset references as their resource paths. Text that is not valid UTF-8 is written
/// with replacement characters.

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace Engine {

class Scene;
class SceneObject;

class SceneWriter {
public:
    /// The scene's text (JSON, indented by 2), or why it could not be written. `problems` gets
    /// the components that could not be written and the references that lead outside.
    static Result<std::string> Write(const Scene& scene, Problems& problems);
    /// The given root objects and their descendants.
    static Result<std::string> Write(const std::vector<SceneObject*>& roots, Problems& problems);
};

}  // namespace Engine
