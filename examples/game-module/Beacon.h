#pragma once
// A game's own types: a beacon that flashes, and an action that makes it flash.

#include <string>

#include "platform/scene/Component.h"
#include "storyloom/core/actions/IAction.h"

namespace Game {

/// Flashes when told to; each flash is a "game.flash" trace event with the running count.
class Beacon : public Engine::Component {
public:
    std::string colour = "white";

    void Flash(int times);
    int Flashes() const { return flashes_; }

private:
    int flashes_ = 0;
};

/// An action of an action list: flashes `beacon` `times` times, then the list goes on.
class ActionFlash : public Storyloom::Core::IAction {
public:
    Engine::Ref<Beacon> beacon;
    int times = 1;

    bool InstantExecute(Engine::SceneObject* target, const Storyloom::Core::ActionArray& actions,
                        int index) override;
};

}  // namespace Game
