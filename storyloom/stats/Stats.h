#pragma once
/// The stats of one character (or any object): the run-time state of every stat, attribute and
/// status effect of the project's stats database, read and changed by unique name, announced to
/// listeners, and saved as "stats:<gid>".
///
///   stats->AddAttrValue("health", -12, true);          // clamped to 0 .. stat "max-health"
///   float speed = stats->GetStat("speed");             // base, through its formula, modifiers
///   stats->AddStatusEffect(poison, true);              // runs the effect's on-start list
///
/// A stat's value is (formula of the base value + constant modifiers) × (1 + percent modifiers /
/// 100). It is kept between changes of this character's base values, modifiers and attributes;
/// a formula that reads dice, chance, rand, variables or the other side, or logs a warning, is
/// computed on every read. Formula assets are read-only while the game runs. Attributes stay between their
/// minimum and their stat; a change of that stat clamps them at once. Status effects stack up to their limit
/// (the oldest ends first) and expire after their duration in game time. Names that match nothing are
/// reported and read 0; changes through them do nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/persistence/IGameSave.h"
#include "storyloom/stats/DatabaseStats.h"
#include "storyloom/stats/Formula.h"

namespace Storyloom::Stats {

class Stats : public Core::GlobalID, public Core::IGameSave, public IStatsReader {
public:
    struct EventArgs {
        enum class Operation { Add = 0, Remove = 1, Change = 2 };
        std::string name;
        Operation operation = Operation::Change;
    };
    using Operation = EventArgs::Operation;
    using Listener = Engine::Event<const EventArgs&>;

    struct OverrideStatData {
        std::string statUniqueID;
        bool overrideValue = false;
        float baseValue = 0;
        bool overrideFormula = false;
        std::shared_ptr<FormulaAsset> formula;
    };
    struct RuntimeStatData {
        int index = 0;
        float baseValue = 0;
        std::shared_ptr<FormulaAsset> formula;
        std::shared_ptr<StatAsset> statAsset;
        Engine::Event<> onChange;
        std::vector<StatModifier> statsModifiers;  ///< sorted by type: constants first
        /// The value as last computed, good while the stats' change count is `valueAt`.
        float value = 0;
        unsigned valueAt = 0;
    };
    struct RuntimeAttrData {
        int index = 0;
        float value = 0;
        std::shared_ptr<StatAsset> statAsset;
        std::shared_ptr<AttrAsset> attrAsset;
        Engine::Event<> onChange;
    };
    struct RuntimeStefData {
        std::vector<StatusEffect::Runtime> listStatus;  ///< oldest first
        std::shared_ptr<StatusEffectAsset> statusEffect;
    };

    bool saveStats = true;
    std::vector<OverrideStatData> statsOverrides;
    Listener onChangeStat, onChangeAttr, onChangeStef;

    Stats();
    ~Stats() override;

    // Reading ---------------------------------------------------------------------------------
    /// The value of stat `stat`; `target` is the other side its formula reads (stat:other[...]).
    float GetStat(const std::string& stat, Stats* target = nullptr);
    float GetAttrValue(const std::string& attribute, Stats* target = nullptr);
    float GetAttrMaxValue(const std::string& attribute, Stats* target = nullptr);
    /// The current value over the maximum; 0 when the maximum is 0.
    float GetAttrValuePercent(const std::string& attribute, Stats* target = nullptr);
    const StatDisplay* GetStatDisplay(const std::string& stat);
    const StatDisplay* GetAttrDisplay(const std::string& attribute);
    const StatDisplay* GetStatusEffectDisplay(const std::string& uniqueID);
    /// Display data of a definition; titles and descriptions in the current language. Unknown
    /// names give an empty text, no icon and the default grey.
    std::string GetStatTitle(const std::string& stat);
    std::string GetStatDescription(const std::string& stat);
    std::string GetStatShortName(const std::string& stat);
    std::shared_ptr<Engine::Sprite> GetStatIcon(const std::string& stat);
    Engine::Color GetStatColor(const std::string& stat);
    std::string GetAttrTitle(const std::string& attribute);
    std::string GetAttrDescription(const std::string& attribute);
    std::string GetAttrShortName(const std::string& attribute);
    std::shared_ptr<Engine::Sprite> GetAttrIcon(const std::string& attribute);
    Engine::Color GetAttrColor(const std::string& attribute);
    std::string GetStatusEffectTitle(const std::string& uniqueID);
    std::string GetStatusEffectDescription(const std::string& uniqueID);
    std::shared_ptr<Engine::Sprite> GetStatusEffectIcon(const std::string& uniqueID);
    Engine::Color GetStatusEffectColor(const std::string& uniqueID);
    int GetStatusEffectStack(const std::string& uniqueID);
    /// Identifiers of the status effects with an active instance, in the order they first came.
    std::vector<std::string> GetStatusEffects(bool useType = false,
                                              StatusEffect::Type type = StatusEffect::Type::Positive);
    bool HasStatusEffect(const StatusEffectAsset* statusEffect, int amount = 1);

