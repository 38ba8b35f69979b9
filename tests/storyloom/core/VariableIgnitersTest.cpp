/*
 * Checks igniters that work with variables: those that fire when a global, local or list variable
 * changes, and an event igniter that stores its invoker in a variable. MakeTriggered returns an
 * igniter on a sleeping object, the test fills in what it watches, and activating the object
 * followed by one frame makes it subscribe. Changes then go through VariablesManager, and the
 * journal shows which trigger ran. The tests also follow the subscriptions to their end, when
 * igniters or the objects they watch are destroyed.
 */
#include <gtest/gtest.h>

#include "../variables/VariablesFixture.h"
#include "TestActions.h"
#include "storyloom/core/triggers/IgniterVariable.h"
#include "storyloom/core/triggers/Igniters.h"
#include "storyloom/core/triggers/Trigger.h"

using namespace Storyloom::Core;
using Storyloom::Variables::VariableProperty;
using Storyloom::Variables::VariablesManager;
using Testing::Journal;

namespace {

class VariableIgniters : public Testing::VariablesWorld {
protected:
    template <class T>
    T* MakeTriggered(const std::string& name) {
        // One name serves as object name and label, so a variable change appears as "score@score":
        // the trigger's own object is the invoker. The object stays inactive, because the igniter
        // must know its variable before its first frame.
        auto* o = Make(name);
        o->SetActive(false);
        auto* trigger = o->AddComponent<Trigger>();
        auto* actions = Testing::MakeActions(*world, name + " actions");
        Testing::AddAction<Testing::RecordAction>(*actions, journal, name);
        trigger->items.push_back({Trigger::ItemOpts::Actions, {}, actions});
        auto* ig = o->AddComponent<T>();
        trigger->igniters.Set(Trigger::ALL_PLATFORMS_KEY, ig);
        return ig;
    }
    Journal journal;
};

}  // namespace

TEST_F(VariableIgniters, GlobalLocalAndListChangesFireTheirIgniter) {
    DesignGlobal(Testing::Num("score", 0));
    auto* holder = Make("Holder");
    AddStore(holder, {Testing::Num("hp", 10)});
    auto* bag = Make("Bag");
    AddList(bag, Testing::DT::Number, {Testing::Num("", 1)});

    auto* onScore = MakeTriggered<IgniterVariable>("score");
    onScore->variable.global.name = "score";
    auto* onHp = MakeTriggered<IgniterVariable>("hp");
    // Assigning a new property replaces the whole value, so it has to come before the name and
    // target are filled in. The first igniter needs no such step, since a default property refers
    // to a global.
    onHp->variable = VariableProperty(VariableProperty::GetVarType::LocalVariable);
    onHp->variable.local.name = "hp";
    onHp->variable.local.targetObject = holder;
    auto* onBag = MakeTriggered<IgniterVariable>("bag");
    onBag->variable = VariableProperty(VariableProperty::GetVarType::ListVariable);
    onBag->variable.list.targetObject = bag;
    for (auto* ig : std::initializer_list<IgniterVariable*>{onScore, onHp, onBag}) ig->GetSceneObject()->SetActive(true);
    RunFrames(1);  // they subscribe on their first frame

    VariablesManager::SetGlobal("score", Engine::Value(5));
    VariablesManager::SetGlobal("score", Engine::Value("text"));  // refused by the number: no event
    VariablesManager::SetLocal(holder, "hp", Engine::Value(7), false);
    VariablesManager::ListPush(bag->GetComponent<Storyloom::Variables::ListVariables>(),
                               Storyloom::Variables::ListVariables::Position::Last, Engine::Value(2));
    // Four changes were tried and three entries result, in the order of the changes: each igniter
    // reacts only to its own variable, and the refused text wakes none. No frame is run in
    // between, so the triggers run within the call that makes the change.
    EXPECT_EQ(journal, (Journal{"score@score", "hp@hp", "bag@bag"}));

    // Destroyed igniters unsubscribe.
    world->Destroy(onScore->GetSceneObject());
    RunFrames(1);
    journal.clear();
    VariablesManager::SetGlobal("score", Engine::Value(6));
    EXPECT_TRUE(journal.empty());
}

TEST_F(VariableIgniters, EventReceiveStoresItsInvokerBeforeTheTriggerRuns) {
    DesignGlobal(Testing::Variable("caller", Testing::DT::SceneObject, Engine::Value()));
    auto* receive = MakeTriggered<IgniterEventReceive>("listener");
    receive->eventName = "ring";
    receive->storeInvoker.global.name = "caller";
    Engine::Value seen;
    // Reads the variable while the trigger is executing. Looking only after Dispatch returned
    // would not show whether the invoker was stored before or after the run.
    receive->GetSceneObject()->GetComponent<Trigger>()->onExecute.Subscribe(
        [&](Engine::SceneObject*) { seen = VariablesManager::GetGlobal("caller"); });
    receive->GetSceneObject()->SetActive(true);
    RunFrames(1);
    auto* guard = Make("Guard");
    EventDispatchManager::Instance()->Dispatch("ring", guard);
    EXPECT_EQ(seen.AsObject(), guard);
    EXPECT_EQ(journal, (Journal{"listener@Guard"}));
}

// An igniter watching a local or a list variable of another object unsubscribes when it goes, even
// when the watched object went first: no listener is left behind for an object that is gone.
TEST_F(VariableIgniters, AnIgniterWhoseWatchedObjectIsGoneStillUnsubscribes) {
    auto& events = VariablesManager::events();
    struct Case {
        const char* name;
        VariableProperty::GetVarType kind;
    };
    const Case cases[] = {{"local", VariableProperty::GetVarType::LocalVariable},
                          {"list", VariableProperty::GetVarType::ListVariable}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* holder = Make(std::string(c.name) + " holder");
        const bool list = c.kind == VariableProperty::GetVarType::ListVariable;
        if (list)
            AddList(holder, Testing::DT::Number, {Testing::Num("", 1)});
        else
            AddStore(holder, {Testing::Num("hp", 10)});
        auto* igniter = MakeTriggered<IgniterVariable>(c.name);
        igniter->variable = VariableProperty(c.kind);
        // Both the local and the list part are filled in for either case. The kind chosen above
        // decides which one the igniter uses.
        igniter->variable.local.name = "hp";
        igniter->variable.local.targetObject = holder;
        igniter->variable.list.targetObject = holder;
        igniter->GetSceneObject()->SetActive(true);
        RunFrames(1);  // subscribes
        // The key is worked out while the holder still exists, because it is derived from that
        // object and is needed again after its destruction.
        const std::string key = list ? Storyloom::Variables::VariablesEvents::GetListID(holder)
                                     : Storyloom::Variables::VariablesEvents::GetLocalID(holder, "hp");
        auto listeners = [&] {
            return list ? events.onListAny[key].Count() : events.onVariableChange[key].Count();
        };
        ASSERT_EQ(listeners(), 1u);

        // The holder goes a full frame ahead of the igniter, so the igniter can no longer get the
        // key from the watched object when it unsubscribes.
        world->Destroy(holder);
        RunFrames(1);
        world->Destroy(igniter->GetSceneObject());
        RunFrames(1);
        EXPECT_EQ(listeners(), 0u);
    }
}
