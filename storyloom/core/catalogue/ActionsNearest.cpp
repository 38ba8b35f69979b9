/*
 * Searches the objects around an origin and either keeps the single nearest one in a variable or
 * fills a list in order of distance. Both searches start in NearbyColliders::Collect, which turns
 * a physics sphere overlap into pairs of object and distance, and then put candidates to a virtual
 * filter supplied by the concrete action. Buffers and resolved class names stay in the action
 * object between runs, and each run overwrites what the last one left. The registrations at the
 * end describe the fields by name and attach checks that warn about names and tags with which a
 * search finds nothing.
 */
#include "storyloom/core/catalogue/ActionsNearest.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/core/catalogue/ActionsObjects.h"
#include "storyloom/variables/LocalVariables.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Core {

// A name that resolves to no type is remembered as well, as a null `type_`, so a wrong name costs
// one lookup and not one per candidate. The answer is kept until a different name is asked for.
bool ComponentClassFilter::Matches(const std::string& name, const Engine::SceneObject& object) {
    // `name_` starts out empty, so without `resolved_` a first question about an empty name would
    // pass for one already answered.
    if (!resolved_ || name != name_) {
        name_ = name;
        type_ = ComponentTypeNamed(name);
        resolved_ = true;
    }
    if (!type_) return false;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Engine::Component* c = object.ComponentAt(i);
        if (c && c->IsAlive() && type_->Cast(c)) return true;
    }
    return false;
}

void NearbyColliders::Collect(const glm::vec3& center, float radius, uint32_t layerMask) {
    // Cleared before the world is looked up, so that without a world the caller sees no candidates
    // and not those of the previous search.
    candidates_.clear();
    Engine::World* world = Engine::World::Current();
    if (!world) return;
    Engine::PhysicsWorld::Of(*world).OverlapSphere(center, radius, colliders_,
                                                   {layerMask, Engine::QueryTriggerInteraction::UseGlobal});
    for (Engine::Collider* c : colliders_) {
        Engine::SceneObject* o = c->GetSceneObject();
        // The overlap tests the collider's shape but the distance goes to the object's position,
        // so it can exceed the radius: with radius 10, an object 12 away whose collider reaches 3
        // towards the centre is a candidate at distance 12.
        if (o) candidates_.push_back({o, glm::distance(center, o->GetTransform().Position())});
    }
}

// The destructor is pure virtual to make the class abstract, yet the destructors of derived
// classes still call it, so it needs this body.
IActionNearest::~IActionNearest() = default;

Engine::SceneObject* IActionNearest::FindNearest(const Engine::SceneObject& originObject) {
    // The cast turns the mask -1 into a value with all 32 bits set, which selects every layer.
    nearby_.Collect(originObject.GetTransform().Position(), radius, static_cast<uint32_t>(FilterLayerMask()));
    Engine::SceneObject* nearest = nullptr;
    float best = 0.0f;
    for (const auto& c : nearby_.Candidates()) {
        // Distance is compared first, so the filter runs only for a candidate that would win. The
        // strict comparison keeps the earlier of two equals: with distances 5, 3, 3, 4 that all
        // pass, the 5 is taken, the first 3 replaces it, and the rest are skipped. `best` means
        // nothing until `nearest` is set.
        if ((nearest && !(c.distance < best)) || !FilterCondition(*c.object)) continue;
        nearest = c.object;
        best = c.distance;
    }
    return nearest;
}

bool IActionNearest::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::SceneObject* from = origin.GetSceneObject(invoker);
    if (!from) return true;
    Engine::SceneObject* nearest = FindNearest(*from);
    // A search that finds nothing still writes, replacing an earlier result with an empty
    // reference. Only a missing origin, which returned above, leaves the variable as it was.
    storeInVariable.Set(Engine::Value::SceneObject(Engine::Ref<Engine::Object>(nearest)), invoker);
    return true;
}

bool ActionNearestComponent::FilterCondition(Engine::SceneObject& candidate) {
    return filter_.Matches(componentName, candidate);
}

bool ActionNearestVariable::FilterCondition(Engine::SceneObject& candidate) {
    // Variable names have no outer spaces and "-" for inner ones.
    size_t begin = variableName.find_first_not_of(' ');
    size_t end = variableName.find_last_not_of(' ');
    // For "  my variable " `begin` is 2 and `end` is 12, so 11 characters are kept and the result
    // is "my-variable". An empty or all-space name gives npos, and passing that as the start would
    // make assign throw, hence the fallback to an empty string.
    lookup_.assign(variableName, begin == std::string::npos ? 0 : begin,
                   begin == std::string::npos ? 0 : end - begin + 1);
    std::replace(lookup_.begin(), lookup_.end(), ' ', '-');
    for (size_t i = 0; i < candidate.ComponentCount(); ++i) {
        // The cast of an empty slot gives null and drops out here. An object may hold several
        // stores; one live store with the variable is enough.
        auto* store = dynamic_cast<Variables::LocalVariables*>(candidate.ComponentAt(i));
        if (store && store->IsAlive() && store->Get(lookup_)) return true;
    }
    return false;
}

