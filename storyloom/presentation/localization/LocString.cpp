/*
 * Turns a designer's text into the string to show: GetText looks up the wording for the current
 * language, and ApplyPostProcess then resolves escapes and changes letter case. Case changes work
 * on whole code points, so the text passes through Decode, is altered in place and goes back
 * through Encode. The case helpers share one locale, created on first use. The registrars at the
 * end make the enum and the class known to reflection by name.
 */
#include "storyloom/presentation/localization/LocString.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

#include "platform/reflect/TypeRegistry.h"
#include "storyloom/presentation/localization/DatabaseLocalization.h"
#include "storyloom/presentation/localization/LocalizationManager.h"

namespace Storyloom::Localization {

std::string LocString::GetText() const {
    if (content.empty()) return {};
    std::shared_ptr<DatabaseLocalization> table = DatabaseLocalization::Load();
    LocalizationManager* manager = LocalizationManager::Instance();
    // With no manager instance the table's main language stands in, so a text can still be
    // resolved.
    const SystemLanguage language = manager ? manager->GetCurrentLanguage() : table->GetMainLanguage();
    return ApplyPostProcess(table->GetText(*this, language), postProcess);
}

namespace {

// Case rules of the C.UTF-8 locale, whatever the process's own locale is: every Unicode letter
// with a simple case mapping, independent of the player's system settings.
locale_t Utf8Locale() {
    // Created on the first call and kept for the rest of the process. newlocale gives null where
    // the system has no such locale; the callers then change ASCII letters only.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

wint_t Upper(wint_t c) {
    if (locale_t l = Utf8Locale()) return towupper_l(c, l);
    // std::toupper is defined only for unsigned char values and EOF, so larger code points must
    // not reach it and are returned unchanged.
    return c < 128 ? static_cast<wint_t>(std::toupper(static_cast<int>(c))) : c;
}
wint_t Lower(wint_t c) {
    if (locale_t l = Utf8Locale()) return towlower_l(c, l);
    return c < 128 ? static_cast<wint_t>(std::tolower(static_cast<int>(c))) : c;
}
bool IsLetter(wint_t c) {
    if (locale_t l = Utf8Locale()) return iswalpha_l(c, l);
    return c < 128 && std::isalpha(static_cast<int>(c));
}

// UTF-8 to code points and back; a byte that starts no valid sequence stands for itself.
std::u32string Decode(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence length: 0xC3 >> 5 is 6, so two bytes.
        // A continuation byte such as 0x9F fits no pattern and gives 0.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // The length check keeps the loop below from reading past the end when the text stops in
        // the middle of a sequence.
        bool ok = n != 0 && i + n <= text.size();
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; ok && k < n; ++k) {
            const unsigned char cont = static_cast<unsigned char>(text[i + k]);
            ok = (cont & 0xC0) == 0x80;
            // Each continuation byte adds six bits: 0xC3 0xBC gives 3, then 3 * 64 + 60 = 252,
            // which is "ü".
            c = (c << 6) | (cont & 0x3F);
        }
        ok = ok && !(c >= 0xD800 && c <= 0xDFFF);  // an encoded surrogate is no character
        if (!ok) {
            // A rejected byte is at least 0x80, so it lands in 0xDC80..0xDCFF. Real input cannot
            // produce these values, because encoded surrogates are rejected above. Only one byte
            // is consumed, so the next one gets its own chance to start a sequence.
            out += static_cast<char32_t>(0xDC00 | b);  // kept as is when written back
            ++i;
            continue;
        }
        out += c;
        i += n;
    }
    return out;
}

std::string Encode(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if ((c & 0xFF00) == 0xDC00 && c >= 0xDC80) {
            out += static_cast<char>(c & 0xFF);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash before any other character, or at the very end of the text, is copied as it
        // is.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '"')) {
            out += text[i + 1] == 'n' ? '\n' : '"';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Each word's first letter in upper case and the rest in lower case; a word all in capitals
// (an acronym) stays as it is.
void TitleCase(std::u32string& s) {
    for (size_t i = 0; i < s.size();) {
        if (!IsLetter(s[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        bool allUpper = true;
        // An apostrophe counts as part of the word, so "don't" becomes "Don't" and not "Don'T".
        while (end < s.size() && (IsLetter(s[end]) || s[end] == '\'')) {
            // Only a lower-case letter that has an upper-case form clears the flag. Letters
            // without case do not, so a word made of them is left alone, as "NASA" is.
            if (IsLetter(s[end]) && Lower(s[end]) == s[end] && Upper(s[end]) != s[end]) allUpper = false;
            ++end;
        }
        if (!allUpper) {
            s[i] = static_cast<char32_t>(Upper(s[i]));
            for (size_t k = i + 1; k < end; ++k) s[k] = static_cast<char32_t>(Lower(s[k]));
        }
        i = end;
    }
}

}  // namespace

std::string ApplyPostProcess(std::string text, PostProcess process) {
    if (text.empty()) return text;
    // Escapes are resolved before the case changes: AllUppercase would turn the "n" after a
    // backslash into "N", which Unescape does not recognise.
    text = Unescape(text);
    if (process == PostProcess::None) return text;
    std::u32string s = Decode(text);
    switch (process) {
        case PostProcess::FirstUppercase:
            // Leading digits, spaces and punctuation are passed over: "1. door" becomes "1. Door".
            for (char32_t& c : s)
                if (IsLetter(c)) {
                    c = static_cast<char32_t>(Upper(c));
                    break;
                }
            break;
        case PostProcess::TitleCase:
            TitleCase(s);
            break;
        case PostProcess::AllUppercase:
            for (char32_t& c : s) c = static_cast<char32_t>(Upper(c));
            break;
        case PostProcess::AllLowercase:
            for (char32_t& c : s) c = static_cast<char32_t>(Lower(c));
            break;
        case PostProcess::None:
            break;
    }
    return Encode(s);
}

namespace {
const Engine::EnumRegistrar<PostProcess> kPostProcess("Storyloom.Localization.PostProcess",
                                                      {{"None", PostProcess::None},
                                                       {"FirstUppercase", PostProcess::FirstUppercase},
                                                       {"TitleCase", PostProcess::TitleCase},
                                                       {"AllUppercase", PostProcess::AllUppercase},
                                                       {"AllLowercase", PostProcess::AllLowercase}});
const Engine::TypeRegistrar<LocString> kLocString("Storyloom.Localization.LocString", [](auto& t) {
    t.Summary("A text in the main language, its translation key (0: none) and a change of case.");
    t.Field("content", &LocString::content);
    t.Field("postProcess", &LocString::postProcess);
    t.Field("translationID", &LocString::translationID).Min(0);
});
}  // namespace

}  // namespace Storyloom::Localization
