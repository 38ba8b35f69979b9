#pragma once
/// Base of the components that let designers persist plain scene objects without code: it gives
/// them a persistent identifier (`gid`, the record's unique name) and the registration with the
/// save manager. Registers on its first frame (an object inactive from the start never does);
/// when destroyed during play it hands its latest record to the manager.

#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/persistence/IGameSave.h"

namespace Storyloom::Core {

class RememberBase : public GlobalID, public IGameSave {
public:
    /// Set when the component is destroyed during play; a destroyed one ignores records.
    bool isDestroyed = false;

    std::string GetUniqueName() const override { return gid; }

    void Start() override;
    void OnDestroy() override;

protected:
    /// True while play goes on (not quitting): registration and caching happen only then.
    bool InPlay() const;
};

}  // namespace Storyloom::Core
