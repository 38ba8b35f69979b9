// The character resolver: every kind of source, what it finds first, what it remembers, and a
// remembered character that has been destroyed.

#include "storyloom/core/targets/TargetCharacter.h"

#include "storyloom/characters/Character.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/variables/VariablesFixture.h"

using Storyloom::Characters::Character;
using Storyloom::Core::TargetCharacter;
using Testing::DT;
using Testing::Variable;

namespace {

// Checks how a character resolver turns its chosen source into a character. The tests build small
// object hierarchies, with variable stores where a source needs one, then compare GetCharacter's
// answer with the character expected. Some also read the resolver's cached character and instance
// id, because an answer is kept between calls and has to be dropped when the source yields nothing
// or the character is destroyed. The order of asking, adding and destroying therefore matters: an
// early call fills the memory that a later one tests.
class TargetCharacterTest : public Testing::VariablesWorld {
protected:
    Character* AddCharacter(Engine::SceneObject* o) { return o->AddComponent<Character>(); }
    // Wraps an object as a variable value, for the initial contents of stores and lists as well as
    // for setting a global.
    static Engine::Value Holding(Engine::SceneObject* o) {
        return Engine::Value::SceneObject(Engine::Ref<Engine::Object>(o));
    }
};

}  // namespace

// Each kind of source, with the character where a designer would put it.
TEST_F(TargetCharacterTest, EveryKindFindsItsCharacter) {
    // Declared empty because the object it will hold does not exist yet; SetGlobal fills it once
    // the rider is made.
    DesignGlobal(Variable("companion", DT::SceneObject, Engine::Value()));
    Engine::SceneObject* player = Make("Player");
    player->AddComponent<Storyloom::Core::HookPlayer>();
    Character* hero = AddCharacter(player);

    Engine::SceneObject* rider = Make("Rider");
    Character* onParent = AddCharacter(rider);
    Engine::SceneObject* mount = Make("Mount", &rider->GetTransform());
    Character* onChild = AddCharacter(mount);
    // The saddle carries no character, so a search from it has to climb. It meets the mount's
    // character before the rider's, which is why onChild is expected for the saddle.
    Engine::SceneObject* saddle = Make("Saddle", &mount->GetTransform());

    Engine::SceneObject* notes = Make("Notes");
    AddStore(notes, {Variable("who", DT::SceneObject, Holding(saddle))});
    AddList(notes, DT::SceneObject, {Variable("0", DT::SceneObject, Holding(player))});
    Storyloom::Variables::VariablesManager::SetGlobal("companion", Holding(rider));

    using T = TargetCharacter::Target;
    struct Case {
        const char* what;
        T kind;
        Engine::SceneObject* invoker;
        Character* expected;
    };
    const Case cases[] = {
        {"the player hook's character", T::Player, nullptr, hero},
        {"the invoker's own, below it before above it", T::Invoker, rider, onParent},
        {"a character on a child of the invoker", T::Invoker, mount, onChild},
        {"above the invoker when none is on or below it", T::Invoker, saddle, onChild},
        {"no invoker", T::Invoker, nullptr, nullptr},
        {"the fixed character", T::Character, nullptr, onChild},
        {"a local variable's object (the character above it)", T::LocalVariable, nullptr, onChild},
        {"a global variable's object", T::GlobalVariable, nullptr, onParent},
        {"a list element's object", T::ListVariable, nullptr, hero},
    };
    // Each case gets a fresh resolver, so no remembered answer carries over. All the sources are
    // filled in together, which makes a wrong choice visible: the list case must give hero
    // although the fixed character is onChild.
    for (const Case& c : cases) {
        TargetCharacter who(c.kind);
        who.character = Engine::Ref<Character>(onChild);
        who.local.name = "who";
        who.local.targetObject = Engine::Ref<Engine::SceneObject>(notes);
        who.global.name = "companion";
        who.list.targetObject = Engine::Ref<Engine::SceneObject>(notes);
        EXPECT_EQ(who.GetCharacter(c.invoker), c.expected) << c.what;
        // The remembered id belongs to the object carrying the character, not to the one the
        // search began from: asking from the saddle leaves the mount's id. It is 0 when nothing
        // was found.
        EXPECT_EQ(who.cacheInstanceID, c.expected ? c.expected->GetSceneObject()->GetInstanceID() : 0)
            << c.what;
    }
}

// A source that gives nothing resolves to no character and forgets the last one.
TEST_F(TargetCharacterTest, SourcesThatGiveNothingClearTheMemory) {
    Engine::SceneObject* guard = Make("Guard");
    Character* found = AddCharacter(guard);
    Engine::SceneObject* notes = Make("Notes");
    auto* store = AddStore(notes, {Variable("who", DT::SceneObject, Holding(guard))});
    (void)store;
    using T = TargetCharacter::Target;
    struct Case {
        const char* what;
        T kind;
    };
    const Case cases[] = {{"no player hook", T::Player},
                          {"no invoker", T::Invoker},
                          {"no character set", T::Character},
                          {"an empty variable", T::LocalVariable}};
    for (const Case& c : cases) {
        TargetCharacter who(T::Invoker);
        // Fills the memory first; without this, the null checks below would pass on a resolver
        // that had never found anything.
        ASSERT_EQ(who.GetCharacter(guard), found);
        who.target = c.kind;
        // The store holds only "who", so this name matches no variable; "who" would have led to
        // the guard and its character.
        who.local.name = "missing";
        who.local.targetObject = Engine::Ref<Engine::SceneObject>(notes);
        // The null invoker is what leaves the Invoker case without a source.
        EXPECT_EQ(who.GetCharacter(nullptr), nullptr) << c.what;
        EXPECT_EQ(who.cacheCharacter.Get(), nullptr) << c.what;
        EXPECT_EQ(who.cacheInstanceID, 0) << c.what;
    }
}

