#pragma once
/// Changes the game's language (to one the translation table offers; another is refused with a
/// warning and the language stays).

#include "storyloom/core/actions/IAction.h"
#include "storyloom/presentation/localization/Language.h"

namespace Storyloom::Core {

class ActionChangeLanguage : public IAction {
public:
    Localization::SystemLanguage language = Localization::SystemLanguage::Afrikaans;

    bool InstantExecute(Engine::SceneObject* target, const ActionArray& actions, int index) override;
};

}  // namespace Storyloom::Core
