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

namespace Storyloom::Core {

/// The igniter for each platform, as two parallel arrays (how files hold the map).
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
    enum class Platforms { Editor = 0, Mobile = 1, tvOS = 2, Desktop = 3, PS4 = 4, XBoxOne = 5, WiiU = 6, Switch = 7 };
    enum class ItemOpts { Conditions = 0, Actions = 1 };
    struct Item {
        ItemOpts option = ItemOpts::Conditions;
        Engine::Ref<Conditions> conditions;
        Engine::Ref<Actions> actions;
    };

    static constexpr int ALL_PLATFORMS_KEY = -1;
    static constexpr Engine::Color COLOR_WHITE_LIGHT{1.0f, 1.0f, 1.0f, 0.1f};
    /// The platform this system runs on.
    static constexpr Platforms CURRENT_PLATFORM = Platforms::Mobile;

    PlatformIgniters igniters;
    std::vector<Item> items;
    bool minDistance = false;
    /// World units; equal distance still runs.
    float minDistanceToPlayer = 5.0f;
    Engine::Event<Engine::SceneObject*> onExecute;

    /// Runs with its own object as invoker and no parameters.
    virtual void Execute() { Execute(GetSceneObject(), {}); }
    virtual void Execute(Engine::SceneObject* target, const Engine::Parameters& parameters);

    /// Platform selection: enables this platform's igniter, adding an IgniterStart when the map
    /// has neither an entry for the platform nor one for every platform.
    void Awake() override;
};

}  // namespace Storyloom::Core
