// Behaviour graphs against hand-written functions computing the same results, on the four trees
// of the shared behaviour-tree comparison: A (a sequence of 10 actions), B (a selector of 10
// checks, only the last true), C (a 100-node NPC brain) and D (500 NPCs, each with tree C).
//
// Our trees are made of the real node kinds, read into one shared BehaviorGraph, and ticked with
// Behavior::Execute. The leaves are tasks without actions, guarded (FailImmidiatelly) by a list of
// one condition: Check k reads fact k of the ticked NPC, Action k folds k into the NPC's trace and
// holds, so both complete within the tick (a task running an action list starts its copy a frame
// later and could not stand for a synchronous action). The leaves reach the NPC's block through
// one pointer, set beside each Behavior when the bench makes it and handed over before its tick.
//
// Every benchmark's label is the NPC's trace after its first tick, so the graph and the function
// can be checked against each other; counters give ns per visited node, state bytes per
// character, and the time to make a character's state.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/world/World.h"
#include "storyloom/behavior/Behavior.h"
#include "storyloom/core/actions/ICondition.h"

namespace {

using namespace Storyloom::Behavior;
using Storyloom::Core::ICondition;
using Storyloom::Core::IConditionsList;

constexpr uint64_t kPrime = 1099511628211ull;

struct Npc {
    uint64_t trace = 0;
    uint8_t facts[32] = {};
};

/// The NPC being ticked (see the top of the file).
Npc* g_npc = nullptr;

struct CheckFact : ICondition {
    int k = 0;
    bool Check(Engine::SceneObject*, const Engine::Parameters&) override { return g_npc->facts[k] != 0; }
};
struct DoAction : ICondition {
    uint64_t k = 0;
    bool Check(Engine::SceneObject*, const Engine::Parameters&) override {
        g_npc->trace = g_npc->trace * kPrime + k;
        return true;
    }
};

/// Builds graphs of our node kinds on objects below one holder.
class Builder {
public:
    explicit Builder(Engine::World& world) : world_(world), holder_(world.CreateObject("Graph")) {}

    Node* Sequence(std::vector<Node*> children) {
        return Composite(NodeComposite::Composite::Sequence, children);
    }
    Node* Selector(std::vector<Node*> children) {
        return Composite(NodeComposite::Composite::Selector, children);
    }
    Node* Invert(Node* child) { return Decorate(holder_->AddComponent<NodeDecoratorInvert>(), child); }
    Node* Repeat(Node* child) { return Decorate(holder_->AddComponent<NodeDecoratorRepeater>(), child); }
    Node* Check(int k) {
        auto* c = Leaf<CheckFact>();
        c->k = k;
        return last_;
    }
    Node* Action(int k) {
        auto* c = Leaf<DoAction>();
        c->k = static_cast<uint64_t>(k);
        return last_;
    }
    std::vector<Node*> Actions(int from, int to) {
        std::vector<Node*> out;
        for (int k = from; k <= to; ++k) out.push_back(Action(k));
        return out;
    }
    std::vector<Node*> Checks(int from, int to) {
        std::vector<Node*> out;
        for (int k = from; k <= to; ++k) out.push_back(Check(k));
        return out;
    }
    std::shared_ptr<BehaviorGraph> Graph(Node* top) {
        Engine::SceneObject* object = world_.CreateObject("Root", &holder_->GetTransform());
        auto* root = object->AddComponent<NodeRoot>();
        root->outputs.push_back(Engine::Ref<Node>(top));
        auto graph = std::make_shared<BehaviorGraph>();
        graph->Build(*holder_);
        return graph;
    }

private:
    template <class N>
    N* NewNode() {
        return world_.CreateObject("Node", &holder_->GetTransform())->AddComponent<N>();
    }
    Node* Composite(NodeComposite::Composite kind, const std::vector<Node*>& children) {
        auto* node = NewNode<NodeComposite>();
        node->composite = kind;
        for (Node* child : children) node->outputs.push_back(Engine::Ref<Node>(child));
        return node;
    }
    Node* Decorate(NodeIDecorator* decoration, Node* child) {
        auto* node = NewNode<NodeDecorator>();
        node->decorator = Engine::Ref<NodeIDecorator>(decoration);
        node->outputs.push_back(Engine::Ref<Node>(child));
        return node;
    }
    template <class C>
    C* Leaf() {
        auto* task = NewNode<NodeTask>();
        auto* condition = task->GetSceneObject()->AddComponent<C>();
        auto* list = task->GetSceneObject()->AddComponent<IConditionsList>();
        list->conditions.push_back(Engine::Ref<ICondition>(condition));
        task->useConditionsList = true;
        task->templateConditionsList = Engine::Ref<IConditionsList>(list);
        last_ = task;
        return condition;
    }

