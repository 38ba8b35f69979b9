#pragma once
/// Copies of object trees. Both forms copy names, tags, layers, active flags, local transforms,
/// children and components with their registered fields (and enabled flags). References that
/// point inside the copied tree are remapped to the copy; references that point outside keep
/// their target. The copy comes alive (Awake, OnEnable) once it is complete.

#include <string>
#include <vector>

namespace Engine {

class SceneObject;
class Transform;
class Template;

/// A copy of `original` and its descendants, as a child of `parent` (or a root of the active
/// scene). Components of unregistered types cannot be copied: they are skipped with a warning.
/// Null when the original is destroyed.
SceneObject* Instantiate(SceneObject& original, Transform* parent = nullptr);

/// A copy of the template's first root object and its descendants, under `parent` (or a root of
/// the active scene); null (logged) for an empty template. Problems (dangling references, missing
/// assets) are logged, and appended to `problems` when given.
SceneObject* Instantiate(const Template& source, Transform* parent = nullptr,
                         std::vector<std::string>* problems = nullptr);

}  // namespace Engine
