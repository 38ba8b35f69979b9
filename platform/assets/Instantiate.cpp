/*
 * Copies live object trees and builds new ones from templates. For a live original, Copier first
 * duplicates the objects and their components, noting which copy belongs to which original, then
 * Remap redirects references inside the tree, and only then is the root switched on. The template
 * form leaves creation and reference resolving to ObjectTreeBuilder and follows the same order:
 * build while the roots are inactive, activate, then report problems.
 */
#include "platform/assets/Instantiate.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/assets/AssetsInternal.h"
#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Engine {

namespace {

// Serves one copy operation: CopyOne fills `map` and `components`, and Remap reads both after Copy
// has returned.
struct Copier {
    World& world;
    std::unordered_map<const Object*, Object*> map;  // original -> copy, for objects and components
    std::vector<std::pair<const TypeInfo*, Component*>> components;

    // Copies the tree of `original` under `parent`, depth first with a stack of its own (a tree
    // may be deeper than the call stack could follow). Returns the copy of `original`.
    SceneObject* Copy(SceneObject& original, Transform* parent) {
        // Held as Refs because creating one copy may destroy objects still waiting here; a Ref
        // then gives null instead of a stale pointer.
        struct Pending {
            Ref<SceneObject> original;
            Ref<SceneObject> parentCopy;  ///< null for the root: `parent` then
        };
        SceneObject* rootCopy = CopyOne(original, parent, true);
        if (!rootCopy) return nullptr;
        std::vector<Pending> stack;
        auto pushChildren = [&](SceneObject& from, SceneObject& to) {
            // Listed before any child is copied: a component of a copy could add children meanwhile.
            const auto& children = from.GetTransform().Children();
            // Pushed in reverse, so that the stack gives siblings back in their original order:
            // for children a, b, c it pops a first.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back({Ref<SceneObject>(&(*it)->GetSceneObject()), Ref<SceneObject>(&to)});
        };
        pushChildren(original, *rootCopy);
        while (!stack.empty()) {
            Pending next = stack.back();
            stack.pop_back();
            SceneObject* from = next.original.Get();
            SceneObject* under = next.parentCopy.Get();
            // Skipping an object skips its descendants too, since its children are pushed only
            // after it has been copied.
            if (!from || from->IsDestroying() || !under) continue;
            if (SceneObject* copy = CopyOne(*from, &under->GetTransform(), false)) pushChildren(*from, *copy);
        }
        return rootCopy;
    }

    // One object with its components, without its children.
    SceneObject* CopyOne(SceneObject& original, Transform* parent, bool root) {
        SceneObject* copy = world.CreateObject(original.name, parent);
        if (!copy) return nullptr;
        map[&original] = copy;
        // The copy's root waits inactive until the whole tree exists (see Instantiate).
        if (root || !original.ActiveSelf()) copy->SetActive(false);
        copy->tag = original.tag;
        copy->layer = original.layer;
        Transform& from = original.GetTransform();
        Transform& to = copy->GetTransform();
        to.SetLocalPosition(from.LocalPosition());
        to.SetLocalRotation(from.LocalRotation());
        to.SetLocalScale(from.LocalScale());
        for (size_t i = 0; i < original.ComponentCount(); ++i) {
            Component* c = original.ComponentAt(i);
            if (!c || c->IsDestroying()) continue;
            // Looks up the component's runtime type, so a derived component is copied as what it
            // is. `made` stays null when that type is unregistered or cannot be created.
            const TypeInfo* type = TypeRegistry::TypeOf(*c);
            Keep<Component> made = type ? type->CreateComponent() : nullptr;
            if (!made) {
                Log::Warning("Instantiate: the component " + c->TypeName() +
                                 " is not a registered type that can be created; the copy goes without it",
                             c);
                continue;
            }
            // Fields are filled in before the component is attached. References among them still
            // point into the original tree until Remap runs.
            CopyFields(*type, type->Cast(made.get()), type->Cast(c));
            Component* added = copy->AddComponent(made);
            if (!added) continue;
            if (!c->Enabled()) added->SetEnabled(false);
            map[c] = added;
            components.emplace_back(type, added);
        }
        return copy;
    }

    // Runs after the whole tree is copied, because a reference may point at an object or component
    // copied later than its holder. A reference to a child of the original is found in `map` and
    // moved to that child's copy; one to an object elsewhere, or a null one, is not found and
    // stays as it is.
    void Remap() {
        for (auto& [type, component] : components) {
            ForEachReference(*type, type->Cast(component), [&](const FieldType& field, void* slot) {
                auto it = map.find(field.getRef(slot));
                if (it != map.end()) field.setRef(slot, it->second);
            });
        }
    }
};

}  // namespace

SceneObject* Instantiate(SceneObject& original, Transform* parent) {
    SL_CHECK_V(!original.IsDestroying(), nullptr, "Instantiate: the original is destroyed", &original);
    Copier copier{original.GetWorld(), {}, {}};
    SceneObject* copy = copier.Copy(original, parent);
    if (!copy) return nullptr;
    // Has to come before SetActive: once the copy comes alive, its components could otherwise
    // follow references into the original tree.
    copier.Remap();
    if (original.ActiveSelf()) copy->SetActive(true);
    return copy;
}

SceneObject* Instantiate(const Template& source, Transform* parent, std::vector<std::string>* problems) {
    const auto& content = source.GetContent();
    World* world = parent ? &parent->GetSceneObject().GetWorld() : World::Current();
    SL_CHECK_V(world, nullptr, "Instantiate: there is no World", &source);
    SL_CHECK_V(content && content->objects && source.RootCount() > 0, nullptr,
               "Instantiate: the template has no objects", &source);
    // The resources may be gone by now. The builder then gets null and reports asset references as
    // problems instead of loading them.
    std::shared_ptr<Resources::State> resources = content->resources.lock();
    // Kept apart from `problems`, so that capping touches only this call's messages and not those
    // the caller has already gathered.
    std::vector<std::string> found;
    ObjectTreeBuilder builder(*world, nullptr, parent, *content->objects, content->file, resources.get(),
                              found);
    // The largest possible budget, so one call creates the whole tree and resolves its references.
    builder.Step(static_cast<size_t>(-1));
    builder.Activate();
    CapRepeatedProblems(found, content->file);
    for (const std::string& p : found) Log::Warning(p, &source);
    if (problems) problems->insert(problems->end(), found.begin(), found.end());
    auto roots = builder.Roots();
    return roots.empty() ? nullptr : roots.front();
}

}  // namespace Engine
