#include <gtest/gtest.h>

#include <functional>

#include "../../variables/VariablesFixture.h"
#include "../TestActions.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "storyloom/core/catalogue/ActionsNearest.h"
#include "storyloom/core/hooks/IHook.h"
#include "support/AllocationCounter.h"

using namespace Storyloom::Core;
using DT = Storyloom::Variables::Variable::DataType;
using Engine::Value;

namespace {

// The player at the origin, tagged "Player" with a collider of its own, among:
//   Orc (tag Enemy) 3.6 m, Goblin (Enemy) 4 m, Hydra (Enemy, two colliders) 5 m, Crate (a rigid
//   body) 6 m, Chest (a local variable "has-key") 7 m, Ghost (layer 8) 9 m, and the twins Left
//   and Right (tag Twin), both 8 m away, Left made first.
class Nearest : public Testing::VariablesWorld {
protected:
    Nearest() {
        Engine::PhysicsWorld::Of(*world);
        player = Body("Player", {0, 0, 0}, "Player");
        player->AddComponent<HookPlayer>();
        Body("Orc", {2, 0, 3}, "Enemy");
        Body("Goblin", {4, 0, 0}, "Enemy");
        Engine::SceneObject* hydra = Body("Hydra", {0, 0, -5}, "Enemy");
        hydra->AddComponent<Engine::SphereCollider>()->center = {0, 1, 0};
        Body("Crate", {0, 0, 6})->AddComponent<Engine::Rigidbody>()->isKinematic = true;
        AddStore(Body("Chest", {0, 7, 0}), {Testing::Num("has-key", 1)});
        Body("Ghost", {0, 0, 9})->layer = 8;
        Body("Left", {-8, 0, 0}, "Twin");
        Body("Right", {8, 0, 0}, "Twin");
        found = Make("Found");
        AddStore(found, {Storyloom::Variables::Variable("it", DT::SceneObject, Value())});
        bag = Make("Bag");
        AddList(bag, DT::SceneObject, {});
        list = Testing::MakeActions(*world, "Search");
        RunFrames(1);
    }
    Engine::SceneObject* Body(const std::string& name, glm::vec3 at, const std::string& tag = "Untagged") {
        auto* o = Make(name);
        o->tag = tag;
        o->GetTransform().SetPosition(at);
        o->AddComponent<Engine::SphereCollider>();
        return o;
    }
    // Runs `action` (added to the search list) and gives back the name of what it stored, or
    // "(none)" for an empty reference.
    std::string Stored(IActionNearest& action) {
        action.storeInVariable.variableType =
            Storyloom::Variables::VariableProperty::GetVarType::LocalVariable;
        action.storeInVariable.local.targetObject = Engine::Ref<Engine::SceneObject>(found);
        action.storeInVariable.local.name = "it";
        list->GetList()->actions = {Engine::Ref<IAction>(&action)};
        Storyloom::Variables::VariablesManager::SetLocal(
            found, "it", Value::SceneObject(Engine::Ref<Engine::Object>(bag)), false);
        list->Execute();
        auto* o = dynamic_cast<Engine::SceneObject*>(
            Storyloom::Variables::VariablesManager::GetLocal(found, "it", false).AsObject());
        return o ? o->name : "(none)";
    }
    // The names in the bag after running `action`.
    std::vector<std::string> Gathered(IActionGatherByDistance& action) {
        action.listVariables.targetObject = Engine::Ref<Engine::SceneObject>(bag);
        list->GetList()->actions = {Engine::Ref<IAction>(&action)};
        list->Execute();
        std::vector<std::string> names;
        for (const auto& v : bag->GetComponent<Storyloom::Variables::ListVariables>()->Elements()) {
            auto* o = dynamic_cast<Engine::SceneObject*>(v.Get().AsObject());
            names.push_back(o ? o->name : "(none)");
        }
        return names;
    }
    Engine::SceneObject* player = nullptr;
    Engine::SceneObject* found = nullptr;
    Engine::SceneObject* bag = nullptr;
    Actions* list = nullptr;
};

}  // namespace

