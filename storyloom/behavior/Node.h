#pragma once
/// The nodes a behaviour graph is made of, as a designer connects them in a graph file: each node
/// is a component on an object of the graph's template (BehaviorGraph.h), `outputs` naming its
/// children in order. Nodes are designer data only: they are read once, when the graph is first
/// used, into the graph's flat run-time layout, and every character's state lives in its own
/// `Behavior` (Behavior.h), so one graph serves any number of characters.
///
/// What each kind does on a tick is written beside the run-time switch (Behavior.cpp).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace Storyloom::Core {
class IConditionsList;
class IActionsList;
}  // namespace Storyloom::Core

namespace Storyloom::Behavior {

class BehaviorGraph;
class NodeIDecorator;

class Node : public Engine::Component {
public:
    /// What a node's tick gives.
    enum class Return : uint8_t { None = 0, Fail = 1, Success = 2, Running = 3 };
    /// AllowToComplete: the guard is not evaluated again while the node is Running;
    /// FailImmidiatelly: it is evaluated on every tick.
    enum class ConditionMode : uint8_t { FailImmidiatelly = 0, AllowToComplete = 1 };

    /// The node is guarded by `templateConditionsList` (evaluated in place, never copied).
    bool useConditionsList = false;
    Engine::Ref<Core::IConditionsList> templateConditionsList;
    /// A task runs a copy of the object carrying `templateActionsList` (and its `Actions`).
    bool useActionsList = false;
    Engine::Ref<Core::IActionsList> templateActionsList;
    /// The children, in the order the designer connected them.
    std::vector<Engine::Ref<Node>> outputs;
    ConditionMode mode = ConditionMode::FailImmidiatelly;
};

const char* ToString(Node::Return value);

/// Entry of a graph: ticks its only child. A root without exactly one child gives None.
class NodeRoot : public Node {};

class NodeComposite : public Node {
public:
    enum class Composite : uint8_t {
        Selector = 0,
        Sequence = 1,
        RandomSelector = 2,
        RandomSequence = 3,
        Parallel = 4
    };
    Composite composite = Composite::Selector;
};

/// Changes its single child's result as its `decorator` says; without one it fails.
class NodeDecorator : public Node {
public:
    Engine::Ref<NodeIDecorator> decorator;
};

/// Runs a copy of its action list; Success once the copy has finished. Without actions (or with
/// them switched off) it gives Success at once, or Fail when its guard does not hold.
class NodeTask : public Node {};

/// Runs another graph as a sub-tree, with states of its own under this node.
class NodeBehaviorGraph : public Node {
public:
    std::shared_ptr<BehaviorGraph> behaviorGraph;
};

/// The decoration a `NodeDecorator` applies. Each class is one fixed rule of the run-time switch;
/// `Kind` tells the graph which.
class NodeIDecorator : public Engine::Component {
public:
    enum class Kind : uint8_t {
        Fail,
        Invert,
        Once,
        RepeatWhileFail,
        RepeatWhileSuccess,
        Repeater,
        Running,
        Success
    };
    static constexpr const char* NAME = "(none)";
    /// The class's display name.
    virtual const char* GetName() const { return NAME; }
    virtual Kind GetKind() const = 0;
};

#define SL_BEHAVIOR_DECORATION(Class, KindValue, Name)            \
    class Class : public NodeIDecorator {                         \
    public:                                                       \
        static constexpr const char* NAME = Name;                 \
        const char* GetName() const override { return NAME; }     \
        Kind GetKind() const override { return Kind::KindValue; } \
    }

/// Running stays Running; anything else becomes Fail.
SL_BEHAVIOR_DECORATION(NodeDecoratorFail, Fail, "Always Fail");
/// Fail and Success swap; Running and None stay.
SL_BEHAVIOR_DECORATION(NodeDecoratorInvert, Invert, "Invert");
/// The child's first completed result, kept until the states are reset.
SL_BEHAVIOR_DECORATION(NodeDecoratorOnce, Once, "Just Once");
/// Runs the child again after each Fail; Success ends it.
SL_BEHAVIOR_DECORATION(NodeDecoratorRepeatWhileFail, RepeatWhileFail, "Repeat while Fail");
/// Runs the child again after each Success; Fail ends it.
SL_BEHAVIOR_DECORATION(NodeDecoratorRepeatWhileSuccess, RepeatWhileSuccess, "Repeat while Success");
/// Ticks the child and always gives Running.
SL_BEHAVIOR_DECORATION(NodeDecoratorRunning, Running, "Always Running");
/// Running stays Running; anything else becomes Success.
SL_BEHAVIOR_DECORATION(NodeDecoratorSuccess, Success, "Always Success");
#undef SL_BEHAVIOR_DECORATION

/// Runs the child `count` times (Running meanwhile), then gives Success; `count` <= 0 repeats for
/// ever.
class NodeDecoratorRepeater : public NodeIDecorator {
public:
    static constexpr const char* NAME = "Repeater";
    int count = 0;
    const char* GetName() const override { return NAME; }
    Kind GetKind() const override { return Kind::Repeater; }
};

}  // namespace Storyloom::Behavior