// Asking twice from the same object searches once: a character added nearer in between is not
// seen, since the first answer is remembered; a new object is searched again. A remembered
// character that has been destroyed is searched for again.
TEST_F(TargetCharacterTest, RemembersUntilTheSourceChangesOrTheCharacterGoes) {
    Engine::SceneObject* rider = Make("Rider");
    Character* above = AddCharacter(rider);
    Engine::SceneObject* mount = Make("Mount", &rider->GetTransform());
    Engine::SceneObject* other = Make("Other");
    Character* elsewhere = AddCharacter(other);
    Engine::SceneObject* notes = Make("Notes");
    // The variable holds the mount, which has no character yet, so the first answer comes from its
    // parent, the rider.
    AddStore(notes, {Variable("who", DT::SceneObject, Holding(mount))});

    TargetCharacter who(TargetCharacter::Target::LocalVariable);
    who.local.name = "who";
    who.local.targetObject = Engine::Ref<Engine::SceneObject>(notes);
    EXPECT_EQ(who.GetCharacter(nullptr), above);
    // A fresh search from the mount would now stop here, as the new resolver below shows, so
    // getting the rider's character again proves that the first answer was reused.
    Character* nearer = AddCharacter(mount);
    EXPECT_EQ(who.GetCharacter(nullptr), above) << "remembered for the same object";

    TargetCharacter byInvoker(TargetCharacter::Target::Invoker);
    EXPECT_EQ(byInvoker.GetCharacter(mount), nearer);
    EXPECT_EQ(byInvoker.GetCharacter(other), elsewhere) << "another invoker is searched";

    // Destroys only the component; the rider and the mount below it stay, so the variable still
    // leads to the mount and a new search finds the character added there.
    world->Destroy(above);
    RunFrames(1);
    EXPECT_EQ(who.GetCharacter(nullptr), nearer) << "the destroyed character is not returned";
    world->Destroy(mount);
    RunFrames(1);
    EXPECT_EQ(who.GetCharacter(nullptr), nullptr) << "the variable's object is gone";
}

// Labels come from the settings alone, as nothing is resolved here. A fixed character shows its
// object's name, or "(none)" when unset, variables show their name in brackets, and the list shows
// its untouched default selection.
TEST_F(TargetCharacterTest, LabelsNameTheSource) {
    Engine::SceneObject* guard = Make("Guard");
    using T = TargetCharacter::Target;
    struct Case {
        T kind;
        bool set;
        const char* label;
    };
    const Case cases[] = {{T::Player, false, "Player"},
                          {T::Invoker, false, "Invoker"},
                          {T::Character, true, "Guard"},
                          {T::Character, false, "(none)"},
                          {T::LocalVariable, false, "local[who]"},
                          {T::GlobalVariable, false, "global[who]"},
                          {T::ListVariable, false, "list[First]"}};
    for (const Case& c : cases) {
        TargetCharacter who(c.kind);
        if (c.set) who.character = Engine::Ref<Character>(AddCharacter(guard));
        who.local.name = who.global.name = "who";
        EXPECT_EQ(who.ToString(), c.label);
    }
}

// A character destroyed this frame (its memory goes at the frame's end) is passed over at once:
// the next live one is found, from the invoker as from a variable's object.
TEST_F(TargetCharacterTest, ACharacterBeingDestroyedGivesWayToTheNextLiveOne) {
    Engine::SceneObject* rider = Make("Rider");
    Character* above = AddCharacter(rider);
    Engine::SceneObject* mount = Make("Mount", &rider->GetTransform());
    Character* own = AddCharacter(mount);
    Engine::SceneObject* notes = Make("Notes");
    AddStore(notes, {Variable("who", DT::SceneObject, Holding(mount))});

    TargetCharacter byInvoker(TargetCharacter::Target::Invoker);
    TargetCharacter byVariable(TargetCharacter::Target::LocalVariable);
    byVariable.local.name = "who";
    byVariable.local.targetObject = Engine::Ref<Engine::SceneObject>(notes);
    // Both resolvers must remember the mount's character before it is destroyed, so that the
    // checks below start from a filled memory.
    ASSERT_EQ(byInvoker.GetCharacter(mount), own);
    ASSERT_EQ(byVariable.GetCharacter(nullptr), own);

    // No frame is run after this, so the component is still in memory when the resolvers are asked
    // again. They have to notice that it is being destroyed, both in what they remember and while
    // searching the mount, before going up to the rider.
    world->Destroy(own);
    EXPECT_EQ(byInvoker.GetCharacter(mount), above);
    EXPECT_EQ(byVariable.GetCharacter(nullptr), above);
}