bool IActionGatherByDistance::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Variables::ListVariables* list = listVariables.GetListVariables(invoker);
    Engine::SceneObject* from = origin.GetSceneObject(invoker);
    if (!list || !from) return true;
    // Runs once, before any call to Accepts, because a filter value read from a property must be
    // the same for all candidates of the run.
    Prepare(invoker);
    nearby_.Collect(from->GetTransform().Position(), radius.GetValue(invoker),
                    Engine::LayerMask::kEverything);
    sorted_.clear();
    for (const auto& c : nearby_.Candidates())
        if (Accepts(*c.object)) sorted_.push_back(c);
    // A plain sort could swap equals. With A at 4, B at 2 and C at 4 the result is B, A, C.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [](const auto& a, const auto& b) { return a.distance < b.distance; });
    // The list is emptied only when its new contents are ready; a missing list or origin returned
    // earlier and left it untouched.
    Variables::VariablesManager::ListClear(list);
    for (const auto& c : sorted_)
        Variables::VariablesManager::ListPush(
            list, Variables::ListVariables::Position::Last,
            Engine::Value::SceneObject(Engine::Ref<Engine::Object>(c.object)));
    return true;
}

bool ActionGatherComponentsByDistance::Accepts(Engine::SceneObject& candidate) {
    return filter_.Matches(component, candidate);
}

namespace {

using Engine::TypeRegistrar;

// What `validate` can see in the file: a class name that names no single component type, and a
// tag that no object of the loaded scene carries or is given. Both searches then find nothing.
void CheckClassName(const char* field, const std::string& name, Engine::Problems& out) {
    // Uses the same lookup as ComponentClassFilter, so the warning and the search agree on what a
    // name means.
    if (!ComponentTypeNamed(name))
        out.push_back(std::string(field) + ": \"" + name +
                      "\" names no single component class, so nothing qualifies");
}
void CheckTag(const Engine::Component& self, const char* field, const std::string& tag,
              Engine::Problems& out) {
    // A component without an object is not checked, and this test must come before the world is
    // asked for its tags.
    if (!self.GetSceneObject() || TagInScene(self.GetWorld(), tag)) return;
    out.push_back(std::string(field) + ": no object in the scene is tagged \"" + tag +
                  "\", nor is it given by an ActionChangeTag, so only objects tagged later can be found");
}

template <class T>
void NearestFields(Engine::TypeBuilder<T>& t) {
    t.Field("storeInVariable", &T::storeInVariable);
    t.Field("origin", &T::origin);
    t.Field("radius", &T::radius).Unit("world units").Min(0);
}

// The four kinds below name IActionNearest as their base and add only their own field, so the
// shared fields are listed once, here.
const TypeRegistrar<IActionNearest, IAction> kIActionNearest("Storyloom.Core.IActionNearest", [](auto& t) {
    t.Summary("Stores the object nearest to an origin among those in a sphere around it.");
    NearestFields(t);
});
const TypeRegistrar<ActionNearestComponent, IActionNearest> kActionNearestComponent(
    "Storyloom.Core.ActionNearestComponent", [](auto& t) {
        t.Summary("Stores the nearest object in range that has a component of the named class.");
        t.Field("componentName", &ActionNearestComponent::componentName);
        t.Check([](const ActionNearestComponent& a, Engine::Problems& out) {
            CheckClassName("componentName", a.componentName, out);
        });
    });
const TypeRegistrar<ActionNearestInLayer, IActionNearest> kActionNearestInLayer(
    "Storyloom.Core.ActionNearestInLayer", [](auto& t) {
        t.Summary("Stores the nearest object in range with a collider on one of the given layers.");
        t.Field("layerMask", &ActionNearestInLayer::layerMask);
    });
const TypeRegistrar<ActionNearestTag, IActionNearest> kActionNearestTag(
    "Storyloom.Core.ActionNearestTag", [](auto& t) {
        t.Summary("Stores the nearest object in range with the given tag.");
        t.Field("tagName", &ActionNearestTag::tagName);
        t.Check(
            [](const ActionNearestTag& a, Engine::Problems& out) { CheckTag(a, "tagName", a.tagName, out); });
    });
const TypeRegistrar<ActionNearestVariable, IActionNearest> kActionNearestVariable(
    "Storyloom.Core.ActionNearestVariable", [](auto& t) {
        t.Summary("Stores the nearest object in range whose local variables hold one of the given name.");
        t.Field("variableName", &ActionNearestVariable::variableName);
    });

// Both gathering actions are registered directly under IAction, so each has to add these shared
// fields itself.
template <class T>
void GatherFields(Engine::TypeBuilder<T>& t) {
    t.Field("origin", &T::origin);
    t.Field("radius", &T::radius).Unit("world units");
    t.Field("listVariables", &T::listVariables);
}

const TypeRegistrar<ActionGatherComponentsByDistance, IAction> kActionGatherComponentsByDistance(
    "Storyloom.Core.ActionGatherComponentsByDistance", [](auto& t) {
        t.Summary(
            "Fills a list with the objects in range that have a component of the named class, nearest "
            "first.");
        t.Field("component", &ActionGatherComponentsByDistance::component);
        t.Check([](const ActionGatherComponentsByDistance& a, Engine::Problems& out) {
            CheckClassName("component", a.component, out);
        });
        GatherFields(t);
    });
const TypeRegistrar<ActionGatherTagsByDistance, IAction> kActionGatherTagsByDistance(
    "Storyloom.Core.ActionGatherTagsByDistance", [](auto& t) {
        t.Summary("Fills a list with the objects in range that have the given tag, nearest first.");
        t.Field("withTag", &ActionGatherTagsByDistance::withTag);
        t.Check([](const ActionGatherTagsByDistance& a, Engine::Problems& out) {
            // A tag read from a variable is known only while the game runs.
            if (a.withTag.optionIndex == Storyloom::Variables::PropertyOption::Value)
                CheckTag(a, "withTag", a.withTag.value, out);
        });
        GatherFields(t);
    });

}  // namespace

}  // namespace Storyloom::Core
