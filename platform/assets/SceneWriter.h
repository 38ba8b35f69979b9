#pragma once
/// Writes live objects back to the scene format, so that loading the text gives the same objects:
/// names, tags, layers, active flags, local transforms, children, and each component of a
/// registered type with all its registered fields. References to objects and components inside
/// the written trees get ids; references to anything outside are written as null (with a
/// problem), asset references as their resource paths.

#include <string>
#include <vector>

namespace Engine {

class Scene;
class SceneObject;

struct WriteResult {
    std::string text;  ///< the JSON, indented by 2
    /// Components that could not be written and references that lead outside.
    std::vector<std::string> problems;
};

class SceneWriter {
public:
    static WriteResult Write(const Scene& scene);
    /// The given root objects and their descendants.
    static WriteResult Write(const std::vector<SceneObject*>& roots);
};

}  // namespace Engine
