/*
 * Fires triggers when a character's stats change. Start finds the Stats, lets the subclass record
 * a baseline through Begin, and subscribes; each event then reaches the subclass through Heard.
 * The stat and attribute igniters re-read their figure and let Fire compare it with the last one,
 * while the status effect igniter decides from the event itself. OnDestroy ends the subscription.
 */
#include "storyloom/stats/StatsIgniters.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "storyloom/stats/StatsActions.h"
#include "storyloom/stats/StatsConditions.h"

namespace Storyloom::Stats {

void StatsIgniter::Start() {
    Stats* stats = StatsOrSay(Who(), target, GetSceneObject(), this);
    if (!stats) return;
    // Has to be set before the subscription, since the handler and OnDestroy reach the Stats only
    // through this reference.
    component = Engine::Ref<Stats>(stats);
    // The baseline is taken before listening begins, so the first event is compared with the value
    // at start.
    Begin(*stats);
    // The handler captures `this`, so it must not outlive the igniter; the token kept here is what
    // lets OnDestroy remove it.
    token_ = ListenTo(*stats).Subscribe([this](const Stats::EventArgs& args) {
        if (Stats* s = component.Get()) Heard(*s, args);
    });
}

void StatsIgniter::OnDestroy() {
    // Only a subscription that was made, on Stats that still exist.
    if (token_ != 0 && !isExitingApplication)
        if (Stats* stats = component.Get()) ListenTo(*stats).Unsubscribe(token_);
    token_ = 0;
}

void StatsIgniter::Fire(Stats& stats, float now) {
    // OnChange uses the tolerance of Compare, while rises and falls are compared exactly.
    const bool fire = detect == Detection::OnChange
                          ? !Storyloom::Stats::Compare(now, ConditionStat::Comparison::Equal, value)
                      : detect == Detection::OnIncrease ? now > value
                                                        : now < value;
    // Stored whether or not the trigger fires, and before it does. With OnIncrease, 10 to 4 stays
    // quiet but 4 to 6 fires, and a change made by the trigger itself is measured against the new
    // value.
    value = now;
    if (fire) ExecuteTrigger(stats.GetSceneObject());
}

void IgniterStatChange::Begin(Stats& stats) {
    if (stat) value = stats.GetStat(stat->stat.uniqueName);
}
void IgniterStatChange::Heard(Stats& stats, const Stats::EventArgs&) {
    // The event's details are not used: the stat is read again, and an event that left it alone
    // finds the same value and does not fire.
    if (stat) Fire(stats, stats.GetStat(stat->stat.uniqueName));
}

void IgniterAttrChange::Begin(Stats& stats) {
    if (attribute) value = stats.GetAttrValue(attribute->attribute.uniqueName);
}
void IgniterAttrChange::Heard(Stats& stats, const Stats::EventArgs&) {
    if (attribute) Fire(stats, stats.GetAttrValue(attribute->attribute.uniqueName));
}

void IgniterStefChange::Heard(Stats& stats, const Stats::EventArgs& args) {
    // Without an effect set, events of whatever effect pass; otherwise the unique names must
    // match.
    if (statusEffect && args.name != statusEffect->statusEffect.uniqueName) return;
    using Op = Stats::Operation;
    // Each detection answers to exactly one operation, so OnChange does not include additions or
    // removals here, unlike in Fire.
    const bool fire = (detect == Detection::OnIncrease && args.operation == Op::Add) ||
                      (detect == Detection::OnDecrease && args.operation == Op::Remove) ||
                      (detect == Detection::OnChange && args.operation == Op::Change);
    if (fire) ExecuteTrigger(stats.GetSceneObject());
}

namespace {
using Engine::TypeRegistrar;
const Engine::EnumRegistrar<Detection> kDetection("Storyloom.Stats.Detection",
                                                  {{"OnChange", Detection::OnChange},
                                                   {"OnIncrease", Detection::OnIncrease},
                                                   {"OnDecrease", Detection::OnDecrease}});
const TypeRegistrar<StatsIgniter, Core::Igniter> kBase("Storyloom.Stats.StatsIgniter", [](auto& t) {
    t.Field("target", &StatsIgniter::target);
    t.Field("detect", &StatsIgniter::detect);
    t.State("component", &StatsIgniter::component);
});
const TypeRegistrar<IgniterStatChange, StatsIgniter> kStat("Storyloom.Stats.IgniterStatChange", [](auto& t) {
    t.Summary("Fires when a stat of the target changes, rises or falls.");
    t.Field("stat", &IgniterStatChange::stat);
});
const TypeRegistrar<IgniterAttrChange, StatsIgniter> kAttr("Storyloom.Stats.IgniterAttrChange", [](auto& t) {
    t.Summary("Fires when an attribute of the target changes, rises or falls.");
    t.Field("attribute", &IgniterAttrChange::attribute);
});
const TypeRegistrar<IgniterStefChange, StatsIgniter> kStef("Storyloom.Stats.IgniterStefChange", [](auto& t) {
    t.Summary("Fires when a status effect of the target is added, removed or restored by a load.");
    t.Field("statusEffect", &IgniterStefChange::statusEffect);
});
}  // namespace

}  // namespace Storyloom::Stats
