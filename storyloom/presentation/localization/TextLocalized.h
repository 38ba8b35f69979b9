#pragma once
/// A text label that shows a `LocString` in the current language and follows every change of
/// language while it is enabled.

#include "platform/core/Event.h"
#include "platform/ui/Text.h"
#include "storyloom/presentation/localization/LocString.h"

namespace Storyloom::Localization {

class TextLocalized : public Engine::Text {
public:
    TextLocalized() { locString.content = "My Text..."; }

    LocString locString;
    bool exitingApplication = false;  ///< run-time

    /// Shows `locString` in the current language (an empty content leaves the label as it is).
    void UpdateText();
    /// Replaces the main-language text and shows it.
    void ChangeKey(const std::string& text);

    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationQuit() override { exitingApplication = true; }

private:
    Engine::Event<>::Token subscription_ = 0;
};

}  // namespace Storyloom::Localization
