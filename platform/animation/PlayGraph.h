#pragma once
/// A play graph: named nodes that play clips or state machines and mixers that blend them, whose
/// output drives an animator's pose. Graphs are made by the World's AnimationSystem
/// (`AnimationSystem::Of(world).CreateGraph("Character Graph")`), advanced by game time once per
/// frame while playing, and live until `Destroy()`; hold them by `Ref<PlayGraph>`.
///
/// Nodes:
///   - controller player: runs an AnimatorController (its own parameters and layers);
///   - clip player: plays a clip; `time`, `duration` (the clip's length, or unbounded for a
///     looping clip) and `speed`; done once time ≥ duration;
///   - mixer: adds its inputs, each scaled by its input weight (one input: a pass-through);
///   - layer mixer: input 0 is the base; each further input overrides the body parts its mask
///     lets through by its input weight.
/// A node feeds one input of one other node at most; a connection that would close a loop is
/// refused. Nodes are named by `PlayNode` handles, which read as invalid once destroyed.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/animation/AvatarMask.h"
#include "platform/animation/ClipSample.h"
#include "platform/animation/ControllerPlayback.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Result.h"

namespace Engine {

class Animator;

struct PlayNode {
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0: no node
    bool IsNull() const { return generation == 0; }
    friend bool operator==(const PlayNode&, const PlayNode&) = default;
};

enum class PlayNodeKind { ControllerPlayer, ClipPlayer, Mixer, LayerMixer };

class PlayGraph : public Object {
public:
    static constexpr double kUnbounded = std::numeric_limits<double>::infinity();

    explicit PlayGraph(std::string name);
    ~PlayGraph() override;
    std::string Name() const override { return name_; }
    std::string LogName() const override { return "play graph \"" + name_ + "\""; }

    PlayNode CreateControllerPlayer(std::shared_ptr<AnimatorController> controller);
    PlayNode CreateClipPlayer(std::shared_ptr<AnimationClip> clip);
    PlayNode CreateMixer(int inputCount = 1);
    PlayNode CreateLayerMixer(int inputCount = 2);
    /// Disconnects the node from everything and frees it; its handle reads as invalid after.
    void DestroyNode(PlayNode node);
    bool IsValid(PlayNode node) const;
    PlayNodeKind Kind(PlayNode node) const;

    /// Feeds `source` into input `input` of `destination`, with an input weight. Fails (and
    /// changes nothing) for an invalid node, an input out of range or taken, a source that feeds
    /// another node already, or a loop.
    Result<void> Connect(PlayNode source, PlayNode destination, int input, float weight = 1.0f);
    /// Empties input `input` of `destination` (its weight stays).
    void Disconnect(PlayNode destination, int input);
    int InputCount(PlayNode node) const;
    /// Mixers only: more inputs are added empty, fewer drop the last ones.
    void SetInputCount(PlayNode node, int count);
    PlayNode Input(PlayNode node, int input) const;
    /// The node this one feeds, or a null handle.
    PlayNode Output(PlayNode node) const;
    void SetInputWeight(PlayNode node, int input, float weight);
    float InputWeight(PlayNode node, int input) const;
    /// Layer mixers: the mask of one input (null: the whole body).
    void SetLayerMask(PlayNode node, int input, std::shared_ptr<AvatarMask> mask);

    // Players (clip and controller players; on mixers these do nothing and read 0). Setting a
    // controller player's time puts the current state of each of its layers at that time.
    void SetTime(PlayNode node, double seconds);
    double Time(PlayNode node) const;
    void SetDuration(PlayNode node, double seconds);
    double Duration(PlayNode node) const;
    void SetSpeed(PlayNode node, double speed);
    double Speed(PlayNode node) const;
    /// Time has reached the duration.
    bool IsDone(PlayNode node) const;
    /// The running state machine of a controller player, or null.
    ControllerPlayback* Controller(PlayNode node);

    /// Routes `root`'s result to `animator`, which then plays this graph instead of its own
    /// state machine (its parameter calls reach the first controller player below the root).
    void SetOutput(PlayNode root, Animator* animator);
    PlayNode OutputRoot() const { return root_; }
    Animator* OutputAnimator() const;

    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    /// Frees the graph at the end of the frame; every Ref to it reads null at once.
    void Destroy();

    /// Advances every player by `dt` seconds times its speed (the AnimationSystem does this once
    /// per frame while the graph plays).
    void Advance(float dt);
    /// Appends the clips below `node` with their weights (see the top of this file).
    void Collect(PlayNode node, const BodyWeights& scale, std::vector<ClipSample>& out) const;
    /// The first controller player reached from `node`, depth first, lower inputs first.
    ControllerPlayback* FirstController(PlayNode node);
    /// FirstController of the output root, found again only after a connection changed (the
    /// animator's parameter calls ask it many times a frame).
    ControllerPlayback* OutputController();

private:
    struct Slot {
        uint32_t source = 0;  ///< node index + 1; 0: empty
        float weight = 1.0f;
        std::shared_ptr<AvatarMask> mask;
        BodyWeights maskWeights = UniformWeights(1.0f);
    };
    struct Node {
        uint32_t generation = 0;
        bool live = false;
        PlayNodeKind kind = PlayNodeKind::Mixer;
        std::vector<Slot> inputs;
        uint32_t output = 0;  ///< node index + 1; 0: none
        /// A mixer whose one input, at weight 1, is connected passes its source through
        /// unchanged: the source's index + 1, so that collecting a chain of them reads no inputs.
        uint32_t passTo = 0;
        std::shared_ptr<AnimationClip> clip;
        std::unique_ptr<ControllerPlayback> controller;
        double time = 0.0, previous = 0.0, duration = kUnbounded, speed = 1.0;
        bool fresh = true;
    };
    PlayNode Add(PlayNodeKind kind, int inputs);
    Node* Get(PlayNode node);
    const Node* Get(PlayNode node) const;
    bool Reaches(uint32_t from, uint32_t target) const;
    void UpdatePass(Node& n);
    uint32_t PastPassThroughs(uint32_t index) const;
    void CollectIndex(uint32_t index, const BodyWeights& scale, std::vector<ClipSample>& out) const;

    std::string name_;
    std::vector<Node> nodes_;
    std::vector<uint32_t> free_;
    PlayNode root_;
    uint64_t topology_ = 1;  ///< counts changes of connections, nodes and the root
    uint64_t cachedTopology_ = 0;
    ControllerPlayback* cachedController_ = nullptr;
    // The first node below the root that is not a pass-through, found again only after the
    // topology changed: collecting the output each frame then reads one node.
    mutable uint64_t startTopology_ = 0;
    mutable uint32_t startIndex_ = 0;
    Ref<Animator> output_;
    bool playing_ = false;
};

}  // namespace Engine
