#pragma once
/// Actions that save, load, choose and delete profiles through the save manager. The chosen
/// profile is the manager's current one when `useCurrentProfile` is set, otherwise
/// `selectProfile`.
///
/// `ActionSaveGame` saves and ends on the next frame. `ActionLoadGame` and `ActionLoadLastGame`
/// keep their list waiting for the whole load (scenes restored, every saveable loaded), checked
/// once a frame, so they end on a later frame even when the load finished within the call.
/// `ActionLoadLastGame` with no saved profile ends at once with a warning.

#include "storyloom/core/actions/IAction.h"

namespace Storyloom::Core {

class ActionSaveGame : public IAction {
public:
    bool useCurrentProfile = true;
    int selectProfile = 1;

    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;
};

class ActionLoadGame : public IAction {
public:
    bool useCurrentProfile = true;
    int selectProfile = 1;
    bool complete = false;  ///< run-time: the load has ended

    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;
};

class ActionLoadLastGame : public IAction {
public:
    bool complete = false;  ///< run-time: the load has ended

    /// Ends at once, with a warning, when no profile has been saved.
    bool InstantExecute(Engine::SceneObject* target, const ActionArray& list, int index) override;
    Engine::Routine Execute(Engine::SceneObject* target, const ActionArray& list, int index) override;
};

/// Makes `profile` the current profile (what later saves and loads with `useCurrentProfile` use).
class ActionCurrentProfile : public IAction {
public:
    int profile = 0;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& list, int index) override;
};

/// Deletes the profile's stored data and its entry in the profile index.
class ActionDeleteProfile : public IAction {
public:
    int profile = 0;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& list, int index) override;
};

}  // namespace Storyloom::Core