    // Changing --------------------------------------------------------------------------------
    void SetStatBase(const std::string& stat, float value, bool informCallbacks = true);
    void AddStatBase(const std::string& stat, float value, bool informCallbacks = true);
    void MultiplyStatBase(const std::string& stat, float value, bool informCallbacks = true);
    void SetAttrValue(const std::string& attribute, float value, bool informCallbacks = true);
    void AddAttrValue(const std::string& attribute, float value, bool informCallbacks = true);
    void MultiplyAttrValue(const std::string& attribute, float value, bool informCallbacks = true);
    /// The modifier is kept as a copy.
    void AddStatModifier(const StatModifier& statModifier, bool informCallbacks = true);
    /// Removes the first modifier of the same stat and type whose value is within float tolerance.
    void RemoveStatModifier(const StatModifier& statModifier, bool informCallbacks = true);
    void AddStatusEffect(const std::shared_ptr<StatusEffectAsset>& statusEffect, bool informCallbacks = true);
    void RemoveStatusEffect(const StatusEffectAsset* statusEffect, bool informCallbacks = true);
    void RemoveStatusEffect(StatusEffect::Type type, bool informCallbacks = true);

    /// Builds the run-time data from the database unless it exists and `forceInit` is false.
    void RequireInit(bool forceInit = false);
    const RuntimeStatData* FindStat(const std::string& stat);
    const RuntimeAttrData* FindAttr(const std::string& attribute);

    // IGameSave
    std::string GetUniqueName() const override { return "stats:" + gid; }
    std::string GetSaveDataType() const override { return "Storyloom.Stats.SerialData"; }
    Core::SaveRecord GetSaveData() override;
    void ResetData() override { RequireInit(true); }
    bool OnLoad(const Core::SaveRecord& data) override;

    // What formulas read.
    float ReadStat(const std::string& name, IStatsReader* other) override;
    float ReadAttr(const std::string& name) override { return GetAttrValue(name); }
    Engine::SceneObject* StatsObject() const override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    template <class T>
    struct Keyed {  // insertion-ordered, addresses stable
        std::vector<std::pair<std::string, std::unique_ptr<T>>> items;
        std::unordered_map<std::string, size_t> index;
        T* Find(const std::string& key) {
            auto it = index.find(key);
            return it == index.end() ? nullptr : items[it->second].second.get();
        }
        T& Add(const std::string& key) {
            if (T* found = Find(key)) return *found;
            index.emplace(key, items.size());
            items.emplace_back(key, std::make_unique<T>());
            return *items.back().second;
        }
    };

    RuntimeStatData* Stat(const std::string& name);
    RuntimeAttrData* Attr(const std::string& name);
    void ChangeStatBase(const std::string& stat, bool inform, const std::function<float(float)>& change);
    void ChangeAttr(const std::string& attribute, bool inform, const std::function<float(float)>& change);
    float ClampAttr(RuntimeAttrData& attr);
    void NotifyStat(const std::string& name, Operation op, bool inform);
    void Notify(Listener& listener, const std::string& name, Operation op, bool inform);
    StatusEffect::Runtime MakeInstance(const StatusEffect& effect, float startTime);
    void StartInstance(const StatusEffect::Runtime& instance);
    void EndInstance(const StatusEffect::Runtime& instance);
    static void Discard(const StatusEffect::Runtime& instance);
    float Now() const;
    /// Something a formula may read changed: every kept stat value is stale.
    void Changed() { ++changes_; }

    unsigned changes_ = 1;  ///< counts changes of base values, modifiers and attributes
    bool initialized_ = false;
    bool registered_ = false;
    Keyed<RuntimeStatData> runtimeStatsData_;
    Keyed<RuntimeAttrData> runtimeAttrsData_;
    Keyed<RuntimeStefData> runtimeStefsData_;
    // Names are short and read often: a cheap hash beats the default's scan of small tables.
    struct NameHash {
        size_t operator()(const std::string& name) const noexcept {
            uint64_t h = 14695981039346656037ull;  // FNV-1a
            for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<std::string, RuntimeStatData*, NameHash> statsByName_;
    // The stat found last: a display or a formula reads the same stat again and again.
    std::string lastStatName_;
    RuntimeStatData* lastStat_ = nullptr;
    std::unordered_map<std::string, RuntimeAttrData*, NameHash> attrsByName_;
};

}  // namespace Storyloom::Stats
