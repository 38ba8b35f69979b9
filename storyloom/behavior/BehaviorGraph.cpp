/*
 * Turns a graph's tree of node objects into a flat layout addressed by index, and gathers the
 * blackboard variables it and its sub-graphs expect. Layout() gets the live copy of the graph
 * file, finds its NodeRoot and has GraphReader follow the outputs, reading sub-graphs in place.
 * Build() does the same from a root object the caller supplies. A faulty node does not stop the
 * reading: it is noted in problems_, which ReportProblems() logs. The finished layout is shared
 * and read-only, and a new reading replaces it rather than changing it.
 */
#include "storyloom/behavior/BehaviorGraph.h"

#include <algorithm>
#include <unordered_set>

#include "platform/assets/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/ICondition.h"

namespace Storyloom::Behavior {

namespace {

/// The hidden, inactive holder of the live copies of graph files, one per World.
struct GraphHolder {
    Engine::Ref<Engine::SceneObject> object;
};

// Made on first use and then reused for the same World; null when there is no current World. It
// goes into the persistent scene and is made inactive before a graph is placed under it.
Engine::SceneObject* Holder() {
    Engine::World* world = Engine::World::Current();
    if (!world) return nullptr;
    GraphHolder& slot = world->Local<GraphHolder>();
    if (!slot.object) {
        Engine::SceneObject* object = world->CreateObjectInScene("Behavior graphs", world->PersistentScene());
        object->SetActive(false);
        slot.object = Engine::Ref<Engine::SceneObject>(object);
    }
    return slot.object.Get();
}

std::string GraphName(const BehaviorGraph& graph) {
    return graph.LogName().empty() ? std::string("(graph)") : graph.LogName();
}

}  // namespace

/// Reads nodes into the flat layout, depth first (pre-order).
struct GraphReader {
    GraphLayout& out;
    Engine::Problems& problems;
    // A sub-graph already in this list would contain itself and is not entered. The first entry is
    // the graph that messages are headed with, even for a node deep in a sub-graph.
    std::vector<const BehaviorGraph*> graphs;  ///< the graphs being read, outermost first
    // Used both to find loops and to measure depth. Nodes that run a sub-graph are on it too, so
    // the depth limit counts across graph borders.
    std::vector<const Node*> path;             ///< the nodes being read, root first

    void Problem(const std::string& name, const char* kind, const std::string& what) {
        problems.push_back(GraphName(*graphs.front()) + ": node " + name + " (" + kind + "): " + what);
    }

    static const char* KindName(const Node& node) {
        if (dynamic_cast<const NodeRoot*>(&node)) return "NodeRoot";
        if (dynamic_cast<const NodeComposite*>(&node)) return "NodeComposite";
        if (dynamic_cast<const NodeDecorator*>(&node)) return "NodeDecorator";
        if (dynamic_cast<const NodeTask*>(&node)) return "NodeTask";
        if (dynamic_cast<const NodeBehaviorGraph*>(&node)) return "NodeBehaviorGraph";
        return "Node";
    }

