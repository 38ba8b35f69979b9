/*
 * Plays a character's animation as one chain of nodes: the base controller at the bottom, layered
 * states above it, gestures on top. Each entry is a two-input mixer that passes the pose from
 * below through input 0 and lays its own player over it by the weight of input 1. Setup must
 * succeed first, since the calls that add entries do nothing without a graph. They build an entry,
 * put it in its list and rewire the chain; Update then moves the weights each frame and takes out
 * finished entries. States fade by frame time, gestures by their player's own time.
 */
#include "storyloom/characters/CharacterAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/core/Check.h"
#include "platform/world/World.h"
#include "storyloom/characters/CharacterState.h"

namespace Storyloom::Characters {

namespace {

// The smallest normal positive float. A fade not above it counts as immediate, which also keeps it
// from being a divisor.
constexpr float kTiny = std::numeric_limits<float>::min();

float Clamp01(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// Fades and transitions come from designers' data, often through formulas: one that is not a
// finite number would never end (or never stop its entry), so it counts as 0, at once.
float Seconds(float seconds) {
    // Negative numbers pass through unchanged; the weight updates treat them like 0, as an
    // immediate fade.
    return std::isfinite(seconds) ? seconds : 0.0f;
}

// A weight beyond 0..1 only shows clamped, while an endless one would never fade out: weights
// are kept in 0..1. One that is not a number is none (callers changing a weight ignore it).
float EntryWeight(float weight) {
    // The NaN test has to come first, because std::clamp would return a NaN unchanged. Infinity
    // becomes 1.
    return std::isnan(weight) ? 0.0f : std::clamp(weight, 0.0f, 1.0f);
}

}  // namespace

// The name is hashed once here, so the value can be set by id when a controller starts.
CharacterAnimation::Parameter::Parameter(std::string_view name, float value)
    : id(Engine::Animator::StringToHash(name)), value(value) {}

CharacterAnimation::~CharacterAnimation() {
    Destroy();
}

double CharacterAnimation::Now() const {
    const Engine::World* world = Engine::World::Current();
    return world ? world->GetTime().GameTimeExact() : 0.0;
}

// --- the graph ------------------------------------------------------------------------------

Engine::Result<void> CharacterAnimation::Setup(Engine::Animator* animator,
                                               std::shared_ptr<Engine::AnimatorController> controller) {
    if (!controller && animator) controller = animator->controller;
    // Tested before Destroy, so a call without an animator or controller fails and leaves the
    // current graph playing.
    if (!animator || !controller) return Engine::Fail(ERR_NORTC);
    Destroy();
    Engine::World* world = Engine::World::Current();
    if (!world) return Engine::Fail(ERR_NORTC);
    // A model plays one graph: whatever drove it before goes, rather than running on unseen.
    if (Engine::PlayGraph* previous = animator->DrivingGraph()) previous->Destroy();
    Engine::PlayGraph& graph = Engine::AnimationSystem::Of(*world).CreateGraph(GRAPH_NAME);
    graph_ = Engine::Ref<Engine::PlayGraph>(&graph);
    animator_ = Engine::Ref<Engine::Animator>(animator);
    runtimeController_ = std::move(controller);
    runtimeControllerPlayable_ = graph.CreateControllerPlayer(runtimeController_);
    mixerStatesInput_ = graph.CreateMixer(1);
    mixerStatesOutput_ = graph.CreateMixer(1);
    mixerGesturesInput_ = graph.CreateMixer(1);
    mixerGesturesOutput_ = graph.CreateMixer(1);
    Rewire();
    // The output is the topmost mixer, which stays for the graph's life. Entries come and go
    // beneath it, so the output need not be set again.
    graph.SetOutput(mixerGesturesOutput_, animator);
    graph.Play();
    return Engine::Success();
}

// Rebuilds everything through Setup, so the playing states and gestures are dropped. It relies on
// Destroy leaving animator_ set, and with a null controller it falls back to the animator's own.
Engine::Result<void> CharacterAnimation::ResetControllerTopology(
    std::shared_ptr<Engine::AnimatorController> controller) {
    return Setup(animator_.Get(), std::move(controller));
}

// May be called repeatedly, also with no graph. Queued nodes are just forgotten, because they go
// with the whole graph. The node handles are cleared as well, since they refer to nodes of the
// destroyed graph.
void CharacterAnimation::Destroy() {
    states_.clear();
    gestures_.clear();
    retired_.clear();
    retiring_.clear();
    if (Engine::PlayGraph* graph = graph_.Get()) graph->Destroy();
    graph_ = {};
    runtimeControllerPlayable_ = mixerStatesInput_ = mixerStatesOutput_ = {};
    mixerGesturesInput_ = mixerGesturesOutput_ = {};
}

// Connects the whole chain from the base controller up, in the order of the lists. Entries come
// and go a few times a second at most; connecting a dozen inputs again is cheaper than keeping
// neighbour links right through every insertion and removal.
void CharacterAnimation::Rewire() {
    // Touches input 0 alone. Input 1 of each entry keeps its player and its current weight, so
    // rewiring does not disturb a running fade.
    Engine::PlayGraph* graph = graph_.Get();
    if (!graph) return;
    auto link = [graph](Engine::PlayNode below, Engine::PlayNode above) {
        (void)graph->Connect(below, above, 0, 1.0f);
    };
    // Every input 0 is emptied first: only chain nodes feed them, so none feeds an old place.
    for (const auto& s : states_) graph->Disconnect(s->mixer, 0);
    for (const auto& g : gestures_) graph->Disconnect(g->mixer, 0);
    for (Engine::PlayNode n :
         {mixerStatesInput_, mixerStatesOutput_, mixerGesturesInput_, mixerGesturesOutput_})
        graph->Disconnect(n, 0);

    // With states of layers 5 and 2 and gestures g1 then g2, the order upwards is base, states
    // input, 2, 5, states output, gestures input, g1, g2, gestures output. What comes later lies
    // over what came before.
    Engine::PlayNode below = runtimeControllerPlayable_;
    link(below, mixerStatesInput_);
    below = mixerStatesInput_;
    for (auto it = states_.rbegin(); it != states_.rend(); ++it) {  // lowest layer first
        link(below, (*it)->mixer);
        below = (*it)->mixer;
    }
    link(below, mixerStatesOutput_);
    link(mixerStatesOutput_, mixerGesturesInput_);
    below = mixerGesturesInput_;
    for (const auto& g : gestures_) {  // oldest first
        link(below, g->mixer);
        below = g->mixer;
    }
    link(below, mixerGesturesOutput_);
}

// Detaches the entry's inputs and queues its two nodes instead of destroying them. The node above
// may still be connected to this mixer, so the caller has to Rewire after removing the entry from
// its list.
void CharacterAnimation::Retire(AnimEntryBase& entry) {
    Engine::PlayGraph* graph = graph_.Get();
    if (!graph) return;
    graph->Disconnect(entry.mixer, 0);
    graph->Disconnect(entry.mixer, 1);
    retiring_.push_back(entry.mixer);
    retiring_.push_back(entry.player);
}

// Two lists delay the destruction. Nodes retired in update 10 wait in retiring_, move to retired_
// in update 11 and are destroyed in update 12, well after the chain has let go of them. The clear
// before the swap leaves retiring_ empty for the update under way.
void CharacterAnimation::FreeRetired() {
    if (Engine::PlayGraph* graph = graph_.Get())
        for (Engine::PlayNode n : retired_) graph->DestroyNode(n);
    retired_.clear();
    std::swap(retired_, retiring_);
}

void CharacterAnimation::Update() {
    FreeRetired();
    if (!graph_.Get()) {
        // The graph went from under us (another one took the model): what played on it is gone.
        if (!states_.empty() || !gestures_.empty()) Destroy();
        return;
    }
    const float dt = Engine::World::Current() ? Engine::World::Current()->GetTime().DeltaTime() : 0.0f;
    bool changed = false;
    // Runs backwards so that erasing an entry does not shift one still to be visited. Retire comes
    // before the erase because it reads the entry's nodes, and one Rewire at the end serves all
    // removals.
    for (size_t i = states_.size(); i-- > 0;) {
        if (!states_[i]->Update(dt)) continue;
        Retire(*states_[i]);
        states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    for (size_t i = gestures_.size(); i-- > 0;) {
        if (!gestures_[i]->Update()) continue;
        Retire(*gestures_[i]);
        gestures_.erase(gestures_.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    if (changed) Rewire();
}

// Builds the part common to all entries. The caller must have checked that the graph exists, and
// must still create the player before passing the entry to AddGesture or InsertState.
template <class T>
std::unique_ptr<T> CharacterAnimation::Make(std::shared_ptr<Engine::AvatarMask> mask, float fadeIn,
                                            float fadeOut, float speed, float weight) {
    auto entry = std::make_unique<T>();
    entry->owner_ = this;
    entry->avatarMask = std::move(mask);
    entry->fadeIn = Seconds(fadeIn);
    entry->fadeOut = Seconds(fadeOut);
    entry->speed = speed;
    entry->weight = EntryWeight(weight);
    entry->mixer = graph_->CreateLayerMixer(2);
    // The mask applies to input 1, the entry's own player; the pose arriving through input 0 is
    // not masked.
    graph_->SetLayerMask(entry->mixer, 1, entry->avatarMask);
    return entry;
}

// Called before the player is connected, so its first visible pose already uses these values. A
// node without a controller playback is skipped.
void CharacterAnimation::StartController(Engine::PlayNode player, const std::vector<Parameter>& parameters) {
    if (Engine::ControllerPlayback* playback = graph_->Controller(player))
        for (const Parameter& p : parameters) playback->SetFloat(p.id, p.value);
}

double CharacterAnimation::BaseTime() const {
    return graph_.Get() ? graph_->Time(runtimeControllerPlayable_) : 0.0;
}

// --- gestures -------------------------------------------------------------------------------

void CharacterAnimation::AddGesture(std::unique_ptr<AnimGesture> gesture) {
    // Connects at weight 0 and lets Update set the first real weight, so a gesture with a fade-in
    // does not flash at full strength. Its result is not needed: a gesture already finished is
    // removed by the next regular update.
    graph_->SetSpeed(gesture->player, gesture->speed);
    (void)graph_->Connect(gesture->player, gesture->mixer, 1, 0.0f);
    gesture->Update();  // its first weight
    gestures_.push_back(std::move(gesture));
    Rewire();
}

void CharacterAnimation::PlayGesture(std::shared_ptr<Engine::AnimationClip> clip,
                                     std::shared_ptr<Engine::AvatarMask> mask, float fadeIn, float fadeOut,
                                     float speed) {
    if (!graph_.Get() || !clip) return;
    // The old gestures are stopped before the new one exists, so it is not caught by the stop.
    // They leave over the new gesture's fade-out time.
    StopGesture(fadeOut);
    auto gesture = Make<AnimGestureClip>(std::move(mask), fadeIn, fadeOut, speed, 1);
    gesture->player = graph_->CreateClipPlayer(std::move(clip));
    AddGesture(std::move(gesture));
}

void CharacterAnimation::CrossFadeGesture(std::shared_ptr<Engine::AnimationClip> clip,
                                          std::shared_ptr<Engine::AvatarMask> mask, float fadeIn,
                                          float fadeOut, float speed) {
    if (!graph_.Get() || !clip) return;
    // Only the newest gesture is held, long enough for the new one to fade in above it. Otherwise
    // it could end midway and let the pose beneath show through.
    if (!gestures_.empty()) gestures_.back()->StretchDuration(Seconds(fadeIn));
    auto gesture = Make<AnimGestureClip>(std::move(mask), fadeIn, fadeOut, speed, 1);
    gesture->player = graph_->CreateClipPlayer(std::move(clip));
    AddGesture(std::move(gesture));
}

void CharacterAnimation::CrossFadeGesture(std::shared_ptr<Engine::AnimatorController> controller,
                                          std::shared_ptr<Engine::AvatarMask> mask, float fadeIn,
                                          float fadeOut, float speed,
                                          const std::vector<Parameter>& parameters) {
    if (!graph_.Get() || !controller) return;
    if (!gestures_.empty()) gestures_.back()->StretchDuration(Seconds(fadeIn));
    auto gesture = Make<AnimGestureRTC>(std::move(mask), fadeIn, fadeOut, speed, 1);
    gesture->player = graph_->CreateControllerPlayer(std::move(controller));
    StartController(gesture->player, parameters);
    AddGesture(std::move(gesture));
}

void CharacterAnimation::StopGesture(float fadeOut) {
    for (const auto& g : gestures_) g->Stop(Seconds(fadeOut));
}

// Returns true when the gesture should be removed. The weight is worked out afresh from the
// player's time rather than accumulated, so a player held at speed 0 also holds its weight.
bool CharacterAnimation::AnimGesture::Update() {
    Engine::PlayGraph* graph = owner_->graph_.Get();
    if (!graph) return true;
    // Game time adds up frame times in float steps: a microsecond short of the end is the end.
    if (endFreezeTime > 0 && owner_->Now() >= endFreezeTime - 1e-6) return true;
    if (graph->IsDone(player)) return true;
    const double t = graph->Time(player);
    const double d = graph->Duration(player);
    float w = 1;
    // For a duration of 2, a fade-in of 0.25 and a fade-out of 0.5, time 0.1 gives 0.4, time 1
    // gives 1 and time 1.75 gives 0.5. The fade-out is tested first, so it wins where a short clip
    // makes the two overlap.
    if (d <= t + fadeOut) {
        w = fadeOut > kTiny ? Clamp01((d - t) / fadeOut) : 1.0f;
    } else if (t <= fadeIn) {
        w = fadeIn > kTiny ? Clamp01(t / fadeIn) : 1.0f;
    }
    graph->SetInputWeight(mixer, 1, w);
    return false;
}

void CharacterAnimation::AnimGesture::StretchDuration(float extraTime) {
    Engine::PlayGraph* graph = owner_->graph_.Get();
    if (!graph) return;
    const double left = graph->Duration(player) - graph->Time(player);
    // A gesture with enough time left runs on. With 0.1 s left and 0.3 s wanted, it freezes in its
    // pose instead and ends by the game clock 0.3 s from now.
    if (left >= extraTime) return;
    graph->SetSpeed(player, 0);
    endFreezeTime = owner_->Now() + extraTime;
}

void CharacterAnimation::AnimGesture::Stop(float fade) {
    Engine::PlayGraph* graph = owner_->graph_.Get();
    if (!graph) return;
    fadeOut = fade;
    // Stopped at time 3 with a fade of 0.5, a gesture of duration 10 now ends at 3.5, and Update
    // brings its weight from 1 down to 0 on the way. The minimum keeps a stop from prolonging a
    // gesture that would end sooner.
    graph->SetDuration(player, std::min(graph->Time(player) + fade, graph->Duration(player)));
    // A player held still or running backwards never reaches that end: it ends by the clock.
    if (graph->Speed(player) <= 0) {
        const double end = std::max(owner_->Now() + fade, 1e-9);  // 0 would mean "no end"
        // Of two clock ends the earlier holds, so stopping again cannot postpone the removal.
        endFreezeTime = endFreezeTime > 0 ? std::min(endFreezeTime, end) : end;
    }
}

// --- states ---------------------------------------------------------------------------------

CharacterAnimation::Surrounding CharacterAnimation::GetSurroundingStates(int layer) const {
    Surrounding out;
    // The list runs from the highest layer to the lowest. For layers 5, 3, 3, 1 and a new layer 3,
    // `next` is the 5, `previous` the newer 3 and the index 1, so the new state goes ahead of its
    // equals. If every layer is higher, the index stays at the end.
    out.index = states_.size();
    for (size_t i = 0; i < states_.size(); ++i) {
        if (states_[i]->layer > layer) {
            out.next = states_[i].get();
            continue;
        }
        out.previous = states_[i].get();
        out.index = i;
        break;
    }
    return out;
}

void CharacterAnimation::InsertState(std::unique_ptr<AnimState> state, int layer, float time) {
    state->layer = layer;
    graph_->SetSpeed(state->player, state->speed);
    (void)graph_->Connect(state->player, state->mixer, 1, 0.0f);
    const Surrounding around = GetSurroundingStates(layer);
    // The newest state of the same layer makes way: it is told of its exit and kept playing for
    // the transition while the new state fades in above it. The new state's weight stays 0 until
    // the next Update.
    if (around.previous && around.previous->layer == layer) {
        around.previous->Exit();
        around.previous->StretchDuration(Seconds(time));
    }
    states_.insert(states_.begin() + static_cast<std::ptrdiff_t>(around.index), std::move(state));
    Rewire();
}

void CharacterAnimation::SetState(std::shared_ptr<CharacterState> characterState,
                                  std::shared_ptr<Engine::AvatarMask> mask, float weight, float time,
                                  float speed, Layer layer, const std::vector<Parameter>& parameters) {
    if (!graph_.Get() || !characterState) return;
    std::shared_ptr<Engine::AnimatorController> controller = characterState->GetRuntimeAnimatorController();
    SL_CHECK(controller,
             std::string("SetState: the character state has no controller for its type ") +
                 CharacterState::TypeName(characterState->type) + " (" +
                 CharacterState::ControllerField(characterState->type) + "); no state is set",
             characterState.get());
    const double start = BaseTime();
    // The one transition time serves as both fade-in and fade-out.
    auto state = Make<AnimStateCharacter>(std::move(mask), time, time, speed, weight);
    state->character = this;
    state->characterState = characterState;
    state->player = graph_->CreateControllerPlayer(std::move(controller));
    // Starts at the base controller's time instead of at the beginning, so the two run from the
    // same point.
    graph_->SetTime(state->player, start);
    StartController(state->player, parameters);
    InsertState(std::move(state), static_cast<int>(layer), time);
    // Comes after the insertion, which has already called the replaced state's exit, and GetState
    // can now find the new state.
    characterState->StartState(*this);
}

void CharacterAnimation::SetState(std::shared_ptr<Engine::AnimatorController> controller,
                                  std::shared_ptr<Engine::AvatarMask> mask, float weight, float time,
                                  float speed, Layer layer, bool syncTime,
                                  const std::vector<Parameter>& parameters) {
    if (!graph_.Get() || !controller) return;
    const double start = syncTime ? BaseTime() : 0.0;
    auto state = Make<AnimStateRTC>(std::move(mask), time, time, speed, weight);
    state->player = graph_->CreateControllerPlayer(std::move(controller));
    graph_->SetTime(state->player, start);
    StartController(state->player, parameters);
    InsertState(std::move(state), static_cast<int>(layer), time);
}

void CharacterAnimation::SetState(std::shared_ptr<Engine::AnimationClip> clip,
                                  std::shared_ptr<Engine::AvatarMask> mask, float weight, float time,
                                  float speed, Layer layer) {
    if (!graph_.Get() || !clip) return;
    auto state = Make<AnimStateClip>(std::move(mask), time, time, speed, weight);
    // Copied here because the next line moves the pointer away.
    state->animationClip = clip;
    state->player = graph_->CreateClipPlayer(std::move(clip));
    InsertState(std::move(state), static_cast<int>(layer), time);
}

// States already being disposed are skipped, so a second reset does not change their fade. The
// rest stay in the list until Update has brought their weight to 0.
void CharacterAnimation::ResetState(float time, Layer layer) {
    for (const auto& s : states_) {
        if (s->layer != static_cast<int>(layer) || s->isDisposing) continue;
        s->Exit();
        s->Stop(Seconds(time));
    }
}

// Changes the target weight; Update moves towards it at the state's fade rate. States being
// disposed are left out, because a raised target would keep them from fading away.
void CharacterAnimation::ChangeStateWeight(Layer layer, float weight) {
    if (std::isnan(weight)) return;
    for (const auto& s : states_)
        if (s->layer == static_cast<int>(layer) && !s->isDisposing) s->weight = EntryWeight(weight);
}

// The newest entry of the layer decides, even if it is fading out. A state set from a plain
// controller or clip yields null, as those calls set no character state.
std::shared_ptr<CharacterState> CharacterAnimation::GetState(Layer layer) const {
    // The list holds the newest of a layer first.
    for (const auto& s : states_)
        if (s->layer == static_cast<int>(layer)) return s->characterState;
    return nullptr;
}

bool CharacterAnimation::AnimState::Update(float deltaTime) {
    Engine::PlayGraph* graph = owner_->graph_.Get();
    if (!graph) return true;
    if (graph->IsDone(player)) return true;
    // Towards the weight by at most one frame's share of the fade, stopping on it.
    const bool rising = currentWeight < weight;
    const float fade = rising ? fadeIn : fadeOut;
    if (fade <= kTiny) {
        currentWeight = weight;
    } else if (rising) {
        // A fade is the time for the whole way from 0 to 1. With a fade-in of 0.5 s and frames of
        // 0.1 s the weight rises 0.2 a frame, so a target of 0.5 is reached in 0.25 s rather than
        // 0.5.
        currentWeight = std::min(weight, currentWeight + deltaTime / fade);
    } else {
        currentWeight = std::max(weight, currentWeight - deltaTime / fade);
    }
    graph->SetInputWeight(mixer, 1, Clamp01(currentWeight));
    // Both conditions matter: a state whose weight was merely set to 0 stays in place and can be
    // raised again.
    return isDisposing && currentWeight < kTiny;
}

void CharacterAnimation::AnimState::Stop(float fade) {
    fadeOut = fade;
    isDisposing = true;
    weight = 0;
}

// InsertState and ResetState can both reach the same state, for instance when a layer is reset and
// then set again during the fade. The flag is raised before OnExit, so a nested call returns at
// once too.
void CharacterAnimation::AnimState::Exit() {
    if (exited_) return;
    exited_ = true;
    OnExit();
}

// Sets the end even if more time was left: at time 7.5 with a transition of 0.25 the player ends
// at 7.75, and Update then removes the state. Speed goes back to 1 because a paused or slowed
// player would not get there in time.
void CharacterAnimation::AnimState::StretchDuration(float transition) {
    Engine::PlayGraph* graph = owner_->graph_.Get();
    if (!graph) return;
    graph->SetDuration(player, graph->Time(player) + transition);
    graph->SetSpeed(player, 1);
}

// The counterpart of the StartState call in SetState; Exit makes sure it runs at most once for
// each entry.
void CharacterAnimation::AnimStateCharacter::OnExit() {
    if (character && characterState) characterState->ExitState(*character);
}

}  // namespace Storyloom::Characters
