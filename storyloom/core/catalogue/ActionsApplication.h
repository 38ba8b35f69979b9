#pragma once
/// Application actions: the game's time scale (layer 0 of the TimeManager), quitting, and
/// opening a web address in the player's browser (only http and https addresses are passed on;
/// any other is refused with a warning naming it).

#include "storyloom/core/actions/IAction.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Core {

class ActionTimescale : public IAction {
public:
    /// 1 is normal speed, 0 stops game time; below 0 counts as 0.
    Variables::NumberProperty timeScale{1.0f};

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

class ActionQuit : public IAction {
public:
    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

class ActionOpenURL : public IAction {
public:
    Variables::StringProperty link{"https://example.com"};

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Core
