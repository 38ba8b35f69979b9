// What each node kind gives over ticks, for the results its children give: one letter per frame
// (N None, F Fail, S Success, R Running), read from the real node states of a ticking Behavior.
#include <gtest/gtest.h>

#include "BehaviorFixture.h"

using namespace Storyloom::Behavior;

namespace {

class NodeKinds : public Testing::BehaviorFixture {
protected:
    /// A child made from its code letters: "W" a task running a 0.05 s wait (Running for six frames, then
    /// Success), "N" a sub-graph whose root has no child (None on every tick), anything else a
    /// task whose guard answers from that pattern ("TF": Success, then Fail ...).
    Node* Child(const std::string& code, int k) {
        const std::string name = "C" + std::to_string(k);
        if (code == "W") return Work(name, 0.05f);
        if (code == "N") return SubGraph(name, Graph(nullptr, name + " graph"));
        return Leaf(name, code);
    }
};

struct CompositeCase {
    const char* what;
    NodeComposite::Composite kind;
    std::vector<std::string> children;
    const char* guard;  ///< the composite's own guard pattern, or null
    const char* expected;
};

TEST_F(NodeKinds, CompositesOverTicks) {
    using C = NodeComposite::Composite;
    // The behaviour repeats for ever: a completed tick restarts it with cleared states, and the
    // leaves' patterns go on from visit to visit.
    const CompositeCase cases[] = {
        {"selector without children succeeds", C::Selector, {}, nullptr, "SSS"},
        {"selector: all fail", C::Selector, {"F", "F"}, nullptr, "FFF"},
        {"selector: the first success wins", C::Selector, {"F", "T"}, nullptr, "SSS"},
        {"selector: the first child alternates", C::Selector, {"TF", "T"}, nullptr, "SSSS"},
        {"selector: running child holds it", C::Selector, {"F", "W"}, nullptr, "RRRRRRSR"},
        {"selector: a None child gives None", C::Selector, {"N"}, nullptr, "NNN"},
        {"selector: a failing guard fails", C::Selector, {"T"}, "F", "FFF"},
        {"sequence without children succeeds", C::Sequence, {}, nullptr, "SS"},
        {"sequence: all succeed", C::Sequence, {"T", "T"}, nullptr, "SS"},
        {"sequence: a fail fails it", C::Sequence, {"T", "F"}, nullptr, "FF"},
        {"sequence: a None child is passed over", C::Sequence, {"N", "T"}, nullptr, "SS"},
        {"sequence: running then success", C::Sequence, {"T", "W"}, nullptr, "RRRRRRSR"},
        {"sequence: guard alternates", C::Sequence, {"T"}, "TF", "SFSF"},
        {"parallel without children succeeds", C::Parallel, {}, nullptr, "SS"},
        {"parallel: one success is enough", C::Parallel, {"F", "T"}, nullptr, "SS"},
        {"parallel: all fail", C::Parallel, {"F", "F"}, nullptr, "FF"},
        {"parallel: runs until all complete", C::Parallel, {"F", "W"}, nullptr, "RRRRRRSR"},
        {"parallel: a None child never completes", C::Parallel, {"T", "N"}, nullptr, "RRR"},
        {"random selector: all fail", C::RandomSelector, {"F", "F", "F"}, nullptr, "FFF"},
        {"random selector: one success", C::RandomSelector, {"F", "T", "F"}, nullptr, "SSS"},
        {"random sequence: all succeed", C::RandomSequence, {"T", "T", "T"}, nullptr, "SSS"},
        {"random sequence: one fail", C::RandomSequence, {"T", "F", "T"}, nullptr, "FFF"},
    };
    for (const CompositeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Node*> children;
        for (size_t k = 0; k < c.children.size(); ++k)
            children.push_back(Child(c.children[k], static_cast<int>(k)));
        auto* top = AddNode<NodeComposite>("Top");
        top->composite = c.kind;
        for (Node* child : children) top->outputs.push_back(Engine::Ref<Node>(child));
        if (c.guard) Guard(*top, c.guard);
        Behavior* character = Character("Character", Graph(top));
        EXPECT_EQ(Ticks(*character, "Top", static_cast<int>(std::string(c.expected).size())), c.expected);
        world->Destroy(character->GetSceneObject());
        world->DestroyImmediate(holder);
        holder = Make("Graphs");
    }
}

struct DecoratorCase {
    const char* what;
    std::function<Node*(NodeKinds&, Node*)> decorate;
    const char* child;  ///< code of the child (see Child), or null for none
    const char* expected;
};

template <class D>
std::function<Node*(NodeKinds&, Node*)> With(int count = 0) {
    return [count](NodeKinds& f, Node* child) { return f.template Decorate<D>("Deco", child, count); };
}

TEST_F(NodeKinds, DecorationsOverTicks) {
    // The decorator sits below an Always Running node, so the graph never completes and states
    // persist from tick to tick, as in a character's long-running brain.
    const DecoratorCase cases[] = {
        {"Always Fail: success becomes fail", With<NodeDecoratorFail>(), "T", "FFF"},
        {"Always Fail: running stays running", With<NodeDecoratorFail>(), "W", "RRRRRRFF"},
        {"Invert: fail becomes success", With<NodeDecoratorInvert>(), "F", "SS"},
        {"Invert: success becomes fail", With<NodeDecoratorInvert>(), "T", "FF"},
        {"Invert: running stays", With<NodeDecoratorInvert>(), "W", "RRRRRRFF"},
        {"Invert: None stays", With<NodeDecoratorInvert>(), "N", "NNN"},
        {"Invert: without a child its child result is Fail", With<NodeDecoratorInvert>(), nullptr, "SS"},
        {"Just Once keeps its first result", With<NodeDecoratorOnce>(), "FT", "FFF"},
        {"Just Once waits for the child", With<NodeDecoratorOnce>(), "W", "RRRRRRSS"},
        {"Repeat while Fail until a success", With<NodeDecoratorRepeatWhileFail>(), "FFT", "RRSS"},
        {"Repeat while Success until a fail", With<NodeDecoratorRepeatWhileSuccess>(), "TTF", "RRFF"},
        {"Repeater 2 then success", With<NodeDecoratorRepeater>(2), "T", "RRSS"},
        {"Repeater 0 never completes", With<NodeDecoratorRepeater>(0), "T", "RRRRR"},
        {"Always Running", With<NodeDecoratorRunning>(), "F", "RRR"},
        {"Always Success: fail becomes success", With<NodeDecoratorSuccess>(), "F", "SS"},
        {"Always Success: running stays running", With<NodeDecoratorSuccess>(), "W", "RRRRRRSS"},
        {"a decorator without decoration fails",
         [](NodeKinds& f, Node* child) {
             auto* node = f.AddNode<NodeDecorator>("Deco");
             node->outputs.push_back(Engine::Ref<Node>(child));
             return node;
         },
         "T", "FF"},
    };
    for (const DecoratorCase& c : cases) {
        SCOPED_TRACE(c.what);
        Node* child = c.child ? Child(c.child, 0) : nullptr;
        Node* deco = c.decorate(*this, child);
        Node* keep = Decorate<NodeDecoratorRunning>("Keep", deco);
        Behavior* character = Character("Character", Graph(keep));
        EXPECT_EQ(Ticks(*character, "Deco", static_cast<int>(std::string(c.expected).size())), c.expected);
        world->Destroy(character->GetSceneObject());
        world->DestroyImmediate(holder);
        holder = Make("Graphs");
    }
}

TEST_F(NodeKinds, RootWithoutExactlyOneChildGivesNoneAndNeverCompletes) {
    auto graph = Graph(nullptr);
    Behavior* character = Character("Character", graph, Behavior::OnComplete::Stop);
    EXPECT_EQ(Ticks(*character, "Graph", 3), "NNN");
    EXPECT_TRUE(character->isExecuting);
    EXPECT_EQ(
        graph->Problems(),
        (Engine::Problems{
            "Graph: node Graph (NodeRoot): outputs: a root needs exactly one child; every tick gives None"}));
}

}  // namespace
