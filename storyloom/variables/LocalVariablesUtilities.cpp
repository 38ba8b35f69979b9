/*
 * Finds named variables on a scene object or down through its active descendants, and follows
 * paths from one object to the next. Get cuts the path into segments and passes each to GetSingle,
 * which searches the one object or walks the tree, and the first store that has the name wins.
 * Each store visited is asked through LocalVariables::Get, so a mere lookup can initialise and
 * register it.
 */
#include "storyloom/variables/LocalVariablesUtilities.h"

#include "platform/scene/SceneObject.h"
#include "storyloom/variables/LocalVariables.h"

namespace Storyloom::Variables {

std::vector<LocalVariables*> LocalVariablesUtilities::GatherLocals(const Engine::SceneObject* target,
                                                                   bool inChildren) {
    if (!target || !target->IsAlive()) return {};
    if (!inChildren) return target->GetComponents<LocalVariables>();
    // The object itself counts even when inactive; its descendants only when active.
    std::vector<LocalVariables*> out = target->GetComponents<LocalVariables>();
    for (Engine::Transform* child : target->GetTransform().Children()) {
        for (LocalVariables* l : child->GetSceneObject().GetComponentsInChildren<LocalVariables>(false))
            out.push_back(l);
    }
    return out;
}

namespace {

Variable* FindOnObject(const Engine::SceneObject& object, const std::string& name) {
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        // The cast also accepts ListVariables, which derives from LocalVariables.
        auto* store = dynamic_cast<LocalVariables*>(object.ComponentAt(i));
        if (!store || !store->IsAlive()) continue;
        if (Variable* v = store->Get(name)) return v;
    }
    return nullptr;
}

/// The stores of `object`, then of its active descendants depth first: GatherLocals' order,
/// walked without building the list, so that a read allocates nothing.
Variable* FindInTree(const Engine::SceneObject& object, const std::string& name) {
    if (Variable* v = FindOnObject(object, name)) return v;
    for (const Engine::Transform* child : object.GetTransform().Children()) {
        const Engine::SceneObject& o = child->GetSceneObject();
        // An inactive child ends the walk for its whole branch, since nothing below it can be
        // active in the hierarchy.
        if (!o.ActiveInHierarchy()) continue;
        if (Variable* v = FindInTree(o, name)) return v;
    }
    return nullptr;
}

}  // namespace

Variable* LocalVariablesUtilities::GetSingle(const Engine::SceneObject* target, const std::string& name,
                                             bool inChildren) {
    if (!target || name.empty()) return nullptr;
    if (!inChildren) return FindOnObject(*target, name);
    // The object itself counts even when inactive; its descendants only when active.
    return target->IsAlive() ? FindInTree(*target, name) : nullptr;
}

Variable* LocalVariablesUtilities::Get(const Engine::SceneObject* target, const std::string& name,
                                       bool inChildren) {
    // For "bag/gem/size", slash is 3 and "bag" is looked up first. Then next is 7, giving a
    // segment of 7 - 3 - 1 = 3 characters, "gem", and the last round takes "size" up to the end. A
    // leading, trailing or doubled slash yields an empty segment, for which GetSingle returns
    // null.
    size_t slash = name.find(SLASH_CHAR);
    if (slash == std::string::npos) return GetSingle(target, name, inChildren);
    Variable* found = GetSingle(target, name.substr(0, slash), inChildren);
    while (found && slash != std::string::npos) {
        size_t next = name.find(SLASH_CHAR, slash + 1);
        std::string segment =
            name.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
        Engine::SceneObject* holder = found->Get<Engine::SceneObject*>();
        if (!holder) return nullptr;
        found = GetSingle(holder, segment, inChildren);
        slash = next;
    }
    return found;
}

}  // namespace Storyloom::Variables
