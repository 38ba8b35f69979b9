/*
 * Gives access to the project's lists of stats, attributes and status effects, and describes the
 * types behind them to reflection. The getters return references into the three list assets, or to
 * a shared empty list where an asset is not set, so callers can loop without a null check. The
 * registrars are namespace-scope constants whose constructors do the registering, with a lambda
 * listing the fields of each class.
 */
#include "storyloom/stats/DatabaseStats.h"

#include "platform/assets/Template.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Sprite.h"

namespace Storyloom::Stats {

namespace {
// One empty list for each element type. It is static because the getters return references, and a
// local vector would be gone by the time the caller used it.
template <class T>
const std::vector<std::shared_ptr<T>>& None() {
    static const std::vector<std::shared_ptr<T>> empty;
    return empty;
}
}  // namespace

const std::vector<std::shared_ptr<StatAsset>>& DatabaseStats::GetStatAssets() const {
    // Both arms are lvalues, so no list is copied. The reference is good only while the asset is
    // alive, so don't keep it across a replacement of statsAsset.
    return statsAsset ? statsAsset->stats : None<StatAsset>();
}
const std::vector<std::shared_ptr<AttrAsset>>& DatabaseStats::GetAttrAssets() const {
    return attrsAsset ? attrsAsset->attributes : None<AttrAsset>();
}
const std::vector<std::shared_ptr<StatusEffectAsset>>& DatabaseStats::GetStatusEffectAssets() const {
    return statusEffectsAsset ? statusEffectsAsset->statusEffects : None<StatusEffectAsset>();
}
std::shared_ptr<StatusEffectAsset> DatabaseStats::GetStatusEffect(const std::string& uniqueID) const {
    // Searches in list order with an exact, case-sensitive comparison. Null entries are skipped,
    // and of two assets sharing an identifier the later one is never reached.
    for (const auto& asset : GetStatusEffectAssets())
        if (asset && asset->uniqueID == uniqueID) return asset;
    return nullptr;
}

namespace {
using Engine::TypeRegistrar;

// Adds the display fields that stats, attributes and status effects have in common. The caller
// names T, while the type of t is deduced; fields that T inherits, as Attribute does from
// StatDisplay, are found through T as well.
template <class T>
void Display(auto& t) {
    t.Field("uniqueName", &T::uniqueName);
    t.Field("shortName", &T::shortName);
    t.Field("title", &T::title);
    t.Field("description", &T::description);
    t.Field("icon", &T::icon);
    t.Field("color", &T::color);
}

const TypeRegistrar<Stat> kStat("Storyloom.Stats.Stat", [](auto& t) {
    t.Summary("A derived number: a base value, through a formula when it has one, with modifiers.");
    Display<Stat>(t);
    t.Field("baseValue", &Stat::baseValue);
    t.Field("formula", &Stat::formula);
});
const TypeRegistrar<StatAsset, Engine::Asset> kStatAsset("Storyloom.Stats.StatAsset", [](auto& t) {
    t.Summary("A stat definition with its identifier.");
    t.Field("uniqueID", &StatAsset::uniqueID);
    t.Field("stat", &StatAsset::stat);
    t.Field("isHidden", &StatAsset::isHidden);
});
const TypeRegistrar<StatsAsset, Engine::Asset> kStatsAsset("Storyloom.Stats.StatsAsset", [](auto& t) {
    t.Summary("The project's stats.");
    t.Field("stats", &StatsAsset::stats);
});
// StatDisplay is not named as a base here, so its fields reach the registration only through the
// Display call.
const TypeRegistrar<Attribute> kAttribute("Storyloom.Stats.Attribute", [](auto& t) {
    t.Summary("A consumable number between a minimum and the value of a stat.");
    Display<Attribute>(t);
    t.Field("minValue", &Attribute::minValue);
    t.Field("stat", &Attribute::stat);
    // A fraction of the span, not an amount: 0.5 between a minimum of 0 and a stat worth 200 means
    // a start at 100.
    t.Field("percent", &Attribute::percent).Range(0, 1);
});
const TypeRegistrar<AttrAsset, Engine::Asset> kAttrAsset("Storyloom.Stats.AttrAsset", [](auto& t) {
    t.Summary("An attribute definition with its identifier.");
    t.Field("uniqueID", &AttrAsset::uniqueID);
    t.Field("attribute", &AttrAsset::attribute);
});
const TypeRegistrar<AttrsAsset, Engine::Asset> kAttrsAsset("Storyloom.Stats.AttrsAsset", [](auto& t) {
    t.Summary("The project's attributes.");
    t.Field("attributes", &AttrsAsset::attributes);
});
const Engine::EnumRegistrar<StatusEffect::Type> kStefType("Storyloom.Stats.StatusEffect.Type",
                                                          {{"Positive", StatusEffect::Type::Positive},
                                                           {"Negative", StatusEffect::Type::Negative},
                                                           {"Other", StatusEffect::Type::Other}});
const TypeRegistrar<StatusEffect> kStatusEffect("Storyloom.Stats.StatusEffect", [](auto& t) {
    t.Summary("A buff or affliction: lists run when an instance starts, while it lasts and when it ends.");
    Display<StatusEffect>(t);
    t.Field("type", &StatusEffect::type);
    t.Field("hasDuration", &StatusEffect::hasDuration);
    t.Field("duration", &StatusEffect::duration).Unit("seconds").Min(0);
    t.Field("maxStack", &StatusEffect::maxStack).Min(1);
    t.Field("actionsOnStart", &StatusEffect::actionsOnStart);
    t.Field("actionsWhileActive", &StatusEffect::actionsWhileActive);
    t.Field("actionsOnEnd", &StatusEffect::actionsOnEnd);
});
const TypeRegistrar<StatusEffectAsset, Engine::Asset> kStefAsset(
    "Storyloom.Stats.StatusEffectAsset", [](auto& t) {
        t.Summary("A status effect definition with its identifier.");
        t.Field("uniqueID", &StatusEffectAsset::uniqueID);
        t.Field("statusEffect", &StatusEffectAsset::statusEffect);
    });
const TypeRegistrar<StatusEffectsAsset, Engine::Asset> kStefsAsset(
    "Storyloom.Stats.StatusEffectsAsset", [](auto& t) {
        t.Summary("The project's status effects.");
        t.Field("statusEffects", &StatusEffectsAsset::statusEffects);
    });
// These strings are the names reflection knows the values by, so changing one affects whatever
// refers to a value by name.
const Engine::EnumRegistrar<StatModifier::EffectType> kEffectType(
    "Storyloom.Stats.StatModifier.EffectType",
    {{"Contant", StatModifier::EffectType::Contant}, {"Percent", StatModifier::EffectType::Percent}});
const TypeRegistrar<StatModifier> kStatModifier("Storyloom.Stats.StatModifier", [](auto& t) {
    t.Summary("A constant or a percentage added to a stat.");
    t.Field("stat", &StatModifier::stat);
    t.Field("type", &StatModifier::type);
    t.Field("value", &StatModifier::value);
});
// Only the three list assets are fields of the database itself; single definitions are reached
// through them. Each may be left unset, which the getters above allow for.
const TypeRegistrar<DatabaseStats, Core::IDatabase> kDatabase("Storyloom.Stats.DatabaseStats", [](auto& t) {
    t.Summary("The project's stats, attributes and status effects.");
    t.Field("statsAsset", &DatabaseStats::statsAsset);
    t.Field("attrsAsset", &DatabaseStats::attrsAsset);
    t.Field("statusEffectsAsset", &DatabaseStats::statusEffectsAsset);
});
}  // namespace

}  // namespace Storyloom::Stats
