/*
 * Keeps a tree of animation nodes in one array, steps the players' clocks and flattens the tree
 * into weighted clip samples for an animator. Callers hold an index with a generation, checked
 * through Get, while links inside the tree are bare indices plus one, stored at both ends, so an
 * edit has to update source and output together. Advance runs over the array whether nodes are
 * linked or not; Collect walks down from one node, scaling weights on the way. topology_ counts
 * structural changes, and the cached start node and controller are found again once it has moved
 * on.
 */
#include "platform/animation/PlayGraph.h"

#include <cmath>

#include "platform/animation/Animator.h"

namespace Engine {

PlayGraph::PlayGraph(std::string name) : name_(std::move(name)) {}

PlayGraph::~PlayGraph() = default;

// A new node is linked to nothing, so topology_ stays as it is. Growing nodes_ can move the array,
// so a Node reference taken before this call may dangle after it; the Create functions index the
// array afresh.
PlayNode PlayGraph::Add(PlayNodeKind kind, int inputs) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(nodes_.size());
        nodes_.emplace_back();
    }
    Node& n = nodes_[index];
    // The generation outlives the reset and goes up by one, so handles to the slot's former node
    // stop matching: once slot 3 is destroyed and reused, {3, 1} no longer names the node that is
    // now {3, 2}. The first value is 1, which leaves 0 to the null handle.
    const uint32_t generation = n.generation + 1;
    n = Node{};
    n.generation = generation;
    n.live = true;
    n.kind = kind;
    n.inputs.resize(inputs < 0 ? 0 : static_cast<size_t>(inputs));
    return PlayNode{index, generation};
}

PlayNode PlayGraph::CreateControllerPlayer(std::shared_ptr<AnimatorController> controller) {
    PlayNode node = Add(PlayNodeKind::ControllerPlayer, 0);
    Node& n = nodes_[node.index];
    n.controller = std::make_unique<ControllerPlayback>();
    n.controller->Bind(std::move(controller));
    return node;
}

PlayNode PlayGraph::CreateClipPlayer(std::shared_ptr<AnimationClip> clip) {
    PlayNode node = Add(PlayNodeKind::ClipPlayer, 0);
    Node& n = nodes_[node.index];
    // Has to read the clip before the move below empties the pointer. A looping or null clip keeps
    // the unbounded duration, so IsDone stays false at any finite time.
    if (clip && !clip->loop) n.duration = clip->length;
    n.clip = std::move(clip);
    return node;
}

PlayNode PlayGraph::CreateMixer(int inputCount) {
    return Add(PlayNodeKind::Mixer, inputCount);
}

PlayNode PlayGraph::CreateLayerMixer(int inputCount) {
    return Add(PlayNodeKind::LayerMixer, inputCount);
}

PlayGraph::Node* PlayGraph::Get(PlayNode node) {
    if (node.index >= nodes_.size()) return nullptr;
    Node& n = nodes_[node.index];
    return n.live && n.generation == node.generation ? &n : nullptr;
}

const PlayGraph::Node* PlayGraph::Get(PlayNode node) const {
    return const_cast<PlayGraph*>(this)->Get(node);
}

bool PlayGraph::IsValid(PlayNode node) const {
    return Get(node) != nullptr;
}

PlayNodeKind PlayGraph::Kind(PlayNode node) const {
    const Node* n = Get(node);
    return n ? n->kind : PlayNodeKind::Mixer;
}

void PlayGraph::DestroyNode(PlayNode node) {
    Node* n = Get(node);
    if (!n) return;
    // Both directions are unlinked before the slot returns to free_. A source still marked as
    // feeding this node would be refused by Connect, and an input still naming the slot would pick
    // up whichever node reuses it.
    for (Slot& in : n->inputs)
        if (in.source) nodes_[in.source - 1].output = 0;
    if (n->output) {
        Node& out = nodes_[n->output - 1];
        for (Slot& in : out.inputs)
            if (in.source == node.index + 1) in.source = 0;
        UpdatePass(out);
    }
    if (root_ == node) root_ = {};
    // OutputController caches a raw pointer to a controller that may be the one freed below; the
    // new count makes it search again instead of returning that pointer.
    ++topology_;
    n->live = false;
    n->inputs.clear();
    n->passTo = 0;
    n->clip.reset();
    n->controller.reset();
    free_.push_back(node.index);
}

