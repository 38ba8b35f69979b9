// Tasks running their real action lists, the Behavior's update and completion modes, shared
// graphs, sub-graphs, the trace, and the ticking cost.
#include <gtest/gtest.h>

#include <set>

#include "BehaviorFixture.h"
#include "support/AllocationCounter.h"

using namespace Storyloom::Behavior;

namespace {

// Runs whole behaviour graphs frame by frame and checks what each node reports, which task actions
// really ran and when a Behavior stops. A test builds nodes under the fixture's holder, turns them
// into a graph, gives that to a character and steps the world with Ticks, which yields one letter
// per frame: N none, F fail, S success, R running. Node states and action copies are looked up in
// the Behavior by the node's index in the graph's layout, so one graph can serve several
// characters. Tests that loop over cases replace the holder between them, and the last test counts
// allocations while ticking.
class Tasks : public Testing::BehaviorFixture {};

// A 0.05 s task reports Success on its seventh tick. A takes frames 1 to 7 and B starts within
// frame 7, so B and the sequence succeed on frame 13. Frame 14 still reads S because a stopped
// Behavior keeps its last states.
TEST_F(Tasks, SequenceStartsTheSecondTaskInTheTickTheFirstSucceeds) {
    auto graph = Graph(Composite("Top", Sequence, {Work("A", 0.05f), Work("B", 0.05f)}));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    const uint32_t b = IndexOf(*graph, "B");
    EXPECT_EQ(Ticks(*guard, "A", 6), "RRRRRR");
    EXPECT_EQ(guard->GetActions(b), nullptr);
    EXPECT_EQ(Ticks(*guard, "A", 1), "S");
    EXPECT_EQ(Letter(guard->GetState(b)), 'R');
    EXPECT_NE(guard->GetActions(b), nullptr) << "the second copy is made in the same tick";
    EXPECT_EQ(Ticks(*guard, "Top", 7), "RRRRRSS");
    EXPECT_EQ(Runs("A"), 1);
    EXPECT_EQ(Runs("B"), 1);
    EXPECT_FALSE(guard->isExecuting);
}

TEST_F(Tasks, SelectorAbortsTheRunningLaterChildAndDestroysItsCopy) {
    // Alarm fails on the first two ticks, which lets Patrol run, and succeeds on the third. The
    // selector checks it again on every tick even though a later child is running.
    auto graph = Graph(Composite("Top", Selector, {Leaf("Alarm", "FFT"), Work("Patrol", 10)}));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    const uint32_t patrol = IndexOf(*graph, "Patrol");
    EXPECT_EQ(Ticks(*guard, "Patrol", 2), "RR");
    // Taken while the copy is alive: the Ref turns false once the copy is destroyed, which a raw
    // pointer could not show.
    Engine::Ref<Storyloom::Core::Actions> copy(guard->GetActions(patrol));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Ticks(*guard, "Top", 1), "S");
    EXPECT_EQ(Letter(guard->GetState(patrol)), 'N');
    EXPECT_FALSE(copy) << "the aborted task's copy is destroyed";
    EXPECT_EQ(Runs("Patrol"), 1);
}

TEST_F(Tasks, SequenceAbortsTheFailingChildAndEveryLaterOne) {
    Node* check = Leaf("Check", "TF");
    auto graph = Graph(Composite("Top", Sequence, {Work("Walk", 0.05f), check, Work("Talk", 10)}));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    // Walk succeeds on frame 7; in the same tick Check uses up its T and Talk starts, so the
    // sequence reads R throughout.
    EXPECT_EQ(Ticks(*guard, "Top", 7), "RRRRRRR") << "Walk, then Talk is running";
    const uint32_t talk = IndexOf(*graph, "Talk");
    Engine::Ref<Storyloom::Core::Actions> copy(guard->GetActions(talk));
    ASSERT_TRUE(copy);
    // While Talk runs the sequence ticks Walk (Success) and Check again: Check now fails.
    EXPECT_EQ(Ticks(*guard, "Top", 1), "F");
    EXPECT_EQ(Letter(guard->GetState(IndexOf(*graph, "Check"))), 'N') << "the failing child is aborted too";
    EXPECT_EQ(Letter(guard->GetState(talk)), 'N');
    EXPECT_FALSE(copy);
}