    // Appends the node and then its whole subtree, and returns the node's index. A node reached
    // through two parents is read twice, so each place has its own index and its own state. The
    // prefix tells which sub-graph nodes lead here.
    uint32_t Add(const Node& node, const std::string& prefix) {
        const uint32_t index = static_cast<uint32_t>(out.nodes.size());
        // The place is taken now so that a parent comes before its children, but it is filled only
        // at the end: the recursion grows this vector, and a reference into it would not survive
        // that.
        out.nodes.emplace_back();
        const Engine::SceneObject* object = node.GetSceneObject();
        std::string name = prefix + (object ? object->name : std::string("(node)"));
        out.names.push_back(name);
        const char* kind = KindName(node);
        FlatNode flat;
        // With counterEnd below, this bounds the pass counters used in the subtree. A decorator
        // over one other decorator, read first, has the range 0 to 2 (end excluded) and the inner
        // one 1 to 2; a subtree without decorators has an empty range.
        flat.counter = out.counters;
        flat.mode = node.mode;
        if (node.useConditionsList) {
            if (node.templateConditionsList) {
                flat.guarded = true;
                flat.guard = node.templateConditionsList;
            } else {
                Problem(name, kind,
                        "templateConditionsList: useConditionsList is set but no list is; the node is not "
                        "guarded");
            }
        }

        // Empty entries are left out of children but still count in node.outputs. A root or
        // decorator with one child and one empty entry therefore has sizes 1 and 2 and does not
        // pass as having a single child.
        std::vector<const Node*> children;
        bool missingChild = false;
        for (const Engine::Ref<Node>& output : node.outputs) {
            if (const Node* child = output.Get()) {
                children.push_back(child);
            } else {
                missingChild = true;
            }
        }

        // Only nodes on the way down from the root count as a loop; a node shared by two branches
        // is allowed. For A, B, A the second A gets an entry of its own without children, which
        // ends the recursion.
        const bool cycle = std::find(path.begin(), path.end(), &node) != path.end();
        if (cycle) {
            Problem(name, kind, "outputs: lead back to this node; here it fails");
            // The path holds the ancestors only, so with a limit of 3 the nodes on three levels
            // are read and one on the fourth is cut off. This bounds the recursion of the reader.
            children.clear();
        } else if (path.size() >= BehaviorGraph::kMaxDepth) {
            Problem(
                name, kind,
                "nested deeper than " + std::to_string(BehaviorGraph::kMaxDepth) + " levels; here it fails");
            children.clear();
        } else if (dynamic_cast<const NodeRoot*>(&node)) {
            flat.kind = FlatNode::Kind::Root;
            flat.singleChild = children.size() == 1 && node.outputs.size() == 1;
            if (!flat.singleChild)
                Problem(name, kind, "outputs: a root needs exactly one child; every tick gives None");
        } else if (auto* composite = dynamic_cast<const NodeComposite*>(&node)) {
            using C = NodeComposite::Composite;
            switch (composite->composite) {
                case C::Selector:
                    flat.kind = FlatNode::Kind::Selector;
                    break;
                case C::Sequence:
                    flat.kind = FlatNode::Kind::Sequence;
                    break;
                case C::RandomSelector:
                    flat.kind = FlatNode::Kind::RandomSelector;
                    break;
                case C::RandomSequence:
                    flat.kind = FlatNode::Kind::RandomSequence;
                    break;
                case C::Parallel:
                    flat.kind = FlatNode::Kind::Parallel;
                    break;
            }
            if (missingChild) Problem(name, kind, "outputs: an entry names no node (skipped)");
            if (flat.kind == FlatNode::Kind::RandomSelector || flat.kind == FlatNode::Kind::RandomSequence) {
                // For random composites slot is the start of their order in a common pool and
                // count is their number among the random composites, not a repeat count. Two of
                // them with 3 and 2 children get slots 0 and 3, counts 0 and 1, and a pool of 5.
                flat.slot = out.randomPool;
                flat.count = static_cast<int32_t>(out.randomComposites++);
                out.randomPool += static_cast<uint32_t>(children.size());
            }
        } else if (auto* decorator = dynamic_cast<const NodeDecorator*>(&node)) {
            flat.singleChild = children.size() == 1 && node.outputs.size() == 1;
            if (const NodeIDecorator* decoration = decorator->decorator.Get()) {
                flat.kind = FlatNode::Kind::Decorator;
                flat.decoration = decoration->GetKind();
                if (auto* repeater = dynamic_cast<const NodeDecoratorRepeater*>(decoration))
                    flat.count = repeater->count;
                // Taken before the child is read, so a decorator's own counter is the first in its
                // subtree's range.
                flat.counter = out.counters++;
                if (!flat.singleChild)
                    Problem(name, kind,
                            "outputs: a decorator needs exactly one child; its child's result is Fail");
            } else {
                Problem(name, kind, "decorator: no decoration set; the node fails");
                children.clear();
            }
            if (node.useConditionsList) flat.guarded = false;  // a decorator's own guard is not checked
        } else if (dynamic_cast<const NodeTask*>(&node)) {
            flat.kind = FlatNode::Kind::Task;
            // A task takes a slot even when it runs no actions, so slots follow the order in which
            // tasks are read.
            flat.slot = out.tasks++;
            if (node.useActionsList) {
                if (node.templateActionsList) {
                    flat.runsActions = true;
                    flat.actions = node.templateActionsList;
                } else {
                    Problem(name, kind,
                            "templateActionsList: useActionsList is set but no list is; the task succeeds at "
                            "once");
                }
            }
            if (!node.outputs.empty()) Problem(name, kind, "outputs: a task has no children (ignored)");
            children.clear();
        } else if (auto* sub = dynamic_cast<const NodeBehaviorGraph*>(&node)) {
            children.clear();
            BehaviorGraph* graph = sub->behaviorGraph.get();
            if (!graph) {
                Problem(name, kind, "behaviorGraph: not set; the node fails");
            } else if (std::find(graphs.begin(), graphs.end(), graph) != graphs.end()) {
                Problem(name, kind,
                        "behaviorGraph: " + GraphName(*graph) +
                            " contains this node's own graph; here the node fails");
            } else {
                flat.kind = FlatNode::Kind::SubGraph;
                // Only the sub-graph's live nodes are used, not its own layout: they are copied
                // into this layout, so two nodes running the same graph get separate entries.
                Engine::SceneObject* live = graph->Instance();
                const NodeRoot* root = live ? live->GetComponentInChildren<NodeRoot>(true) : nullptr;
                if (root) {
                    flat.singleChild = true;
                    graphs.push_back(graph);
                    flat.firstChild = static_cast<uint32_t>(out.children.size());
                    flat.childCount = 1;
                    // Keeps the place for the child's index, which is known only after Add
                    // returns; by then the recursion may have appended further entries behind it.
                    out.children.push_back(0);
                    path.push_back(&node);
                    // The root of the sub-graph and the nodes below it carry the path in their
                    // names: a node "Patrol" running a graph with the root "Root" gives
                    // "Patrol/Root".
                    const uint32_t child = Add(*root, name + "/");
                    path.pop_back();
                    graphs.pop_back();
                    out.children[flat.firstChild] = child;
                }
            }
        } else {
            Problem(name, kind, "not a node kind the graph can run; it fails");
        }

        if (!children.empty()) {
            flat.firstChild = static_cast<uint32_t>(out.children.size());
            flat.childCount = static_cast<uint32_t>(children.size());
            // The block is reserved whole before the recursion so that siblings stay next to each
            // other. If node 0 has children a and b, and a has two leaves, the nodes are 0, a = 1,
            // leaves 2 and 3, b = 4, and the child list reads 1, 4, 2, 3.
            out.children.resize(out.children.size() + children.size());
            path.push_back(&node);
            for (size_t k = 0; k < children.size(); ++k) {
                const uint32_t child = Add(*children[k], prefix);
                out.children[flat.firstChild + k] = child;
            }
            path.pop_back();
        }
        // One past the last descendant, so a subtree is the unbroken range from index to end. A
        // node at 1 with two leaves ends at 4.
        flat.end = static_cast<uint32_t>(out.nodes.size());
        flat.counterEnd = out.counters;
        out.nodes[index] = std::move(flat);
        return index;
    }
};

// Gives the existing live copy or makes one. Content and root count are tested before the holder,
// so an empty graph does not create one. A null result is not remembered as final; the next call
// tries again.
Engine::SceneObject* BehaviorGraph::Instance() {
    if (instance_) return instance_.Get();
    if (!GetContent() || RootCount() == 0) return nullptr;
    Engine::SceneObject* holder = Holder();
    if (!holder) return nullptr;
    std::vector<std::string> problems;
    Engine::SceneObject* live = Engine::Instantiate(*this, &holder->GetTransform(), &problems);
    for (std::string& p : problems) problems_.push_back(std::move(p));
    if (RootCount() > 1)
        problems_.push_back(GraphName(*this) +
                            ": objects: a graph file has one root object; the others are ignored");
    instance_ = Engine::Ref<Engine::SceneObject>(live);
    return live;
}

// A layout already held is returned as it is, even an empty one. The reference is to the member
// itself, so a caller that must keep this layout past a rebuild has to copy the shared pointer.
const std::shared_ptr<const GraphLayout>& BehaviorGraph::Layout() {
    if (!layout_) Read(Instance());
    return layout_;
}

// Makes the given object the live copy, so Instance() returns it from here on. The old problems
// are cleared first because Read only appends.
const std::shared_ptr<const GraphLayout>& BehaviorGraph::Build(Engine::SceneObject& root) {
    instance_ = Engine::Ref<Engine::SceneObject>(&root);
    problems_.clear();
    reported_ = false;
    Read(&root);
    return layout_;
}

void BehaviorGraph::Read(Engine::SceneObject* root) {
    auto layout = std::make_shared<GraphLayout>();
    // Remembers how many problems were there before, so that at the end only newly found ones make
    // the list due for reporting again.
    const size_t known = problems_.size();
    const NodeRoot* entry = nullptr;
    if (root) {
        std::vector<NodeRoot*> roots = root->GetComponentsInChildren<NodeRoot>(true);
        if (!roots.empty()) entry = roots.front();
        if (roots.size() > 1)
            problems_.push_back(GraphName(*this) + ": node " + roots[1]->GetSceneObject()->name +
                                " (NodeRoot): a graph has one root; the first, " +
                                entry->GetSceneObject()->name + ", is its entry");
    }
    if (entry) {
        // The graph itself is the first one being read, so a sub-graph node that names it is
        // caught at once.
        GraphReader reader{*layout, problems_, {this}, {}};
        reader.Add(*entry, "");
    } else {
        problems_.push_back(GraphName(*this) + ": no NodeRoot; every tick gives Success");
    }
    if (problems_.size() > known) reported_ = false;
    // Replaced as the last step, when the layout is complete; whoever shares the previous one
    // keeps it unchanged.
    layout_ = std::move(layout);
}

void BehaviorGraph::ReportProblems() {
    // Must come before the test of reported_: the reading is what finds problems and may clear
    // that flag.
    Layout();
    if (reported_) return;
    reported_ = true;
    for (const std::string& problem : problems_) Engine::Log::Warning("BehaviorGraph: " + problem);
}

namespace {

/// The sub-graphs a graph's nodes run, in the order its tree reaches them (each node once).
std::vector<const BehaviorGraph*> SubGraphsOf(BehaviorGraph& graph) {
    std::vector<const BehaviorGraph*> out;
    Engine::SceneObject* live = graph.Instance();
    const NodeRoot* root = live ? live->GetComponentInChildren<NodeRoot>(true) : nullptr;
    if (!root) return out;
    std::unordered_set<const Node*> seen;
    std::vector<const Node*> stack{root};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        // Outputs may lead back to an earlier node; without this the walk would not end.
        if (!seen.insert(node).second) continue;
        if (auto* sub = dynamic_cast<const NodeBehaviorGraph*>(node); sub && sub->behaviorGraph)
            out.push_back(sub->behaviorGraph.get());
        // Pushed in reverse because the stack gives back the last one first: for outputs A, B it
        // holds B, A, and A is visited next.
        for (auto it = node->outputs.rbegin(); it != node->outputs.rend(); ++it)
            if (const Node* child = it->Get()) stack.push_back(child);
    }
    return out;
}

}  // namespace

