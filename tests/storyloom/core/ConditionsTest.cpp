#include <gtest/gtest.h>

#include "TestActions.h"
#include "storyloom/core/services/RoutinesManager.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using Testing::AddAction;
using Testing::FlagCondition;
using Testing::Journal;
using Testing::RecordAction;
using Testing::StepAction;

namespace {

class ConditionsTest : public Testing::TestWorld {
protected:
    Journal journal;
    // A clause whose condition list holds `holds`, running an Actions that records `label`.
    Clause* AddClause(Conditions& c, bool holds, const std::string& label, bool routine = false) {
        auto* o = Make("Clause " + label);
        auto* clause = o->AddComponent<Clause>();
        auto* list = o->AddComponent<IConditionsList>();
        list->conditions.push_back(o->AddComponent<FlagCondition>(holds));
        clause->conditionsList = list;
        auto* actions = Testing::MakeActions(*world, "Actions " + label);
        if (routine) {
            AddAction<StepAction>(*actions, journal, label, std::vector<std::optional<int64_t>>{0}, 2);
        } else {
            AddAction<RecordAction>(*actions, journal, label);
        }
        clause->actions = actions;
        clause->onCheckConditions.Subscribe([this, label] { journal.push_back("check " + label); });
        c.clauses.push_back(clause);
        return clause;
    }
};

}  // namespace

TEST_F(ConditionsTest, FirstClauseThatHoldsRunsLaterOnesAreNotChecked) {
    auto* c = Make("C")->AddComponent<Conditions>();
    AddClause(*c, false, "first");
    AddClause(*c, true, "second");
    AddClause(*c, true, "third");
    c->onInteract.Subscribe([this] { journal.push_back("interact"); });
    c->Interact();
    EXPECT_EQ(journal, (Journal{"interact", "check first", "check second", "second"}));
}

TEST_F(ConditionsTest, DefaultActionsWhenNoClauseHoldsAndNothingWithoutThem) {
    auto* c = Make("C")->AddComponent<Conditions>();
    AddClause(*c, false, "only");
    c->onInteract.Subscribe([this] { journal.push_back("interact"); });
    c->Interact();
    EXPECT_EQ(journal, (Journal{"interact", "check only"}));
    auto* fallback = Testing::MakeActions(*world, "Fallback");
    AddAction<RecordAction>(*fallback, journal, "fallback");
    c->defaultActions = fallback;
    journal.clear();
    c->Interact(Make("Player"), {Engine::Value(1)});
    EXPECT_EQ(journal, (Journal{"interact", "check only", "fallback@Player"}));
}

TEST_F(ConditionsTest, ConditionListStopsAtTheFirstFailureAndSkipsNulls) {
    auto* o = Make("L");
    auto* list = o->AddComponent<IConditionsList>();
    EXPECT_TRUE(list->Check(nullptr, {}));
    list->conditions.push_back(nullptr);
    auto* yes = o->AddComponent<FlagCondition>(true);
    list->conditions.push_back(yes);
    EXPECT_TRUE(list->Check(nullptr, {}));
    list->conditions.push_back(o->AddComponent<FlagCondition>(false));
    EXPECT_FALSE(list->Check(nullptr, {}));
}

TEST_F(ConditionsTest, InteractRoutineWaitsForTheChosenList) {
    auto* c = Make("C")->AddComponent<Conditions>();
    AddClause(*c, true, "slow", true);
    bool ended = false;
    auto waiter = [&]() -> Engine::Routine {
        co_yield Engine::Wait::For(RoutinesManager::Run(c->InteractRoutine(nullptr)));
        ended = true;
        journal.push_back("routine ended");
    };
    world->Routines().Start(waiter());
    for (int i = 0; i < 4 && !ended; ++i) RunFrames(1);
    EXPECT_EQ(journal, (Journal{"check slow", "slow", "slow done", "routine ended"}));
}
