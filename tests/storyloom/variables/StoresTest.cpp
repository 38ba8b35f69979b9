/*
 * Exercises three kinds of variable store (global, per object and list) by writing to them, partly
 * through VariablesManager, and comparing the values, cursors, warnings and listener calls that
 * result. A test builds its designs or components with the fixture's helpers, acts on the store
 * and reads it back. Listeners registered on the shared VariablesEvents append to records owned by
 * the test, so one comparison checks both the order and the number of events. State carries over
 * from step to step within a test, so inserting or reordering steps changes later expectations.
 */
#include <gtest/gtest.h>

#include "VariablesFixture.h"
#include "storyloom/variables/LocalVariablesUtilities.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Testing::DT;
using Testing::Num;
using Testing::Str;
using Pos = ListVariables::Position;

namespace {

class Stores : public Testing::VariablesWorld {
protected:
    VariablesEvents& events() { return VariablesManager::events(); }
    // Filled by the listeners of a test in call order; an empty vector therefore proves that no
    // event was raised.
    std::vector<std::string> heard;
};

// One list event as a listener saw it.
struct ListCall {
    std::string kind;
    int index;
    Value previous, element;
    // The defaulted comparison covers kind, index and both values, which lets whole vectors of
    // calls be compared in one expectation.
    friend bool operator==(const ListCall&, const ListCall&) = default;
};

}  // namespace

TEST_F(Stores, GlobalsComeFromTheDatabaseFirstDefinitionWins) {
    // Two designs share a name: the first supplies the value 1, the second with 2 is skipped, and
    // GetNames lists "score" once, in design order.
    DesignGlobal(Num("score", 1));
    DesignGlobal(Num("score", 2));
    DesignGlobal(Str("name", "Ada"));
    EXPECT_EQ(VariablesManager::GetGlobal("score"), Value(1.0f));
    EXPECT_EQ(GlobalVariablesManager::Instance()->GetNames(), (std::vector<std::string>{"score", "name"}));
    EXPECT_TRUE(VariablesManager::ExistsGlobal("name"));
    EXPECT_EQ(VariablesManager::GetGlobalType("name"), DT::String);
    // An unknown name is not an error: its type reads as Null and its value as a null Value.
    EXPECT_EQ(VariablesManager::GetGlobalType("ghost"), DT::Null);
    EXPECT_TRUE(VariablesManager::GetGlobal("ghost").IsNull());
    // The store holds copies: the designed asset keeps its value.
    VariablesManager::SetGlobal("score", 50);
    EXPECT_EQ(DatabaseVariables::Load()->variables->references[0]->variable.Get<float>(), 1.0f);
    // Reset goes back to the design without events.
    events().SetOnChangeGlobal([&](const std::string& n) { heard.push_back(n); }, "score");
    // The listener was added after the write of 50, so anything in heard could come only from this
    // reset.
    VariablesManager::Reset();
    EXPECT_EQ(VariablesManager::GetGlobal("score"), Value(1.0f));
    EXPECT_TRUE(heard.empty());
}

