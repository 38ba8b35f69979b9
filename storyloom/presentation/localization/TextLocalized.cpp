/*
 * Keeps a label's text in step with the current language while the label is enabled. OnEnable
 * subscribes UpdateText to the manager's change event and OnDisable ends that subscription.
 */
#include "storyloom/presentation/localization/TextLocalized.h"

#include "platform/reflect/TypeRegistry.h"
#include "storyloom/presentation/localization/LocalizationManager.h"

namespace Storyloom::Localization {

void TextLocalized::UpdateText() {
    if (!locString.content.empty()) text = locString.GetText();
}

void TextLocalized::ChangeKey(const std::string& newText) {
    locString.content = newText;
    UpdateText();
}

void TextLocalized::OnEnable() {
    Text::OnEnable();
    // A token of 0 means not subscribed, so enabling twice in a row adds no second listener.
    if (subscription_ == 0) {
        if (auto* manager = LocalizationManager::Instance())
            subscription_ = manager->onChangeLanguage.Subscribe([this] { UpdateText(); });
    }
    // Picks up a language change made while the label was disabled and not listening.
    UpdateText();
}

void TextLocalized::OnDisable() {
    Text::OnDisable();
    // While quitting the manager may be gone already; it takes its listeners with it.
    if (subscription_ != 0 && !exitingApplication) {
        if (auto* manager = LocalizationManager::Existing())
            manager->onChangeLanguage.Unsubscribe(subscription_);
    }
    // Cleared even when nothing was unsubscribed, so that the next OnEnable can subscribe again.
    subscription_ = 0;
}

namespace {
const Engine::TypeRegistrar<TextLocalized, Engine::Text> kTextLocalized(
    "Storyloom.Localization.TextLocalized", [](auto& t) {
        t.Summary("A label showing a localized text, updated when the language changes.");
        t.Field("locString", &TextLocalized::locString);
        t.State("exitingApplication", &TextLocalized::exitingApplication);
    });
}  // namespace

}  // namespace Storyloom::Localization
