/*
 * Plays back a list of timed movement commands on one character. On each frame with steps left,
 * the character is looked up and the steps that have come due run one after another: a switch
 * turns a step into a call on the character or on its `CharacterLocomotion`, and the command is
 * then written to the trace. Playback state is just a start time and the index of the next step,
 * so `Start` has to set the clock's zero before `Update` measures from it. The registrars at the
 * end describe the same data by name and add a check for steps that cannot work as listed.
 */
#include "storyloom/characters/CharacterScript.h"

#include "platform/core/Check.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vector.h"
#include "platform/scene/Transform.h"
#include "platform/world/World.h"
#include "storyloom/characters/Character.h"
#include "storyloom/characters/ILocomotionSystem.h"

namespace Storyloom::Characters {

namespace {

// The strings equal the names registered for the enum below, so a trace line and a step's data use
// the same word. A value outside the enum gives "?".
const char* NameOf(CharacterScript::Command command) {
    switch (command) {
        case CharacterScript::Command::Direction:
            return "Direction";
        case CharacterScript::Command::Tank:
            return "Tank";
        case CharacterScript::Command::Rotation:
            return "Rotation";
        case CharacterScript::Command::MoveTo:
            return "MoveTo";
        case CharacterScript::Command::Follow:
            return "Follow";
        case CharacterScript::Command::Stop:
            return "Stop";
        case CharacterScript::Command::Jump:
            return "Jump";
        case CharacterScript::Command::Dash:
            return "Dash";
        case CharacterScript::Command::Teleport:
            return "Teleport";
    }
    return "?";
}

// An explicitly given character wins over one on the script's own object. The result is null when
// neither exists.
Character* CharacterOf(const CharacterScript& script) {
    if (Character* c = script.character.Get()) return c;
    return script.GetSceneObject() ? script.GetSceneObject()->GetComponent<Character>() : nullptr;
}

}  // namespace

void CharacterScript::Start() {
    startTime_ = GetWorld().GetTime().GameTime();
}

// Steps due in the same frame all run in it. A step listed after a later one waits for it: with
// times 2 and 1, both run at 2 seconds. The index moves on before `Run` is entered, so a step is
// already counted while its command executes.
void CharacterScript::Update() {
    // Leaving here first means a finished script no longer needs a character.
    if (next_ >= steps.size()) return;
    Character* who = CharacterOf(*this);
    SL_CHECK(who, "CharacterScript: no character to command (none given, none on the object)", this);
    // A step is due once the clock has reached its time; the small margin keeps steps on frame
    // boundaries (1/30, 1/60, 1/120 s) from slipping a frame through rounding.
    const float elapsed = GetWorld().GetTime().GameTime() - startTime_;
    while (next_ < steps.size() && steps[next_].time <= elapsed + 1e-4f) Run(steps[next_++], *who);
}

void CharacterScript::Run(const Step& step, Character& who) {
    CharacterLocomotion& l = who.characterLocomotion;
    Engine::Trace& trace = GetWorld().GetTrace();
    Engine::SceneObject* target = step.target.Get();
    // The target's position is read once, when the step runs, so MoveTo walks to where the object
    // was then; Follow passes the transform itself instead.
    const glm::vec3 point = target ? target->GetTransform().Position() : step.vector;
    // A zero `facing` passes false here, which stands for no final facing.
    const TargetRotation facing(glm::length(step.facing) > 0.0f, step.facing);
    int result = 0;
    switch (step.command) {
        case Command::Direction:
            l.SetDirectionalDirection(step.vector);
            break;
        case Command::Tank:
            l.SetTankDirection(step.vector, step.rotationY);
            break;
        case Command::Rotation:
            l.SetRotation(step.vector);
            break;
        case Command::MoveTo: {
            // The callback runs on arrival, long after this call may have returned, and the script
            // may be gone by then. It therefore holds references and tests the script before use,
            // and it asks whether tracing is enabled at that moment, not now.
            Engine::Ref<CharacterScript> self(this);
            Engine::Ref<Character> mover(&who);
            l.SetTarget(point, &facing, step.stopThreshold, [self, mover] {
                CharacterScript* script = self.Get();
                if (script && script->GetWorld().GetTrace().Enabled())
                    script->GetWorld().GetTrace().Emit("character.arrived", mover.Get());
            });
            break;
        }
        case Command::Follow:
            // Without a target the character keeps doing what it did, yet the step still counts as
            // run and is traced.
            if (target) l.FollowTarget(&target->GetTransform(), step.minRadius, step.maxRadius);
            break;
        case Command::Stop:
            // No callback is passed, so a Stop step adds no "character.arrived" event of its own.
            l.Stop(nullptr, nullptr);
            break;
        case Command::Jump:
            // Through the character, so that its animator plays the jump too.
            result = step.force != 0.0f ? who.Jump(step.force) : who.Jump();
            break;
        case Command::Dash:
            // The yes or no becomes 1 or 0 so that it fits the same integer trace field as a
            // jump's answer.
            result = who.Dash(step.vector, step.impulse, step.duration, step.drag) ? 1 : 0;
            break;
        case Command::Teleport: {
            // The order of choice is the target's rotation, then `facing`, then the rotation the
            // character already has. A target therefore makes `facing` irrelevant for this
            // command.
            const glm::quat rotation =
                target ? target->GetTransform().Rotation()
                       : (facing.hasRotation ? facing.rotation : who.GetTransform().Rotation());
            l.Teleport(point, rotation);
            break;
        }
    }
    if (!trace.Enabled()) return;
    // Only these two commands set `result`; for the others it would be a meaningless 0, so it is
    // left out.
    if (step.command == Command::Jump || step.command == Command::Dash) {
        trace.Emit("character.command", this, {{"command", NameOf(step.command)}, {"result", result}});
    } else {
        trace.Emit("character.command", this, {{"command", NameOf(step.command)}});
    }
}

}  // namespace Storyloom::Characters

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Characters {
namespace {

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;
using C = CharacterScript::Command;
using S = CharacterScript::Step;

const EnumRegistrar<C> kCommand("Storyloom.Characters.CharacterScript.Command", {{"Direction", C::Direction},
                                                                                 {"Tank", C::Tank},
                                                                                 {"Rotation", C::Rotation},
                                                                                 {"MoveTo", C::MoveTo},
                                                                                 {"Follow", C::Follow},
                                                                                 {"Stop", C::Stop},
                                                                                 {"Jump", C::Jump},
                                                                                 {"Dash", C::Dash},
                                                                                 {"Teleport", C::Teleport}});

const TypeRegistrar<S> kStep("Storyloom.Characters.CharacterScript.Step", [](auto& t) {
    t.Summary("One timed movement command of a character script.");
    t.Field("time", &S::time).Unit("seconds").Min(0);
    t.Field("command", &S::command);
    t.Field("vector", &S::vector);
    t.Field("target", &S::target);
    t.Field("facing", &S::facing);
    t.Field("rotationY", &S::rotationY).Range(-1, 1);
    t.Field("stopThreshold", &S::stopThreshold).Unit("metres").Min(0);
    t.Field("minRadius", &S::minRadius).Unit("metres").Min(0);
    t.Field("maxRadius", &S::maxRadius).Unit("metres").Min(0);
    t.Field("force", &S::force).Unit("metres per second");
    t.Field("impulse", &S::impulse).Unit("metres");
    t.Field("duration", &S::duration).Unit("seconds").Min(0);
    t.Field("drag", &S::drag).Min(0);
});

const TypeRegistrar<CharacterScript, Engine::Component> kCharacterScript(
    "Storyloom.Characters.CharacterScript", [](auto& t) {
        t.Summary("Gives a character its movement commands on a timetable.");
        t.Field("steps", &CharacterScript::steps);
        t.Field("character", &CharacterScript::character);
        // Problems are only reported, and the steps are left unchanged. The missing character is
        // reported only when the script sits on an object, since there is nowhere to search
        // otherwise.
        t.Check([](const CharacterScript& self, Engine::Problems& out) {
            if (!self.character.Get() && self.GetSceneObject() &&
                !self.GetSceneObject()->GetComponent<Character>())
                out.push_back(
                    "character: none given and the object has no Storyloom.Characters.Character; the "
                    "script commands nothing");
            for (size_t i = 0; i < self.steps.size(); ++i) {
                const S& s = self.steps[i];
                const std::string at = "steps[" + std::to_string(i) + "]";
                // Compares direct neighbours only. With times 0, 3, 1, 2 just `steps[2]` is
                // reported, although `steps[3]` also has to wait until 3 seconds.
                if (i > 0 && s.time < self.steps[i - 1].time)
                    out.push_back(at + ".time: earlier than the step before; steps run in the order listed");
                if ((s.command == C::Follow) && !s.target.Get())
                    out.push_back(at + ".target: Follow needs a target object; the step does nothing");
                // Equal radii pass; 3 and 2 would ask for a distance of at least 3 and at most 2
                // metres.
                if (s.command == C::Follow && s.minRadius > s.maxRadius)
                    out.push_back(at + ".minRadius: larger than maxRadius; the character never settles");
                // A zero vector is reported for these two only; a Direction step may carry one.
                if ((s.command == C::Dash || s.command == C::Rotation) && glm::length(s.vector) == 0.0f)
                    out.push_back(at + ".vector: a " + std::string(NameOf(s.command)) +
                                  " needs a direction; a zero vector goes nowhere");
            }
        });
    });

}  // namespace
}  // namespace Storyloom::Characters
