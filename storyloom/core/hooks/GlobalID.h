#pragma once
/// Base of components that carry a persistent identifier (`gid`): saved objects are found again
/// by it in later runs. An empty `gid` gets a new random identifier when the component is created
/// (8-4-4-4-12 lower-case hexadecimal digits); one once set never changes.

#include <string>

#include "platform/scene/Component.h"

namespace Storyloom::Core {

class GlobalID : public Engine::Component {
public:
    static constexpr int GUID_LENGTH = 16;

    std::string gid;
    bool exitingApplication = false;

    const std::string& GetID() const { return gid; }

    /// A new random identifier from the World's seeded random numbers.
    static std::string NewID();

    /// Creation step: subclasses extend it and call it first.
    void Awake() override;
    /// The editor's validation step (the same rule).
    virtual void OnValidate();
    void OnApplicationQuit() override { exitingApplication = true; }
};

}  // namespace Storyloom::Core
