#pragma once
/// Base of components that carry a persistent identifier (`gid`): saved objects are found again
/// by it in later runs. A scene file should give each one a `gid` (8-4-4-4-12 lower-case
/// hexadecimal digits, or any text unique in the game); one once set never changes.
///
/// An empty `gid` is derived when the component is created, from the scene's name, the object's
/// path in it (siblings of one name told apart by their order) and the component's type and
/// order on the object: the same scene gives the same identifiers in every run, whatever the
/// seed. Renaming or moving the object changes it, which is why `storyloom validate` warns about
/// saveables without a `gid`.

#include <string>
#include <vector>

#include "platform/scene/Component.h"

namespace Engine {
class World;
}

namespace Storyloom::Core {

class GlobalID : public Engine::Component {
public:
    static constexpr int GUID_LENGTH = 16;

    std::string gid;
    bool exitingApplication = false;

    const std::string& GetID() const { return gid; }

    /// The identifier derived from where this component sits (see above), in the GUID form.
    std::string DerivedID() const;
    /// True when `gid` was derived because none was given.
    bool HasDerivedID() const { return derived_; }

    /// One line per component of `world` whose `gid` was not given ("object path: type: gid: ..."),
    /// in object order: what `storyloom validate` warns about.
    static std::vector<std::string> MissingIDs(Engine::World& world);

    /// Creation step: subclasses extend it and call it first.
    void Awake() override;
    /// The editor's validation step (the same rule).
    virtual void OnValidate();
    void OnApplicationQuit() override { exitingApplication = true; }

private:
    void DeriveIfMissing();
    bool derived_ = false;
};

}  // namespace Storyloom::Core
