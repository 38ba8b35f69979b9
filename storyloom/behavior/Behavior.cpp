/*
 * Runs a behaviour graph over a flat array of nodes, keeping all running state in the component
 * and none in the shared graph layout. Each Update that is due calls Execute, which matches the
 * state arrays to the layout, clears them if a restart is pending, and lets a Ticker walk the tree
 * from node 0. A node's result is stored after its children have run, so during a tick its stored
 * state is still last tick's. Task nodes copy their action list, start the copy a frame later and
 * count as done once it has gone. The final result then decides whether the graph stops or starts
 * over.
 */
#include "storyloom/behavior/Behavior.h"

#include <algorithm>
#include <random>

#include "platform/assets/Instantiate.h"
#include "platform/core/Check.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/ICondition.h"
#include "storyloom/core/services/RoutinesManager.h"

namespace Storyloom::Behavior {

namespace {

using Kind = FlatNode::Kind;
using Return = Node::Return;

// Returns a reference to one shared empty set, so callers can pass it on without building a
// temporary for each check or task.
const Engine::Parameters& NoParameters() {
    static const Engine::Parameters empty;
    return empty;
}

/// Where the running copies of tasks live: a holder in the persistent area, out of the scenes'
/// hierarchies, one per World.
struct CopyHolder {
    Engine::Ref<Engine::SceneObject> object;
};

// Gives the Transform under which task copies are made, or null when no World lives. The holder
// object is made on first use and again if it has since been destroyed, so callers should not keep
// the pointer between frames.
Engine::Transform* CopiesParent() {
    Engine::World* world = Engine::World::Current();
    if (!world) return nullptr;
    CopyHolder& slot = world->Local<CopyHolder>();
    if (!slot.object)
        slot.object = Engine::Ref<Engine::SceneObject>(
            world->CreateObjectInScene("Behavior task copies", world->PersistentScene()));
    return &slot.object->GetTransform();
}

// None and Running both count as not completed, which matters to Once, Repeater and the random
// selector.
bool Completed(Return r) {
    return r == Return::Fail || r == Return::Success;
}

/// Runs the copy one frame after the task made it, if the task still waits for this very copy.
Engine::Routine RunCopyNextFrame(Engine::Ref<Behavior> behavior, uint32_t node,
                                 Engine::Ref<Core::Actions> copy, Engine::Ref<Engine::SceneObject> invoker) {
    // The wait is needed for the check below as well: Ticker::Execute writes Running only after
    // StartCopy has returned, so a check made at once would still see the task's old state.
    co_yield nullptr;
    Core::Actions* actions = copy.Get();
    if (!actions) co_return;
    Behavior* owner = behavior.Get();
    // Both tests are needed. A task that was aborted and started again is Running once more, but
    // its slot then holds a newer copy, and only the comparison of copies tells the two apart.
    if (!owner || owner->GetState(node) != Return::Running || owner->GetActions(node) != actions) {
        // The task has left this copy (aborted, reset or gone) before it started: it never runs.
        if (Engine::SceneObject* object = actions->GetSceneObject()) actions->GetWorld().Destroy(object);
        co_return;
    }
    // The invoker may have been destroyed during the wait; Get() then hands null to Execute.
    actions->Execute(invoker.Get(), NoParameters());
}

}  // namespace

/// One tick over the flat layout. `kTraced` compiles the form that records node changes; the
/// other form has no trace code in it at all.
struct Behavior::Ticker {
    // The pointers below lead straight into the Behavior's vectors, so a Ticker lives for one tick
    // only and nothing may resize those vectors meanwhile. Create it after EnsureState.
    Behavior& behavior;
    const GraphLayout& graph;
    Engine::SceneObject* invoker;
    uint8_t* states;
    uint8_t* kept;
    uint8_t* hasOrder;
    int32_t* passes;
    int32_t* orders;
    Engine::Ref<Core::Actions>* copies;
    // A run-time twin of kTraced, for SetNone: aborts and resets are not templates but must record
    // their changes too.
    bool tracing = false;
    /// The node whose guard failed last, and the condition that did not hold (traced form).
    uint32_t failedGuardNode = UINT32_MAX;
    std::string failedCondition;

