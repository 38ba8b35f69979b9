#pragma once
/// Turns an event into behaviour: when an igniter fires it, a trigger checks the optional
/// distance-to-player rule, invokes `onExecute`, then starts, in order, the `Actions` and
/// `Conditions` of its items (without waiting for one before the next).

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/core/actions/Conditions.h"
#include "storyloom/core/triggers/Igniter.h"
#include "storyloom/core/triggers/Platform.h"

namespace Storyloom::Core {

/// The igniter for each platform, as two parallel arrays (how files hold the map): `keys[i]` is a
/// platform's number (see Platform.h) or -1 for every platform without an entry of its own, and
/// `values[i]` the igniter used there.
struct PlatformIgniters {
    std::vector<int> keys;
    std::vector<Engine::Ref<Igniter>> values;

    /// True when the map has an entry for `key` (even a null one).
    bool Contains(int key) const;
    /// The igniter under `key`, or null.
    Igniter* Get(int key) const;
    void Set(int key, Igniter* igniter);
};

class Trigger : public Engine::Component {
public:
    using Platforms = Core::Platforms;
    enum class ItemOpts { Conditions = 0, Actions = 1 };
    struct Item {
        ItemOpts option = ItemOpts::Conditions;
        Engine::Ref<Conditions> conditions;
        Engine::Ref<Actions> actions;
    };

    static constexpr int ALL_PLATFORMS_KEY = -1;
    static constexpr Engine::Color COLOR_WHITE_LIGHT{1.0f, 1.0f, 1.0f, 0.1f};
    /// The platform the current World runs as (its setting, see Platform.h; Desktop by default).
    static Platforms CURRENT_PLATFORM();

    PlatformIgniters igniters;
    std::vector<Item> items;
    bool minDistance = false;
    /// World units; equal distance still runs.
    float minDistanceToPlayer = 5.0f;
    /// Invoked with the invoker before the items run: code subscribes to the event, files bind the
    /// list (field `onExecute`, given the invoker as argument).
    Engine::Event<Engine::SceneObject*> onExecute;
    Engine::CallbackList onExecuteCallbacks;

    /// Runs with its own object as invoker and no parameters.
    virtual void Execute() { Execute(GetSceneObject(), {}); }
    virtual void Execute(Engine::SceneObject* target, const Engine::Parameters& parameters);
    /// The by-name message "Execute": the object the argument holds is the invoker, else its own.
    void ExecuteMessage(const Engine::Value& argument);

    /// Platform selection: enables the igniter of the World's platform, adding an IgniterStart when
    /// the map has neither an entry for that platform nor one for every platform. The added igniter,
    /// keys that are no platform and keys without a value are warned about, naming the trigger.
    void Awake() override;

    /// True when `igniter` is among this trigger's igniters, under any key.
    bool Lists(const Igniter* igniter) const;

private:
    void WarnAboutKeys() const;
};

}  // namespace Storyloom::Core
