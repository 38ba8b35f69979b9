#pragma once
/// What shows a character's stats on screen: a stat (`StatUI`), an attribute with a bar that
/// follows it smoothly (`AttributeUI`), and the list of active status effects (`StatusEffectsUI`,
/// one `StatusEffectUI` entry per effect, made from a template). Each finds the Stats of its
/// target on its first frame and refreshes when they announce a change.

#include <map>
#include <memory>
#include <string>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "storyloom/core/targets/TargetSceneObject.h"
#include "storyloom/stats/Stats.h"

namespace Engine {
class Graphic;
class Image;
class Text;
class RectTransform;
class Template;
}  // namespace Engine

namespace Storyloom::Stats {

/// The Stats a display watches, and leaving them when it goes.
class StatsDisplay : public Engine::Component {
public:
    Core::TargetSceneObject target{Core::TargetSceneObject::Target::Player};
    bool exitingApplication = false;  ///< run-time

    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override { exitingApplication = true; }
    virtual void Refresh() = 0;

protected:
    virtual Stats::Listener& ListenTo(Stats& stats) const = 0;
    Engine::Ref<Stats> stats_;

private:
    Stats::Listener::Token token_ = 0;
};

class StatUI : public StatsDisplay {
public:
    std::shared_ptr<StatAsset> stat;
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Graphic> color;
    Engine::Ref<Engine::Text> title, description, shortName, value;
    /// Filled to the stat's value itself (a stat meant for it lies in 0..1).
    Engine::Ref<Engine::Image> imageFill;

    void Refresh() override;

protected:
    Stats::Listener& ListenTo(Stats& stats) const override { return stats.onChangeStat; }
};

class AttributeUI : public StatsDisplay {
public:
    static constexpr float TRANSITION_SMOOTH = 0.25f;

    std::shared_ptr<AttrAsset> attribute;
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Graphic> color;
    Engine::Ref<Engine::Text> title, description, shortName;
    /// {0} the value, {1} the maximum, {2} the minimum.
    std::string valueFormat = "{0}/{1}";
    Engine::Ref<Engine::Text> value;
    Engine::Ref<Engine::Image> valueFillImage;
    Engine::Ref<Engine::RectTransform> valueScaleX, valueScaleY;
    bool smoothTransitionUp = false, smoothTransitionDown = false;
    float transitionSpeed = 0.25f;  ///< seconds of smoothing
    float transitionDelay = 0.2f;   ///< seconds before the bar starts to move
    // Run-time: the bar as shown, where it goes, and since when.
    float transitionVelocity = 0, transitionCurrentPercent = 0, transitionTargetPercent = 0,
          transitionTime = 0;

    void Refresh() override;
    void Update() override;

protected:
    Stats::Listener& ListenTo(Stats& stats) const override { return stats.onChangeAttr; }

private:
    void ShowFill() const;
};

class StatusEffectUI : public Engine::Component {
public:
    Engine::Ref<Engine::Text> title, description;
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Graphic> color;
    Engine::Ref<Engine::Text> stack;
    Engine::Ref<Stats> stats;
    std::string statusEffectID;

    void Setup(Stats* owner, const std::string& id);
    void Refresh();
};

class StatusEffectsUI : public StatsDisplay {
public:
    enum class StatusEffectType { All = -1, Positive = 0, Negative = 1, Other = 2 };

    bool showAll = true;  ///< not read: `show` says which are listed
    StatusEffectType show = StatusEffectType::All;
    /// One entry: its first object carries a StatusEffectUI.
    std::shared_ptr<Engine::Template> templateStatusEffect;
    Engine::Ref<Engine::RectTransform> container;

    void Refresh() override;
    /// The entries shown, by status effect identifier.
    const std::map<std::string, Engine::Ref<StatusEffectUI>>& Entries() const { return statusEffects_; }

protected:
    Stats::Listener& ListenTo(Stats& stats) const override { return stats.onChangeStef; }

private:
    std::map<std::string, Engine::Ref<StatusEffectUI>> statusEffects_;
};

}  // namespace Storyloom::Stats
