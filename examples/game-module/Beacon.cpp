/*
 * Lets an action list flash a beacon: the action resolves its beacon reference and calls it, and
 * the beacon emits one trace event per flash.
 */
#include "Beacon.h"

#include "platform/core/Check.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Game {

void Beacon::Flash(int times) {
    for (int i = 0; i < times; ++i) {
        // The count rises before the event goes out and carries on across calls: Flash(2) and then
        // Flash(1) emit 1, 2, 3.
        ++flashes_;
        GetWorld().GetTrace().Emit("game.flash", this, {{"colour", colour}, {"count", flashes_}});
    }
}

bool ActionFlash::InstantExecute(Engine::SceneObject*, const Storyloom::Core::ActionArray&, int) {
    Beacon* target = beacon.Get();
    SL_CHECK_V(target, true, "Flash: no beacon is set, so nothing flashes", this);
    target->Flash(times);
    return true;
}

// One line per field, beside the class: the scene file, `types` and cloning all read these.
const Engine::TypeRegistrar<Beacon, Engine::Component> kBeacon("Game.Beacon", [](auto& t) {
    t.Field("colour", &Beacon::colour);
});
const Engine::TypeRegistrar<ActionFlash, Storyloom::Core::IAction> kFlash("Game.ActionFlash", [](auto& t) {
    t.Field("beacon", &ActionFlash::beacon);
    t.Field("times", &ActionFlash::times);
});

}  // namespace Game