// This graph's items come first, then those of its sub-graphs. Equal names are not merged: a graph
// with "hp" over one with "hp" and "ammo" gives hp, hp, ammo. Without a live copy to walk, a graph
// adds only its own list.
std::vector<Blackboard::Item> BehaviorGraph::GetBlackboardItems() const {
    std::vector<Blackboard::Item> items;
    std::unordered_set<const BehaviorGraph*> visited;
    std::vector<const BehaviorGraph*> stack{this};
    // Each graph once, depth first in the order the nodes name them.
    while (!stack.empty()) {
        const BehaviorGraph* graph = stack.back();
        stack.pop_back();
        // The same graph can be named by several nodes, and graphs can name each other; each adds
        // its items once.
        if (!visited.insert(graph).second) continue;
        items.insert(items.end(), graph->blackboard.list.begin(), graph->blackboard.list.end());
        // The cast is needed because finding sub-graphs may instantiate the graph, so this const
        // method can create objects in the World and add problems.
        std::vector<const BehaviorGraph*> subs = SubGraphsOf(const_cast<BehaviorGraph&>(*graph));
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) stack.push_back(*it);
    }
    return items;
}

namespace {
using Engine::TypeRegistrar;
// Registered from the inside out: the item, the blackboard that lists items, then the graph that
// holds the blackboard.
const TypeRegistrar<Blackboard::Item> kItem("Storyloom.Behavior.Blackboard.Item", [](auto& t) {
    t.Summary("A variable the graph expects on the character: its name and type.");
    t.Field("name", &Blackboard::Item::name);
    t.Field("type", &Blackboard::Item::type);
});
const TypeRegistrar<Blackboard> kBlackboard("Storyloom.Behavior.Blackboard", [](auto& t) {
    t.Summary("The variables a behaviour graph's actions and conditions expect on the character.");
    t.Field("list", &Blackboard::list);
});
const TypeRegistrar<BehaviorGraph, Engine::Template> kBehaviorGraph(
    "Storyloom.Behavior.BehaviorGraph", [](auto& t) {
        t.Summary("A behaviour tree that any number of characters run: nodes on its objects, a blackboard.");
        // The blackboard is the only field registered here; the nodes are components on the
        // template's objects and are reached through the live copy.
        t.Field("blackboard", &BehaviorGraph::blackboard);
    });
}  // namespace

}  // namespace Storyloom::Behavior