    // Splits two vectors into five arrays: bytes_ holds node states, then kept results, then order
    // flags; ints_ holds pass counts, then shuffled orders. The offsets are those EnsureState
    // computed.
    Ticker(Behavior& b, Engine::SceneObject* who)
        : behavior(b),
          graph(*b.layout_),
          invoker(who),
          states(b.bytes_.data()),
          kept(b.bytes_.data() + b.keptOffset_),
          hasOrder(b.bytes_.data() + b.flagOffset_),
          passes(b.ints_.data()),
          orders(b.ints_.data() + b.orderOffset_),
          copies(b.copies_.data()) {}

    Return State(uint32_t i) const { return static_cast<Return>(states[i]); }

    void Record(uint32_t i, Return from, Return to) {
        Engine::World* world = Engine::World::Current();
        if (!world) return;
        // A match means that this node's own guard caused the change, so the record also names the
        // condition that failed.
        if (failedGuardNode == i) {
            world->GetTrace().Emit("behaviorNode", &behavior,
                                   {{"node", Engine::Value(graph.names[i])},
                                    {"from", Engine::Value(ToString(from))},
                                    {"to", Engine::Value(ToString(to))},
                                    {"guard", Engine::Value(failedCondition)}});
        } else {
            world->GetTrace().Emit("behaviorNode", &behavior,
                                   {{"node", Engine::Value(graph.names[i])},
                                    {"from", Engine::Value(ToString(from))},
                                    {"to", Engine::Value(ToString(to))}});
        }
    }

    template <bool kTraced>
    Return Execute(uint32_t i) {
        if constexpr (kTraced) {
            // Read before Update, because a failing guard can abort the node inside Update and set
            // its stored state to None.
            const Return from = State(i);
            const Return to = Update<kTraced>(i);
            states[i] = static_cast<uint8_t>(to);
            if (from != to) Record(i, from, to);
            // Cleared once recorded, so that a later change of the same node does not name an old
            // guard.
            if (failedGuardNode == i) failedGuardNode = UINT32_MAX;
            return to;
        } else {
            const Return to = Update<kTraced>(i);
            states[i] = static_cast<uint8_t>(to);
            return to;
        }
    }

    // Tells whether the node may run. A node without a guard, or whose list is gone, may. In
    // AllowToComplete mode a node that was Running after the last tick is not asked again, so its
    // conditions only decide whether it starts.
    template <bool kTraced>
    bool Guard(uint32_t i) {
        const FlatNode& n = graph.nodes[i];
        if (!n.guarded) return true;
        if (n.mode == Node::ConditionMode::AllowToComplete && State(i) == Return::Running) return true;
        Core::IConditionsList* list = n.guard.Get();
        if (!list) return true;
        if constexpr (!kTraced) {
            return list->Check(invoker, NoParameters());
        } else {
            // The list's own rule (in order, stopping at the first that fails, null entries
            // true), walked here so that the failing condition can be named.
            for (const Engine::Ref<Core::ICondition>& entry : list->conditions) {
                Core::ICondition* condition = entry.Get();
                if (condition && !condition->Check(invoker, NoParameters())) {
                    failedGuardNode = i;
                    failedCondition = condition->TypeName();
                    return false;
                }
            }
            return true;
        }
    }

    // Returns the child order of a random composite, shuffling only when none is in force. For
    // these nodes `slot` is the start of their stretch in the order pool and `count` is the index
    // of their flag, not a number of children.
    const int32_t* Order(uint32_t i) {
        const FlatNode& n = graph.nodes[i];
        int32_t* order = orders + n.slot;
        if (!hasOrder[n.count]) {
            Shuffle(order, n.childCount);
            hasOrder[n.count] = 1;
        }
        return order;
    }

