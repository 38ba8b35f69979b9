#pragma once
/// Finding local variables on scene objects: on the object, or also on its active descendants,
/// and through paths "holder/name" whose first segments are local variables holding objects.

#include <string>
#include <vector>

namespace Engine {
class SceneObject;
}

namespace Storyloom::Variables {

class LocalVariables;
class Variable;

struct LocalVariablesUtilities {
    static constexpr char SLASH_CHAR = '/';

    /// The stores (lists included) on `target`, or on it and its active descendants, in the
    /// engine's component order. Empty for a null target.
    static std::vector<LocalVariables*> GatherLocals(const Engine::SceneObject* target, bool inChildren);
    /// The variable `name` of the first gathered store that has it; null for a null target or an
    /// empty name.
    static Variable* GetSingle(const Engine::SceneObject* target, const std::string& name, bool inChildren);
    /// Like GetSingle, but a name with '/' is a path: each further segment is looked up on the
    /// scene object held by the variable found so far. A segment that cannot be followed (the
    /// variable holds no object, or the next name is missing) gives null.
    static Variable* Get(const Engine::SceneObject* target, const std::string& name, bool inChildren);
};

}  // namespace Storyloom::Variables
