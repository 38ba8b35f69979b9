/*
 * Validates state machine data, hashes and looks up its names, and registers its types for
 * reflection. Check walks parameters first, then each layer's states, their transitions and their
 * conditions, resolving names through FindState and FindParameter and appending one text line per
 * problem without changing the data. ConditionFits and ParameterId are shared with
 * ControllerPlayback::Bind, so what is reported here and what is disabled when the controller is
 * bound follow the same rules. The registrars at the end are constructed during static
 * initialisation and give the types and fields their names in data.
 */
#include "platform/animation/AnimatorController.h"

#include <cstdint>

#include "platform/reflect/TypeRegistry.h"

namespace Engine {

// Gives the lower-case word used in Check's messages. The enum's numbers have gaps, so a value
// cast from data may match no case; it then reads "unknown".
const char* ToString(AnimatorControllerParameterType type) {
    switch (type) {
        case AnimatorControllerParameterType::Float:
            return "float";
        case AnimatorControllerParameterType::Int:
            return "int";
        case AnimatorControllerParameterType::Bool:
            return "bool";
        case AnimatorControllerParameterType::Trigger:
            return "trigger";
    }
    return "unknown";
}

// The id may be negative: "a" hashes to 3826002220, which as an int is -468965076. Code that holds
// an id must therefore not use a negative value to mean "none"; only the index lookups return -1
// for that.
int ParameterId(std::string_view name) {
    // FNV-1a: cheap, allocation-free and the same on every machine and run.
    uint32_t h = 2166136261u;
    for (char c : name) {
        // Whether plain char is signed depends on the platform. Without the cast, a byte of 0x80
        // or more could be sign-extended and flip the upper bits of h, so a non-ASCII name would
        // get different ids on different machines.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Linear search by exact, case-sensitive name; with two states of one name the first wins. The
// index is also the state's offset from Layer::stateBegin in ControllerPlayback.
int AnimatorControllerLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// Compares names, not ids, so two different names with the same id still give two indices here.
// ControllerPlayback keeps only the first of such a pair, which is why Bind goes on from this
// index to a lookup by id.
int AnimatorController::FindParameter(std::string_view parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// A trigger is only ever tested for being set, so IfNot refuses it. Exact comparison is kept to
// ints; a float can only be tested with Greater or Less. A mode outside the enum fits no type.
bool ConditionFits(AnimatorConditionMode mode, AnimatorControllerParameterType type) {
    using M = AnimatorConditionMode;
    using T = AnimatorControllerParameterType;
    switch (mode) {
        case M::If:
            return type == T::Bool || type == T::Trigger;
        case M::IfNot:
            return type == T::Bool;
        case M::Greater:
        case M::Less:
            return type == T::Float || type == T::Int;
        case M::Equals:
        case M::NotEqual:
            return type == T::Int;
    }
    return false;
}

namespace {

// Spells the mode as it is registered below, so a message shows the word that stands in the data.
const char* ModeName(AnimatorConditionMode mode) {
    switch (mode) {
        case AnimatorConditionMode::If:
            return "If";
        case AnimatorConditionMode::IfNot:
            return "IfNot";
        case AnimatorConditionMode::Greater:
            return "Greater";
        case AnimatorConditionMode::Less:
            return "Less";
        case AnimatorConditionMode::Equals:
            return "Equals";
        case AnimatorConditionMode::NotEqual:
            return "NotEqual";
    }
    return "?";
}

}  // namespace

// Appends to `out` and leaves what it already holds. Each problem's text starts with the place in
// the data, such as layers[0] (Base Layer): state "Run": transitions[1], where the numbers count
// from 0.
void AnimatorController::Check(Problems& out) const {
    for (size_t p = 0; p < parameters.size(); ++p) {
        if (parameters[p].name.empty())
            out.push_back("parameters[" + std::to_string(p) + "]: a parameter without a name");
        // Compares each parameter with the earlier ones only and stops at the first clash, so a
        // parameter gets at most one such line. With "Speed" at 0, 1 and 2, entries 1 and 2 are
        // reported, both against entry 0.
        for (size_t q = 0; q < p; ++q) {
            // An unnamed parameter was reported above; comparing it as well would add a second
            // line for the same cause.
            if (parameters[p].name.empty()) break;
            if (parameters[q].name == parameters[p].name) {
                out.push_back("parameters[" + std::to_string(p) + "]: a second parameter named \"" +
                              parameters[p].name + "\"; only the first is used");
                break;
            }
            if (ParameterId(parameters[q].name) == ParameterId(parameters[p].name)) {
                out.push_back("parameters[" + std::to_string(p) + "]: \"" + parameters[p].name +
                              "\" has the same id as \"" + parameters[q].name +
                              "\"; only the first is used (rename one)");
                break;
            }
        }
    }
    for (size_t l = 0; l < layers.size(); ++l) {
        const AnimatorControllerLayer& layer = layers[l];
        const std::string where = "layers[" + std::to_string(l) + "] (" + layer.name + ")";
        // An empty defaultState is valid and means the first state, so only a name that finds
        // nothing is reported.
        if (!layer.defaultState.empty() && layer.FindState(layer.defaultState) < 0)
            out.push_back(where + ".defaultState: no state named \"" + layer.defaultState +
                          "\" in the layer; the first state is used");
        for (const AnimatorState& state : layer.states) {
            if (const AnimationClip* clip = state.motion.get()) {
                // An event exactly at the clip's length is accepted; only a later one lies outside
                // what the clip plays. A state without a clip has no events to check.
                for (size_t e = 0; e < clip->events.size(); ++e)
                    if (clip->events[e].time > clip->length)
                        out.push_back(where + ": state \"" + state.name + "\": motion " + clip->LogName() +
                                      ": events[" + std::to_string(e) +
                                      "].time: past the clip's length; the event never fires");
            }
            for (size_t t = 0; t < state.transitions.size(); ++t) {
                const AnimatorStateTransition& tr = state.transitions[t];
                const std::string at =
                    where + ": state \"" + state.name + "\": transitions[" + std::to_string(t) + "]";
                if (layer.FindState(tr.destinationState) < 0)
                    out.push_back(at + ".destinationState: no state named \"" + tr.destinationState +
                                  "\" in the layer; the transition never fires");
                // With no condition to fail and no exit time to wait for, such a transition would
                // hold on each check. Bind gives it destination -1 instead, so playback skips it.
                if (!tr.hasExitTime && tr.conditions.empty())
                    out.push_back(at + ": neither an exit time nor a condition; the transition never fires");
                for (size_t c = 0; c < tr.conditions.size(); ++c) {
                    const AnimatorCondition& cond = tr.conditions[c];
                    const std::string ct = at + ".conditions[" + std::to_string(c) + "]";
                    const int index = FindParameter(cond.parameter);
                    // The type test needs a valid index, so a missing parameter gives one line and
                    // not two. One condition that can't hold blocks the whole transition, since
                    // all of them must.
                    if (index < 0) {
                        out.push_back(ct + ".parameter: no parameter named \"" + cond.parameter +
                                      "\"; the transition never fires");
                    } else if (!ConditionFits(cond.mode, parameters[index].type)) {
                        out.push_back(ct + ".mode: " + ModeName(cond.mode) + " does not test a " +
                                      ToString(parameters[index].type) + " parameter (\"" + cond.parameter +
                                      "\"); the transition never fires");
                    }
                }
            }
        }
    }
}

namespace {
// The strings are written apart from the C++ enumerators, so a new enumerator needs an entry here
// as well as cases in the switches above. Objects at namespace scope in one file are constructed
// from top to bottom, so the enums come before the structs that use them.
const EnumRegistrar<AnimatorControllerParameterType> kParamType(
    "Engine.AnimatorControllerParameterType", {{"Float", AnimatorControllerParameterType::Float},
                                               {"Int", AnimatorControllerParameterType::Int},
                                               {"Bool", AnimatorControllerParameterType::Bool},
                                               {"Trigger", AnimatorControllerParameterType::Trigger}});
const EnumRegistrar<AnimatorConditionMode> kMode("Engine.AnimatorConditionMode",
                                                 {{"If", AnimatorConditionMode::If},
                                                  {"IfNot", AnimatorConditionMode::IfNot},
                                                  {"Greater", AnimatorConditionMode::Greater},
                                                  {"Less", AnimatorConditionMode::Less},
                                                  {"Equals", AnimatorConditionMode::Equals},
                                                  {"NotEqual", AnimatorConditionMode::NotEqual}});

const TypeRegistrar<AnimatorControllerParameter> kParameter(
    "Engine.AnimatorControllerParameter", [](auto& t) {
        t.Summary("A named float, int, bool or trigger parameter with its starting value.");
        t.Field("name", &AnimatorControllerParameter::name);
        t.Field("type", &AnimatorControllerParameter::type);
        // Bind copies all three defaults, and the parameter's type decides which one is read. A
        // trigger uses defaultBool, so true there means it starts out set.
        t.Field("defaultFloat", &AnimatorControllerParameter::defaultFloat);
        t.Field("defaultInt", &AnimatorControllerParameter::defaultInt);
        t.Field("defaultBool", &AnimatorControllerParameter::defaultBool);
    });
const TypeRegistrar<AnimatorCondition> kCondition("Engine.AnimatorCondition", [](auto& t) {
    t.Summary("A test of one parameter that a transition needs.");
    t.Field("mode", &AnimatorCondition::mode);
    t.Field("parameter", &AnimatorCondition::parameter);
    // Used by Greater, Less, Equals and NotEqual; If and IfNot ignore it. Equals and NotEqual drop
    // its fraction, so 2.9 compares as 2.
    t.Field("threshold", &AnimatorCondition::threshold);
});
const TypeRegistrar<AnimatorStateTransition> kTransition("Engine.AnimatorStateTransition", [](auto& t) {
    t.Summary("A move to another state of the layer, on conditions and/or an exit time, with a cross-fade.");
    t.Field("destinationState", &AnimatorStateTransition::destinationState);
    t.Field("conditions", &AnimatorStateTransition::conditions);
    t.Field("hasExitTime", &AnimatorStateTransition::hasExitTime);
    t.Field("exitTime", &AnimatorStateTransition::exitTime).Unit("plays of the clip").Min(0);
    // A duration of 0 makes a hard cut, because CrossFade then hands over to Play.
    t.Field("duration", &AnimatorStateTransition::duration).Unit("seconds").Min(0);
    t.Field("offset", &AnimatorStateTransition::offset).Unit("plays of the clip").Range(0, 1);
});
const TypeRegistrar<AnimatorState> kState("Engine.AnimatorState", [](auto& t) {
    t.Summary("A state that plays a clip at a speed, with its transitions.");
    t.Field("name", &AnimatorState::name);
    t.Field("motion", &AnimatorState::motion);
    // Has no range: playback multiplies the frame time by it, so 0 stops the state's time and a
    // negative speed moves it backwards.
    t.Field("speed", &AnimatorState::speed);
    t.Field("transitions", &AnimatorState::transitions);
});
const TypeRegistrar<AnimatorControllerLayer> kLayer("Engine.AnimatorControllerLayer", [](auto& t) {
    t.Summary("A layer of states with a weight, an avatar mask and an optional IK pass.");
    t.Field("name", &AnimatorControllerLayer::name);
    // Has no effect on the first layer, which Bind sets to weight 1.
    t.Field("defaultWeight", &AnimatorControllerLayer::defaultWeight).Range(0, 1);
    t.Field("avatarMask", &AnimatorControllerLayer::avatarMask);
    t.Field("iKPass", &AnimatorControllerLayer::iKPass);
    t.Field("defaultState", &AnimatorControllerLayer::defaultState);
    t.Field("states", &AnimatorControllerLayer::states);
});
const TypeRegistrar<AnimatorController, Asset> kController("Engine.AnimatorController", [](auto& t) {
    t.Summary("A parameter state machine: parameters, layers, states with clips, transitions.");
    t.Field("parameters", &AnimatorController::parameters);
    t.Field("layers", &AnimatorController::layers);
});
}  // namespace

}  // namespace Engine
