/*
 * Puts the values of a Stats component into UI widgets and registers the display types for
 * reflection. StatsDisplay::Start subscribes to the event that the derived class picks in ListenTo
 * and calls Refresh once; later events call Refresh again, which reads the current values afresh
 * and ignores the event's arguments. AttributeUI also works per frame: Refresh sets a target
 * fraction and a start time, and Update moves the shown bar toward it. StatusEffectsUI keeps a map
 * from effect id to entry and brings it in line with the active effects.
 */
#include "storyloom/stats/StatsUI.h"

#include <algorithm>

#include "platform/assets/Instantiate.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/math/Smoothing.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/CompositeFormat.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/world/World.h"
#include "storyloom/stats/StatsActions.h"

namespace Storyloom::Stats {

namespace {

// Null widgets are skipped, so a layout may leave out those it doesn't need.
void Show(const StatDisplay& d, Engine::Image* icon, Engine::Graphic* color, Engine::Text* title,
          Engine::Text* description, Engine::Text* shortName) {
    if (icon) icon->sprite = d.icon;
    if (color) color->color = d.color;
    if (title) title->text = d.title.GetText();
    if (description) description->text = d.description.GetText();
    if (shortName) shortName->text = d.shortName;
}

// Refresh stamps transitionTime with this clock and Update compares against it, so both must use
// the same one.
float GameTime() {
    const Engine::World* world = Engine::World::Current();
    return world ? world->GetTime().GameTime() : 0.0f;
}

}  // namespace

// When no Stats is found, stats_ stays empty and token_ stays 0: Refresh and Update then return
// early, and the search isn't repeated.
void StatsDisplay::Start() {
    Engine::SceneObject* object = target.GetSceneObject(GetSceneObject());
    Stats* stats = object ? object->GetComponentInChildren<Stats>(true) : nullptr;
    if (!stats) return;
    stats_ = Engine::Ref<Stats>(stats);
    token_ = ListenTo(*stats).Subscribe([this](const Stats::EventArgs&) { Refresh(); });
    Refresh();
}

// ListenTo must return the same event here as in Start, because the token came from that one.
// Clearing token_ makes a second call do nothing.
void StatsDisplay::OnDestroy() {
    // Only a subscription that was made, on Stats that still exist.
    if (token_ != 0 && !exitingApplication)
        if (Stats* stats = stats_.Get()) ListenTo(*stats).Unsubscribe(token_);
    token_ = 0;
}

void StatUI::Refresh() {
    Stats* stats = stats_.Get();
    if (!stats || !stat) return;
    Show(stat->stat, icon.Get(), color.Get(), title.Get(), description.Get(), shortName.Get());
    const float v = stats->GetStat(stat->stat.uniqueName);
    if (Engine::Text* label = value.Get()) label->text = FormatFormulaNumber(v);
    // The label gets the raw value while the fill is clamped: 0.4 fills 40 percent, and 25 gives a
    // full image.
    if (Engine::Image* fill = imageFill.Get()) fill->fillAmount = std::clamp(v, 0.0f, 1.0f);
}

void AttributeUI::Refresh() {
    Stats* stats = stats_.Get();
    if (!stats || !attribute) return;
    const Attribute& a = attribute->attribute;
    Show(a, icon.Get(), color.Get(), title.Get(), description.Get(), shortName.Get());
    const float current = stats->GetAttrValue(a.uniqueName);
    const float max = stats->GetAttrMaxValue(a.uniqueName);
    if (Engine::Text* label = value.Get()) {
        Engine::Result<std::string> text = Engine::Format(valueFormat, current, max, a.minValue);
        if (!text) {
            Engine::Log::Error(LogName() + ": valueFormat: " + text.Error() + "; \"{0}/{1}\" is used", this);
            text = Engine::Format("{0}/{1}", current, max, a.minValue);
        }
        label->text = text.ValueOr("");
    }
    // Measured from the minimum, not from 0: with minimum 20, maximum 120 and current 70 this is
    // 50 / 100 = 0.5. An empty range gives 0 instead of dividing by zero.
    const float t =
        max > a.minValue ? std::clamp((current - a.minValue) / (max - a.minValue), 0.0f, 1.0f) : 0.0f;
    // Each refresh restarts the delay, so changes in quick succession hold a smoothed bar back:
    // with a delay of 0.2, refreshes at 10.0 and 10.1 let it move only after 10.3.
    transitionTargetPercent = t;
    transitionVelocity = 0;
    transitionTime = GameTime();
    // A direction without smoothing jumps at once. Going from 0.8 to 0.5, the bar jumps if
    // smoothTransitionDown is off; otherwise it stays at 0.8 until Update moves it.
    if ((t > transitionCurrentPercent && !smoothTransitionUp) ||
        (t < transitionCurrentPercent && !smoothTransitionDown))
        transitionCurrentPercent = t;
    ShowFill();
}

void AttributeUI::Update() {
    if (!stats_.Get()) return;
    // During the delay the target is the bar's own position, so with the velocity cleared by
    // Refresh it stands still.
    const float target =
        GameTime() > transitionTime + transitionDelay ? transitionTargetPercent : transitionCurrentPercent;
    const Engine::World* world = Engine::World::Current();
    const float dt = world ? world->GetTime().DeltaTime() : 0.0f;
    transitionCurrentPercent =
        Engine::SmoothDamp(transitionCurrentPercent, target, transitionVelocity, transitionSpeed, dt);
    ShowFill();
}

void AttributeUI::ShowFill() const {
    if (Engine::Image* fill = valueFillImage.Get()) fill->fillAmount = transitionCurrentPercent;
    // The number indexes the scale vector, 0 for x and 1 for y; the other axes keep their scale.
    for (auto [rect, axis] : {std::pair{valueScaleX.Get(), 0}, std::pair{valueScaleY.Get(), 1}}) {
        if (!rect) continue;
        Engine::Transform& transform = rect->GetSceneObject()->GetTransform();
        glm::vec3 scale = transform.LocalScale();
        scale[axis] = transitionCurrentPercent;
        transform.SetLocalScale(scale);
    }
}

// Until this is called stats is empty and Refresh does nothing. The entry subscribes to nothing
// itself: StatusEffectsUI refreshes it.
void StatusEffectUI::Setup(Stats* owner, const std::string& id) {
    stats = Engine::Ref<Stats>(owner);
    statusEffectID = id;
    Refresh();
}

void StatusEffectUI::Refresh() {
    Stats* owner = stats.Get();
    if (!owner) return;
    auto asset = DatabaseStats::Load()->GetStatusEffect(statusEffectID);
    // An id without an asset leaves the texts and icon as they were, but the stack count is still
    // updated.
    if (asset) Show(asset->statusEffect, icon.Get(), color.Get(), title.Get(), description.Get(), nullptr);
    if (Engine::Text* label = stack.Get())
        label->text = std::to_string(owner->GetStatusEffectStack(statusEffectID));
}

void StatusEffectsUI::Refresh() {
    Stats* stats = stats_.Get();
    if (!stats) return;
    // All is -1 and has no counterpart in StatusEffect::Type, so the first argument is false for
    // it. The other three share their numbers with that enum, which the cast depends on.
    const std::vector<std::string> ids = stats->GetStatusEffects(
        show != StatusEffectType::All, static_cast<StatusEffect::Type>(static_cast<int>(show)));
    for (const std::string& id : ids) {
        // Indexing adds an empty reference for an unknown id. The erase below drops it again, so
        // when no entry can be made the map keeps no empty one and the next refresh tries anew.
        if (StatusEffectUI* entry = statusEffects_[id].Get()) {
            entry->Refresh();
            continue;
        }
        statusEffects_.erase(id);
        Engine::RectTransform* parent = container.Get();
        if (!templateStatusEffect || !parent) continue;
        Engine::SceneObject* copy =
            Engine::Instantiate(*templateStatusEffect, &parent->GetSceneObject()->GetTransform());
        StatusEffectUI* entry = copy ? copy->GetComponentInChildren<StatusEffectUI>(true) : nullptr;
        if (!entry) continue;
        statusEffects_[id] = Engine::Ref<StatusEffectUI>(entry);
        entry->Setup(stats, id);
    }
    // Entries no longer listed go, the last first.
    for (auto it = statusEffects_.rbegin(); it != statusEffects_.rend();) {
        if (std::find(ids.begin(), ids.end(), it->first) != ids.end()) {
            ++it;
            continue;
        }
        if (StatusEffectUI* entry = it->second.Get())
            if (Engine::SceneObject* object = entry->GetSceneObject(); object && !object->IsDestroying())
                object->GetWorld().Destroy(object);
        // base() points one past the element a reverse iterator stands for, hence std::next.
        // Removing b from a, b, c, erase returns c, and a reverse iterator built from c stands for
        // a, the next to visit.
        it = decltype(it)(statusEffects_.erase(std::next(it).base()));
    }
}

namespace {
using Engine::TypeRegistrar;
// StatUI and AttributeUI each declare these five fields themselves, so the member pointers are
// taken per class.
template <class T>
void Display(auto& t) {
    t.Field("icon", &T::icon);
    t.Field("color", &T::color);
    t.Field("title", &T::title);
    t.Field("description", &T::description);
    t.Field("shortName", &T::shortName);
}
// Registrars in one source file are constructed in the order written, so this one precedes those
// that name StatsDisplay as their base.
const TypeRegistrar<StatsDisplay, Engine::Component> kDisplay("Storyloom.Stats.StatsDisplay", [](auto& t) {
    t.Field("target", &StatsDisplay::target);
    t.State("exitingApplication", &StatsDisplay::exitingApplication);
});
const TypeRegistrar<StatUI, StatsDisplay> kStatUI("Storyloom.Stats.StatUI", [](auto& t) {
    t.Summary("Shows a stat: its icon, colour, texts, value and a fill of the value.");
    t.Field("stat", &StatUI::stat);
    Display<StatUI>(t);
    t.Field("value", &StatUI::value);
    t.Field("imageFill", &StatUI::imageFill);
});
const TypeRegistrar<AttributeUI, StatsDisplay> kAttributeUI("Storyloom.Stats.AttributeUI", [](auto& t) {
    t.Summary("Shows an attribute: its texts, value and maximum, and a bar that follows it smoothly.");
    t.Field("attribute", &AttributeUI::attribute);
    Display<AttributeUI>(t);
    t.Field("valueFormat", &AttributeUI::valueFormat);
    t.Field("value", &AttributeUI::value);
    t.Field("valueFillImage", &AttributeUI::valueFillImage);
    t.Field("valueScaleX", &AttributeUI::valueScaleX);
    t.Field("valueScaleY", &AttributeUI::valueScaleY);
    t.Field("smoothTransitionUp", &AttributeUI::smoothTransitionUp);
    t.Field("smoothTransitionDown", &AttributeUI::smoothTransitionDown);
    t.Field("transitionSpeed", &AttributeUI::transitionSpeed).Unit("seconds").Min(0);
    t.Field("transitionDelay", &AttributeUI::transitionDelay).Unit("seconds").Min(0);
    t.State("transitionVelocity", &AttributeUI::transitionVelocity);
    t.State("transitionCurrentPercent", &AttributeUI::transitionCurrentPercent);
    t.State("transitionTargetPercent", &AttributeUI::transitionTargetPercent);
    t.State("transitionTime", &AttributeUI::transitionTime);
});
const TypeRegistrar<StatusEffectUI, Engine::Component> kStefUI("Storyloom.Stats.StatusEffectUI", [](auto& t) {
    t.Summary("One entry of a status-effect list: texts, icon, colour and how many are active.");
    t.Field("title", &StatusEffectUI::title);
    t.Field("description", &StatusEffectUI::description);
    t.Field("icon", &StatusEffectUI::icon);
    t.Field("color", &StatusEffectUI::color);
    t.Field("stack", &StatusEffectUI::stack);
});
const Engine::EnumRegistrar<StatusEffectsUI::StatusEffectType> kShow(
    "Storyloom.Stats.StatusEffectsUI.StatusEffectType",
    {{"All", StatusEffectsUI::StatusEffectType::All},
     {"Positive", StatusEffectsUI::StatusEffectType::Positive},
     {"Negative", StatusEffectsUI::StatusEffectType::Negative},
     {"Other", StatusEffectsUI::StatusEffectType::Other}});
const TypeRegistrar<StatusEffectsUI, StatsDisplay> kStefsUI("Storyloom.Stats.StatusEffectsUI", [](auto& t) {
    t.Summary("The list of a character's active status effects, one entry each from a template.");
    t.Field("showAll", &StatusEffectsUI::showAll);
    t.Field("show", &StatusEffectsUI::show);
    t.Field("templateStatusEffect", &StatusEffectsUI::templateStatusEffect);
    t.Field("container", &StatusEffectsUI::container);
});
}  // namespace

}  // namespace Storyloom::Stats
