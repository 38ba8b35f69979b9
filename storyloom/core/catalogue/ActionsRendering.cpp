/*
 * Carries out the actions that change how things look, and checks their settings ahead of a run.
 * Most do all their work in InstantExecute and return true. The material transition runs as a
 * routine over many frames, and the reflection probe action starts its render instantly and then
 * may wait in a routine. Both routines hold their action alive and watch forceStop, which Stop()
 * sets. The second half holds the checks, which look only at targets fixed in the file, and the
 * registrars that attach those checks to the types.
 */
#include "storyloom/core/catalogue/ActionsRendering.h"

#include <algorithm>

#include "platform/core/Check.h"
#include "platform/core/Result.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Director.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/ReflectionProbe.h"
#include "platform/render/Renderer.h"
#include "platform/render/VideoPlayer.h"
#include "platform/world/World.h"

namespace Storyloom::Core {
namespace {

// The target's renderer's own main material, or null (with a warning naming `action` when the
// object is there but has no renderer with a material).
Engine::Material* OwnMainMaterial(Engine::SceneObject* object, const IAction& action, const char* name) {
    // No object is a normal outcome and stays silent; only an object that is there but cannot be
    // changed earns a warning.
    if (!object) return nullptr;
    auto* renderer = object->GetComponent<Engine::Renderer>();
    SL_CHECK_V(renderer, nullptr,
               std::string(name) + ": " + object->LogName() + " has no renderer; nothing changes", &action);
    // Asking for the material for writing gives the renderer its own instance, so the callers can
    // assign to it without touching the shared asset.
    Engine::Material* material = renderer->MaterialForWrite(0);
    SL_CHECK_V(
        material, nullptr,
        std::string(name) + ": the renderer of " + object->LogName() + " has no material; nothing changes",
        &action);
    return material;
}

// The fixed object a target names in the file, or null when it is resolved at run time.
Engine::SceneObject* FixedObject(const TargetSceneObject& target) {
    // The other target kinds depend on the invoker or the running scene, so the checks that call
    // this get null for them and report nothing.
    return target.target == TargetSceneObject::Target::SceneObject ? target.sceneObject.Get() : nullptr;
}

// Keeps the action in memory while its routine runs: a run goes on when its objects are destroyed.
Engine::Keep<Engine::Component> KeepRunning(IAction* action) {
    // The caller must hold the result in a local of its routine: the local lives in the routine's
    // frame, so the action stays in memory until that frame is gone. An action without an object
    // gives an empty handle.
    Engine::SceneObject* object = action->GetSceneObject();
    return object ? object->KeepAlive(action) : nullptr;
}

// Plays (0), pauses (1) or stops (2) a player, as both players' actions number their choices.
void Control(Engine::Playback* player, int choice) {
    // The numbers match the values of ActionVideoPlay::Option and ActionSequencer::Operation,
    // which are cast to int on the way in. Changing either enum's values means changing these
    // tests too; any other number does nothing.
    if (!player) return;
    if (choice == 0) player->Play();
    if (choice == 1) player->Pause();
    if (choice == 2) player->Stop();
}

}  // namespace

bool ActionChangeColor::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    if (Engine::Material* m = OwnMainMaterial(target.GetSceneObject(invoker), *this, "ActionChangeColor"))
        m->color = color.GetValue(invoker);
    return true;
}

bool ActionChangeTexture::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    if (Engine::Material* m = OwnMainMaterial(target.GetSceneObject(invoker), *this, "ActionChangeTexture")) {
        Engine::Texture2D* picture = texture.GetValue(invoker);
        // An empty texture value clears the main texture instead of leaving the old one in place.
        m->mainTexture = picture ? picture->Shared() : nullptr;
    }
    return true;
}

