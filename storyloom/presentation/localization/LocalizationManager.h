#pragma once
/// The current language of the World: starts as the table's main language, changes only to a
/// language the table offers, and is saved as "localization" ({"currentLanguage": code}). A change
/// invokes `onChangeLanguage`, which every live `TextLocalized` listens to; a load sets the
/// language without it (labels show it from their next refresh).

#include <memory>

#include "platform/core/Event.h"
#include "storyloom/core/services/Singleton.h"
#include "storyloom/persistence/IGameSave.h"
#include "storyloom/presentation/localization/DatabaseLocalization.h"

namespace Storyloom::Localization {

class LocalizationManager : public Core::Singleton<LocalizationManager>, public Core::IGameSave {
public:
    static constexpr const char* SERVICE_NAME = "LocalizationManager";
    static constexpr const char* UNIQUE_NAME = "localization";
    static constexpr int SAVE_PRIORITY = 50;

    std::shared_ptr<DatabaseLocalization> databaseLocalization;
    SystemLanguage currentLanguage = SystemLanguage::Unknown;
    Engine::Event<> onChangeLanguage;

    SystemLanguage GetCurrentLanguage() const { return currentLanguage; }
    /// False, with the warning "Language German not available", when the table does not offer it.
    bool ChangeLanguage(SystemLanguage language);

    void OnCreate() override;

    // IGameSave
    std::string GetUniqueName() const override { return UNIQUE_NAME; }
    std::string GetSaveDataType() const override { return "Storyloom.Localization.LocalizationManager"; }
    Core::SaveRecord GetSaveData() override;
    void ResetData() override;
    bool OnLoad(const Core::SaveRecord& data) override;
};

}  // namespace Storyloom::Localization
