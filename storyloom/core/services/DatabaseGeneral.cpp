#include "storyloom/core/services/DatabaseGeneral.h"

#include "platform/assets/Template.h"
#include "storyloom/persistence/IDataProvider.h"

namespace Storyloom::Core {

std::shared_ptr<IDataProvider> DatabaseGeneral::GetDataProvider() {
    if (!provider) {
        if (Engine::Resources* resources = Engine::Resources::Current())
            provider = resources->Load<IDataProvider>(PROVIDER_PATH);
    }
    return provider;
}

void DatabaseGeneral::ChangeDataProvider(std::shared_ptr<IDataProvider> newProvider) {
    if (newProvider) provider = std::move(newProvider);
}

namespace {
using Engine::TypeRegistrar;
const Engine::EnumRegistrar<DatabaseGeneral::GENERAL_SCREEN_SPACE> kScreenSpace(
    "Storyloom.Core.DatabaseGeneral.GENERAL_SCREEN_SPACE",
    {{"ScreenSpaceOverlay", DatabaseGeneral::GENERAL_SCREEN_SPACE::ScreenSpaceOverlay},
     {"ScreenSpaceCamera", DatabaseGeneral::GENERAL_SCREEN_SPACE::ScreenSpaceCamera},
     {"WorldSpaceCamera", DatabaseGeneral::GENERAL_SCREEN_SPACE::WorldSpaceCamera}});
const TypeRegistrar<IDataProvider, Engine::Asset> kIDataProvider("Storyloom.Core.IDataProvider", [](auto& t) {
    t.Field("title", &IDataProvider::title);
    t.Field("description", &IDataProvider::description);
});
const TypeRegistrar<IDatabase, Engine::Asset> kIDatabase("Storyloom.Core.IDatabase", [](auto&) {});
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