    // Fills in 0 to length - 1, then shuffles from the back, swapping each place with a random one
    // at or before it. Drawing from the World's generator makes the order follow its seed. Without
    // a World the order stays ascending.
    static void Shuffle(int32_t* order, uint32_t length) {
        for (uint32_t k = 0; k < length; ++k) order[k] = static_cast<int32_t>(k);
        Engine::World* world = Engine::World::Current();
        if (!world) return;
        // The test comes before the decrement: length 3 gives k = 2, then 1, while lengths 0 and 1
        // never enter the loop.
        for (uint32_t k = length; k-- > 1;) {
            const int r = std::uniform_int_distribution<int>(0, static_cast<int>(k))(world->Random());
            std::swap(order[k], order[r]);
        }
    }

    template <bool kTraced>
    Return ChildResult(const FlatNode& n) {
        return n.singleChild ? Execute<kTraced>(graph.children[n.firstChild]) : Return::Fail;
    }

    template <bool kTraced>
    Return Update(uint32_t i) {
        const FlatNode& n = graph.nodes[i];
        switch (n.kind) {
            case Kind::Root:
                // A root with no child gives None, which Behavior::Execute treats as neither
                // success nor failure, so the behaviour keeps ticking.
                return n.singleChild ? Execute<kTraced>(graph.children[n.firstChild]) : Return::None;

            case Kind::Selector:
            case Kind::RandomSelector: {
                if (!Guard<kTraced>(i)) return Return::Fail;
                const uint32_t* children = graph.children.data() + n.firstChild;
                const bool random = n.kind == Kind::RandomSelector;
                const int32_t* order = random ? Order(i) : nullptr;
                // This start value is what a selector without children returns.
                Return result = Return::Success;
                bool decided = false;
                for (uint32_t k = 0; k < n.childCount; ++k) {
                    const uint32_t child = children[random ? static_cast<uint32_t>(order[k]) : k];
                    // Once a child has succeeded or is running, the later ones are aborted instead
                    // of run. If A fails, B is Running and C was Running from an earlier tick, C
                    // is stopped now and the selector returns Running.
                    if (decided) {
                        Abort(child);
                        continue;
                    }
                    result = Execute<kTraced>(child);
                    decided = result == Return::Success || result == Return::Running;
                }
                // While the result is Running the order must stay, or the next tick would visit
                // the children in another order and could abort the one at work.
                if (random && Completed(result)) hasOrder[n.count] = 0;
                return result;
            }

            case Kind::Sequence:
            case Kind::RandomSequence: {
                if (!Guard<kTraced>(i)) return Return::Fail;
                const uint32_t* children = graph.children.data() + n.firstChild;
                const bool random = n.kind == Kind::RandomSequence;
                const int32_t* order = random ? Order(i) : nullptr;
                Return result = Return::Success;
                // Every tick starts again from the first child. A task that has already succeeded
                // answers Success from its stored state, so it is passed over without running
                // twice, though its guard is checked again.
                for (uint32_t k = 0; k < n.childCount; ++k) {
                    const uint32_t child = children[random ? static_cast<uint32_t>(order[k]) : k];
                    const Return r = Execute<kTraced>(child);
                    if (r == Return::Running) return Return::Running;
                    if (r == Return::Fail) {
                        // Starts at k, so the failed child is set back to None along with those
                        // after it. Children before k keep their states.
                        for (uint32_t later = k; later < n.childCount; ++later)
                            Abort(children[random ? static_cast<uint32_t>(order[later]) : later]);
                        result = Return::Fail;
                        break;
                    }
                }
                // Reached only on success or failure, since Running returned above; the next run
                // therefore gets a new order, while an unfinished one keeps its own.
                if (random) hasOrder[n.count] = 0;
                return result;
            }

            case Kind::Parallel: {
                if (!Guard<kTraced>(i)) return Return::Fail;
                if (n.childCount == 0) return Return::Success;
                const uint32_t* children = graph.children.data() + n.firstChild;
                uint32_t successes = 0, fails = 0;
                for (uint32_t k = 0; k < n.childCount; ++k) {
                    const Return r = Execute<kTraced>(children[k]);
                    successes += r == Return::Success;
                    fails += r == Return::Fail;
                }
                // All children must complete before the node does, and then one success is enough.
                // With three children, two fails and one Running give 2 < 3, so Running; if the
                // last then succeeds, the result is Success.
                if (successes + fails < n.childCount) return Return::Running;
                return successes > 0 ? Return::Success : Return::Fail;
            }

            case Kind::Decorator:
                return Decorate<kTraced>(i, n);

            case Kind::Task:
                return Task<kTraced>(i, n);

            case Kind::SubGraph: {
                if (!Guard<kTraced>(i)) {
                    // Aborting stops the copies still at work below; without it they would go on
                    // after the subgraph had failed. Execute then writes Fail over the None that
                    // Abort leaves here.
                    if (State(i) == Return::Running) Abort(i);
                    return Return::Fail;
                }
                // A graph without a root succeeds, as a whole graph does.
                return n.singleChild ? Execute<kTraced>(graph.children[n.firstChild]) : Return::Success;
            }

            case Kind::Fail:
                return Return::Fail;
        }
        return Return::Fail;
    }

