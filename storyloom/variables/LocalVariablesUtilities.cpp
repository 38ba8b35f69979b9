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

Variable* LocalVariablesUtilities::GetSingle(const Engine::SceneObject* target, const std::string& name,
                                             bool inChildren) {
    if (!target || name.empty()) return nullptr;
    if (!inChildren) {
        // The common case without a vector: the object's own stores.
        for (size_t i = 0; i < target->ComponentCount(); ++i) {
            auto* store = dynamic_cast<LocalVariables*>(target->ComponentAt(i));
            if (!store || !store->IsAlive()) continue;
            if (Variable* v = store->Get(name)) return v;
        }
        return nullptr;
    }
    for (LocalVariables* store : GatherLocals(target, true))
        if (Variable* v = store->Get(name)) return v;
    return nullptr;
}

Variable* LocalVariablesUtilities::Get(const Engine::SceneObject* target, const std::string& name,
                                       bool inChildren) {
    size_t slash = name.find(SLASH_CHAR);
    if (slash == std::string::npos) return GetSingle(target, name, inChildren);
    Variable* found = GetSingle(target, name.substr(0, slash), inChildren);
    while (found && slash != std::string::npos) {
        size_t next = name.find(SLASH_CHAR, slash + 1);
        std::string segment = name.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
        Engine::SceneObject* holder = found->Get<Engine::SceneObject*>();
        if (!holder) return nullptr;
        found = GetSingle(holder, segment, inChildren);
        slash = next;
    }
    return found;
}

}  // namespace Storyloom::Variables