TEST_F(Tasks, ParallelCompletesWhenAllChildrenHave) {
    struct Case {
        const char* what;
        bool secondSucceeds;
        const char* expected;
    } cases[] = {{"one of three succeeded", true, "RRRRRRS"}, {"all failed", false, "RRRRRRF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* second = c.secondSucceeds ? Work("Second", 0.05f) : Work("Second", 0.05f);
        // A guarded task whose guard fails once its copy is under way gives Fail.
        if (!c.secondSucceeds) Guard(*second, "TTTTTTF");
        // First and Third fail at once, yet the parallel node goes on running until the second
        // child is done. One success is then enough for Success; it fails only when all three have
        // failed.
        auto graph = Graph(Composite("Top", Parallel, {Leaf("First", "F"), second, Leaf("Third", "F")}));
        Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
        EXPECT_EQ(Ticks(*guard, "Top", 7), c.expected);
        world->Destroy(guard->GetSceneObject());
        // AddNode and Graph parent their objects under the holder, so it has to be replaced before
        // the next case builds anything.
        world->DestroyImmediate(holder);
        holder = Make("Graphs");
    }
}

TEST_F(Tasks, RepeaterRunsItsTaskCountTimesThenSucceeds) {
    auto graph = Graph(Decorate<NodeDecoratorRepeater>("Repeat", Work("Wave", 0.01f), 3));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    std::string results = Ticks(*guard, "Repeat", 30);
    EXPECT_EQ(Runs("Wave"), 3);
    // Together with the next line this pins the shape of the string: a run of R, then S to the
    // end. The S repeats because the stopped Behavior keeps its state for the rest of the 30
    // frames.
    EXPECT_EQ(results.find('S'), results.find_last_of('R') + 1);
    EXPECT_EQ(results.substr(0, results.find('S')), std::string(results.find('S'), 'R'));
    // The tick after the third completion: the task's state is Success there.
    EXPECT_FALSE(guard->isExecuting);
}

// A count of 0 means no limit, so the decorator reports Running for all 40 frames while its task
// runs over and over.
TEST_F(Tasks, RepeaterWithoutCountNeverCompletes) {
    auto graph = Graph(Decorate<NodeDecoratorRepeater>("Repeat", Work("Wave", 0.01f), 0));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    EXPECT_EQ(Ticks(*guard, "Repeat", 40), std::string(40, 'R'));
    EXPECT_GE(Runs("Wave"), 5);
    EXPECT_EQ(guard->GetPassCount(IndexOf(*graph, "Repeat")), Runs("Wave"));
}

TEST_F(Tasks, JustOnceDoesNotRunItsTaskAgainUntilTheStatesAreReset) {
    // The outer Running decorator keeps the graph from completing, so the Behavior ticks on under
    // OnComplete::Stop and Once gets the chance to run its task again.
    auto graph = Graph(
        Decorate<NodeDecoratorRunning>("Keep", Decorate<NodeDecoratorOnce>("Once", Work("Greet", 0.01f))));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    std::string results = Ticks(*guard, "Once", 20);
    EXPECT_EQ(results.back(), 'S');
    EXPECT_EQ(Runs("Greet"), 1);
    // Clearing the states also clears what Once remembers, so the next frame starts Greet a second
    // time and reads R.
    guard->ResetState();
    results = Ticks(*guard, "Once", 20);
    EXPECT_EQ(results.front(), 'R');
    EXPECT_EQ(Runs("Greet"), 2);
}

TEST_F(Tasks, GuardModesWhileTheTaskRuns) {
    struct Case {
        Node::ConditionMode mode;
        const char* expected;  ///< the task's state over six frames
        int copiesLeft;
    } cases[] = {{Node::ConditionMode::AllowToComplete, "RRRRRR", 1},
                 {Node::ConditionMode::FailImmidiatelly, "RRFFFF", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Node* task = Work("Chase", 10);
        // Each frame uses one entry, so the guard turns false on frame 3. The 10 s wait is far
        // longer than six frames, so the task cannot end by itself and only the mode decides the
        // outcome.
        Guard(*task, "TTFFFF", c.mode);  // the player is seen twice, then lost
        auto graph = Graph(Decorate<NodeDecoratorRunning>("Keep", task));
        Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
        EXPECT_EQ(Ticks(*guard, "Chase", 6), c.expected);
        EXPECT_EQ(guard->GetActions(IndexOf(*graph, "Chase")) != nullptr, c.copiesLeft == 1);
        world->Destroy(guard->GetSceneObject());
        world->DestroyImmediate(holder);
        holder = Make("Graphs");
    }
}

TEST_F(Tasks, TemplateWithoutDestroyAfterFinishingStillLetsItsTaskFinish) {
    Node* task = Work("Look", 0.01f);
    // Work turns this flag on. With it off the finished copy does not destroy itself, so the task
    // has to notice the end of its actions in another way.
    task->templateActionsList->GetSceneObject()
        ->GetComponent<Storyloom::Core::Actions>()
        ->destroyAfterFinishing = false;
    auto graph = Graph(task);
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    std::string results = Ticks(*guard, "Look", 10);
    EXPECT_EQ(results.back(), 'S');
    EXPECT_FALSE(guard->isExecuting);
}

TEST_F(Tasks, TaskAbortedBeforeItsCopyStartsNeverRunsIt) {
    Node* task = Work("Shout", 0.01f);
    auto graph = Graph(Decorate<NodeDecoratorRunning>("Keep", task));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    RunFrames(1);  // the copy is made; it would start next frame
    guard->ResetState();
    guard->isExecuting = false;  // states cleared before any further tick: the copy is orphaned
    guard->Execute();            // a new copy, the old one waits for a task that left it
    RunFrames(10);
    EXPECT_EQ(Runs("Shout"), 1);
    int copies = 0;
    // Copies are counted by object name, which the template bears too, so 1 is the lowest count
    // possible. Any copy left behind would raise it.
    for (Engine::SceneObject* object : world->AllObjects()) copies += object->name == "Shout actions";
    EXPECT_EQ(copies, 1) << "only the template: the orphaned copy is destroyed, the run one destroyed itself";
}

class Behaviors : public Testing::BehaviorFixture {};

TEST_F(Behaviors, CompletionModes) {
    using O = Behavior::OnComplete;
    struct Case {
        O onComplete;
        const char* result;  ///< the graph's result on every tick
        bool executingAfter;
    } cases[] = {
        {O::RepeatForever, "T", true},
        {O::RepeatForever, "F", true},
        {O::RepeatWhileSuccess, "T", true},
        {O::RepeatWhileSuccess, "F", false},
        {O::RepeatWhileFail, "T", false},
        {O::RepeatWhileFail, "F", true},
        {O::Stop, "T", false},
        {O::Stop, "F", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.onComplete)) + c.result);
        Node* leaf = Leaf("Leaf", c.result);
        Behavior* guard = Character("Guard", Graph(leaf), c.onComplete);
        // The modes that stop do so on the first tick; the others are still executing after the
        // third.
        RunFrames(3);
        EXPECT_EQ(guard->isExecuting, c.executingAfter);
        auto* pattern = leaf->GetSceneObject()->GetComponent<Storyloom::Core::ConditionPattern>();
        EXPECT_EQ(pattern->patternIndex, 0) << "one-entry pattern: checked on every tick it ran";
        world->Destroy(guard->GetSceneObject());
        world->DestroyImmediate(holder);
        holder = Make("Graphs");
    }
}