bool ActionChangeMaterial::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::SceneObject* object = targetRenderer.GetSceneObject(invoker);
    if (!object) return true;
    auto* renderer = object->GetComponent<Engine::Renderer>();
    SL_CHECK_V(renderer, true,
               "ActionChangeMaterial: " + object->LogName() + " has no renderer; nothing changes", this);
    const int slot = materialIndex.GetInt(invoker);
    // SetMaterial itself reports whether the slot exists, so the range is not tested here first.
    // The list goes on either way, since both the failed check and the normal path return true.
    SL_CHECK_V(renderer->SetMaterial(slot, material), true,
               "ActionChangeMaterial: slot " + std::to_string(slot) + " is not one of the " +
                   std::to_string(renderer->MaterialCount()) + " material slots of " + object->LogName() +
                   "; nothing changes",
               this);
    return true;
}

// Shared by the routine, which passes the real invoker, and by CheckProperty, which passes null
// because its target is fixed. An unresolved target gives an empty list, so callers need no null
// test. The list is not filtered by property; callers do that with HasProperty.
std::vector<Engine::Renderer*> ActionMaterialTransitionValue::Renderers(Engine::SceneObject* invoker) const {
    Engine::SceneObject* object = targetObject.GetSceneObject(invoker);
    if (!object) return {};
    if (applyToChildObjects) return object->GetComponentsInChildren<Engine::Renderer>();
    auto* own = object->GetComponent<Engine::Renderer>();
    return own ? std::vector<Engine::Renderer*>{own} : std::vector<Engine::Renderer*>{};
}

// The kind counts as well as the name: a float property called _Glow does not match when
// propertyValueType is Color.
bool ActionMaterialTransitionValue::HasProperty(const Engine::Material& material) const {
    return propertyValueType == ValueType::Color ? material.HasColor(propertyName)
                                                 : material.HasFloat(propertyName);
}

Engine::Routine ActionMaterialTransitionValue::Execute(Engine::SceneObject* invoker, const ActionArray&,
                                                       int) {
    const auto self = KeepRunning(this);
    // The flag is left set by an earlier Stop(), and without this reset a repeated run would end
    // before its first write.
    forceStop = false;
    // References are kept instead of raw pointers because a renderer may be destroyed while the
    // routine is suspended between frames.
    std::vector<Engine::Ref<Engine::Renderer>> renderers;
    for (Engine::Renderer* r : Renderers(invoker)) {
        // The filter reads the material without asking to write it, so a renderer that lacks the
        // property is not given an instance of its own.
        const Engine::Material* shared = r->GetMaterial(0);
        if (shared && HasProperty(*shared)) renderers.emplace_back(r);
    }
    // The targets are read once, before the first frame, so a variable that changes during the
    // blend does not move its goal.
    const float targetNumber = number.GetValue(invoker);
    const Engine::Color targetColor = color.GetValue(invoker);
    const Engine::Time& clock = GetWorld().GetTime();
    const float start = clock.GameTime();
    while (!forceStop && !renderers.empty()) {
        const float elapsed = clock.GameTime() - start;
        // With a duration of 0 the first pass has elapsed 0, which is not greater than 0, so it
        // still runs and t = 1 writes the target at once. A negative duration ends here before any
        // write.
        if (elapsed > duration) break;
        // The test on duration also keeps a zero duration from dividing 0 by 0.
        const float t = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
        // Renderers destroyed since the last frame drop out; the transition ends when none is left.
        std::erase_if(renderers, [](const Engine::Ref<Engine::Renderer>& r) { return !r; });
        for (const Engine::Ref<Engine::Renderer>& r : renderers) {
            Engine::Material* m = r->MaterialForWrite(0);
            // The material was there when the list was built, but it can be taken away while the
            // transition runs, so it is checked again each frame.
            if (!m) continue;
            if (propertyValueType == ValueType::Color) {
                const Engine::Color c = m->GetColor(propertyName);
                // All four channels move by the same t, so alpha fades along with the colour.
                m->SetColor(propertyName, {c.r + (targetColor.r - c.r) * t, c.g + (targetColor.g - c.g) * t,
                                           c.b + (targetColor.b - c.b) * t, c.a + (targetColor.a - c.a) * t});
            } else {
                const float v = m->GetFloat(propertyName);
                m->SetFloat(propertyName, v + (targetNumber - v) * t);
            }
        }
        // Giving up the frame here lets game time advance; the loop condition then sees a Stop()
        // made in the meantime before anything more is written.
        co_yield Engine::Wait::NextFrame();
    }
    co_yield 0;
}

