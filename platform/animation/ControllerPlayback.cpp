/*
 * Plays a bound controller: it holds parameter values, moves states and cross-fades on in time,
 * and lists the clips that make up the pose. Bind comes first and flattens the asset into arrays
 * linked by index ranges, resolving names once. For a frame, Advance moves the times and fires
 * transitions, Collect turns the layers into weighted ClipSamples, and ApplyCurves writes clip
 * curves back into float parameters, which conditions read on the next Advance. The bound data
 * keeps pointers into the controller, so its layers, states and transitions must not change until
 * the next Bind.
 */
#include "platform/animation/ControllerPlayback.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// Takes the largest part and not the sum, so a clip that fully drives only the arms weighs 1, the
// same as one that drives the whole body.
float ClipSample::Weight() const {
    float w = 0.0f;
    for (float p : weights) w = std::max(w, p);
    return w;
}

namespace {
float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
}  // namespace

// Rebuilds everything from the asset, so parameter values, layer weights and running fades from
// before are lost. A null controller leaves the playback empty.
void ControllerPlayback::Bind(std::shared_ptr<AnimatorController> controller) {
    controller_ = std::move(controller);
    params_.clear();
    layers_.clear();
    states_.clear();
    transitions_.clear();
    conditions_.clear();
    curveSums_.clear();
    hasIKPass_ = false;
    if (!controller_) return;
    const AnimatorController& c = *controller_;
    for (const AnimatorControllerParameter& p : c.parameters) {
        const int id = ParameterId(p.name);
        // The test is by id, so it also drops a differently named parameter whose id is already
        // taken. Ids in params_ stay unique, which ParameterIndex relies on.
        if (ParameterIndex(id) >= 0) continue;  // a second parameter of one name: the first is used
        params_.push_back({id, p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
    }
    // Two floats per parameter for ApplyCurves: at 2 * i the weighted sum, at 2 * i + 1 a mark
    // that a curve wrote to it. Parameter 3 uses slots 6 and 7.
    curveSums_.assign(params_.size() * 2, 0.0f);
    for (size_t l = 0; l < c.layers.size(); ++l) {
        const AnimatorControllerLayer& data = c.layers[l];
        Layer layer;
        layer.stateBegin = static_cast<int>(states_.size());
        layer.weight = l == 0 ? 1.0f : Clamp01(data.defaultWeight);
        layer.mask = MaskWeights(data.avatarMask.get());
        hasIKPass_ = hasIKPass_ || data.iKPass;
        for (const AnimatorState& s : data.states) {
            // States, transitions and conditions are stored in flat arrays in visiting order, and
            // each owner keeps a begin and an end index. The end is filled in once the children
            // have been appended.
            StateSlot slot{static_cast<int>(transitions_.size()), 0};
            for (const AnimatorStateTransition& t : s.transitions) {
                // A destination the layer lacks becomes -1, which CheckTransitions skips. The
                // transition is still stored, and it points into the asset; controller_ keeps the
                // asset alive, but resizing its lists would leave the pointer dangling.
                Transition tr{data.FindState(t.destinationState), static_cast<int>(conditions_.size()), 0,
                              &t};
                for (const AnimatorCondition& cond : t.conditions) {
                    const int index = c.FindParameter(cond.parameter);
                    // Goes from name to id to the index in params_, since dropped duplicates make
                    // those indices differ from the asset's. A parameter that is missing or of the
                    // wrong type ends as -1, and Holds then returns false for it.
                    int param = index >= 0 ? ParameterIndex(ParameterId(cond.parameter)) : -1;
                    if (param >= 0 && !ConditionFits(cond.mode, params_[param].type)) param = -1;
                    conditions_.push_back({param, cond.mode, cond.threshold});
                }
                tr.conditionEnd = static_cast<int>(conditions_.size());
                // A transition that would fire every frame, or never, is left out (validate says so).
                if (!t.hasExitTime && t.conditions.empty()) tr.destination = -1;
                transitions_.push_back(tr);
            }
            slot.transitionEnd = static_cast<int>(transitions_.size());
            states_.push_back(slot);
        }
        layers_.push_back(layer);
        // A default state whose name isn't found gives -1, which max turns into the first state. A
        // layer without states is never started.
        const int first = data.defaultState.empty() ? 0 : std::max(0, data.FindState(data.defaultState));
        if (!data.states.empty()) Start(static_cast<int>(l), layers_.back().current, first, 0.0f);
    }
}

// --- parameters ----------------------------------------------------------------------------------

int ControllerPlayback::ParameterIndex(int id) const {
    for (size_t i = 0; i < params_.size(); ++i)
        if (params_[i].id == id) return static_cast<int>(i);
    return -1;
}

// Null when the id is unknown or belongs to another type. The setters build on this: they return
// false and change nothing, so a float is never written through SetInteger.
ControllerPlayback::Param* ControllerPlayback::Find(int id, AnimatorControllerParameterType type) {
    const int i = ParameterIndex(id);
    return i >= 0 && params_[i].type == type ? &params_[i] : nullptr;
}

bool ControllerPlayback::HasParameter(int id, AnimatorControllerParameterType type) const {
    const int i = ParameterIndex(id);
    return i >= 0 && params_[i].type == type;
}

bool ControllerPlayback::SetFloat(int id, float value) {
    Param* p = Find(id, AnimatorControllerParameterType::Float);
    if (p) p->f = value;
    return p != nullptr;
}
bool ControllerPlayback::SetInteger(int id, int value) {
    Param* p = Find(id, AnimatorControllerParameterType::Int);
    if (p) p->i = value;
    return p != nullptr;
}
bool ControllerPlayback::SetBool(int id, bool value) {
    Param* p = Find(id, AnimatorControllerParameterType::Bool);
    if (p) p->b = value;
    return p != nullptr;
}
// The trigger stays set until ResetTrigger clears it or a transition that tests it fires.
bool ControllerPlayback::SetTrigger(int id) {
    Param* p = Find(id, AnimatorControllerParameterType::Trigger);
    if (p) p->b = true;
    return p != nullptr;
}
bool ControllerPlayback::ResetTrigger(int id) {
    Param* p = Find(id, AnimatorControllerParameterType::Trigger);
    if (p) p->b = false;
    return p != nullptr;
}
float ControllerPlayback::GetFloat(int id) const {
    const int i = ParameterIndex(id);
    return i >= 0 && params_[i].type == AnimatorControllerParameterType::Float ? params_[i].f : 0.0f;
}
int ControllerPlayback::GetInteger(int id) const {
    const int i = ParameterIndex(id);
    return i >= 0 && params_[i].type == AnimatorControllerParameterType::Int ? params_[i].i : 0;
}
// Reads triggers as well as bools, unlike SetBool, which refuses a trigger.
bool ControllerPlayback::GetBool(int id) const {
    const int i = ParameterIndex(id);
    return i >= 0 &&
           (params_[i].type == AnimatorControllerParameterType::Bool ||
            params_[i].type == AnimatorControllerParameterType::Trigger) &&
           params_[i].b;
}

// --- layers and states ---------------------------------------------------------------------------

float ControllerPlayback::LayerWeight(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return 0.0f;
    return layers_[layer].weight;
}

void ControllerPlayback::SetLayerWeight(int layer, float weight) {
    if (layer <= 0 || layer >= LayerCount()) return;  // the first layer stays at 1
    // Clamp01 would let NaN through, as both of its comparisons are false for it, so a weight that
    // isn't finite becomes 0 first.
    layers_[layer].weight = std::isfinite(weight) ? Clamp01(weight) : 0.0f;
}

int ControllerPlayback::LayerIndex(std::string_view name) const {
    if (!controller_) return -1;
    for (size_t l = 0; l < controller_->layers.size() && l < layers_.size(); ++l)
        if (controller_->layers[l].name == name) return static_cast<int>(l);
    return -1;
}

// Does no range check: callers must pass a valid layer and state while a controller is bound.
const AnimatorState& ControllerPlayback::StateData(int layer, int state) const {
    return controller_->layers[layer].states[state];
}

float ControllerPlayback::ClipLength(int layer, int state) const {
    const AnimationClip* clip = StateData(layer, state).motion.get();
    return clip ? clip->length : 0.0f;
}

int ControllerPlayback::CurrentState(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[layer].current.state : -1;
}
int ControllerPlayback::NextState(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[layer].next.state : -1;
}
// Share of the destination in the running fade, 0 when there is none. With 0.1 s elapsed of 0.25 s
// it is 0.4.
float ControllerPlayback::TransitionProgress(int layer) const {
    if (NextState(layer) < 0) return 0.0f;
    const Layer& L = layers_[layer];
    return L.duration > 0.0f ? Clamp01(L.elapsed / L.duration) : 1.0f;
}
float ControllerPlayback::StateTime(int layer) const {
    return CurrentState(layer) >= 0 ? layers_[layer].current.time : 0.0f;
}
// Counts plays and doesn't wrap: 3 s into a 2 s clip is 1.5. A state without a clip counts as
// played once, 1.
float ControllerPlayback::NormalizedTime(int layer) const {
    const int s = CurrentState(layer);
    if (s < 0) return 0.0f;
    const float length = ClipLength(layer, s);
    return length > 0.0f ? layers_[layer].current.time / length : 1.0f;
}

// Converts plays to seconds: 0.5 on a 2 s clip starts at 1 s, and a state without a clip starts at
// 0. As previous equals time, no stretch of the clip has been passed yet; fresh marks that an
// event exactly at the start still counts.
void ControllerPlayback::Start(int layer, Playing& slot, int state, float normalizedTime) {
    slot.state = state;
    slot.time = slot.previous = normalizedTime * ClipLength(layer, state);
    slot.fresh = true;
}

// Cuts at once and drops a running fade, whose leftover times would otherwise count towards the
// next one. An invalid layer or state returns false and leaves the playback as it was.
bool ControllerPlayback::Play(int layer, int state, float normalizedTime) {
    if (layer < 0 || layer >= LayerCount() || state < 0 ||
        state >= static_cast<int>(controller_->layers[layer].states.size()))
        return false;
    Layer& L = layers_[layer];
    Start(layer, L.current, state, std::isfinite(normalizedTime) ? normalizedTime : 0.0f);
    L.next = {};
    L.elapsed = L.duration = 0.0f;
    return true;
}

bool ControllerPlayback::CrossFade(int layer, int state, float duration, float normalizedOffset) {
    // Written as a negation so that NaN also ends in a plain cut, along with 0 and negative
    // durations.
    if (!(duration > 0.0f)) return Play(layer, state, normalizedOffset);
    if (layer < 0 || layer >= LayerCount() || state < 0 ||
        state >= static_cast<int>(controller_->layers[layer].states.size()))
        return false;
    Layer& L = layers_[layer];
    if (L.current.state < 0) return Play(layer, state, normalizedOffset);
    // Only the destination slot is replaced. Called during a fade, the old destination is dropped
    // and the new fade starts again from the current state.
    Start(layer, L.next, state, std::isfinite(normalizedOffset) ? normalizedOffset : 0.0f);
    L.elapsed = 0.0f;
    L.duration = duration;
    return true;
}

bool ControllerPlayback::Holds(const Condition& c) const {
    if (c.param < 0) return false;
    const Param& p = params_[c.param];
    // Greater and Less share this one value, so an int is compared as a float; for a bool or
    // trigger it goes unused.
    const float value = p.type == AnimatorControllerParameterType::Int ? static_cast<float>(p.i) : p.f;
    switch (c.mode) {
        case AnimatorConditionMode::If:
            return p.b;
        case AnimatorConditionMode::IfNot:
            return !p.b;
        case AnimatorConditionMode::Greater:
            return value > c.threshold;
        case AnimatorConditionMode::Less:
            return value < c.threshold;
        case AnimatorConditionMode::Equals:
            // The threshold is stored as a float and is cut towards zero here: 2.9 equals an int
            // of 2.
            return p.i == static_cast<int>(c.threshold);
        case AnimatorConditionMode::NotEqual:
            return p.i != static_cast<int>(c.threshold);
    }
    return false;
}

// Fires at most one transition, the first in the list that holds. While a fade runs it does
// nothing, so transitions can't interrupt one; Play and CrossFade still can.
void ControllerPlayback::CheckTransitions(int layer) {
    Layer& L = layers_[layer];
    if (L.current.state < 0 || L.next.state >= 0) return;
    const StateSlot& slot = states_[L.stateBegin + L.current.state];
    const float length = ClipLength(layer, L.current.state);
    // n0 and n1 are the start and end of this frame in plays of the clip. A state without a clip
    // gets 1 for both, so an exit time of exactly 1 is reached at once.
    const float n0 = length > 0.0f ? L.current.previous / length : 1.0f;
    const float n1 = length > 0.0f ? L.current.time / length : 1.0f;
    for (int t = slot.transitionBegin; t < slot.transitionEnd; ++t) {
        const Transition& tr = transitions_[t];
        if (tr.destination < 0) continue;
        const AnimatorStateTransition& data = *tr.data;
        if (data.hasExitTime) {
            bool reached;
            if (data.exitTime >= 1.0f) {
                // From 1 upwards the exit time is a threshold that stays reached, so a condition
                // that becomes true later can still fire the transition.
                reached = n1 >= data.exitTime;
            } else {  // offered once per play of the clip, when its time passes the exit time
                // k picks the first loop whose exit point lies after n0. With exit time 0.75, a
                // frame from 1.7 to 1.8 gives k = 1 and 1.75 is reached; a frame from 1.8 to 1.9
                // gives k = 2 and 2.75 is not. If the conditions fail in the frame that passes the
                // point, the next chance is one loop later.
                const float k = std::max(0.0f, std::floor(n0 - data.exitTime) + 1.0f);
                reached = (L.current.fresh && n0 == data.exitTime) || data.exitTime + k <= n1;
            }
            if (!reached) continue;
        }
        bool all = true;
        for (int c = tr.conditionBegin; c < tr.conditionEnd && all; ++c) all = Holds(conditions_[c]);
        if (!all) continue;
        // Triggers are used up only now that every condition holds; clearing them earlier would
        // lose one to a transition that doesn't fire. The index needs no check, because a
        // condition with param -1 never holds.
        for (int c = tr.conditionBegin; c < tr.conditionEnd; ++c) {
            const int p = conditions_[c].param;
            if (params_[p].type == AnimatorControllerParameterType::Trigger) params_[p].b = false;
        }
        CrossFade(layer, tr.destination, data.duration, data.offset);
        return;
    }
}

// Takes seconds of playing, not plays of the clip: 2 s at speed 1.5 puts the state at 3 s. Only
// the current state of each layer moves; a fade's destination and elapsed time stay as they are.
void ControllerPlayback::SetStateTimes(float seconds) {
    if (!controller_ || !std::isfinite(seconds)) return;
    for (int l = 0; l < LayerCount(); ++l) {
        Playing& p = layers_[l].current;
        if (p.state < 0) continue;
        p.time = p.previous = seconds * StateData(l, p.state).speed;
        p.fresh = true;
    }
}

void ControllerPlayback::Advance(float dt) {
    if (!controller_) return;
    for (int l = 0; l < LayerCount(); ++l) {
        Layer& L = layers_[l];
        if (L.current.state < 0) continue;
        // Must come before the time moves: previous and time bound the stretch played in this
        // step, which Collect passes on as time0 and time1.
        L.current.previous = L.current.time;
        L.current.fresh = false;
        L.current.time += dt * StateData(l, L.current.state).speed;
        if (L.next.state >= 0) {
            L.next.previous = L.next.time;
            L.next.fresh = false;
            L.next.time += dt * StateData(l, L.next.state).speed;
            // The fade runs on dt itself, so the speed of either state doesn't change how long it
            // takes.
            L.elapsed += dt;
            // With a duration of 0.25 s and steps of 0.1 s the fade ends on the third step, at 0.3
            // s. The destination is copied with its time and previous, so its clip carries on
            // without a jump.
            if (L.elapsed >= L.duration) {  // the fade is over: the destination plays on alone
                L.current = L.next;
                L.next = {};
                L.elapsed = L.duration = 0.0f;
            }
        }
        // Runs after the fade is settled, so a state that has just taken over can start its own
        // transition in the same step.
        CheckTransitions(l);
    }
}

// Appends to `out` and rescales only the samples it added itself, so entries from other sources
// keep their weights. `scale` is the share of each body part granted to this whole controller.
void ControllerPlayback::Collect(const BodyWeights& scale, std::vector<ClipSample>& out) const {
    const size_t start = out.size();
    for (int l = 0; l < LayerCount(); ++l) {
        const Layer& L = layers_[l];
        const float w = L.weight;
        if (l > 0) {
            if (w <= 0.0f) continue;
            // A higher layer takes its share from what lies below, part by part. At weight 0.5 a
            // masked-in arm keeps 0.5 of the lower clips and this layer adds the other 0.5, while
            // a masked-out leg keeps its full weight.
            for (size_t s = start; s < out.size(); ++s)
                for (int p = 0; p < kBodyPartCount; ++p) out[s].weights[p] *= 1.0f - w * L.mask[p];
        }
        const BodyWeights layerScale = Scaled(scale, L.mask, w);
        const float fade = TransitionProgress(l);
        const Playing* slots[2] = {&L.current, &L.next};
        // The two shares add up to 1, so a fade keeps the layer's total: at progress 0.4 the
        // current state gets 0.6 and the next 0.4. Without a fade the progress is 0 and the next
        // slot is skipped.
        const float shares[2] = {1.0f - fade, fade};
        for (int i = 0; i < 2; ++i) {
            const Playing& slot = *slots[i];
            if (slot.state < 0 || shares[i] <= 0.0f) continue;
            const std::shared_ptr<AnimationClip>& clip = StateData(l, slot.state).motion;
            if (!clip) continue;
            ClipSample sample;
            sample.clip = clip;
            sample.time0 = slot.previous;
            sample.time1 = slot.time;
            sample.fresh = slot.fresh;
            for (int p = 0; p < kBodyPartCount; ++p) sample.weights[p] = layerScale[p] * shares[i];
            out.push_back(sample);
        }
    }
}

// Lets a clip curve drive the float parameter of the same name, replacing a value set by SetFloat.
// Parameters no curve matches keep theirs. Each sample must hold a clip, as those from Collect do.
void ControllerPlayback::ApplyCurves(const std::vector<ClipSample>& samples) {
    if (params_.empty()) return;
    bool curves = false;
    for (const ClipSample& s : samples) curves = curves || !s.clip->curves.empty();
    if (!curves) return;
    std::fill(curveSums_.begin(), curveSums_.end(), 0.0f);
    float total = 0.0f;
    bool any = false;
    for (const ClipSample& s : samples) {
        const float w = s.Weight();
        // Clips without curves count too, so a clip that lacks the curve pulls the blended value
        // towards 0.
        total += w;
        if (s.clip->curves.empty()) continue;
        const float t = s.clip->LocalTime(s.time1);
        for (const AnimationCurve& curve : s.clip->curves) {
            const int i = ParameterIndex(ParameterId(curve.name));
            if (i < 0 || params_[i].type != AnimatorControllerParameterType::Float) continue;
            curveSums_[2 * i] += w * curve.Evaluate(t);
            curveSums_[2 * i + 1] = 1.0f;
            any = true;
        }
    }
    if (!any) return;
    // Masked layers can make the total exceed 1: a base clip on the legs and an upper clip on the
    // arms each weigh 1, so sums are divided by 2. Below 1 the divisor stays 1, and a lone clip at
    // weight 0.5 with a curve value of 10 gives 5 instead of being scaled back up to 10.
    const float divisor = total > 1.0f ? total : 1.0f;
    for (size_t i = 0; i < params_.size(); ++i)
        if (curveSums_[2 * i + 1] > 0.0f) params_[i].f = curveSums_[2 * i] / divisor;
}

}  // namespace Engine