TEST_F(Behaviors, ForceTickOnAStoppedBehaviourAppliesOnComplete) {
    Behavior* guard = Character("Guard", Graph(Leaf("Leaf", "FT")), Behavior::OnComplete::RepeatWhileSuccess);
    // The first frame uses the F and stops the behaviour. The second frame must not tick, or it
    // would use up the T that the forced tick needs.
    RunFrames(2);
    EXPECT_FALSE(guard->isExecuting) << "the first tick failed";
    guard->Execute();
    EXPECT_TRUE(guard->isExecuting) << "a forced tick that succeeds starts it again";
}

TEST_F(Behaviors, FrequencyTicksAtMostThatOftenInUnscaledTime) {
    Node* leaf = Leaf("Leaf", "T");
    Behavior* guard = Character("Guard", Graph(leaf), Behavior::OnComplete::RepeatForever);
    guard->update = Behavior::UpdateTime::SetFrequency;
    guard->frequency = 2;
    world->GetTime().SetTimeScale(0);  // game time paused: the ticking goes on
    auto* pattern = leaf->GetSceneObject()->GetComponent<Storyloom::Core::ConditionPattern>();
    // With a thousand entries the index does not wrap and so counts the ticks. At 2 a second the
    // ticks are at least 0.5 s apart: from 0.02 on, six fit into 3 s and the seventh would fall
    // after the end.
    pattern->pattern.assign(1000, Storyloom::Core::ConditionPattern::Value::True);
    RunSeconds(3.0f);
    // Ticks at 0.02 (the first frame), then each frame past the last tick + 0.5 s.
    EXPECT_EQ(pattern->patternIndex, 6);
}