// A reset (every load begins with one) puts each store back to its design, every holder, the type,
// the tags and the save flag; a design changed since (a variable added, a name given twice, a
// variable removed, an entry gone) is taken as it is now.
TEST_F(Stores, AResetPutsEveryStoreBackToItsDesign) {
    Variable score = Num("score", 1);
    score.tags = 3;
    DesignGlobal(score);
    DesignGlobal(Str("name", "Ada"));
    // Number, text and colour designs each use a different holder, so the checks below can look at
    // holders that the variable's own type does not use.
    DesignGlobal(Variable("tint", DT::Color, Engine::Color::Black()));
    auto* globals = GlobalVariablesManager::Instance();
    // Spoils a variable in every respect a reset has to restore: its type, the text, number and
    // colour holders, the tags and the save flag. Restoring only the holder of the designed type
    // would leave the others changed.
    auto change = [](Variable* v) {
        v->Set(DT::String, Value("changed"));
        v->varNum.value = 99;
        v->varCol.value = Engine::Color(0.5f, 0.5f, 0.5f, 0.5f);
        v->tags = 9;
        v->save = false;
    };
    for (const char* name : {"score", "name", "tint"}) change(globals->Get(name));
    globals->ResetData();
    const Variable* s = globals->Get("score");
    EXPECT_EQ(s->GetDataType(), DT::Number);
    EXPECT_EQ(s->Get(), Value(1.0f));
    // A number variable does not show its text holder through Get(), so the holder is read
    // directly; "changed" must be gone from it.
    EXPECT_EQ(s->varStr.value, "");
    EXPECT_EQ(ValueText(Value(s->varCol.value)), ValueText(Value(Engine::Color::White())));
    EXPECT_EQ(s->tags, 3);
    EXPECT_TRUE(s->save);
    EXPECT_EQ(globals->Get("name")->Get(), Value("Ada"));
    EXPECT_EQ(globals->Get("tint")->varNum.value, 0.0f);
    EXPECT_EQ(ValueText(globals->Get("tint")->Get()), ValueText(Value(Engine::Color::Black())));

    // A reference to the live design list, so the erase and insert below change what the next
    // ResetData reads.
    auto& designs = DatabaseVariables::Load()->variables->references;
    DesignGlobal(Num("score", 2));
    DesignGlobal(Num("extra", 5));
    globals->ResetData();
    EXPECT_EQ(globals->GetNames(), (std::vector<std::string>{"score", "name", "tint", "extra"}));
    // The added design with 2 comes after the original one, so the first definition still wins on
    // a reset.
    EXPECT_EQ(globals->Get("score")->Get(), Value(1.0f));
    EXPECT_EQ(globals->Get("extra")->Get(), Value(5.0f));
    designs.erase(designs.begin() + 1);
    // The entries are now null, score 1, tint, score 2 and extra: the null one is skipped and
    // "name" disappears from the store.
    designs.insert(designs.begin(), nullptr);
    globals->ResetData();
    EXPECT_EQ(globals->GetNames(), (std::vector<std::string>{"score", "tint", "extra"}));
    EXPECT_EQ(globals->Get("name"), nullptr);
    EXPECT_EQ(globals->Get("extra")->Get(), Value(5.0f));

    auto* chest = Make("Chest");
    // The same reset on a store whose designs are MBVariable components referenced by the list,
    // not entries of the database.
    auto* locals = AddStore(chest, {Num("gold", 10), Str("owner", "Bea")});
    for (const char* name : {"gold", "owner"}) change(locals->Get(name));
    locals->ResetData();
    EXPECT_EQ(locals->Get("gold")->Get(), Value(10.0f));
    EXPECT_EQ(locals->Get("gold")->tags, 0);
    EXPECT_EQ(locals->Get("owner")->Get(), Value("Bea"));
    EXPECT_EQ(locals->Get("owner")->varNum.value, 0.0f);
    auto* lock = chest->AddComponent<MBVariable>();
    lock->variable = Variable("locked", DT::Bool, true);
    locals->references.push_back(Engine::Ref<MBVariable>(lock));
    // Destroys the component but leaves its reference in the list, so the reset meets an entry
    // that no longer resolves and must drop "gold" while still taking "owner" and the new
    // "locked".
    world->DestroyImmediate(locals->references[0].Get());
    locals->ResetData();
    EXPECT_EQ(locals->Get("gold"), nullptr);
    EXPECT_EQ(locals->Get("owner")->Get(), Value("Bea"));
    EXPECT_EQ(locals->Get("locked")->Get(), Value(true));
}