    Engine::World& world_;
    Engine::SceneObject* holder_;
    Node* last_ = nullptr;
};

std::vector<Node*> Join(std::vector<Node*> a, const std::vector<Node*>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::shared_ptr<BehaviorGraph> TreeA(Builder& b) {
    return b.Graph(b.Sequence(b.Actions(0, 9)));
}
std::shared_ptr<BehaviorGraph> TreeB(Builder& b) {
    return b.Graph(b.Selector(b.Checks(0, 9)));
}
std::shared_ptr<BehaviorGraph> TreeC(Builder& b) {
    Node* threat = b.Selector({
        b.Sequence(Join({b.Check(0)}, b.Actions(0, 3))),
        b.Sequence(Join({b.Check(1), b.Check(2)}, b.Actions(4, 6))),
        b.Sequence(Join({b.Check(3)}, b.Actions(7, 10))),
        b.Sequence(Join({b.Check(4)}, b.Actions(11, 14))),
    });
    Node* upkeep = b.Sequence({
        b.Selector(Join(b.Checks(5, 8), {b.Action(15)})),
        b.Invert(b.Check(9)),
        b.Selector(Join({b.Check(10)}, b.Actions(16, 19))),
        b.Sequence(b.Actions(20, 24)),
    });
    Node* social = b.Selector({
        b.Sequence(Join({b.Check(11), b.Check(12)}, b.Actions(25, 27))),
        b.Invert(b.Check(13)),
        b.Sequence(Join({b.Check(14), b.Check(15)}, b.Actions(28, 30))),
        b.Sequence(b.Actions(31, 35)),
    });
    Node* chores = b.Sequence({
        b.Sequence(Join({b.Check(16)}, b.Actions(36, 39))),
        b.Selector(Join(b.Checks(17, 20), {b.Action(40)})),
        b.Sequence(Join({b.Check(21), b.Check(22)}, b.Actions(41, 43))),
        b.Selector(Join({b.Check(23)}, b.Actions(44, 47))),
    });
    Node* ambient = b.Repeat(b.Sequence(b.Actions(48, 52)));
    return b.Graph(b.Sequence({threat, upkeep, social, chores, ambient}));
}

void SetFactsB(Npc& npc) {
    npc.facts[9] = 1;
}
void SetFactsC(Npc& npc) {
    for (int k : {1, 3, 4, 10, 11, 13, 14, 15, 16, 21, 22}) npc.facts[k] = 1;
}

// ---- The hand-written functions: the same leaf work and results, no framework. -------------

inline void Act(Npc& npc, uint64_t k) {
    npc.trace = npc.trace * kPrime + k;
}
inline bool Fact(const Npc& npc, int k) {
    return npc.facts[k] != 0;
}
/// Sequence of actions from..to: all succeed.
inline void Acts(Npc& npc, int from, int to) {
    for (int k = from; k <= to; ++k) Act(npc, static_cast<uint64_t>(k));
}

int HandA(Npc& npc) {
    Acts(npc, 0, 9);
    return 2;  // Success
}
int HandB(Npc& npc) {
    for (int k = 0; k <= 9; ++k)
        if (Fact(npc, k)) return 2;
    return 1;
}
int HandC(Npc& npc) {
    // threat
    bool threat = false;
    if (Fact(npc, 0)) {
        Acts(npc, 0, 3);
        threat = true;
    } else if (Fact(npc, 1) && Fact(npc, 2)) {
        Acts(npc, 4, 6);
        threat = true;
    } else if (Fact(npc, 3)) {
        Acts(npc, 7, 10);
        threat = true;
    } else if (Fact(npc, 4)) {
        Acts(npc, 11, 14);
        threat = true;
    }
    if (!threat) return 1;
    // upkeep
    if (!(Fact(npc, 5) || Fact(npc, 6) || Fact(npc, 7) || Fact(npc, 8))) Act(npc, 15);
    if (Fact(npc, 9)) return 1;
    if (!Fact(npc, 10)) Act(npc, 16);
    Acts(npc, 20, 24);
    // social
    if (Fact(npc, 11) && Fact(npc, 12)) {
        Acts(npc, 25, 27);
    } else if (!Fact(npc, 13)) {
    } else if (Fact(npc, 14) && Fact(npc, 15)) {
        Acts(npc, 28, 30);
    } else {
        Acts(npc, 31, 35);
    }
    // chores
    if (!Fact(npc, 16)) return 1;
    Acts(npc, 36, 39);
    if (!(Fact(npc, 17) || Fact(npc, 18) || Fact(npc, 19) || Fact(npc, 20))) Act(npc, 40);
    if (!(Fact(npc, 21) && Fact(npc, 22))) return 1;
    Acts(npc, 41, 43);
    if (!Fact(npc, 23)) Act(npc, 44);
    // ambient, repeated for ever
    Acts(npc, 48, 52);
    return 3;  // Running
}

std::string TraceLabel(uint64_t trace) {
    char text[40];
    std::snprintf(text, sizeof text, "trace=%016llx", static_cast<unsigned long long>(trace));
    return text;
}

void Report(benchmark::State& state, double visitsPerIteration, const Behavior* behavior) {
    state.counters["ns_per_node"] = benchmark::Counter(
        visitsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (behavior)
        state.counters["state_bytes"] = static_cast<double>(sizeof(Behavior) + behavior->StateBytes());
}

// ---- Trees A, B, C: one NPC, one tick per iteration. ----------------------------------------

struct Tree {
    std::shared_ptr<BehaviorGraph> (*make)(Builder&);
    void (*facts)(Npc&);
    int (*hand)(Npc&);
    double visits;  ///< visited nodes per tick, with NodeRoot
};
const Tree kTrees[] = {
    {TreeA, nullptr, HandA, 12}, {TreeB, SetFactsB, HandB, 12}, {TreeC, SetFactsC, HandC, 72}};

void BM_BehaviorTree(benchmark::State& state) {
    const Tree& tree = kTrees[state.range(0)];
    Engine::World world;
    Builder builder(world);
    auto graph = tree.make(builder);
    Npc npc;
    if (tree.facts) tree.facts(npc);
    auto* behavior = world.CreateObject("NPC")->AddComponent<Behavior>();
    behavior->behaviorGraph = graph;
    behavior->onComplete = Behavior::OnComplete::RepeatForever;
    behavior->StartExecuting();
    g_npc = &npc;
    behavior->Execute();
    state.SetLabel(TraceLabel(npc.trace));
    for (auto _ : state) {
        g_npc = &npc;
        behavior->Execute();
        benchmark::DoNotOptimize(npc.trace);
    }
    Report(state, tree.visits, behavior);
}
BENCHMARK(BM_BehaviorTree)->DenseRange(0, 2)->ArgName("tree_ABC");

void BM_BehaviorTree_Baseline(benchmark::State& state) {
    const Tree& tree = kTrees[state.range(0)];
    Npc npc;
    if (tree.facts) tree.facts(npc);
    tree.hand(npc);
    state.SetLabel(TraceLabel(npc.trace));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.hand(npc));
        benchmark::DoNotOptimize(npc.trace);
    }
    Report(state, tree.visits, nullptr);
}
BENCHMARK(BM_BehaviorTree_Baseline)->DenseRange(0, 2)->ArgName("tree_ABC");

// ---- Tree C with the node trace on (a sink that counts the records). ------------------------

void BM_BehaviorTreeTraced(benchmark::State& state) {
    Engine::World world;
    size_t records = 0;
    world.GetTrace().SetSink([&records](const Engine::TraceEvent&) { ++records; });
    Builder builder(world);
    auto graph = TreeC(builder);
    Npc npc;
    SetFactsC(npc);
    auto* behavior = world.CreateObject("NPC")->AddComponent<Behavior>();
    behavior->behaviorGraph = graph;
    behavior->traceNodes = true;
    behavior->StartExecuting();
    g_npc = &npc;
    behavior->Execute();
    state.SetLabel(TraceLabel(npc.trace));
    records = 0;
    for (auto _ : state) {
        g_npc = &npc;
        behavior->Execute();
    }
    state.counters["records_per_tick"] =
        static_cast<double>(records) / static_cast<double>(state.iterations());
    Report(state, 72, behavior);
}
BENCHMARK(BM_BehaviorTreeTraced);

// ---- D: 500 NPCs sharing tree C, one frame per iteration. -----------------------------------

void BM_BehaviorNpcs(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine::World world;
    Builder builder(world);
    auto graph = TreeC(builder);
    std::vector<Npc> npcs(static_cast<size_t>(count));
    std::vector<Behavior*> behaviors;
    for (Npc& npc : npcs) {
        SetFactsC(npc);
        auto* behavior = world.CreateObject("NPC")->AddComponent<Behavior>();
        behavior->behaviorGraph = graph;
        behavior->StartExecuting();
        behaviors.push_back(behavior);
    }
    for (size_t i = 0; i < behaviors.size(); ++i) {
        g_npc = &npcs[i];
        behaviors[i]->Execute();
    }
    state.SetLabel(TraceLabel(npcs.front().trace));
    for (auto _ : state) {
        for (size_t i = 0; i < behaviors.size(); ++i) {
            g_npc = &npcs[i];
            behaviors[i]->Execute();
        }
        benchmark::DoNotOptimize(npcs.back().trace);
    }
    Report(state, 72.0 * count, behaviors.front());
    state.counters["per_npc"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviorNpcs)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_BehaviorNpcs_Baseline(benchmark::State& state) {
    std::vector<Npc> npcs(static_cast<size_t>(state.range(0)));
    for (Npc& npc : npcs) {
        SetFactsC(npc);
        HandC(npc);
    }
    state.SetLabel(TraceLabel(npcs.front().trace));
    for (auto _ : state) {
        for (Npc& npc : npcs) benchmark::DoNotOptimize(HandC(npc));
        benchmark::DoNotOptimize(npcs.back().trace);
    }
    Report(state, 72.0 * static_cast<double>(npcs.size()), nullptr);
}
BENCHMARK(BM_BehaviorNpcs_Baseline)->Arg(500)->Unit(benchmark::kMicrosecond);

// ---- Making a character: its object, its Behavior on tree C and its state block. ------------

void BM_BehaviorCreate(benchmark::State& state) {
    constexpr int kBatch = 100;
    Engine::World world;
    Builder builder(world);
    auto graph = TreeC(builder);
    graph->Layout();
    std::vector<Engine::SceneObject*> made;
    made.reserve(kBatch);
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            Engine::SceneObject* object = world.CreateObject("NPC");
            auto* behavior = object->AddComponent<Behavior>();
            behavior->behaviorGraph = graph;
            behavior->PrepareState();
            made.push_back(object);
        }
        state.PauseTiming();
        for (Engine::SceneObject* object : made) world.DestroyImmediate(object);
        made.clear();
        state.ResumeTiming();
    }
    state.counters["per_character"] = benchmark::Counter(
        kBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BehaviorCreate);

}  // namespace