void PlayGraph::UpdatePass(Node& n) {
    // The weight must be exactly 1: at 0.9 the mixer scales its source and can't be skipped. A
    // layer mixer is never a pass-through, since its input's mask may hold back body parts.
    const bool pass = n.kind == PlayNodeKind::Mixer && n.inputs.size() == 1 && n.inputs[0].weight == 1.0f;
    const uint32_t passTo = pass ? n.inputs[0].source : 0;
    // SetInputWeight changes topology_ through this line alone, so fading a weight between values
    // other than 1 leaves the caches valid.
    if (passTo != n.passTo) ++topology_;
    n.passTo = passTo;
}

bool PlayGraph::Reaches(uint32_t from, uint32_t target) const {
    // Walks down the inputs of `from` (node indices + 1); graphs are trees, so this ends.
    if (from == target) return true;
    for (const Slot& in : nodes_[from - 1].inputs)
        if (in.source && Reaches(in.source, target)) return true;
    return false;
}

Result<void> PlayGraph::Connect(PlayNode source, PlayNode destination, int input, float weight) {
    Node* s = Get(source);
    Node* d = Get(destination);
    if (!s || !d) return Fail("Connect: " + LogName() + ": a node that does not exist (destroyed?)");
    if (input < 0 || input >= static_cast<int>(d->inputs.size()))
        return Fail("Connect: " + LogName() + ": input " + std::to_string(input) +
                    " out of range (the node has " + std::to_string(d->inputs.size()) + ")");
    if (d->inputs[input].source)
        return Fail("Connect: " + LogName() + ": input " + std::to_string(input) + " is taken");
    if (s->output) return Fail("Connect: " + LogName() + ": the source feeds another node already");
    // If the destination already lies below the source, or is the source itself, the link would
    // make a cycle, and Reaches and the collecting walk would not end. This and the other checks
    // come before the first write, so a refused connection leaves no half-made link.
    if (Reaches(source.index + 1, destination.index + 1))
        return Fail("Connect: " + LogName() + ": the connection would close a loop");
    d->inputs[input].source = source.index + 1;
    d->inputs[input].weight = std::isfinite(weight) ? weight : 0.0f;
    s->output = destination.index + 1;
    UpdatePass(*d);
    ++topology_;
    return Success();
}

void PlayGraph::Disconnect(PlayNode destination, int input) {
    Node* d = Get(destination);
    if (!d || input < 0 || input >= static_cast<int>(d->inputs.size())) return;
    Slot& in = d->inputs[input];
    if (in.source) nodes_[in.source - 1].output = 0;
    // The slot's mask stays as well as its weight. A later Connect sets the weight anew but goes
    // on using the old mask.
    in.source = 0;
    UpdatePass(*d);
    ++topology_;
}

int PlayGraph::InputCount(PlayNode node) const {
    const Node* n = Get(node);
    return n ? static_cast<int>(n->inputs.size()) : 0;
}

void PlayGraph::SetInputCount(PlayNode node, int count) {
    Node* n = Get(node);
    if (!n || (n->kind != PlayNodeKind::Mixer && n->kind != PlayNodeKind::LayerMixer) || count < 0) return;
    // Dropped inputs are disconnected first because resizing alone would leave their sources with
    // output set, and Connect would then refuse to link them elsewhere.
    for (int i = count; i < static_cast<int>(n->inputs.size()); ++i) Disconnect(node, i);
    n->inputs.resize(static_cast<size_t>(count));
    UpdatePass(*n);
}

PlayNode PlayGraph::Input(PlayNode node, int input) const {
    const Node* n = Get(node);
    if (!n || input < 0 || input >= static_cast<int>(n->inputs.size()) || !n->inputs[input].source) return {};
    const uint32_t i = n->inputs[input].source - 1;
    return PlayNode{i, nodes_[i].generation};
}

PlayNode PlayGraph::Output(PlayNode node) const {
    const Node* n = Get(node);
    if (!n || !n->output) return {};
    return PlayNode{n->output - 1, nodes_[n->output - 1].generation};
}