// One row per search: the kind, what it looks for (a tag, a class name, a layer, a variable name),
// the radius, and the object it stores.
TEST_F(Nearest, EachKindFindsTheNearestThatPassesItsFilter) {
    struct Case {
        const char* kind;
        std::string filter;
        float radius;
        std::string expected;
    };
    const Case cases[] = {
        {"tag", "Player", 20, "Player"},          // its own tag: the player itself
        {"tag", "Enemy", 20, "Orc"},              // 3.6 m before Goblin's 4 m
        {"tag", "Twin", 20, "Left"},              // equally near: the first in overlap order
        {"component", "Rigidbody", 20, "Crate"},  // a bare class name
        {"component", "Engine.Rigidbody", 20, "Crate"},
        {"component", "Rigidbody", 3, "(none)"},  // nothing in range: an empty reference
        {"component", "Lantern", 20, "(none)"},   // no such class: nothing qualifies
        {"layer", "8", 20, "Ghost"},
        {"layer", "-1", 20, "Player"},            // every layer: the player itself
        {"variable", "  has key ", 20, "Chest"},  // trimmed, inner spaces as "-"
        {"variable", "has-lock", 20, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.filter);
        IActionNearest* action = nullptr;
        auto* holder = Make("action");
        if (c.kind == std::string("tag")) {
            holder->AddComponent<ActionNearestTag>()->tagName = c.filter;
        } else if (c.kind == std::string("component")) {
            holder->AddComponent<ActionNearestComponent>()->componentName = c.filter;
        } else if (c.kind == std::string("layer")) {
            int layer = std::stoi(c.filter);
            holder->AddComponent<ActionNearestInLayer>()->layerMask = layer < 0 ? -1 : 1 << layer;
        } else {
            holder->AddComponent<ActionNearestVariable>()->variableName = c.filter;
        }
        action = holder->GetComponent<IActionNearest>();
        action->radius = c.radius;
        EXPECT_EQ(Stored(*action), c.expected);
    }
}

// No origin: nothing is written, not even an empty reference.
TEST_F(Nearest, WithoutAnOriginNothingIsStored) {
    world->Destroy(player);
    RunFrames(1);
    auto* a = Make("action")->AddComponent<ActionNearestTag>();
    a->tagName = "Enemy";
    EXPECT_EQ(Stored(*a), "Bag");
}

// Nearest first; an object with two colliders in range is gathered twice; what the list held
// before is gone.
TEST_F(Nearest, GatheringSortsByDistanceOncePerCollider) {
    Storyloom::Variables::VariablesManager::ListPush(bag->GetComponent<Storyloom::Variables::ListVariables>(),
                                                     Storyloom::Variables::ListVariables::Position::Last,
                                                     Value::SceneObject(Engine::Ref<Engine::Object>(found)));
    auto* byTag = Make("action")->AddComponent<ActionGatherTagsByDistance>();
    EXPECT_EQ(Gathered(*byTag), (std::vector<std::string>{"Orc", "Goblin", "Hydra", "Hydra"}));
    byTag->radius = Storyloom::Variables::NumberProperty(4.2f);
    EXPECT_EQ(Gathered(*byTag), (std::vector<std::string>{"Orc", "Goblin"}));
    auto* byComponent = Make("action")->AddComponent<ActionGatherComponentsByDistance>();
    byComponent->component = "SphereCollider";
    byComponent->radius = Storyloom::Variables::NumberProperty(6.0f);
    EXPECT_EQ(Gathered(*byComponent),
              (std::vector<std::string>{"Player", "Orc", "Goblin", "Hydra", "Hydra", "Crate"}));
    byComponent->component = "Character";  // the default; no such class here
    EXPECT_EQ(Gathered(*byComponent), (std::vector<std::string>{}));
}

// A search repeated every frame reuses its buffers: once warmed up, finding and storing the
// nearest object allocates nothing.
TEST_F(Nearest, ARepeatedSearchAllocatesNothing) {
    auto* a = Make("action")->AddComponent<ActionNearestTag>();
    a->tagName = "Enemy";
    EXPECT_EQ(Stored(*a), "Orc");
    Testing::AllocationScope scope;
    a->InstantExecute(nullptr, {}, 0);
    EXPECT_EQ(scope.Count(), 0u);
}
