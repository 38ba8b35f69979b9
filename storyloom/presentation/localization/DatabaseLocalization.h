#pragma once
/// The translation table: the languages offered (the first is the main one, whose texts are the
/// designers' own and are never looked up) and, per key, a text per language. Loaded by class
/// name from "Storyloom/Databases/DatabaseLocalization".

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storyloom/core/services/IDatabase.h"
#include "storyloom/presentation/localization/Language.h"
#include "storyloom/presentation/localization/LocString.h"

namespace Storyloom::Localization {

struct TranslationLanguage {
    SystemLanguage language = SystemLanguage::English;
    std::string updateDate;
};

struct TranslationContent {
    SystemLanguage language = SystemLanguage::English;
    std::string text;
};

struct TranslationStrings {
    int key = 0;
    std::string placeholder;
    std::vector<TranslationContent> content;
};

class DatabaseLocalization : public Core::IDatabase {
public:
    std::vector<TranslationLanguage> languages;
    std::vector<TranslationStrings> translationList;

    /// The table of the current World, loaded on first use.
    static std::shared_ptr<DatabaseLocalization> Load();

    /// `s` in `language`: its own content for the main language (and for Unknown), for key 0, and,
    /// with a warning, where the table has no text for it.
    std::string GetText(const LocString& s, SystemLanguage language) const;
    /// The first language offered; Unknown when none is.
    SystemLanguage GetMainLanguage() const;
    bool Offers(SystemLanguage language) const;

private:
    void Build() const;
    mutable bool built_ = false;
    mutable std::map<int, std::map<SystemLanguage, std::string>> content_;
};

}  // namespace Storyloom::Localization
