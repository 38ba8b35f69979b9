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

// The variable `name` of the first store on `o` that has it, then on its descendants depth
// first (active ones only): the order GatherLocals gives, without gathering.
Variable* FindIn(const Engine::SceneObject& o, const std::string& name, bool inChildren) {
    for (size_t i = 0; i < o.ComponentCount(); ++i) {
        auto* store = dynamic_cast<LocalVariables*>(o.ComponentAt(i));
        if (!store || !store->IsAlive()) continue;
        if (Variable* v = store->Get(name)) return v;
    }
    if (!inChildren) return nullptr;
    for (Engine::Transform* child : o.GetTransform().Children()) {
        const Engine::SceneObject& c = child->GetSceneObject();
        if (!c.ActiveInHierarchy()) continue;
        if (Variable* v = FindIn(c, name, true)) return v;
    }
    return nullptr;
}

}  // namespace

Variable* LocalVariablesUtilities::GetSingle(const Engine::SceneObject* target, const std::string& name,
                                             bool inChildren) {
    if (!target || name.empty() || (inChildren && !target->IsAlive())) return nullptr;
    // The object itself counts even when inactive; its descendants only when active.
    return FindIn(*target, name, inChildren);
}

Variable* LocalVariablesUtilities::Get(const Engine::SceneObject* target, const std::string& name,
                                       bool inChildren) {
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
