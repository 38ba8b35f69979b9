#pragma once
/// A designer's text: written in the game's main language, with a key into the translation table
/// (0: not translated) and a change of case applied after the lookup.
///
///   LocString s{"the door is locked", PostProcess::FirstUppercase, 12};
///   label.text = s.GetText();  // "Die Tür ist verschlossen" while German is the language

#include <string>

namespace Storyloom::Localization {

enum class PostProcess { None = 0, FirstUppercase = 1, TitleCase = 2, AllUppercase = 3, AllLowercase = 4 };

class LocString {
public:
    std::string content;
    PostProcess postProcess = PostProcess::None;
    int translationID = 0;

    /// The text in the current language, post-processed; empty when `content` is.
    std::string GetText() const;
};

/// `text` with "\n" (backslash, n) as a line break and \" as a quote, then in the case `process`
/// asks for (Unicode letters, invariant rules).
std::string ApplyPostProcess(std::string text, PostProcess process);

}  // namespace Storyloom::Localization