// An event for each accepted write, with the variable's name; none for refused values, missing
// names or after the listener left.
TEST_F(Stores, GlobalChangeEventsFireOncePerAcceptedWrite) {
    DesignGlobal(Num("score", 0));
    DesignGlobal(Str("name", ""));
    // Listeners are keyed by variable name, and the same key has to be given with the token to
    // remove one.
    auto token = events().SetOnChangeGlobal([&](const std::string& n) { heard.push_back(n); }, "score");
    events().SetOnChangeGlobal([&](const std::string& n) { heard.push_back("name:" + n); }, "name");
    EXPECT_TRUE(VariablesManager::SetGlobal("score", 5));
    EXPECT_FALSE(VariablesManager::SetGlobal("score", "five"));  // refused: no event
    EXPECT_FALSE(VariablesManager::SetGlobal("ghost", 1));       // missing: no event
    EXPECT_TRUE(VariablesManager::SetGlobal("name", "Ada"));
    EXPECT_EQ(heard, (std::vector<std::string>{"score", "name:name"}));
    EXPECT_EQ(VariablesManager::GetGlobal("score"), Value(5.0f));
    EXPECT_TRUE(events().RemoveChangeGlobal(token, "score"));
    VariablesManager::SetGlobal("score", 6);
    // The write of 6 is accepted, yet the count stays at the two events heard before the removal.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Stores, LocalsByObjectChildrenAndPaths) {
    auto* player = Make("Player");
    auto* bag = Make("Bag", &player->GetTransform());
    auto* sword = Make("Sword");
    // "weapon" holds a reference to another object, which is what lets a path step from the player
    // to the sword's own store.
    AddStore(player, {Num("hp", 10), Variable("weapon", DT::SceneObject,
                                              Value::SceneObject(Engine::Ref<Engine::Object>(sword)))});
    AddStore(bag, {Num("coins", 3)});
    AddStore(sword, {Num("damage", 7), Num("hp", 99)});

    std::vector<std::string> keys;
    // Registered on the player although "coins" lives in the bag: the write goes through the
    // player, so that is the object the event is keyed by. The refused write without children adds
    // nothing, which leaves exactly one entry.
    events().SetOnChangeLocal([&](const std::string& n) { keys.push_back(n); }, player, "coins");
    // A child's variable is found only with inChildren; the event is keyed by the target given.
    EXPECT_FALSE(VariablesManager::SetLocal(player, "coins", 4, false));
    EXPECT_TRUE(VariablesManager::SetLocal(player, "coins", 4, true));
    EXPECT_EQ(VariablesManager::GetLocal(bag, "coins", false), Value(4.0f));
    EXPECT_EQ(keys, std::vector<std::string>{"coins"});
    EXPECT_EQ(VariablesEvents::GetLocalID(player, "coins"),
              "local:" + std::to_string(player->GetInstanceID()) + ":coins");

    // A path: the object held by "weapon", then its "damage".
    EXPECT_EQ(VariablesManager::GetLocal(player, "weapon/damage", false), Value(7.0f));
    EXPECT_TRUE(VariablesManager::SetLocal(player, "weapon/damage", 8, false));
    EXPECT_EQ(VariablesManager::GetLocal(sword, "damage", false), Value(8.0f));
    // A segment that cannot be followed gives nothing (never the variable found so far).
    EXPECT_TRUE(VariablesManager::GetLocal(player, "hp/damage", false).IsNull());
    EXPECT_TRUE(VariablesManager::GetLocal(player, "weapon/ghost", false).IsNull());
    // "hp" is a number and leads to no object. The write must fail as a whole; falling back to
    // "hp" would turn its 10 into 1, which the next line rules out.
    EXPECT_FALSE(VariablesManager::SetLocal(player, "hp/damage", 1, false));
    EXPECT_EQ(VariablesManager::GetLocal(player, "hp", false), Value(10.0f));
    // Missing objects and names.
    EXPECT_TRUE(VariablesManager::GetLocal(nullptr, "hp", true).IsNull());
    EXPECT_EQ(VariablesManager::GetLocalType(player, "", true), DT::Null);
    EXPECT_EQ(VariablesManager::GetLocalType(player, "weapon", true), DT::SceneObject);
    // Inactive children are not searched.
    bag->SetActive(false);
    // The child search is on here and found "coins" earlier, so only the bag's inactive state
    // explains the null.
    EXPECT_TRUE(VariablesManager::GetLocal(player, "coins", true).IsNull());
}

TEST_F(Stores, RegisterHoldsTheLatestStoreOfAGid) {
    auto* a = AddStore(Make("A"), {Num("x", 1)}, "same-gid");
    // Initialize is called by hand, which fixes the order in which the two stores enter the
    // register: the later one replaces the earlier under the shared gid.
    a->Initialize(false);
    auto* b = AddStore(Make("B"), {Num("x", 2)}, "same-gid");
    b->Initialize(false);
    EXPECT_EQ(LocalVariables::REGISTER().at("same-gid").Get(), b);
    world->DestroyImmediate(a->GetSceneObject());  // the older one does not remove the newer entry
    EXPECT_EQ(LocalVariables::REGISTER().at("same-gid").Get(), b);
    // The entry does belong to this store, so its destruction removes the key itself instead of
    // leaving a dead reference behind.
    world->DestroyImmediate(b->GetSceneObject());
    EXPECT_EQ(LocalVariables::REGISTER().count("same-gid"), 0u);
}