// The light is a direct reference, so the invoker is needed only to evaluate the three properties,
// and each of those only when its flag is on.
bool ActionLight::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    Engine::Light* light = lightTarget.Get();
    if (!light) return true;
    if (changeRange) light->range = range.GetValue(invoker);
    if (changeIntensity) light->intensity = intensity.GetValue(invoker);
    if (changeColor) light->color = color.GetValue(invoker);
    return true;
}

bool ActionReflectionProbes::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    Engine::ReflectionProbe* probe = reflectionProbe.Get();
    if (!probe) return true;
    // The id is stored before returning because Execute has no other way to know which render to
    // wait for.
    renderID = probe->RenderProbe();
    // Returning false tells the list that the action is not finished and goes on in Execute; true
    // ends it here with the render still under way.
    return !waitTillComplete;
}

// Relies on InstantExecute having run first and set renderID; it starts no render itself. The wait
// condition captures this, so the handle in self has to outlive the wait.
Engine::Routine ActionReflectionProbes::Execute(Engine::SceneObject*, const ActionArray&, int) {
    const auto self = KeepRunning(this);
    forceStop = false;
    // A probe destroyed or deactivated while it renders never finishes: stop waiting for it then.
    co_yield Engine::Wait::Until([this] {
        // The reference is resolved anew at each poll, and the null test comes before the calls on
        // the probe, so a probe destroyed during the wait ends it without being touched.
        Engine::ReflectionProbe* probe = reflectionProbe.Get();
        return forceStop || !probe || !probe->IsActiveAndEnabled() || probe->IsFinishedRendering(renderID);
    });
    co_yield 0;
}

bool ActionVideoPlay::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    Control(videoPlayer.Get(), static_cast<int>(option));
    return true;
}

bool ActionSequencer::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    Control(director.Get(), static_cast<int>(operation));
    return true;
}

bool ActionQualitySettings::InstantExecute(Engine::SceneObject* invoker, const ActionArray&, int) {
    // The level belongs to the world and not to an object, which is why there is no target to
    // resolve.
    Engine::QualityLevel::Of(GetWorld()).Set(level.GetInt(invoker), applyExpensiveSettings);
    return true;
}

// ---------------------------------------------------------------------------------------------
// What validate can see in the file: the renderer, slots and material properties of a fixed
// target object.

