/*
 * Chooses which igniter may fire a trigger and runs the trigger's items when it is fired. Awake
 * hands the paired igniters their trigger, then enables one: the platform's own, else the one
 * under -1, else an IgniterStart it adds. Execute later applies the activity and distance rules,
 * notifies the subscribers and callbacks, and walks the items, running scene components in place
 * and templates through a fresh copy. The registrars at the end tie the fields to the names files
 * use, so renaming a string there changes the file format.
 */
#include "storyloom/core/triggers/Trigger.h"

#include <glm/geometric.hpp>

#include "platform/assets/Instantiate.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"
#include "storyloom/core/hooks/IHook.h"
#include "storyloom/core/services/EventSystemManager.h"
#include "storyloom/core/triggers/Igniters.h"

namespace Storyloom::Core {

// Looks at the keys alone, so a key whose igniter is null or whose value is absent still counts;
// Awake relies on this to tell an empty entry from no entry.
bool PlatformIgniters::Contains(int key) const {
    for (int k : keys)
        if (k == key) return true;
    return false;
}

Igniter* PlatformIgniters::Get(int key) const {
    // Stops at the shorter array, so a key without a value gives null. With duplicate keys the
    // first one wins, even when its igniter is null.
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
        if (keys[i] == key) return values[i].Get();
    return nullptr;
}

void PlatformIgniters::Set(int key, Igniter* igniter) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            // A key past the end of `values` gets its slot made first: with keys {3, 0} and one
            // value, setting 0 grows `values` to two and fills index 1.
            if (i >= values.size()) values.resize(i + 1);
            values[i] = igniter;
            return;
        }
    }
    keys.push_back(key);
    // Brings `values` level with the older keys so the new igniter lands at its key's index. With
    // keys {3, 0} and values {a}, adding -1 pads to {a, null} and then appends at index 2; surplus
    // values are cut off.
    values.resize(keys.size() - 1);
    values.push_back(igniter);
}

Trigger::Platforms Trigger::CURRENT_PLATFORM() {
    Engine::World* world = Engine::World::Current();
    // Without a World the answer matches the default of a World that never set its platform.
    return world ? CurrentPlatform(*world) : Platforms::Desktop;
}

bool Trigger::Lists(const Igniter* igniter) const {
    // Walks the values without their keys, so an igniter beyond the last key is found too. The
    // null test keeps a null argument from matching an empty entry.
    for (const Engine::Ref<Igniter>& value : igniters.values)
        if (igniter && value.Get() == igniter) return true;
    return false;
}

void Trigger::WarnAboutKeys() const {
    for (size_t i = 0; i < igniters.keys.size(); ++i) {
        int key = igniters.keys[i];
        // PlatformName doubles as the validity test, since it gives null for a number the registry
        // does not hold.
        if (key != ALL_PLATFORMS_KEY && !PlatformName(key))
            Engine::Log::Warning("igniters.keys[" + std::to_string(i) + "] is " + std::to_string(key) +
                                     ", which is no platform (-1 is every platform; 0 to 7 are " +
                                     PlatformNames() + ")",
                                 this);
    }
    if (igniters.keys.size() != igniters.values.size())
        Engine::Log::Warning("igniters has " + std::to_string(igniters.keys.size()) + " keys but " +
                                 std::to_string(igniters.values.size()) + " values: they are read in pairs",
                             this);
}

void Trigger::Awake() {
    EventSystemManager::WakeUp();
    WarnAboutKeys();
    // Setup comes before the SetEnabled calls below, so an igniter knows its trigger by the time
    // it is enabled here.
    for (size_t i = 0; i < igniters.keys.size() && i < igniters.values.size(); ++i)
        if (Igniter* ig = igniters.values[i].Get()) ig->Setup(this);
    const Platforms platform = CurrentPlatform(GetWorld());
    // A null igniter under this platform counts as absent.
    if (Igniter* own = igniters.Get(static_cast<int>(platform))) {
        own->SetEnabled(true);
        return;
    }
    // Contains, not Get: a null entry under -1 is taken as a deliberate "nothing" and adds no
    // igniter. On Desktop (3), keys {1, -1} skip this block and go on to the igniter under -1,
    // while keys {1} enter it.
    if (!igniters.Contains(ALL_PLATFORMS_KEY)) {
        // What the map holds is not used on this platform; say so, or the trigger's first-frame run
        // looks like something the designer asked for.
        std::string why =
            igniters.keys.empty()
                ? std::string("has no igniters")
                : "has no igniter for " + std::string(PlatformName(static_cast<int>(platform))) + " (" +
                      std::to_string(static_cast<int>(platform)) + ") nor one for every platform (-1)";
        Engine::Log::Warning(why + ", so an IgniterStart was added: it runs on its first frame", this);
        auto* start = GetSceneObject()->AddComponent<IgniterStart>();
        if (start) {
            // The loop above ran before this igniter existed, so it needs its own Setup. Storing
            // it under -1 lets the lookup below enable it like a configured one.
            start->Setup(this);
            igniters.Set(ALL_PLATFORMS_KEY, start);
        }
    }
    // A null entry for every platform enables nothing.
    if (Igniter* all = igniters.Get(ALL_PLATFORMS_KEY)) all->SetEnabled(true);
}