// List operations by position, including the cursor's wrap-around, out-of-range indices and empty
// lists: each step gives the element (or none), the cursor afterwards, the count and any warning.
TEST_F(Stores, ListOperationsTable) {
    auto* o = Make("Inventory");
    auto* list = AddList(o, DT::String, {Str("0", "a"), Str("1", "b"), Str("2", "c")});
    struct Step {
        // Returns the element the step obtained, or null when it only changes the list or finds
        // nothing. The operations run in the loop below, not while the table is built, so each row
        // starts from the cursor and contents the previous row left.
        std::function<Variable*()> op;
        const char* expect;  // the element's text, or "none"
        int cursor;
        int count;
        bool warns;
        const char* what;
    };
    // Makes a read that is carried out later; the inner lambda copies the position and index
    // because they are gone once this call returns.
    auto get = [&](Pos p, int i = 0) { return [=] { return list->Get(p, i); }; };
    const Step steps[] = {
        {get(Pos::Last), "c", 2, 3, false, "last"},
        {get(Pos::Next), "a", 0, 3, false, "next wraps from the last to 0"},
        {get(Pos::Previous), "c", 2, 3, false, "previous wraps from 0 to the last"},
        {get(Pos::Index, 1), "b", 1, 3, false, "by index"},
        {get(Pos::Index, 3), "none", 1, 3, true, "index past the end"},
        {get(Pos::Index, -1), "none", 1, 3, true, "negative index"},
        {get(Pos::Current), "b", 1, 3, false, "current"},
        {[&] {
             // The cursor is public and can be set past the end. With three elements, 7 makes Next
             // start again at 0, and the same value makes Previous go to the last index, 2.
             list->iterator = 7;
             return list->Get(Pos::Next);
         },
         "a", 0, 3, false, "next from past the end"},
        {[&] {
             list->iterator = 7;
             return list->Get(Pos::Previous);
         },
         "c", 2, 3, false, "previous from past the end"},
        {[&] {
             // Current does not repair a bad cursor: it warns, gives nothing and leaves -4 in
             // place, which the remove in the next row leaves alone too.
             list->iterator = -4;
             return list->Get(Pos::Current);
         },
         "none", -4, 3, true, "a cursor out of range"},
        {[&] {
             list->Remove(Pos::Index, 5);
             return nullptr;
         },
         "none", -4, 3, true, "remove out of range"},
        {[&] {
             // Clamps to the last index, so 10 with three elements becomes 2, without a warning.
             list->SetInterator(10);
             return nullptr;
         },
         "none", 2, 3, false, "cursor clamped"},
        {[&] {
             VariablesManager::ListClear(list);
             return nullptr;
         },
         "none", 2, 0, false, "clear"},
        {get(Pos::First), "none", 2, 0, true, "first of an empty list"},
        {get(Pos::Next), "none", 2, 0, true, "next on an empty list leaves the cursor"},
        {get(Pos::Random), "none", 2, 0, true, "random on an empty list"},
        {[&] {
             list->Remove(Pos::Last);
             return nullptr;
         },
         "none", 2, 0, true, "remove from an empty list"},
        {[&] {
             // The upper bound is the count minus one, so an empty list puts the cursor at -1.
             list->SetInterator(3);
             return nullptr;
         },
         "none", -1, 0, false, "the cursor of an empty list"},
        {[&] {
             // Any position works for a first element, as there is only one place to put it.
             // Reading index 0 afterwards moves the cursor from -1 to 0.
             list->Push("z", Pos::Random);
             return list->Get(0);
         },
         "z", 0, 1, false, "random push into an empty list"},
        {[&] {
             // The list holds text and refuses a number: the count stays 1 and a warning is
             // logged.
             list->Push(5, Pos::Last);
             return nullptr;
         },
         "none", 0, 1, true, "a value the type refuses"},
    };
    for (const Step& s : steps) {
        // The log accumulates over the whole table, so a step's warning shows only as growth since
        // this point.
        size_t warningsBefore = log.Warnings().size();
        Variable* v = s.op();
        EXPECT_EQ(v ? v->Get<std::string>() : std::string("none"), s.expect) << s.what;
        EXPECT_EQ(list->iterator, s.cursor) << s.what;
        EXPECT_EQ(list->Count(), s.count) << s.what;
        EXPECT_EQ(log.Warnings().size() > warningsBefore, s.warns) << s.what;
    }
}

