#pragma once
/// Igniters that fire their trigger when a character's stat, attribute or status effects change.
/// On their first frame they find the Stats of their target (resolved with their own object as
/// invoker); the trigger runs with the Stats' object as invoker.

#include <memory>

#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/core/triggers/Igniter.h"
#include "storyloom/stats/Stats.h"

namespace Storyloom::Stats {

enum class Detection { OnChange = 0, OnIncrease = 1, OnDecrease = 2 };

/// Shared by the three: the Stats found, the subscription, and leaving it when destroyed.
class StatsIgniter : public Core::Igniter {
public:
    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    Detection detect = Detection::OnChange;
    Engine::Ref<Stats> component;  ///< run-time

    void Start() override;
    void OnDestroy() override;

protected:
    virtual const char* Who() const = 0;
    virtual Stats::Listener& ListenTo(Stats& stats) const = 0;
    virtual void Begin(Stats&) {}
    virtual void Heard(Stats& stats, const Stats::EventArgs& args) = 0;
    /// Fires when `now` differs from the last value seen as `detect` asks, then remembers it.
    void Fire(Stats& stats, float now);
    float value = 0;  ///< run-time: the last value seen

private:
    Engine::Event<const Stats::EventArgs&>::Token token_ = 0;
};

class IgniterStatChange : public StatsIgniter {
public:
    std::shared_ptr<StatAsset> stat;

protected:
    const char* Who() const override { return "Trigger Stat Change"; }
    Stats::Listener& ListenTo(Stats& stats) const override { return stats.onChangeStat; }
    void Begin(Stats& stats) override;
    void Heard(Stats& stats, const Stats::EventArgs& args) override;
};

class IgniterAttrChange : public StatsIgniter {
public:
    std::shared_ptr<AttrAsset> attribute;

protected:
    const char* Who() const override { return "Trigger Attr Change"; }
    Stats::Listener& ListenTo(Stats& stats) const override { return stats.onChangeAttr; }
    void Begin(Stats& stats) override;
    void Heard(Stats& stats, const Stats::EventArgs& args) override;
};

class IgniterStefChange : public StatsIgniter {
public:
    /// Only this effect's changes fire it (none: any effect's).
    std::shared_ptr<StatusEffectAsset> statusEffect;

protected:
    const char* Who() const override { return "Trigger Status Effect Change"; }
    Stats::Listener& ListenTo(Stats& stats) const override { return stats.onChangeStef; }
    void Heard(Stats& stats, const Stats::EventArgs& args) override;
};

}  // namespace Storyloom::Stats
