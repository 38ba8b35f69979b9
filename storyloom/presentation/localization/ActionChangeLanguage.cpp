/*
 * Passes the action's configured language to the localization manager, and registers the type and
 * that field for reflection.
 */
#include "storyloom/presentation/localization/ActionChangeLanguage.h"

#include "platform/reflect/TypeRegistry.h"
#include "storyloom/presentation/localization/LocalizationManager.h"

namespace Storyloom::Core {

bool ActionChangeLanguage::InstantExecute(Engine::SceneObject*, const ActionArray&, int) {
    if (auto* manager = Localization::LocalizationManager::Instance()) manager->ChangeLanguage(language);
    // Returned without a manager too, and whatever ChangeLanguage did with the request.
    return true;
}

namespace {
const Engine::TypeRegistrar<ActionChangeLanguage, IAction> kAction(
    "Storyloom.Core.ActionChangeLanguage", [](auto& t) {
        t.Summary("Changes the game's language to one the translation table offers.");
        t.Field("language", &ActionChangeLanguage::language);
    });
}  // namespace

}  // namespace Storyloom::Core
