// Naming a character the way actions do: each kind of target as a row, the cache that spares a
// second search, and a cached character destroyed in between.
#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/targets/TargetCharacter.h"
#include "storyloom/variables/LocalVariables.h"
#include "storyloom/variables/MBVariable.h"

namespace {

using Storyloom::Characters::Character;
using Storyloom::Core::TargetCharacter;
using Target = TargetCharacter::Target;

class TargetCharacterTest : public Testing::CharacterTest {};

TEST_F(TargetCharacterTest, EachKindFindsItsCharacter) {
    Character* hero = MakeCharacter({0, 0, 0}, "Hero");
    hero->GetSceneObject()->AddComponent<Storyloom::Core::HookPlayer>();
    Character* guard = MakeCharacter({5, 0, 0}, "Guard");
    // A character on a child of the invoker is found before one on its parent.
    Engine::SceneObject* rider = Make("Rider", &guard->GetTransform());
    Character* mount = rider->AddComponent<Character>();
    Engine::SceneObject* saddle = Make("Saddle", &rider->GetTransform());
    Engine::SceneObject* nobody = Make("Nobody");

    // A local variable "who" holding the saddle.
    Engine::SceneObject* locals = Make("Locals");
    auto* store = locals->AddComponent<Storyloom::Variables::LocalVariables>();
    auto* entry = locals->AddComponent<Storyloom::Variables::MBVariable>();
    entry->variable =
        Storyloom::Variables::Variable("who", Storyloom::Variables::Variable::DataType::SceneObject,
                                       Engine::Value::SceneObject(Engine::Ref<Engine::Object>(saddle)));
    store->references.push_back(Engine::Ref<Storyloom::Variables::MBVariable>(entry));

    struct Row {
        const char* what;
        Target kind;
        Engine::SceneObject* invoker;
        Character* expected;
        std::string label;
    };
    TargetCharacter fixed(Target::Character);
    fixed.character = Engine::Ref<Character>(guard);
    const Row rows[] = {
        {"the player", Target::Player, nullptr, hero, "Player"},
        {"the invoker's own", Target::Invoker, guard->GetSceneObject(), guard, "Invoker"},
        {"a child's before a parent's", Target::Invoker, rider, mount, "Invoker"},
        {"the nearest above", Target::Invoker, saddle, mount, "Invoker"},
        {"no invoker", Target::Invoker, nullptr, nullptr, "Invoker"},
        {"an invoker without one", Target::Invoker, nobody, nullptr, "Invoker"},
    };
    for (const Row& row : rows) {
        TargetCharacter t(row.kind);
        EXPECT_EQ(t.GetCharacter(row.invoker), row.expected) << row.what;
        EXPECT_EQ(t.cacheInstanceID, row.expected ? row.expected->GetSceneObject()->GetInstanceID() : 0)
            << row.what;
        EXPECT_EQ(t.ToString(), row.label) << row.what;
    }
    EXPECT_EQ(fixed.GetCharacter(nullptr), guard);
    EXPECT_EQ(fixed.ToString(), "Guard");
    EXPECT_EQ(TargetCharacter(Target::Character).GetCharacter(nullptr), nullptr);
    EXPECT_EQ(TargetCharacter(Target::Character).ToString(), "(none)");

    TargetCharacter held(Target::LocalVariable);
    held.local.targetObject = Engine::Ref<Engine::SceneObject>(locals);
    held.local.name = "who";
    EXPECT_EQ(held.GetCharacter(nullptr), mount);
    EXPECT_EQ(held.ToString(), "local[who]");
}

TEST_F(TargetCharacterTest, TheCacheIsKeptForTheSameObjectAndDroppedWhenItsCharacterGoes) {
    Character* guard = MakeCharacter({5, 0, 0}, "Guard");
    Character* other = MakeCharacter({9, 0, 0}, "Other");
    TargetCharacter t(Target::Invoker);
    ASSERT_EQ(t.GetCharacter(guard->GetSceneObject()), guard);
    // Asked again for the same invoker, the cached character answers without a search.
    t.cacheCharacter = Engine::Ref<Character>(other);
    EXPECT_EQ(t.GetCharacter(guard->GetSceneObject()), other);
    // Once the cached character is destroyed the invoker is searched again.
    world->Destroy(other->GetSceneObject());
    RunFrames(1);
    EXPECT_EQ(t.GetCharacter(guard->GetSceneObject()), guard);
    // The invoker itself destroyed: nothing, and the cache forgets.
    world->Destroy(guard->GetSceneObject());
    RunFrames(1);
    EXPECT_EQ(t.GetCharacter(nullptr), nullptr);
    EXPECT_EQ(t.cacheCharacter.Get(), nullptr);
    EXPECT_EQ(t.cacheCharacterID, 0);
}

}  // namespace
