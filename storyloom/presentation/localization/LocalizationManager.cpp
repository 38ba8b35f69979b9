/*
 * Holds the language that texts are shown in and restores it from saved games. OnCreate has to run
 * first, since it loads the table that ChangeLanguage and OnLoad check a language against. Without
 * a table both refuse or fall back, and ResetData leaves the language Unknown.
 */
#include "storyloom/presentation/localization/LocalizationManager.h"

#include <nlohmann/json.hpp>

#include "platform/reflect/TypeRegistry.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Localization {

void LocalizationManager::OnCreate() {
    databaseLocalization = Core::IDatabase::LoadDatabaseCopy<DatabaseLocalization>();
    currentLanguage = databaseLocalization->GetMainLanguage();
    // Done last, so that the table and a starting language are in place before the save system can
    // call back.
    if (auto* saves = Core::SaveLoadManager::Instance()) saves->Initialize(this, SAVE_PRIORITY);
}

bool LocalizationManager::ChangeLanguage(SystemLanguage language) {
    if (!databaseLocalization || !databaseLocalization->Offers(language)) {
        Engine::Log::Warning("Language " + LanguageName(language) + " not available", this);
        return false;
    }
    currentLanguage = language;
    // Invoked after the assignment, because listeners read the new language back from this
    // manager. Choosing the language already in use invokes it too.
    onChangeLanguage.Invoke();
    return true;
}

Core::SaveRecord LocalizationManager::GetSaveData() {
    // The enum's number is what gets saved, 15 for German, so reordering SystemLanguage would
    // change the meaning of existing saves.
    return Core::SaveRecord::FromJson(
        "{\"currentLanguage\":" + std::to_string(static_cast<int>(currentLanguage)) + "}");
}

void LocalizationManager::ResetData() {
    currentLanguage =
        databaseLocalization ? databaseLocalization->GetMainLanguage() : SystemLanguage::Unknown;
}

bool LocalizationManager::OnLoad(const Core::SaveRecord& data) {
    // With exceptions turned off, malformed text gives a discarded value, which is no object and
    // so fails the check below.
    const nlohmann::json j = nlohmann::json::parse(data.Json(), nullptr, false);
    if (!j.is_object() || !j.contains("currentLanguage") || !j["currentLanguage"].is_number_integer())
        return false;
    const auto language = static_cast<SystemLanguage>(j["currentLanguage"].get<int>());
    if (!databaseLocalization || !databaseLocalization->Offers(language)) {
        // A game saved in a language this build no longer offers opens in the main language.
        Engine::Log::Warning("localization: the saved language " + LanguageName(language) +
                                 " is not available; the main language is kept",
                             this);
        ResetData();
        return true;
    }
    currentLanguage = language;
    return true;
}

namespace {
const Engine::TypeRegistrar<LocalizationManager, Engine::Component> kManager(
    "Storyloom.Localization.LocalizationManager",
    [](auto& t) { t.Summary("The current language (a service, saved as \"localization\")."); });
}  // namespace

}  // namespace Storyloom::Localization
