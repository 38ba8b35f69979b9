/*
 * Supplies the saved-game storage provider of the project settings and registers the settings
 * types for reflection. The provider is chosen on first request and kept in the `provider` field,
 * which the registration also exposes, so a value set there beforehand takes precedence over the
 * resources.
 */
#include "storyloom/core/services/DatabaseGeneral.h"

#include <filesystem>

#include "platform/assets/Template.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/IDataProvider.h"

namespace Storyloom::Core {

// Tries the field, then the resource, then a new DataProviderDefault, so the caller gets a
// provider even when the file is absent or fails to load. The choice is stored, and later calls
// return the same object.
std::shared_ptr<IDataProvider> DatabaseGeneral::GetDataProvider() {
    if (!provider) {
        // A resources folder without the provider file is normal (the file only names a choice):
        // look before loading so that its absence is not logged as an error.
        Engine::Resources* resources = Engine::Resources::Current();
        if (resources && std::filesystem::exists(resources->Root() / (std::string(PROVIDER_PATH) + ".json")))
            provider = resources->Load<IDataProvider>(PROVIDER_PATH);
        // Saving works without a resources folder: the default provider over the World's store.
        if (!provider) provider = std::make_shared<DataProviderDefault>();
    }
    return provider;
}

// Later GetDataProvider calls return the new provider. Code that already holds the old one keeps
// using it through its own shared pointer, and no saved data is carried over here.
void DatabaseGeneral::ChangeDataProvider(std::shared_ptr<IDataProvider> newProvider) {
    if (newProvider) provider = std::move(newProvider);
}

namespace {
using Engine::TypeRegistrar;
// Pairs each enumerator with its text name; one added to the enum needs an entry here as well.
const Engine::EnumRegistrar<DatabaseGeneral::GENERAL_SCREEN_SPACE> kScreenSpace(
    "Storyloom.Core.DatabaseGeneral.GENERAL_SCREEN_SPACE",
    {{"ScreenSpaceOverlay", DatabaseGeneral::GENERAL_SCREEN_SPACE::ScreenSpaceOverlay},
     {"ScreenSpaceCamera", DatabaseGeneral::GENERAL_SCREEN_SPACE::ScreenSpaceCamera},
     {"WorldSpaceCamera", DatabaseGeneral::GENERAL_SCREEN_SPACE::WorldSpaceCamera}});
const TypeRegistrar<DatabaseGeneral, IDatabase> kDatabaseGeneral("Storyloom.Core.DatabaseGeneral", [](auto& t) {
    t.Field("generalRenderMode", &DatabaseGeneral::generalRenderMode);
    t.Field("templateSimpleMessage", &DatabaseGeneral::templateSimpleMessage);
    t.Field("templateFloatingMessage", &DatabaseGeneral::templateFloatingMessage);
    t.Field("templateTouchstick", &DatabaseGeneral::templateTouchstick);
    t.Field("forceDisplayInEditor", &DatabaseGeneral::forceDisplayInEditor);
    t.Field("saveScenes", &DatabaseGeneral::saveScenes);
    t.Field("provider", &DatabaseGeneral::provider);
    t.Field("toolbarPositionX", &DatabaseGeneral::toolbarPositionX);
    t.Field("toolbarPositionY", &DatabaseGeneral::toolbarPositionY);
});
const TypeRegistrar<DatabaseQuickstart, IDatabase> kDatabaseQuickstart("Storyloom.Core.DatabaseQuickstart",
                                                                       [](auto&) {});
}  // namespace

}  // namespace Storyloom::Core
