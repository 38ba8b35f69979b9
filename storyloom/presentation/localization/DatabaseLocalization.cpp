/*
 * Serves translated texts from a table shared by the current World. Load fetches the table and
 * keeps it with the World; the first GetText call has Build index the translation list by key and
 * then language, and later calls read that index. Text that needs no translation, or has none,
 * falls back to the content carried by the LocString.
 */
#include "storyloom/presentation/localization/DatabaseLocalization.h"

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Storyloom::Localization {

namespace {
// The table the World's texts read, loaded once per World.
struct SharedTable {
    std::shared_ptr<DatabaseLocalization> table;
};
}  // namespace

std::shared_ptr<DatabaseLocalization> DatabaseLocalization::Load() {
    Engine::World* world = Engine::World::Current();
    // Without a World there is nowhere to keep the table, so each such call loads it anew.
    if (!world) return LoadDatabase<DatabaseLocalization>();
    SharedTable& shared = world->Local<SharedTable>();
    // A load that gave null is not remembered; the next call tries again.
    if (!shared.table) shared.table = LoadDatabase<DatabaseLocalization>();
    return shared.table;
}

SystemLanguage DatabaseLocalization::GetMainLanguage() const {
    return languages.empty() ? SystemLanguage::Unknown : languages.front().language;
}

bool DatabaseLocalization::Offers(SystemLanguage language) const {
    for (const TranslationLanguage& l : languages)
        if (l.language == language) return true;
    return false;
}

void DatabaseLocalization::Build() const {
    // Nothing here sets this back to false, so edits to `translationList` after the first GetText
    // do not reach the index.
    built_ = true;
    content_.clear();
    for (const TranslationStrings& entry : translationList) {
        auto [texts, added] = content_.try_emplace(entry.key);
        if (!added) {
            Engine::Log::Warning("localization: key " + std::to_string(entry.key) +
                                     " is in the table twice; the first entry is kept",
                                 this);
            // Drops the repeated entry whole, including languages the first one lacks: if key 7
            // comes first with French and again with German, German for key 7 is not found.
            continue;
        }
        for (const TranslationContent& c : entry.content) {
            if (!texts->second.try_emplace(c.language, c.text).second)
                Engine::Log::Warning("localization: key " + std::to_string(entry.key) + " has two " +
                                         LanguageName(c.language) + " texts; the first is kept",
                                     this);
        }
    }
}

std::string DatabaseLocalization::GetText(const LocString& s, SystemLanguage language) const {
    // Runs ahead of the early returns, so warnings about duplicates appear on the first call even
    // when that text needs no lookup.
    if (!built_) Build();
    if (s.translationID == 0) return s.content;
    // Unknown stands for the main language and so ends in the return below. With no languages
    // offered the main language is itself Unknown: an Unknown request still gets the content,
    // while a request for English goes on to the index.
    if (language == SystemLanguage::Unknown) language = GetMainLanguage();
    if (language == GetMainLanguage()) return s.content;
    auto key = content_.find(s.translationID);
    if (key == content_.end()) {
        Engine::Log::Warning("Can't find localization key " + std::to_string(s.translationID));
        return s.content;
    }
    auto text = key->second.find(language);
    if (text == key->second.end()) {
        Engine::Log::Warning("Can't find localization language " + LanguageName(language) + " for key " +
                             std::to_string(s.translationID));
        return s.content;
    }
    // An entry whose text is empty counts as found and is returned empty, with no warning or
    // fallback.
    return text->second;
}

namespace {
// These constants are constructed at static initialization, in the order written, so each element
// type comes before the type whose list holds it.
const Engine::TypeRegistrar<TranslationLanguage> kLanguage(
    "Storyloom.Localization.TranslationLanguage", [](auto& t) {
        t.Summary("A language the game offers, and when its texts were last updated.");
        t.Field("language", &TranslationLanguage::language);
        t.Field("updateDate", &TranslationLanguage::updateDate);
    });
const Engine::TypeRegistrar<TranslationContent> kContent("Storyloom.Localization.TranslationContent",
                                                         [](auto& t) {
                                                             t.Summary("One translation of a key.");
                                                             t.Field("language",
                                                                     &TranslationContent::language);
                                                             t.Field("text", &TranslationContent::text);
                                                         });
const Engine::TypeRegistrar<TranslationStrings> kStrings("Storyloom.Localization.TranslationStrings",
                                                         [](auto& t) {
                                                             t.Summary("A key and its translations.");
                                                             t.Field("key", &TranslationStrings::key);
                                                             t.Field("placeholder",
                                                                     &TranslationStrings::placeholder);
                                                             t.Field("content", &TranslationStrings::content);
                                                         });
const Engine::TypeRegistrar<DatabaseLocalization, Core::IDatabase> kDatabase(
    "Storyloom.Localization.DatabaseLocalization", [](auto& t) {
        t.Summary("The languages offered (the first is the main one) and the translations.");
        // Order matters in this list: GetMainLanguage takes the front entry, so moving another
        // language there changes which one skips the lookup.
        t.Field("languages", &DatabaseLocalization::languages);
        t.Field("translationList", &DatabaseLocalization::translationList);
    });
}  // namespace

}  // namespace Storyloom::Localization