void PlayGraph::SetInputWeight(PlayNode node, int input, float weight) {
    Node* n = Get(node);
    if (!n || input < 0 || input >= static_cast<int>(n->inputs.size())) return;
    n->inputs[input].weight = std::isfinite(weight) ? weight : 0.0f;
    UpdatePass(*n);
}

float PlayGraph::InputWeight(PlayNode node, int input) const {
    const Node* n = Get(node);
    if (!n || input < 0 || input >= static_cast<int>(n->inputs.size())) return 0.0f;
    return n->inputs[input].weight;
}

void PlayGraph::SetLayerMask(PlayNode node, int input, std::shared_ptr<AvatarMask> mask) {
    Node* n = Get(node);
    if (!n || input < 0 || input >= static_cast<int>(n->inputs.size())) return;
    // The part weights are worked out once here, so collecting doesn't have to evaluate the mask
    // each time. This must precede the move, after which the pointer is null.
    n->inputs[input].maskWeights = MaskWeights(mask.get());
    n->inputs[input].mask = std::move(mask);
}

namespace {
bool IsPlayer(PlayNodeKind k) {
    return k == PlayNodeKind::ClipPlayer || k == PlayNodeKind::ControllerPlayer;
}
}  // namespace

void PlayGraph::SetTime(PlayNode node, double seconds) {
    Node* n = Get(node);
    if (!n || !IsPlayer(n->kind) || !std::isfinite(seconds)) return;
    // Moving previous along with time makes the jump an empty interval: a clip sample taken now
    // has time0 equal to time1, not the whole stretch that was skipped.
    n->time = n->previous = seconds;
    n->fresh = true;
    // A controller player's states move with it, so a new one can start in step with another.
    if (n->controller) n->controller->SetStateTimes(static_cast<float>(seconds));
}
double PlayGraph::Time(PlayNode node) const {
    const Node* n = Get(node);
    return n ? n->time : 0.0;
}
void PlayGraph::SetDuration(PlayNode node, double seconds) {
    Node* n = Get(node);
    // Infinity is accepted, as it is the unbounded duration; NaN is refused because no comparison
    // in IsDone would ever hold against it.
    if (!n || !IsPlayer(n->kind) || std::isnan(seconds)) return;
    n->duration = seconds;
}
double PlayGraph::Duration(PlayNode node) const {
    const Node* n = Get(node);
    return n && IsPlayer(n->kind) ? n->duration : 0.0;
}
void PlayGraph::SetSpeed(PlayNode node, double speed) {
    Node* n = Get(node);
    if (!n || !IsPlayer(n->kind) || !std::isfinite(speed)) return;
    n->speed = speed;
}
double PlayGraph::Speed(PlayNode node) const {
    const Node* n = Get(node);
    return n && IsPlayer(n->kind) ? n->speed : 0.0;
}
bool PlayGraph::IsDone(PlayNode node) const {
    const Node* n = Get(node);
    return n && IsPlayer(n->kind) && n->time >= n->duration;
}
ControllerPlayback* PlayGraph::Controller(PlayNode node) {
    Node* n = Get(node);
    return n ? n->controller.get() : nullptr;
}

void PlayGraph::SetOutput(PlayNode root, Animator* animator) {
    // Handing the graph to the animator it already drives skips the detach but still calls
    // AttachGraph again.
    if (Animator* old = output_.Get(); old && old != animator) old->DetachGraph(this);
    root_ = IsValid(root) ? root : PlayNode{};
    ++topology_;
    output_ = Ref<Animator>(animator);
    if (animator) animator->AttachGraph(this);
}

Animator* PlayGraph::OutputAnimator() const {
    return output_.Get();
}

void PlayGraph::Destroy() {
    if (!IsAlive()) return;
    // The animator has to be told first, since Reset drops the only reference to it held here.
    if (Animator* a = output_.Get()) a->DetachGraph(this);
    output_.Reset();
    playing_ = false;
    ReleaseHandle();
}