TEST_F(Behaviors, FrequencyBelowOneCountsAsOneWithAWarning) {
    Node* leaf = Leaf("Leaf", "T");
    Behavior* guard = Character("Guard", Graph(leaf));
    guard->update = Behavior::UpdateTime::SetFrequency;
    guard->frequency = 0;
    auto* pattern = leaf->GetSceneObject()->GetComponent<Storyloom::Core::ConditionPattern>();
    pattern->pattern.assign(1000, Storyloom::Core::ConditionPattern::Value::True);
    RunSeconds(2.5f);
    // Ticks come at about 0.02, 1.02 and 2.02 s. The warning below is expected once, although the
    // behaviour ticks three times.
    EXPECT_EQ(pattern->patternIndex, 3);
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"Behavior: frequency 0 is below 1; it ticks once a second"}));
}

TEST_F(Behaviors, WithoutGraphNothingHappens) {
    Behavior* guard = Character("Guard", nullptr);
    RunFrames(2);
    // A forced tick has to cope with the null graph as well as the frame update does, and neither
    // may set up any state.
    guard->Execute();
    EXPECT_FALSE(guard->isExecuting);
    EXPECT_EQ(guard->StateBytes(), 0u);
}

TEST_F(Behaviors, RandomOrderStaysWhileRunningAndChangesAfterCompletion) {
    // A fixed seed makes the orders the same on every run of the test.
    world->SetRandomSeed(7);
    auto* top = AddNode<NodeComposite>("Top");
    top->composite = RandomSelector;
    for (int k = 0; k < 6; ++k)
        top->outputs.push_back(Engine::Ref<Node>(Work("W" + std::to_string(k), 0.05f)));
    auto graph = Graph(top);
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::RepeatForever);
    const uint32_t index = IndexOf(*graph, "Top");
    std::set<std::vector<int>> orders;
    // One run lasts seven frames, as long as a 0.05 s task needs: one to make the order, five in
    // which it must hold, and one in which the first child succeeds and completes the selector.
    for (int run = 0; run < 4; ++run) {
        RunFrames(1);
        const std::vector<int> order = guard->GetRandomIndexes(index);
        for (int f = 0; f < 5; ++f) {
            RunFrames(1);
            EXPECT_EQ(guard->GetRandomIndexes(index), order) << "while running";
        }
        RunFrames(1);  // the first child in the order succeeds: the order is made anew
        orders.insert(order);
        // Whatever the order, it must name each of the six children exactly once.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(Behaviors, OneGraphServesTwoCharactersWhoseStatesStayApart) {
    Node* walk = Work("Walk", 0.05f);
    auto graph = Graph(Composite("Top", Sequence, {walk, Leaf("Rest", "T")}));
    Behavior* a = Character("A", graph, Behavior::OnComplete::Stop);
    // A gets a head start of three frames. After four more it is on its seventh tick and done,
    // while B is on its fourth and still running; three further frames bring B to its seventh.
    RunFrames(3);
    Behavior* b = Character("B", graph, Behavior::OnComplete::Stop);
    const uint32_t top = IndexOf(*graph, "Top");
    RunFrames(4);
    EXPECT_EQ(Letter(a->GetState(top)), 'S');
    EXPECT_EQ(Letter(b->GetState(top)), 'R');
    EXPECT_NE(b->GetActions(IndexOf(*graph, "Walk")), nullptr);
    RunFrames(3);
    EXPECT_EQ(Letter(b->GetState(top)), 'S');
    EXPECT_EQ(Runs("Walk"), 2);
}

