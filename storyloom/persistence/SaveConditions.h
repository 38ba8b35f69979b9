#pragma once
/// Conditions on saved games and scenes: whether a profile has been saved (read from the
/// profile index only, never from the stored data), and whether a scene of a name is loaded.

#include <string>

#include "storyloom/core/actions/ICondition.h"
#include "storyloom/variables/BaseProperty.h"

namespace Storyloom::Core {

/// True when the profile index has an entry for the profile (the number read for the invoker,
/// rounded down).
class ConditionHasSaveGame : public ICondition {
public:
    Variables::NumberProperty profile{0.0f};

    bool Check(Engine::SceneObject* target) override;
};

/// True when a scene of that name exists and has finished loading (a scene still loading in the
/// background is not loaded yet).
class ConditionSceneLoaded : public ICondition {
public:
    std::string sceneName;

    bool Check(Engine::SceneObject* target) override;
};

}  // namespace Storyloom::Core
