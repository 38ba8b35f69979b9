#pragma once
/// The component that runs a behaviour graph on its character: ticks it every frame or at a set
/// frequency (unscaled time, so slowing the game does not slow the ticking) and, when the graph
/// completes, stops or starts again as `onComplete` says. It is also the character's local
/// variable store, which holds the values of the graph's blackboard.
///
/// All of the character's run-time state is here, in one compact block allocated when the graph
/// first runs (and again only when the graph changes): each node's last result, each decorator's
/// pass count and kept result, each random composite's order, each task's running copy. Ticking
/// allocates nothing (task copies aside).
///
/// With `traceNodes` set and the World's trace on, every tick that changes a node's result
/// records "behaviorNode" with the node, its old and new result and, when a guard failed, the
/// condition that did not hold. Off, the tick runs a form compiled without those records.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "storyloom/behavior/BehaviorGraph.h"
#include "storyloom/variables/LocalVariables.h"

namespace Storyloom::Core {
class Actions;
}

namespace Storyloom::Behavior {

class Behavior : public Variables::LocalVariables {
public:
    using Return = Node::Return;
    enum class UpdateTime : uint8_t { EveryFrame = 0, SetFrequency = 1 };
    enum class OnComplete : uint8_t {
        RepeatForever = 0,
        RepeatWhileSuccess = 1,
        RepeatWhileFail = 2,
        Stop = 3
    };

    std::shared_ptr<BehaviorGraph> behaviorGraph;
    UpdateTime update = UpdateTime::EveryFrame;
    /// Ticks per second with SetFrequency; below 1 counts as 1.
    int frequency = 1;
    OnComplete onComplete = OnComplete::RepeatForever;
    /// Records node changes in the World's trace (see above).
    bool traceNodes = false;

    // Run-time state.
    float updateTime = -100;  ///< unscaled time of the last tick
    bool isExecuting = false;
    bool resetStates = false;

    /// Ticks the graph once now; without a graph nothing happens.
    void Execute();
    /// Without a graph: idle. Otherwise, when not executing, starts with cleared states.
    void StartExecuting();
    /// Idle at once; nothing running is stopped.
    void Stop() { isExecuting = false; }
    void Complete() { isExecuting = false; }
    /// All node states are cleared before the next tick.
    void ResetState() { resetStates = true; }

    /// Node states, by the node's place in the graph's layout (`GraphLayout::nodes`). Reading a
    /// node out of range gives None or 0.
    Return GetState(uint32_t node) const;
    void SetState(uint32_t node, Return state);
    int GetPassCount(uint32_t node) const;
    void SetPassCount(uint32_t node, int count);
    /// The running copy of a task's actions (null when none).
    Core::Actions* GetActions(uint32_t node) const;
    /// A random composite's order, made when it has none.
    std::vector<int> GetRandomIndexes(uint32_t node);
    void RegenerateRandomIndexes(uint32_t node);
    /// Stops the task's copy and destroys its object.
    void StopActions(uint32_t node);
    /// 0 .. length-1, shuffled with the World's seeded random numbers.
    static std::vector<int> GetRandomIndexArray(int length);
    /// Bytes of this character's state block (its arrays).
    size_t StateBytes() const;
    /// Makes the state block for the current graph now (it is otherwise made on the first tick).
    void PrepareState();

    void Start() override;
    void Update() override;

    /// The tick itself (Behavior.cpp).
    struct Ticker;

private:
    friend struct Ticker;
    void EnsureState();
    void ClearStates();

    /// The layout the state block was made for (shared, so a rebuilt graph cannot pull it away).
    std::shared_ptr<const GraphLayout> layout_;
    std::vector<uint8_t> bytes_;  ///< node states, then kept results, then random orders' flags
    std::vector<int32_t> ints_;   ///< pass counts, then random orders
    std::vector<Engine::Ref<Core::Actions>> copies_;
    uint32_t keptOffset_ = 0, flagOffset_ = 0, orderOffset_ = 0;
    bool warnedFrequency_ = false;
};

}  // namespace Storyloom::Behavior