namespace {

void CheckHasRenderer(const TargetSceneObject& target, const char* field, Engine::Problems& out) {
    Engine::SceneObject* object = FixedObject(target);
    if (object && !object->GetComponent<Engine::Renderer>())
        out.push_back(std::string(field) + ": " + object->name + " has no renderer; nothing changes");
}

// Reports at most one problem. A missing renderer is reported first, since without one there are
// no slots to compare with.
void CheckSlot(const ActionChangeMaterial& action, Engine::Problems& out) {
    Engine::SceneObject* object = FixedObject(action.targetRenderer);
    auto* renderer = object ? object->GetComponent<Engine::Renderer>() : nullptr;
    if (!renderer) return CheckHasRenderer(action.targetRenderer, "targetRenderer", out);
    // An index that comes from a variable is known only at run time, so only a value typed into
    // the field is checked.
    if (action.materialIndex.optionIndex != Variables::PropertyOption::Value) return;
    const int slot = action.materialIndex.GetInt();
    // Slots count from 0: with 2 slots, 0 and 1 pass while 2 and -1 are reported.
    if (slot < 0 || slot >= static_cast<int>(renderer->MaterialCount()))
        out.push_back("materialIndex: " + std::to_string(slot) + " is not one of the " +
                      std::to_string(renderer->MaterialCount()) + " material slots of " + object->name +
                      "; nothing changes");
}

// Warns only when the transition would change nothing at all. One renderer with the property is
// enough to pass, because the routine simply leaves out the others.
void CheckProperty(const ActionMaterialTransitionValue& action, Engine::Problems& out) {
    Engine::SceneObject* object = FixedObject(action.targetObject);
    if (!object) return;
    // A null invoker is enough because FixedObject has already shown that the target does not
    // depend on one.
    const std::vector<Engine::Renderer*> renderers = action.Renderers(nullptr);
    if (renderers.empty()) {
        out.push_back("targetObject: " + object->name + " has no renderer; the transition changes nothing");
        return;
    }
    std::vector<std::string> materials;
    for (Engine::Renderer* r : renderers) {
        const Engine::Material* m = r->GetMaterial(0);
        if (!m) continue;
        if (action.HasProperty(*m)) return;
        // Child objects often share a material, so each name is listed once: three renderers using
        // Wood, Wood and Stone give "Wood, Stone" in the message.
        if (std::find(materials.begin(), materials.end(), m->name) == materials.end())
            materials.push_back(m->name);
    }
    if (materials.empty()) return;  // nothing to check the name against
    std::string names;
    for (const std::string& n : materials) names += (names.empty() ? "" : ", ") + n;
    const bool isColor = action.propertyValueType == ActionMaterialTransitionValue::ValueType::Color;
    out.push_back("propertyName: \"" + action.propertyName + "\" is not a " + (isColor ? "colour" : "float") +
                  " property of " + names + "; the transition changes nothing");
}

using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

// The strings are paired with the enum values one by one, so a new value needs its own entry here
// as well as in the enum.
const EnumRegistrar<ActionMaterialTransitionValue::ValueType> kValueType(
    "Storyloom.Core.ActionMaterialTransitionValue.ValueType",
    {{"Float", ActionMaterialTransitionValue::ValueType::Float},
     {"Color", ActionMaterialTransitionValue::ValueType::Color}});
const EnumRegistrar<ActionVideoPlay::Option> kVideoOption("Storyloom.Core.ActionVideoPlay.Option",
                                                          {{"Play", ActionVideoPlay::Option::Play},
                                                           {"Pause", ActionVideoPlay::Option::Pause},
                                                           {"Stop", ActionVideoPlay::Option::Stop}});
const EnumRegistrar<ActionSequencer::Operation> kSequencerOperation(
    "Storyloom.Core.ActionSequencer.Operation", {{"Play", ActionSequencer::Operation::Play},
                                                 {"Pause", ActionSequencer::Operation::Pause},
                                                 {"Stop", ActionSequencer::Operation::Stop}});

const TypeRegistrar<ActionChangeColor, IAction> kActionChangeColor(
    "Storyloom.Core.ActionChangeColor", [](auto& t) {
        t.Summary("Sets the main colour of the object's renderer (its own material instance).");
        t.Field("target", &ActionChangeColor::target);
        t.Field("color", &ActionChangeColor::color);
        // The check receives the action as set up in the file and adds its findings to out; it
        // changes nothing in the action.
        t.Check([](const ActionChangeColor& a, Engine::Problems& out) {
            CheckHasRenderer(a.target, "target", out);
        });
    });
const TypeRegistrar<ActionChangeTexture, IAction> kActionChangeTexture(
    "Storyloom.Core.ActionChangeTexture", [](auto& t) {
        t.Summary("Sets the main texture of the object's renderer (its own material instance).");
        t.Field("target", &ActionChangeTexture::target);
        t.Field("texture", &ActionChangeTexture::texture);
        t.Check([](const ActionChangeTexture& a, Engine::Problems& out) {
            CheckHasRenderer(a.target, "target", out);
        });
    });
const TypeRegistrar<ActionChangeMaterial, IAction> kActionChangeMaterial(
    "Storyloom.Core.ActionChangeMaterial", [](auto& t) {
        t.Summary("Puts a material into one slot of the object's renderer; a slot it lacks changes nothing.");
        t.Field("material", &ActionChangeMaterial::material);
        t.Field("targetRenderer", &ActionChangeMaterial::targetRenderer);
        t.Field("materialIndex", &ActionChangeMaterial::materialIndex);
        t.Check(&CheckSlot);
    });
const TypeRegistrar<ActionMaterialTransitionValue, IAction> kActionMaterialTransitionValue(
    "Storyloom.Core.ActionMaterialTransitionValue", [](auto& t) {
        t.Summary("Blends a material's float or colour property toward a value over game time.");
        t.Field("targetObject", &ActionMaterialTransitionValue::targetObject);
        t.Field("applyToChildObjects", &ActionMaterialTransitionValue::applyToChildObjects);
        t.Field("duration", &ActionMaterialTransitionValue::duration).Unit("seconds");
        t.Field("propertyName", &ActionMaterialTransitionValue::propertyName);
        t.Field("propertyValueType", &ActionMaterialTransitionValue::propertyValueType);
        t.Field("number", &ActionMaterialTransitionValue::number);
        t.Field("color", &ActionMaterialTransitionValue::color);
        // Registered as state and not as a field, because the running action writes it and nobody
        // sets it up.
        t.State("forceStop", &ActionMaterialTransitionValue::forceStop);
        t.Check(&CheckProperty);
    });
const TypeRegistrar<ActionLight, IAction> kActionLight("Storyloom.Core.ActionLight", [](auto& t) {
    t.Summary("Sets a light's range, intensity and colour, each only when its flag is set.");
    t.Field("lightTarget", &ActionLight::lightTarget);
    t.Field("changeRange", &ActionLight::changeRange);
    t.Field("range", &ActionLight::range);
    t.Field("changeIntensity", &ActionLight::changeIntensity);
    t.Field("intensity", &ActionLight::intensity);
    t.Field("changeColor", &ActionLight::changeColor);
    t.Field("color", &ActionLight::color);
});
const TypeRegistrar<ActionReflectionProbes, IAction> kActionReflectionProbes(
    "Storyloom.Core.ActionReflectionProbes", [](auto& t) {
        t.Summary("Renders a reflection probe, waiting for the render to finish when asked to.");
        t.Field("reflectionProbe", &ActionReflectionProbes::reflectionProbe);
        t.Field("waitTillComplete", &ActionReflectionProbes::waitTillComplete);
        // Both state entries belong to a run in progress: InstantExecute writes the id, while
        // Execute and Stop() write the flag.
        t.State("renderID", &ActionReflectionProbes::renderID);
        t.State("forceStop", &ActionReflectionProbes::forceStop);
    });
const TypeRegistrar<ActionVideoPlay, IAction> kActionVideoPlay("Storyloom.Core.ActionVideoPlay", [](auto& t) {
    t.Summary("Plays, pauses or stops a video player.");
    t.Field("videoPlayer", &ActionVideoPlay::videoPlayer);
    t.Field("option", &ActionVideoPlay::option);
});
const TypeRegistrar<ActionSequencer, IAction> kActionSequencer("Storyloom.Core.ActionSequencer", [](auto& t) {
    t.Summary("Plays, pauses or stops the sequencer director.");
    t.Field("director", &ActionSequencer::director);
    t.Field("operation", &ActionSequencer::operation);
});
const TypeRegistrar<ActionQualitySettings, IAction> kActionQualitySettings(
    "Storyloom.Core.ActionQualitySettings", [](auto& t) {
        t.Summary("Selects a quality level by its number.");
        t.Field("level", &ActionQualitySettings::level);
        t.Field("applyExpensiveSettings", &ActionQualitySettings::applyExpensiveSettings);
    });

}  // namespace
}  // namespace Storyloom::Core