    // Turns the child's result into the decorator's own. A missing child counts as Fail. The loops
    // answer Running even on the tick their child completes, so a new round begins on the next
    // tick at the earliest.
    template <bool kTraced>
    Return Decorate(uint32_t i, const FlatNode& n) {
        using D = NodeIDecorator::Kind;
        int32_t& passCount = passes[n.counter];
        switch (n.decoration) {
            case D::Fail:
                return ChildResult<kTraced>(n) == Return::Running ? Return::Running : Return::Fail;
            case D::Invert: {
                const Return r = ChildResult<kTraced>(n);
                return r == Return::Fail ? Return::Success : r == Return::Success ? Return::Fail : r;
            }
            case D::Once: {
                // After the first completed pass the child is no longer run and its result is
                // repeated. If it failed on tick 1, this returns Fail on every later tick, until
                // an outer reset sets the pass count back to 0.
                if (passCount > 0) return static_cast<Return>(kept[n.counter]);
                const Return r = ChildResult<kTraced>(n);
                if (!Completed(r)) return Return::Running;
                ++passCount;
                kept[n.counter] = static_cast<uint8_t>(r);
                return r;
            }
            case D::RepeatWhileFail: {
                // The stored state acts as a latch: once the loop has ended in Success it stays
                // so, without running the child, until something resets this node.
                if (State(i) == Return::Success) return Return::Success;
                const Return r = ChildResult<kTraced>(n);
                if (r == Return::Success) return Return::Success;
                // This also sets the node itself to None, but Execute stores the returned Running
                // over it.
                if (r == Return::Fail) ResetBelow(i);
                return Return::Running;
            }
            case D::RepeatWhileSuccess: {
                if (State(i) == Return::Fail) return Return::Fail;
                const Return r = ChildResult<kTraced>(n);
                if (r == Return::Fail) return Return::Fail;
                if (r == Return::Success) ResetBelow(i);
                return Return::Running;
            }
            case D::Repeater: {
                // A count of 0 or less repeats without end. With a count of 2, the child's second
                // completion raises passCount to 2 and still returns Running; the tick after that
                // returns Success without running the child.
                if (n.count > 0 && passCount >= n.count) return Return::Success;
                if (Completed(ChildResult<kTraced>(n))) {
                    ++passCount;
                    ResetBelow(i);
                }
                return Return::Running;
            }
            case D::Running:
                // The child runs on every tick and its result is dropped. Nothing is reset here,
                // so a finished task below is not started again.
                ChildResult<kTraced>(n);
                return Return::Running;
            case D::Success:
                return ChildResult<kTraced>(n) == Return::Running ? Return::Running : Return::Success;
        }
        return Return::Fail;
    }