class SubGraphs : public Testing::BehaviorFixture {};

TEST_F(SubGraphs, TwoUsesOfOneGraphKeepApartStatesAndRepeatsRunItAgain) {
    auto errand = Graph(Work("Fetch", 0.01f), "Errand");
    // The layout holds the nodes of a sub-graph once per use, under the name of the using node
    // (First/Fetch, Second/Fetch). Each use thus has its own state, and two uses times two passes
    // make four runs.
    auto graph = Graph(Decorate<NodeDecoratorRepeater>(
        "Twice", Composite("Top", Sequence, {SubGraph("First", errand), SubGraph("Second", errand)}), 2));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    RunFrames(60);
    EXPECT_FALSE(guard->isExecuting);
    EXPECT_EQ(Runs("Fetch"), 4) << "two uses, each run again by the repeat";
    EXPECT_EQ(IndexOf(*graph, "First/Fetch") != IndexOf(*graph, "Second/Fetch"), true);
}

TEST_F(SubGraphs, GuardFailureAbortsTheRunningSubGraph) {
    auto errand = Graph(Work("Fetch", 10), "Errand");
    Node* sub = SubGraph("Errand", errand);
    // The guard passes twice while Fetch waits and fails on the third tick, which must also clear
    // the nodes inside the sub-graph and drop their action copy.
    Guard(*sub, "TTF");
    auto graph = Graph(Decorate<NodeDecoratorRunning>("Keep", sub));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    EXPECT_EQ(Ticks(*guard, "Errand", 3), "RRF");
    EXPECT_EQ(Letter(guard->GetState(IndexOf(*graph, "Errand/Fetch"))), 'N');
    EXPECT_EQ(guard->GetActions(IndexOf(*graph, "Errand/Fetch")), nullptr);
}

TEST_F(SubGraphs, GraphThatContainsItselfFailsThereWithAnError) {
    // The graph is put together by hand because Graph builds and returns in one step, while the
    // node Again needs the pointer before the graph is built.
    auto loop = std::make_shared<BehaviorGraph>();
    loop->name = "Loop";
    Node* again = SubGraph("Again", loop);
    Engine::SceneObject* graphObject = Make("Loop", &holder->GetTransform());
    auto* root = graphObject->AddComponent<NodeRoot>();
    root->outputs.push_back(Engine::Ref<Node>(Composite("Top", Sequence, {Leaf("Step", "T"), again})));
    loop->Build(*graphObject);
    EXPECT_EQ(loop->Problems(),
              (Engine::Problems{"Loop: node Again (NodeBehaviorGraph): behaviorGraph: Loop contains "
                                "this node's own graph; here the node fails"}));
    Behavior* guard = Character("Guard", loop, Behavior::OnComplete::Stop);
    // Step succeeds and Again fails at once, so the sequence fails on the first tick instead of
    // descending without end.
    EXPECT_EQ(Ticks(*guard, "Top", 1), "F");
    EXPECT_EQ(loop->GetBlackboardItems().size(), 0u);
}