void PlayGraph::Advance(float dt) {
    for (Node& n : nodes_) {
        if (!n.live || !IsPlayer(n.kind)) continue;
        // The controller is given the step with the speed already applied: dt 0.02 at speed 1.5
        // advances it by 0.03. Time is neither wrapped nor stopped at the duration, so a clip
        // player keeps counting after IsDone turns true.
        const double step = static_cast<double>(dt) * n.speed;
        n.previous = n.time;
        n.fresh = false;
        n.time += step;
        if (n.controller) n.controller->Advance(static_cast<float>(step));
    }
}

// Chains of pass-through mixers (a character's empty state and gesture stages) change nothing:
// straight to the first node that does.
uint32_t PlayGraph::PastPassThroughs(uint32_t index) const {
    while (nodes_[index].passTo) index = nodes_[index].passTo - 1;
    return index;
}

void PlayGraph::Collect(PlayNode node, const BodyWeights& scale, std::vector<ClipSample>& out) const {
    if (!Get(node)) return;
    if (node != root_) return CollectIndex(node.index, scale, out);
    // topology_ starts at 1 and the stored count at 0, so the first collect always searches. Only
    // the root's start is cached; other nodes take the plain path above.
    if (startTopology_ != topology_) {
        startIndex_ = PastPassThroughs(node.index);
        startTopology_ = topology_;
    }
    CollectIndex(startIndex_, scale, out);
}

void PlayGraph::CollectIndex(uint32_t index, const BodyWeights& scale, std::vector<ClipSample>& out) const {
    const Node& n = nodes_[PastPassThroughs(index)];
    switch (n.kind) {
        case PlayNodeKind::ClipPlayer: {
            if (!n.clip) return;
            ClipSample s;
            s.clip = n.clip;
            s.time0 = static_cast<float>(n.previous);
            s.time1 = static_cast<float>(n.time);
            s.fresh = n.fresh;
            s.weights = scale;
            out.push_back(s);
            return;
        }
        case PlayNodeKind::ControllerPlayer:
            if (n.controller) n.controller->Collect(scale, out);
            return;
        // Inputs at zero or negative weight are skipped with everything below them. Weights are
        // not normalised, so two inputs at weight 1 both arrive at full scale.
        case PlayNodeKind::Mixer:
            // (A connected pass-through was skipped above; an empty one adds nothing here.)
            for (const Slot& in : n.inputs)
                if (in.source && in.weight > 0.0f)
                    CollectIndex(in.source - 1, Scaled(scale, UniformWeights(1.0f), in.weight), out);
            return;
        case PlayNodeKind::LayerMixer: {
            // Samples already in the list belong to the caller or to sibling inputs; starting here
            // keeps the dimming below to what this mixer added.
            const size_t start = out.size();
            for (size_t i = 0; i < n.inputs.size(); ++i) {
                const Slot& in = n.inputs[i];
                if (!in.source || in.weight <= 0.0f) continue;
                if (i > 0) {  // overrides what the inputs below gave the parts its mask lets through
                    // With weight 0.5 and a mask value of 1, a part collected at 1 drops to 0.5
                    // before the new input is added; where the mask is 0 it stays at 1. Capping
                    // the weight at 1 stops a larger one from turning the factor negative.
                    for (size_t s = start; s < out.size(); ++s)
                        for (int p = 0; p < kBodyPartCount; ++p)
                            out[s].weights[p] *= 1.0f - std::min(1.0f, in.weight) * in.maskWeights[p];
                }
                CollectIndex(in.source - 1, Scaled(scale, in.maskWeights, in.weight), out);
            }
            return;
        }
    }
}

ControllerPlayback* PlayGraph::OutputController() {
    // The raw pointer survives growth of nodes_, because each node owns its controller through a
    // unique_ptr and only that pointer moves.
    if (cachedTopology_ != topology_) {
        cachedController_ = FirstController(root_);
        cachedTopology_ = topology_;
    }
    return cachedController_;
}

ControllerPlayback* PlayGraph::FirstController(PlayNode node) {
    Node* n = Get(node);
    if (!n) return nullptr;
    if (n->controller) return n->controller.get();
    for (const Slot& in : n->inputs) {
        if (!in.source) continue;
        const uint32_t i = in.source - 1;
        if (ControllerPlayback* c = FirstController(PlayNode{i, nodes_[i].generation})) return c;
    }
    return nullptr;
}

}  // namespace Engine
