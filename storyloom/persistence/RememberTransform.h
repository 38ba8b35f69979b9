#pragma once
/// Saves its object's world position, world rotation and local scale; a load restores the parts
/// whose switch is on. Record: {"position":{"x","y","z"},"rotation":{"x","y","z","w"},"scale":{"x","y","z"}}.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "storyloom/persistence/RememberBase.h"

namespace Storyloom::Core {

class RememberTransform : public RememberBase {
public:
    bool rememberPosition = true;
    bool rememberRotation = true;
    bool rememberScale = true;

    /// The stored record.
    struct Memory {
        glm::vec3 position{0.0f};                    ///< world space, metres
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< world space
        glm::vec3 scale{1.0f};                       ///< local scale
    };

    std::string GetSaveDataType() const override { return "Storyloom.Core.RememberTransform.Memory"; }
    SaveRecord GetSaveData() override;
    /// A load without a stored record leaves the object where it is.
    void ResetData() override {}
    bool OnLoad(const SaveRecord& data) override;

    static std::string ToJson(const Memory& memory);
};

}  // namespace Storyloom::Core