    template <bool kTraced>
    Return Task(uint32_t i, const FlatNode& n) {
        // The guard comes before the look at the copy, so a task in the other condition modes is
        // stopped in mid-run when its conditions cease to hold.
        if (!Guard<kTraced>(i)) {
            if (State(i) == Return::Running) Abort(i);
            return Return::Fail;
        }
        if (!n.runsActions) return Return::Success;
        Engine::Ref<Core::Actions>& copy = copies[n.slot];
        // Goes by the copy rather than the stored state, because ResetBelow sets a task to None
        // but leaves its copy at work. Such a task picks its copy up again instead of starting a
        // second one.
        if (copy) return Return::Running;
        // No live copy: a Running task's copy has finished (and destroyed itself).
        if (State(i) == Return::Running || State(i) == Return::Success) return Return::Success;
        // Only None and Fail get this far, so a task that could not start tries again the next
        // time it is ticked.
        return StartCopy(i, n) ? Return::Running : Return::Fail;
    }

    /// Copies the task's template at the invoker's place and has it run on the next frame.
    bool StartCopy(uint32_t i, const FlatNode& n) {
        Core::IActionsList* list = n.actions.Get();
        Engine::SceneObject* source = list ? list->GetSceneObject() : nullptr;
        Engine::Transform* parent = CopiesParent();
        SL_CHECK_V(source && parent, false,
                   "Behavior: task " + graph.names[i] + " has lost its action list; the task fails",
                   &behavior);
        // The template itself is never run, only its copy.
        Engine::SceneObject* copy = Engine::Instantiate(*source, parent);
        SL_CHECK_V(copy, false,
                   "Behavior: task " + graph.names[i] + " could not copy its actions; the task fails",
                   &behavior);
        if (invoker)
            copy->GetTransform().SetPositionAndRotation(invoker->GetTransform().Position(),
                                                        invoker->GetTransform().Rotation());
        Core::Actions* actions = copy->GetComponent<Core::Actions>();
        if (!actions) {
            // A list without its Actions still runs: the copy gets one.
            actions = copy->AddComponent<Core::Actions>();
            if (actions) {
                // Takes the list found on the copy, not the template's, so that the actions run
                // belong to the copy.
                if (Core::IActionsList* copied = copy->GetComponent<Core::IActionsList>())
                    actions->actionsList = Engine::Ref<Core::IActionsList>(copied);
            }
        }
        SL_CHECK_V(actions, false,
                   "Behavior: task " + graph.names[i] + " could not run its actions; the task fails",
                   &behavior);
        // The task sees its copy finish by its disappearance, so the copy always goes when done.
        actions->destroyAfterFinishing = true;
        // The slot must be filled before the routine is handed over, as RunCopyNextFrame compares
        // its copy with this one.
        copies[n.slot] = Engine::Ref<Core::Actions>(actions);
        Core::RoutinesManager::Run(RunCopyNextFrame(Engine::Ref<Behavior>(&behavior), i, copies[n.slot],
                                                    Engine::Ref<Engine::SceneObject>(invoker)));
        return true;
    }

    // Relies on Return::None being 0, as do the zero fills in EnsureState and ClearStates.
    void SetNone(uint32_t i) {
        if (tracing && states[i] != 0) Record(i, State(i), Return::None);
        states[i] = 0;
    }

    // Stops the node and everything below it that has a state. It goes no deeper at a node that is
    // None, so a copy under such a node is not reached.
    void Abort(uint32_t i) {
        const FlatNode& n = graph.nodes[i];
        if (State(i) == Return::None) return;
        // Done here because setting the state alone would leave the copy running.
        if (n.kind == Kind::Task) behavior.StopActions(i);
        SetNone(i);
        const uint32_t* children = graph.children.data() + n.firstChild;
        for (uint32_t k = 0; k < n.childCount; ++k) Abort(children[k]);
    }

