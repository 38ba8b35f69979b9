#pragma once
/// A behaviour graph: the shared, immutable tree that any number of characters run. It is a data
/// asset kept as a template file ("type": "Storyloom.Behavior.BehaviorGraph"): its "objects" carry
/// the node components (Node.h), the guards' condition lists and the tasks' action lists; its
/// "fields" hold the blackboard. A graph can also be built from a live object tree made in code
/// (`Build`).
///
/// On first use the graph is read into a flat layout (`GraphLayout`): the nodes in pre-order,
/// sub-graphs copied in under the node that runs them (so two uses of one graph keep apart
/// states), every subtree one contiguous range of the arrays. A character's state is then a few
/// small arrays indexed by node (Behavior.h), and a tick is a switch over the flat node's kind.
/// The graph is never changed at run time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Template.h"
#include "platform/core/Ref.h"
#include "platform/core/Result.h"
#include "storyloom/behavior/Node.h"
#include "storyloom/variables/Variable.h"

namespace Engine {
class SceneObject;
}

namespace Storyloom::Behavior {

/// The variables a graph's actions and conditions expect on the character (its `Behavior`).
struct Blackboard {
    struct Item {
        std::string name;
        Variables::Variable::DataType type = Variables::Variable::DataType::Number;
    };
    std::vector<Item> list;
};

/// One node of the flat layout.
struct FlatNode {
    enum class Kind : uint8_t {
        Root,
        Selector,
        Sequence,
        RandomSelector,
        RandomSequence,
        Parallel,
        Decorator,
        Task,
        SubGraph,
        /// A node that always fails: a decorator without decoration, a sub-graph node without a
        /// graph or one that would contain itself.
        Fail,
    };
    Kind kind = Kind::Fail;
    NodeIDecorator::Kind decoration = NodeIDecorator::Kind::Fail;
    Node::ConditionMode mode = Node::ConditionMode::FailImmidiatelly;
    bool guarded = false;
    /// Root, decorator and sub-graph nodes: exactly one child, and it exists.
    bool singleChild = false;
    /// A task that runs actions (switched on, and a list is set).
    bool runsActions = false;
    uint32_t end = 0;         ///< one past the last node of this subtree
    uint32_t firstChild = 0;  ///< into GraphLayout::children
    uint32_t childCount = 0;
    /// Decorators own counter slot `counter`; the subtree's slots are [counter, counterEnd).
    uint32_t counter = 0;
    uint32_t counterEnd = 0;
    /// Random composites: offset of their order in the random pool; tasks: their copy slot.
    uint32_t slot = 0;
    int32_t count = 0;  ///< a Repeater's count
    Engine::Ref<Core::IConditionsList> guard;
    Engine::Ref<Core::IActionsList> actions;
};

struct GraphLayout {
    std::vector<FlatNode> nodes;     ///< pre-order; empty when the graph has no root
    std::vector<uint32_t> children;  ///< each node's children, in order
    std::vector<std::string> names;  ///< per node, for the trace and messages
    uint32_t counters = 0;           ///< decorator slots
    uint32_t randomComposites = 0;
    uint32_t randomPool = 0;  ///< sum of the random composites' child counts
    uint32_t tasks = 0;
};

class BehaviorGraph : public Engine::Template {
public:
    /// How deep a graph may nest (through its nodes and sub-graphs); deeper nodes fail.
    static constexpr uint32_t kMaxDepth = 256;

    Blackboard blackboard;

    /// The graph's own blackboard items followed by those of every sub-graph it runs (each graph
    /// once, so a graph that contains itself ends).
    std::vector<Blackboard::Item> GetBlackboardItems() const;

    /// The flat layout, read on first use from the graph's objects. Problems met (a node without
    /// its decoration, a missing child, a graph that contains itself) are kept in `Problems()`,
    /// each naming the graph and the node.
    const std::shared_ptr<const GraphLayout>& Layout();
    /// Reads the layout from a live tree whose objects carry the nodes (the first NodeRoot found,
    /// in tree order, is the entry), replacing what was read before. The tree stays the caller's.
    const std::shared_ptr<const GraphLayout>& Build(Engine::SceneObject& root);
    /// The problems, for a load-time check that shows them itself: they are not logged again.
    const Engine::Problems& Problems() {
        Layout();
        reported_ = true;
        return problems_;
    }
    /// Logs the problems as warnings, once per graph, unless a check has shown them already.
    void ReportProblems();
    /// The live objects the layout was read from (null before, or when the file has none).
    Engine::SceneObject* Instance();

private:
    friend struct GraphReader;
    void Read(Engine::SceneObject* root);

    std::shared_ptr<const GraphLayout> layout_;
    Engine::Problems problems_;
    bool reported_ = false;
    /// The graph file's objects, made live once (hidden, inactive) so that guards can be checked
    /// in place and tasks copy their templates from them.
    Engine::Ref<Engine::SceneObject> instance_;
};

}  // namespace Storyloom::Behavior
