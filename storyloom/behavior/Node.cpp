/*
 * Makes the behaviour-graph nodes, their decorations and their enums known to the type registry
 * under fixed string names, and turns a tick result into text. The registrars are namespace-scope
 * constants, so they do their work during static initialisation and nobody calls them. Each type
 * registrar names its base type as well as its own, which gives the registry the same tree as the
 * C++ classes. Nothing here ticks a node; the summaries only describe rules that are carried out
 * elsewhere.
 */
#include "storyloom/behavior/Node.h"

#include "platform/reflect/TypeRegistry.h"
#include "storyloom/behavior/BehaviorGraph.h"
#include "storyloom/core/actions/IActionsList.h"
#include "storyloom/core/actions/ICondition.h"

namespace Storyloom::Behavior {

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a result is added. The texts match those registered in kReturn; change both together.
const char* ToString(Node::Return value) {
    switch (value) {
        case Node::Return::None:
            return "None";
        case Node::Return::Fail:
            return "Fail";
        case Node::Return::Success:
            return "Success";
        case Node::Return::Running:
            return "Running";
    }
    // Reached when the value is none of the four enumerators, such as a cast from 7, so the caller
    // still gets a valid string and not a null pointer.
    return "None";
}

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

const EnumRegistrar<Node::Return> kReturn("Storyloom.Behavior.Node.Return",
                                          {{"None", Node::Return::None},
                                           {"Fail", Node::Return::Fail},
                                           {"Success", Node::Return::Success},
                                           {"Running", Node::Return::Running}});
// The string is spelled exactly like the enumerator; renaming one without the other would set the
// code and the registered name apart.
const EnumRegistrar<Node::ConditionMode> kConditionMode(
    "Storyloom.Behavior.Node.ConditionMode", {{"FailImmidiatelly", Node::ConditionMode::FailImmidiatelly},
                                              {"AllowToComplete", Node::ConditionMode::AllowToComplete}});
const EnumRegistrar<NodeComposite::Composite> kComposite(
    "Storyloom.Behavior.NodeComposite.Composite",
    {{"Selector", NodeComposite::Composite::Selector},
     {"Sequence", NodeComposite::Composite::Sequence},
     {"RandomSelector", NodeComposite::Composite::RandomSelector},
     {"RandomSequence", NodeComposite::Composite::RandomSequence},
     {"Parallel", NodeComposite::Composite::Parallel}});

// The guard, action, output and mode fields are registered once on the base. The derived node
// types below name Node as their base and list just what they add, which is nothing for the root
// and the task.
const TypeRegistrar<Node, Engine::Component> kNode("Storyloom.Behavior.Node", [](auto& t) {
    t.Summary("Base of the nodes of a behaviour graph: a guard, actions and the children in order.");
    t.Field("useConditionsList", &Node::useConditionsList);
    t.Field("templateConditionsList", &Node::templateConditionsList);
    t.Field("useActionsList", &Node::useActionsList);
    t.Field("templateActionsList", &Node::templateActionsList);
    t.Field("outputs", &Node::outputs);
    t.Field("mode", &Node::mode);
});
const TypeRegistrar<NodeRoot, Node> kNodeRoot("Storyloom.Behavior.NodeRoot", [](auto& t) {
    t.Summary("Entry of a behaviour graph: ticks its only child.");
});
const TypeRegistrar<NodeComposite, Node> kNodeComposite("Storyloom.Behavior.NodeComposite", [](auto& t) {
    t.Summary("Ticks its children as a selector, a sequence, their random forms or in parallel.");
    t.Field("composite", &NodeComposite::composite);
});
const TypeRegistrar<NodeDecorator, Node> kNodeDecorator("Storyloom.Behavior.NodeDecorator", [](auto& t) {
    t.Summary("Changes its single child's result as its decoration says.");
    t.Field("decorator", &NodeDecorator::decorator);
});
const TypeRegistrar<NodeTask, Node> kNodeTask("Storyloom.Behavior.NodeTask", [](auto& t) {
    t.Summary("Runs a copy of its action list; succeeds once the copy has finished.");
});
const TypeRegistrar<NodeBehaviorGraph, Node> kNodeBehaviorGraph(
    "Storyloom.Behavior.NodeBehaviorGraph", [](auto& t) {
        t.Summary("Runs another behaviour graph as a sub-tree.");
        t.Field("behaviorGraph", &NodeBehaviorGraph::behaviorGraph);
    });

// This type has a pure virtual GetKind, so no object can be exactly a NodeIDecorator; it is
// registered as the common base of the decorations below.
const TypeRegistrar<NodeIDecorator, Engine::Component> kNodeIDecorator(
    "Storyloom.Behavior.NodeIDecorator",
    [](auto& t) { t.Summary("Base of the decorations a decorator node applies to its child."); });
const TypeRegistrar<NodeDecoratorFail, NodeIDecorator> kFail(
    "Storyloom.Behavior.NodeDecoratorFail",
    [](auto& t) { t.Summary("Always Fail: Running stays Running, anything else becomes Fail."); });
const TypeRegistrar<NodeDecoratorInvert, NodeIDecorator> kInvert(
    "Storyloom.Behavior.NodeDecoratorInvert",
    [](auto& t) { t.Summary("Invert: Fail and Success swap; Running and None stay."); });
// The kept result is not a field here: the component is designer data shared by all characters, so
// run-time state has no place in it.
const TypeRegistrar<NodeDecoratorOnce, NodeIDecorator> kOnce(
    "Storyloom.Behavior.NodeDecoratorOnce", [](auto& t) {
        t.Summary("Just Once: the child's first completed result, kept until the states are reset.");
    });
const TypeRegistrar<NodeDecoratorRepeatWhileFail, NodeIDecorator> kWhileFail(
    "Storyloom.Behavior.NodeDecoratorRepeatWhileFail",
    [](auto& t) { t.Summary("Repeat while Fail: runs the child again after each Fail; Success ends it."); });
const TypeRegistrar<NodeDecoratorRepeatWhileSuccess, NodeIDecorator> kWhileSuccess(
    "Storyloom.Behavior.NodeDecoratorRepeatWhileSuccess", [](auto& t) {
        t.Summary("Repeat while Success: runs the child again after each Success; Fail ends it.");
    });
// The one decoration with a setting. No minimum is given for count because zero and negative
// values have a meaning, and zero is also the default, so a Repeater left as it is repeats for
// ever.
const TypeRegistrar<NodeDecoratorRepeater, NodeIDecorator> kRepeater(
    "Storyloom.Behavior.NodeDecoratorRepeater", [](auto& t) {
        t.Summary("Repeater: runs the child count times, then succeeds; count 0 or less repeats for ever.");
        t.Field("count", &NodeDecoratorRepeater::count);
    });
const TypeRegistrar<NodeDecoratorRunning, NodeIDecorator> kRunning(
    "Storyloom.Behavior.NodeDecoratorRunning",
    [](auto& t) { t.Summary("Always Running: ticks the child and gives Running."); });
const TypeRegistrar<NodeDecoratorSuccess, NodeIDecorator> kSuccess(
    "Storyloom.Behavior.NodeDecoratorSuccess",
    [](auto& t) { t.Summary("Always Success: Running stays Running, anything else becomes Success."); });
}  // namespace

}  // namespace Storyloom::Behavior