TEST_F(SubGraphs, BlackboardItemsCollectEachGraphOnce) {
    auto inner = Graph(Leaf("Look", "T"), "Inner");
    inner->blackboard.list = {{"target", Storyloom::Variables::Variable::DataType::SceneObject}};
    auto graph = Graph(Composite("Top", Sequence, {SubGraph("A", inner), SubGraph("B", inner)}));
    // Set after Graph has already built the layout, and still found by GetBlackboardItems below.
    // The outer graph's items come first, and Inner's item appears once despite its two uses.
    graph->blackboard.list = {{"alert", Storyloom::Variables::Variable::DataType::Bool}};
    std::vector<std::string> names;
    for (const auto& item : graph->GetBlackboardItems()) names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"alert", "target"}));
}

class NodeTrace : public Testing::BehaviorFixture {};

TEST_F(NodeTrace, RecordsEachChangedNodeAndTheGuardThatFailed) {
    std::vector<std::string> lines;
    world->GetTrace().SetSink([&](const Engine::TraceEvent& e) {
        if (e.kind != "behaviorNode") return;
        std::string line = e.fields[0].second.ToString() + " " + e.fields[1].second.ToString() + ">" +
                           e.fields[2].second.ToString();
        // The fourth field is there only when a guard made the node fail; it names the type of the
        // condition that did so.
        if (e.fields.size() > 3) line += " guard " + e.fields[3].second.ToString();
        lines.push_back(line);
    });
    Node* see = Leaf("See", "TF");
    auto graph =
        Graph(Decorate<NodeDecoratorRunning>("Keep", Composite("Top", Selector, {see, Leaf("Idle", "T")})));
    Behavior* guard = Character("Guard", graph, Behavior::OnComplete::Stop);
    guard->traceNodes = true;
    RunFrames(3);
    // Only changes are listed. On the second frame See fails and Idle succeeds, so Top stays at
    // Success and gets no line. On the third See succeeds again and the selector resets Idle to
    // None. The root appears under the graph's name.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "See None>Success", "Top None>Success", "Keep None>Running", "Graph None>Running",
                         "See Success>Fail guard Storyloom.Core.ConditionPattern", "Idle None>Success",
                         "See Fail>Success", "Idle Success>None"}));
    lines.clear();
    guard->traceNodes = false;
    // See goes on alternating between Success and Fail in these frames, so the empty list comes
    // from the switch and not from a lack of changes.
    RunFrames(2);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Behaviors, TickingAllocatesNothing) {
    // Tree of instant leaves that never completes: the steady state of a character's brain.
    auto graph = Graph(Decorate<NodeDecoratorRepeater>(
        "Loop",
        Composite("Top", Sequence,
                  {Composite("Threat", Selector, {Leaf("Flee", "F"), Leaf("Fight", "TF")}),
                   Decorate<NodeDecoratorInvert>("Not", Leaf("Hungry", "F")),
                   Composite("Chores", Parallel, {Leaf("Eat", "T"), Leaf("Sleep", "FT")})}),
        0));
    Behavior* guard = Character("Guard", graph);
    // State setup and a first tick come before the counting scope, so that one-time allocations
    // are left out.
    guard->PrepareState();
    guard->Execute();
    Testing::AllocationScope scope;
    for (int i = 0; i < 100; ++i) guard->Execute();
    EXPECT_EQ(scope.Count(), 0u);
    // One tick before the scope and 100 within it. Fight alternates between true and false, so Top
    // fails on every second tick, and the repeater counts those passes too.
    EXPECT_EQ(guard->GetPassCount(IndexOf(*graph, "Loop")), 101);
}

}  // namespace
