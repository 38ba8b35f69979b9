/*
 * Checks how a Conditions picks what to run: it goes through its clauses in order, runs the
 * actions of the first one that holds, and falls back to its default actions if none does. Clause
 * callbacks and actions write to one shared journal, so a single comparison covers both what was
 * checked and what ran, in order. The later tests add time: a routine that waits for the chosen
 * list, and a copy of a template that a trigger makes and that lasts as long as its chosen
 * actions.
 */
#include <gtest/gtest.h>

#include "TestActions.h"
#include "platform/world/SceneManager.h"
#include "storyloom/core/actions/ControlFlowActions.h"
#include "storyloom/core/services/RoutinesManager.h"
#include "storyloom/core/triggers/Igniters.h"
#include "storyloom/core/triggers/Trigger.h"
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
        // The clause and its condition list share this object, while the actions get one of their
        // own.
        auto* o = Make("Clause " + label);
        auto* clause = o->AddComponent<Clause>();
        auto* list = o->AddComponent<IConditionsList>();
        list->conditions.push_back(o->AddComponent<FlagCondition>(holds));
        clause->conditionsList = list;
        auto* actions = Testing::MakeActions(*world, "Actions " + label);
        if (routine) {
            // Spans frames and writes the label when it starts and "<label> done" when it ends;
            // its step value 0 moves the list on to the next entry.
            AddAction<StepAction>(*actions, journal, label, std::vector<std::optional<int64_t>>{0}, 2);
        } else {
            AddAction<RecordAction>(*actions, journal, label);
        }
        clause->actions = actions;
        // The label is captured by value because the handler outlives this call; it writes whether
        // or not the clause then holds.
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
    // onInteract comes before any check. The third clause would hold too, but its missing "check
    // third" shows that the search ended at the second.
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
    // The invoker is handed on to the default actions, which is why the entry reads
    // "fallback@Player".
    c->Interact(Make("Player"), {Engine::Value(1)});
    EXPECT_EQ(journal, (Journal{"interact", "check only", "fallback@Player"}));
}

TEST_F(ConditionsTest, ConditionListStopsAtTheFirstFailureAndSkipsNulls) {
    auto* o = Make("L");
    auto* list = o->AddComponent<IConditionsList>();
    // A list without conditions holds, and so does one whose only other entries are null.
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
    // The closure needs a name that outlives the routine: a coroutine reaches its captures through
    // the lambda object, not through copies in its own frame.
    auto waiter = [&]() -> Engine::Routine {
        co_yield Engine::Wait::For(RoutinesManager::Run(c->InteractRoutine(nullptr)));
        ended = true;
        journal.push_back("routine ended");
    };
    world->Routines().Start(waiter());
    // The limit of four frames turns a wait that never ends into a failed comparison instead of a
    // hang.
    for (int i = 0; i < 4 && !ended; ++i) RunFrames(1);
    EXPECT_EQ(journal, (Journal{"check slow", "slow", "slow done", "routine ended"}));
}

namespace {

/// Holds a scene in loading for ever: its objects belong to no loaded scene, as a template's do.
class NeverLoadedSource : public Engine::ISceneSource {
public:
    struct Job : Engine::ISceneLoadJob {
        bool Step(size_t) override { return false; }
        float Progress() const override { return 0.0f; }
        void Activate() override {}
    };
    std::unique_ptr<Engine::ISceneLoadJob> Begin(Engine::World&, Engine::Scene& scene,
                                                 const std::string&) override {
        // Kept so that the test can create objects in the scene while it is still loading; the
        // pointer does not own it.
        this->scene = &scene;
        return std::make_unique<Job>();
    }
    Engine::Scene* scene = nullptr;
};

}  // namespace

// A trigger item that names a Conditions of a template runs a fresh copy placed at the trigger.
// The copy lives until the actions it chose end (here a one-second wait), and goes at once when
// it chose none.
TEST_F(ConditionsTest, ATemplateCopyLivesUntilItsChosenActionsEnd) {
    auto source = std::make_shared<NeverLoadedSource>();
    world->GetSceneManager().SetSource(source);
    world->GetSceneManager().AddToBuildList("Templates", "templates");
    Make("Ground");  // the loaded scene the trigger and the copies live in
    // Additive leaves the scene of "Ground" loaded. Begin runs within this call, so the scene
    // pointer can be checked right after it.
    world->GetSceneManager().LoadSceneAsync("Templates", Engine::LoadSceneMode::Additive);
    ASSERT_NE(source->scene, nullptr);
    ASSERT_FALSE(source->scene->IsLoaded());

    for (bool chooses : {true, false}) {
        SCOPED_TRACE(chooses ? "a clause runs a wait" : "nothing to run");
        Engine::SceneObject* holder = world->CreateObjectInScene("Chest", *source->scene);
        auto* list = holder->AddComponent<IActionsList>();
        list->actions.push_back(holder->AddComponent<ActionWait>());
        static_cast<ActionWait*>(list->actions[0].Get())->waitTime = 1.0f;
        auto* actions = holder->AddComponent<Actions>();
        actions->actionsList = list;
        auto* conditions = holder->AddComponent<Conditions>();
        // There are no clauses, so this field alone decides whether anything is chosen.
        if (chooses) conditions->defaultActions = actions;

        auto* at = Make("Trigger");
        // Off while it is being set up, so that the trigger becomes active with its igniter and
        // items in place.
        at->SetActive(false);
        auto* trigger = at->AddComponent<Trigger>();
        auto* invoke = at->AddComponent<IgniterInvoke>();
        trigger->igniters.Set(Trigger::ALL_PLATFORMS_KEY, invoke);
        trigger->items.push_back({Trigger::ItemOpts::Conditions, conditions, {}});
        at->SetActive(true);
        trigger->Execute();

        auto copies = [&] {
            int n = 0;
            // The original "Chest" sits in the loading scene, so only copies in the active scene
            // count. Destruction is deferred, hence the test for objects already marked.
            for (Engine::SceneObject* o : world->AllObjects())
                n += o->name == "Chest" && o->GetScene() == world->ActiveScene() && !o->IsDestroying();
            return n;
        };
        EXPECT_EQ(copies(), chooses ? 1 : 0);  // with nothing to run, it is marked destroyed at once
        // At 0.02 s per frame, 25 frames are 0.5 s; the 30 below bring it to 1.1 s, past the
        // one-second wait and its final step.
        RunFrames(25);                         // half the wait
        EXPECT_EQ(copies(), chooses ? 1 : 0);
        RunFrames(30);  // past its end
        EXPECT_EQ(copies(), 0);
        world->Destroy(at);
        world->Destroy(holder);
        RunFrames(1);
    }
}