// Pushes clamp their index and carry the stored value; removes carry the old one; ListClear goes
// from the last index down; the cursor does not move.
TEST_F(Stores, ListEventsCarryIndexAndElements) {
    auto* o = Make("Queue");
    auto* list = AddList(o, DT::Number, {Num("a", 1), Num("b", 2), Num("c", 3)});
    std::vector<ListCall> calls;
    auto record = [&](const char* kind) {
        // Captures kind by value, since the parameter ends with the call to record, and calls by
        // reference, so that all listeners write into one sequence.
        return [&calls, kind](int i, const Value& p, const Value& e) { calls.push_back({kind, i, p, e}); };
    };
    events().StartListenListAdd(record("add"), o);
    events().StartListenListRmv(record("rmv"), o);
    events().StartListenListAny(record("any"), o);
    // No "chg" call appears in the expected list: pushes and removes do not raise this event.
    events().StartListenListChg(record("chg"), o);
    // Without a target nothing is subscribed, and the token returned is 0.
    EXPECT_EQ(events().StartListenListAdd(record("add"), nullptr), 0u);

    list->iterator = 1;
    list->Push("4", Pos::Index, 99);  // numeric text is stored as a number; index clamped to 3
    EXPECT_EQ(list->iterator, 1);
    // The list becomes 0, 1, 2, 3, 4, each value equal to its index. Clearing from the end
    // therefore reports index 4 with value 4 down to index 0 with value 0, and each specific event
    // comes just before its "any" event.
    list->Push(0, Pos::First);
    VariablesManager::ListClear(list);
    const std::vector<ListCall> expected = {
        {"add", 3, Value(), Value(4.0f)}, {"any", 3, Value(), Value(4.0f)},  //
        {"add", 0, Value(), Value(0.0f)}, {"any", 0, Value(), Value(0.0f)},  //
        {"rmv", 4, Value(4.0f), Value()}, {"any", 4, Value(4.0f), Value()},  //
        {"rmv", 3, Value(3.0f), Value()}, {"any", 3, Value(3.0f), Value()},  //
        {"rmv", 2, Value(2.0f), Value()}, {"any", 2, Value(2.0f), Value()},  //
        {"rmv", 1, Value(1.0f), Value()}, {"any", 1, Value(1.0f), Value()},  //
        {"rmv", 0, Value(0.0f), Value()}, {"any", 0, Value(0.0f), Value()},
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(VariablesEvents::GetListID(o), "list:" + std::to_string(o->GetInstanceID()));
}

// Pushed elements get fresh 32-digit names and the list's type and save flag.
TEST_F(Stores, PushedElementsAreNamedAndTyped) {
    auto* list = AddList(Make("L"), DT::Vector3, {});
    // Set before the pushes, because new elements take the list's flag when they are created.
    list->save = false;
    ASSERT_TRUE(list->Push(glm::vec3(1, 2, 3)));
    ASSERT_TRUE(list->Push(glm::vec3(4, 5, 6)));
    const auto& e = list->Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].name.size(), 32u);
    EXPECT_EQ(e[0].name.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(e[0].name, e[1].name);
    EXPECT_EQ(e[1].type, DT::Vector3);
    EXPECT_FALSE(e[1].save);
}

// A listener that removes itself and adds another while it is being called.
TEST_F(Stores, ListenersMayChangeListenersDuringACall) {
    DesignGlobal(Num("n", 0));
    // Declared ahead of the subscription because the listener captures it by reference; it holds
    // the real token by the time the first write calls the listener.
    EventToken self = 0;
    self = events().SetOnChangeGlobal(
        [&](const std::string& n) {
            heard.push_back("first");
            // The listener goes on using its captures after removing itself, so its callable must
            // stay alive until the call returns.
            events().RemoveChangeGlobal(self, n);
            events().SetOnChangeGlobal([&](const std::string&) { heard.push_back("second"); }, n);
            // Adds a key that did not exist while another key's listeners are being called, so the
            // container of keys may change during the call. Nothing writes to this key, so "other"
            // is never heard.
            events().SetOnChangeGlobal([&](const std::string&) { heard.push_back("other"); },
                                       "brand-new-key");
        },
        "n");
    VariablesManager::SetGlobal("n", 1);
    // The listener added during the first write is called only from this one on. Had it joined the
    // call in progress, "second" would be heard twice.
    VariablesManager::SetGlobal("n", 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}
