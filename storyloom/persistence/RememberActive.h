#pragma once
/// Saves whether its object is active, inactive or destroyed; a load applies that state, and a
/// load without a record restores the active flag the object had when the component was created.
/// Record: {"state":0|1|2}.
///
/// `Destroyed` is recorded only when the object is destroyed while its scene stays loaded; when
/// the scene unloads, the object keeps the state it had (it returns with its scene).

#include "storyloom/persistence/RememberBase.h"

namespace Engine {
class Scene;
}

namespace Storyloom::Core {

class RememberActive : public RememberBase {
public:
    enum class State { Active = 0, Inactive = 1, Destroyed = 2 };

    /// Whether the object was active when the component was created.
    bool defaultState = true;
    State state = State::Active;

    struct Memory {
        State state = State::Active;
    };

    std::string GetSaveDataType() const override { return "Storyloom.Core.RememberActive.Memory"; }
    SaveRecord GetSaveData() override;
    /// Sets the object's active flag back to `defaultState`.
    void ResetData() override;
    bool OnLoad(const SaveRecord& data) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void TrackActiveFlag();
};

}  // namespace Storyloom::Core