void Trigger::ExecuteMessage(const Engine::Value& argument) {
    Engine::SceneObject* invoker = Engine::ObjectOf(argument);
    // Calls the virtual two-argument Execute, so a subclass that overrides it also handles
    // messages.
    Execute(invoker ? invoker : GetSceneObject(), {});
}

void Trigger::Execute(Engine::SceneObject* target, const Engine::Parameters& parameters) {
    if (!IsActiveAndEnabled()) return;
    if (minDistance) {
        // With no player in the World the distance rule cannot be applied, and the trigger runs.
        if (HookPlayer* player = HookPlayer::Instance()) {
            float d = glm::distance(player->GetTransform().Position(), GetTransform().Position());
            // With the default limit of 5, a player at 5.0 still sets it off and one at 5.1 does
            // not. Returning here also skips the event and the callbacks.
            if (d > minDistanceToPlayer) return;
        }
    }
    onExecute.Invoke(target);
    onExecuteCallbacks.Invoke(Engine::ObjectArgument(target));
    // Items may change while they run (an action destroys this object): walk a copy.
    const std::vector<Item> list = items;
    for (const Item& item : list) {
        // The option alone decides which reference is read; the other may be set and is ignored.
        // The reference is resolved when the item's turn comes, not when the list was copied.
        Engine::Component* chosen = item.option == ItemOpts::Conditions
                                        ? static_cast<Engine::Component*>(item.conditions.Get())
                                        : static_cast<Engine::Component*>(item.actions.Get());
        if (!chosen) continue;
        Engine::SceneObject* holder = chosen->GetSceneObject();
        // An object with no scene, or whose scene is not loaded, is treated as a template and is
        // not run itself.
        bool inLoadedScene = holder && holder->GetScene() && holder->GetScene()->IsLoaded();
        if (!inLoadedScene && holder) {
            // A template: run a fresh copy placed at the trigger.
            Engine::SceneObject* copy = Engine::Instantiate(*holder, nullptr);
            if (!copy) continue;
            copy->GetTransform().SetPositionAndRotation(GetTransform().Position(), GetTransform().Rotation());
            if (item.option == ItemOpts::Conditions) {
                // The component is fetched from the copy, because `chosen` still points at the
                // template's own.
                if (auto* c = copy->GetComponent<Conditions>()) {
                    c->Interact(target, parameters);
                    // A copy of a template is destroyed once its run is over; with no run, at once.
                    DestroyOnceItsRunsEnd(*copy);
                }
            } else if (auto* a = copy->GetComponent<Actions>()) {
                a->Execute(target, parameters);
            }
            continue;
        }
        if (item.option == ItemOpts::Conditions) {
            // The cast is valid because `chosen` was read from the field that this same option
            // selects.
            static_cast<Conditions*>(chosen)->Interact(target, parameters);
        } else {
            static_cast<Actions*>(chosen)->Execute(target, parameters);
        }
    }
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::EnumRegistrar;
using Engine::TypeRegistrar;

const EnumRegistrar<Trigger::ItemOpts> kItemOpts("Storyloom.Core.Trigger.ItemOpts",
                                                 {{"Conditions", Trigger::ItemOpts::Conditions},
                                                  {"Actions", Trigger::ItemOpts::Actions}});
const TypeRegistrar<PlatformIgniters> kPlatformIgniters("Storyloom.Core.PlatformIgniters", [](auto& t) {
    t.Field("keys", &PlatformIgniters::keys);
    t.Field("values", &PlatformIgniters::values);
});
const TypeRegistrar<Trigger::Item> kItem("Storyloom.Core.Trigger.Item", [](auto& t) {
    t.Field("option", &Trigger::Item::option);
    t.Field("conditions", &Trigger::Item::conditions);
    t.Field("actions", &Trigger::Item::actions);
});
const TypeRegistrar<Trigger, Component> kTrigger("Storyloom.Core.Trigger", [](auto& t) {
    t.Field("igniters", &Trigger::igniters);
    t.Field("items", &Trigger::items);
    t.Field("minDistance", &Trigger::minDistance);
    t.Field("minDistanceToPlayer", &Trigger::minDistanceToPlayer).Unit("world units").Min(0);
    // Files say "onExecute" for the callback list; the C++ event of that name is not registered
    // and is reached from code only.
    t.Field("onExecute", &Trigger::onExecuteCallbacks);
    t.Message("Execute", &Trigger::ExecuteMessage);
    t.Check([](const Trigger& tr, Engine::Problems& out) {
        Engine::CheckCallbacks(tr.onExecuteCallbacks, "onExecute", out);
    });
});

}  // namespace
}  // namespace Storyloom::Core
