#pragma once
// Graphs built in code for the behaviour tests, from the real node components, conditions and
// actions a graph file holds:
//   Node* chase = Work("Chase", 0.1f);                       // a task running a 0.1 s wait
//   auto graph = Graph(Composite("Top", Sequence, {Leaf("See", "T"), chase}));
//   Behavior* guard = Character("Guard", graph);
//   std::string results = Ticks(*guard, "Top", 4);            // "RRRS": one letter per frame

#include <initializer_list>
#include <string>

#include "storyloom/behavior/Behavior.h"
#include "storyloom/core/actions/ControlFlowActions.h"
#include "storyloom/core/catalogue/ActionsDebug.h"
#include "storyloom/core/catalogue/ConditionsCore.h"
#include "support/world/TestWorld.h"

namespace Testing {

class BehaviorFixture : public TestWorld {
public:
    using Node = Storyloom::Behavior::Node;
    using Behavior = Storyloom::Behavior::Behavior;
    using BehaviorGraph = Storyloom::Behavior::BehaviorGraph;
    using Kind = Storyloom::Behavior::NodeComposite::Composite;
    static constexpr Kind Selector = Kind::Selector;
    static constexpr Kind Sequence = Kind::Sequence;
    static constexpr Kind RandomSelector = Kind::RandomSelector;
    static constexpr Kind RandomSequence = Kind::RandomSequence;
    static constexpr Kind Parallel = Kind::Parallel;

    BehaviorFixture() { holder = Make("Graphs"); }

    /// A node object of kind N below the graphs' holder (children are connected by `outputs`).
    template <class N>
    N* AddNode(const std::string& name) {
        return Make(name, &holder->GetTransform())->AddComponent<N>();
    }
    /// A guard on `node`: a ConditionPattern answering from `pattern` ("TF": true, then false,
    /// then true ...), one entry per check.
    Storyloom::Core::ConditionPattern* Guard(
        Node& node, const std::string& pattern,
        Node::ConditionMode mode = Node::ConditionMode::FailImmidiatelly) {
        using P = Storyloom::Core::ConditionPattern;
        auto* condition = node.GetSceneObject()->AddComponent<P>();
        condition->pattern.clear();
        for (char c : pattern) condition->pattern.push_back(c == 'T' ? P::Value::True : P::Value::False);
        auto* list = node.GetSceneObject()->AddComponent<Storyloom::Core::IConditionsList>();
        list->conditions.push_back(Engine::Ref<Storyloom::Core::ICondition>(condition));
        node.useConditionsList = true;
        node.templateConditionsList = Engine::Ref<Storyloom::Core::IConditionsList>(list);
        node.mode = mode;
        return condition;
    }
    /// A task without actions whose guard answers from `pattern`: Success or Fail at once.
    Node* Leaf(const std::string& name, const std::string& pattern) {
        auto* task = AddNode<Storyloom::Behavior::NodeTask>(name);
        Guard(*task, pattern);
        return task;
    }
    /// A task whose actions log "<name> runs" and wait `seconds` of game time.
    Node* Work(const std::string& name, float seconds) {
        auto* task = AddNode<Storyloom::Behavior::NodeTask>(name);
        Engine::SceneObject* actionsObject = Make(name + " actions", &task->GetSceneObject()->GetTransform());
        auto* say = actionsObject->AddComponent<Storyloom::Core::ActionDebugMessage>();
        say->message = name + " runs";
        auto* wait = actionsObject->AddComponent<Storyloom::Core::ActionWait>();
        wait->waitTime = seconds;
        auto* list = actionsObject->AddComponent<Storyloom::Core::IActionsList>();
        list->actions = {Engine::Ref<Storyloom::Core::IAction>(say),
                         Engine::Ref<Storyloom::Core::IAction>(wait)};
        auto* actions = actionsObject->AddComponent<Storyloom::Core::Actions>();
        actions->actionsList = Engine::Ref<Storyloom::Core::IActionsList>(list);
        actions->destroyAfterFinishing = true;
        task->useActionsList = true;
        task->templateActionsList = Engine::Ref<Storyloom::Core::IActionsList>(list);
        return task;
    }
    Node* Composite(const std::string& name, Kind kind, std::initializer_list<Node*> children) {
        auto* node = AddNode<Storyloom::Behavior::NodeComposite>(name);
        node->composite = kind;
        for (Node* child : children) node->outputs.push_back(Engine::Ref<Node>(child));
        return node;
    }
    template <class D>
    Node* Decorate(const std::string& name, Node* child, int count = 0) {
        auto* node = AddNode<Storyloom::Behavior::NodeDecorator>(name);
        auto* decoration = node->GetSceneObject()->template AddComponent<D>();
        if constexpr (std::is_same_v<D, Storyloom::Behavior::NodeDecoratorRepeater>)
            decoration->count = count;
        node->decorator = Engine::Ref<Storyloom::Behavior::NodeIDecorator>(decoration);
        if (child) node->outputs.push_back(Engine::Ref<Node>(child));
        return node;
    }
    Node* SubGraph(const std::string& name, std::shared_ptr<BehaviorGraph> graph) {
        auto* node = AddNode<Storyloom::Behavior::NodeBehaviorGraph>(name);
        node->behaviorGraph = std::move(graph);
        return node;
    }
    /// A graph whose root's only child is `top` (none for a root without child), read from the
    /// objects made so far under a fresh graph object.
    std::shared_ptr<BehaviorGraph> Graph(Node* top, const std::string& name = "Graph") {
        Engine::SceneObject* graphObject = Make(name, &holder->GetTransform());
        auto* root = graphObject->AddComponent<Storyloom::Behavior::NodeRoot>();
        if (top) root->outputs.push_back(Engine::Ref<Node>(top));
        auto graph = std::make_shared<BehaviorGraph>();
        graph->name = name;
        graph->Build(*graphObject);
        return graph;
    }
    Behavior* Character(const std::string& name, std::shared_ptr<BehaviorGraph> graph,
                        Behavior::OnComplete onComplete = Behavior::OnComplete::RepeatForever) {
        auto* behavior = Make(name)->AddComponent<Behavior>();
        behavior->behaviorGraph = std::move(graph);
        behavior->onComplete = onComplete;
        return behavior;
    }
    /// The node's place in the graph's layout, by its name (sub-graph nodes: "Sub/Name").
    static uint32_t IndexOf(BehaviorGraph& graph, const std::string& name) {
        const auto& names = graph.Layout()->names;
        for (uint32_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return i;
        ADD_FAILURE() << "no node " << name;
        return UINT32_MAX;
    }
    static char Letter(Node::Return r) { return "NFSR"[static_cast<int>(r)]; }
    /// Runs `frames` frames; after each, the letter of `node`'s state in `behavior`.
    std::string Ticks(Behavior& behavior, const std::string& node, int frames) {
        const uint32_t index = IndexOf(*behavior.behaviorGraph, node);
        std::string out;
        for (int f = 0; f < frames; ++f) {
            RunFrames(1);
            out += Letter(behavior.GetState(index));
        }
        return out;
    }
    /// How many times the log said "<name> runs".
    int Runs(const std::string& name) const {
        int n = 0;
        for (const auto& e : logCapture->Entries())
            if (e.message == name + " runs") ++n;
        return n;
    }

    Engine::SceneObject* holder = nullptr;
};

}  // namespace Testing