    /// ResetOutputStates from node `i` (which keeps its pass count): the whole subtree below
    /// starts again from None; running copies below go on.
    void ResetBelow(uint32_t i) {
        const FlatNode& n = graph.nodes[i];
        // A subtree fills the unbroken range from i up to, not including, `end`, so no recursion
        // is needed. Its pass counters are just as contiguous, and a decorator's own comes first,
        // hence the + 1 below that spares it.
        for (uint32_t j = i; j < n.end; ++j) SetNone(j);
        for (uint32_t c = n.counter + (n.kind == Kind::Decorator ? 1 : 0); c < n.counterEnd; ++c)
            passes[c] = 0;
    }
};

// Lets a caller build the state arrays ahead of the first tick, which would otherwise do it.
void Behavior::PrepareState() {
    if (!behaviorGraph) return;
    EnsureState();
}

// Fits the state arrays to the graph's present layout; the caller must have checked behaviorGraph.
// A different layout object discards all progress, since node indices no longer mean the same.
// Holding the layout by shared pointer keeps it alive while the arrays depend on it.
void Behavior::EnsureState() {
    const std::shared_ptr<const GraphLayout>& layout = behaviorGraph->Layout();
    if (layout_ == layout) return;
    behaviorGraph->ReportProblems();
    layout_ = layout;
    const uint32_t nodes = static_cast<uint32_t>(layout->nodes.size());
    // With 5 nodes, 2 counters and 1 random composite, bytes_ has states at 0 to 4, kept results
    // at 5 and 6 and the flag at 7. In ints_, the pass counts take 0 and 1 and the orders start at
    // 2.
    keptOffset_ = nodes;
    flagOffset_ = keptOffset_ + layout->counters;
    orderOffset_ = layout->counters;
    bytes_.assign(flagOffset_ + layout->randomComposites, 0);
    ints_.assign(orderOffset_ + layout->randomPool, 0);
    copies_.assign(layout->tasks, Engine::Ref<Core::Actions>());
}

// Puts every node back to None and forgets all orders and pass counts. Copies are only let go of,
// not stopped: one already running goes on to its end, and one still waiting is destroyed by
// RunCopyNextFrame.
void Behavior::ClearStates() {
    std::fill(bytes_.begin(), bytes_.end(), uint8_t{0});
    std::fill(ints_.begin(), ints_.end(), 0);
    for (Engine::Ref<Core::Actions>& copy : copies_) copy = Engine::Ref<Core::Actions>();
}

// Counts the capacity held by the three vectors, not the size in use.
size_t Behavior::StateBytes() const {
    return bytes_.capacity() + ints_.capacity() * sizeof(int32_t) + copies_.capacity() * sizeof(copies_[0]);
}

void Behavior::Execute() {
    if (!behaviorGraph) return;
    EnsureState();
    // The restart is carried out here rather than in StartExecuting, so the last run's states stay
    // readable until the next tick.
    if (resetStates) {
        ClearStates();
        resetStates = false;
    }
    Engine::World* world = &GetWorld();
    updateTime = world->GetTime().UnscaledTime();
    // A graph with no nodes counts as a success.
    Return r = Return::Success;
    if (!layout_->nodes.empty()) {
        Engine::SceneObject* invoker = GetSceneObject();
        Ticker ticker(*this, invoker);
        if (traceNodes && world->GetTrace().Enabled()) [[unlikely]] {
            ticker.tracing = true;
            r = ticker.Execute<true>(0);
        } else {
            r = ticker.Execute<false>(0);
        }
    }
    if (r == Return::Fail) {
        // Must be cleared first, since StartExecuting does nothing while isExecuting is set. If
        // onComplete does not ask for a repeat, the flag stays false and Update goes idle.
        isExecuting = false;
        if (onComplete == OnComplete::RepeatForever || onComplete == OnComplete::RepeatWhileFail)
            StartExecuting();
    } else if (r == Return::Success) {
        isExecuting = false;
        if (onComplete == OnComplete::RepeatForever || onComplete == OnComplete::RepeatWhileSuccess)
            StartExecuting();
    }
}

// Only marks a new run; the first tick comes from a later Update. A call during a run changes
// nothing, so it does not restart the graph.
void Behavior::StartExecuting() {
    if (!behaviorGraph) {
        isExecuting = false;
        return;
    }
    if (isExecuting) return;
    isExecuting = true;
    resetStates = true;
}

void Behavior::Start() {
    LocalVariables::Start();
    StartExecuting();
}

void Behavior::Update() {
    if (!isExecuting) return;
    if (update == UpdateTime::EveryFrame) {
        Execute();
        return;
    }
    int perSecond = frequency;
    if (perSecond < 1) {
        // The flag limits the warning to once per component; otherwise it would come every frame.
        if (!warnedFrequency_)
            Engine::Log::Warning(
                "Behavior: frequency " + std::to_string(frequency) + " is below 1; it ticks once a second",
                this);
        warnedFrequency_ = true;
        perSecond = 1;
    }
    Engine::World& world = GetWorld();
    // At a frequency of 4, a tick is due once more than 0.25 s have passed since the last. Time
    // missed is not made up: one Update gives one tick at most. Unscaled time keeps the rate
    // independent of the time scale.
    if (world.GetTime().UnscaledTime() > updateTime + 1.0f / static_cast<float>(perSecond)) Execute();
}

// States sit at the front of bytes_, so the node index needs no offset. An unknown node, or a
// Behavior with no layout yet, reads as None.
Node::Return Behavior::GetState(uint32_t node) const {
    return node < (layout_ ? layout_->nodes.size() : 0) ? static_cast<Return>(bytes_[node]) : Return::None;
}

// Builds the arrays first, so a state can be set before the first tick. While resetStates is set,
// though, the next Execute clears what was written here.
void Behavior::SetState(uint32_t node, Return state) {
    if (behaviorGraph) EnsureState();
    if (layout_ && node < layout_->nodes.size()) bytes_[node] = static_cast<uint8_t>(state);
}

int Behavior::GetPassCount(uint32_t node) const {
    // Only a decorator owns the counter that its `counter` names; for other kinds it marks where
    // the counters of the subtree begin.
    if (!layout_ || node >= layout_->nodes.size() || layout_->nodes[node].kind != Kind::Decorator) return 0;
    return ints_[layout_->nodes[node].counter];
}

void Behavior::SetPassCount(uint32_t node, int count) {
    if (behaviorGraph) EnsureState();
    if (layout_ && node < layout_->nodes.size() && layout_->nodes[node].kind == Kind::Decorator)
        ints_[layout_->nodes[node].counter] = count;
}

Core::Actions* Behavior::GetActions(uint32_t node) const {
    if (!layout_ || node >= layout_->nodes.size() || layout_->nodes[node].kind != Kind::Task) return nullptr;
    return copies_[layout_->nodes[node].slot].Get();
}

// Returns a copy of the order the ticks use. If none is in force it is drawn now and kept, so the
// next tick follows the order reported here.
std::vector<int> Behavior::GetRandomIndexes(uint32_t node) {
    if (behaviorGraph) EnsureState();
    if (!layout_ || node >= layout_->nodes.size()) return {};
    const FlatNode& n = layout_->nodes[node];
    if (n.kind != Kind::RandomSelector && n.kind != Kind::RandomSequence) return {};
    int32_t* order = ints_.data() + orderOffset_ + n.slot;
    uint8_t& has = bytes_[flagOffset_ + static_cast<uint32_t>(n.count)];
    if (!has) {
        Ticker::Shuffle(order, n.childCount);
        has = 1;
    }
    return std::vector<int>(order, order + n.childCount);
}

void Behavior::RegenerateRandomIndexes(uint32_t node) {
    if (!layout_ || node >= layout_->nodes.size()) return;
    const FlatNode& n = layout_->nodes[node];
    if (n.kind != Kind::RandomSelector && n.kind != Kind::RandomSequence) return;
    // Dropping the flag makes the call below draw a new order; with the flag set it would return
    // the old one.
    bytes_[flagOffset_ + static_cast<uint32_t>(n.count)] = 0;
    GetRandomIndexes(node);
}

// Stops and destroys a task's copy but leaves the node's state alone. Abort sets that to None
// afterwards; a task left Running with an empty slot would count as finished and succeed on its
// next tick.
void Behavior::StopActions(uint32_t node) {
    if (!layout_ || node >= layout_->nodes.size() || layout_->nodes[node].kind != Kind::Task) return;
    Engine::Ref<Core::Actions>& slot = copies_[layout_->nodes[node].slot];
    if (Core::Actions* actions = slot.Get()) {
        actions->Stop();
        if (Engine::SceneObject* object = actions->GetSceneObject()) GetWorld().Destroy(object);
    }
    // Emptied at once because Destroy is deferred to the end of the frame, and the slot should not
    // name the stopped copy until then.
    slot = Engine::Ref<Core::Actions>();
}

std::vector<int> Behavior::GetRandomIndexArray(int length) {
    // A negative length is taken as 0 and gives an empty result.
    std::vector<int32_t> order(static_cast<size_t>(std::max(length, 0)));
    Ticker::Shuffle(order.data(), static_cast<uint32_t>(order.size()));
    return std::vector<int>(order.begin(), order.end());
}

namespace {
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
// These constants do their work in their constructors, as the program starts; nothing in the code
// refers to them again.
const EnumRegistrar<Behavior::UpdateTime> kUpdateTime("Storyloom.Behavior.Behavior.UpdateTime",
                                                      {{"EveryFrame", Behavior::UpdateTime::EveryFrame},
                                                       {"SetFrequency", Behavior::UpdateTime::SetFrequency}});
const EnumRegistrar<Behavior::OnComplete> kOnComplete(
    "Storyloom.Behavior.Behavior.OnComplete",
    {{"RepeatForever", Behavior::OnComplete::RepeatForever},
     {"RepeatWhileSuccess", Behavior::OnComplete::RepeatWhileSuccess},
     {"RepeatWhileFail", Behavior::OnComplete::RepeatWhileFail},
     {"Stop", Behavior::OnComplete::Stop}});
const TypeRegistrar<Behavior, Variables::LocalVariables> kBehavior(
    "Storyloom.Behavior.Behavior", [](auto& t) {
        t.Summary("Runs a behaviour graph on its character, every frame or at a set frequency.");
        t.Field("behaviorGraph", &Behavior::behaviorGraph);
        t.Field("update", &Behavior::update);
        t.Field("frequency", &Behavior::frequency).Unit("ticks per second");
        t.Field("onComplete", &Behavior::onComplete);
        t.Field("traceNodes", &Behavior::traceNodes);
        t.State("updateTime", &Behavior::updateTime);
        t.State("isExecuting", &Behavior::isExecuting);
        t.State("resetStates", &Behavior::resetStates);
        // Reports settings that the code tolerates at run time: without a graph StartExecuting
        // stays idle, and Update raises a low frequency to 1. Keep the messages in step with that
        // behaviour.
        t.Check([](const Behavior& b, Engine::Problems& out) {
            if (!b.behaviorGraph) out.push_back("behaviorGraph: not set; the behaviour stays idle");
            if (b.update == Behavior::UpdateTime::SetFrequency && b.frequency < 1)
                out.push_back("frequency: " + std::to_string(b.frequency) +
                              " is below 1; it ticks once a second");
            if (b.behaviorGraph)
                for (const std::string& p : b.behaviorGraph->Problems()) out.push_back("behaviorGraph: " + p);
        });
    });
}  // namespace

}  // namespace Storyloom::Behavior
