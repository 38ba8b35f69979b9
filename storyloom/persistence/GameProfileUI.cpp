/*
 * Shows a profile's number and last save date in two optional labels and keeps them current. Start
 * draws both and subscribes to the save manager's event; each save then calls UpdateUI, which
 * redraws if the saved profile is the one shown. The profile value is read again on every update,
 * so a changed value appears at the next matching save.
 */
#include "storyloom/persistence/GameProfileUI.h"

#include <cmath>
#include <limits>

#include "platform/core/Check.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/text/CompositeFormat.h"
#include "platform/text/DateTimeFormat.h"
#include "platform/world/World.h"
#include "storyloom/persistence/SaveLoadManager.h"

namespace Storyloom::Core {

namespace {

/// The nearest whole number (halves away from zero), saturated to int; NaN gives 0.
int Nearest(float value) {
    // Tested first because NaN fails both comparisons below, and converting it to int is
    // undefined.
    if (std::isnan(value)) return 0;
    const float rounded = std::round(value);
    // As a float the largest int becomes 2147483648, one too many for an int, so equality must
    // saturate as well. Smaller values are rounded: 2.5 gives 3 and -2.5 gives -3.
    if (rounded >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (rounded <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(rounded);
}

}  // namespace

void GameProfileUI::Start() {
    // -1 matches whatever profile is shown, so the first drawing does not wait for a save.
    UpdateUI(-1);
    if (SaveLoadManager* manager = SaveLoadManager::Instance())
        token_ = manager->onSave.Subscribe([self = Engine::Ref<GameProfileUI>(this)](int saved) {
            // The callback holds a reference instead of `this`, so a save that arrives after this
            // component is gone does nothing.
            if (GameProfileUI* ui = self.Get()) ui->UpdateUI(saved);
        });
}

void GameProfileUI::OnDestroy() {
    // A zero token means there is no subscription to remove.
    if (!token_ || GetWorld().IsQuitting()) return;
    if (SaveLoadManager* manager = SaveLoadManager::Existing()) manager->onSave.Unsubscribe(token_);
    token_ = 0;
}

void GameProfileUI::ShowNumber(Engine::Text& label, int shown) {
    Engine::Result<std::string> text = Engine::Format(formatProfile, shown);
    SL_CHECK(
        text,
        "GameProfileUI: formatProfile \"" + formatProfile + "\" cannot format the profile: " + text.Error(),
        this);
    label.text = *text;
}

void GameProfileUI::UpdateUI(int updateProfile) {
    const int shown = Nearest(profile.GetValue(GetSceneObject()));
    // For a profile value of 2.4 the shown number is 2: a save of profile 3 is ignored, and a save
    // of profile 2 redraws.
    if (updateProfile != -1 && updateProfile != shown) return;
    if (Engine::Text* label = textProfile.Get()) ShowNumber(*label, shown);
    Engine::Text* dateLabel = textDate.Get();
    SaveLoadManager* manager = SaveLoadManager::Instance();
    // The number is already written by now. Without a date label, a manager or an entry for the
    // profile, the method ends and the date label keeps its text.
    const SavesData::Profile* entry = dateLabel && manager ? manager->GetProfileInfo(shown) : nullptr;
    if (!entry) return;
    Engine::DateTime saved;
    SL_CHECK(Engine::TryParseDateTime(entry->date, Engine::Culture::Current(), saved),
             "GameProfileUI: the saved date \"" + entry->date + "\" of profile " + std::to_string(shown) +
                 " cannot be read; the date is not shown",
             this);
    Engine::Result<std::string> text = Engine::FormatDateTime(saved, formatDate);
    SL_CHECK(text, "GameProfileUI: formatDate \"" + formatDate + "\" cannot format the date: " + text.Error(),
             this);
    dateLabel->text = *text;
}

namespace {
using Engine::TypeRegistrar;

const TypeRegistrar<GameProfileUI, Engine::Component> kGameProfileUI(
    "Storyloom.Core.GameProfileUI", [](auto& t) {
        t.Summary("Shows a profile's number and the date it was last saved in two text labels.");
        t.Field("profile", &GameProfileUI::profile);
        t.Field("textProfile", &GameProfileUI::textProfile);
        t.Field("formatProfile", &GameProfileUI::formatProfile);
        t.Field("textDate", &GameProfileUI::textDate);
        t.Field("formatDate", &GameProfileUI::formatDate);
        // Tries both formats on sample values, the number 1 and a default date, through the same
        // calls the labels use, so a bad format is reported without a save having to happen.
        t.Check([](const GameProfileUI& ui, Engine::Problems& out) {
            if (auto text = Engine::Format(ui.formatProfile, 1); !text)
                out.push_back("formatProfile: \"" + ui.formatProfile +
                              "\" cannot format a number: " + text.Error());
            if (auto text = Engine::FormatDateTime(Engine::DateTime{}, ui.formatDate); !text)
                out.push_back("formatDate: \"" + ui.formatDate + "\" cannot format a date: " + text.Error());
        });
    });
}  // namespace

}  // namespace Storyloom::Core
