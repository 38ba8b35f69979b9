/*
 * Computes a character's stats on demand and keeps its attributes and status effects. RequireInit
 * turns the shared database definitions into run-time entries of this character on first use. A
 * stat read goes from name to entry, through the formula, then the modifiers, and the result is
 * kept until the next Changed(), so code that alters what a formula can read calls that before
 * telling listeners. Attributes store a value, and the setters clamp it to the stat that is its
 * maximum. Status effects are stacks of timed instances owning copies of action lists; on removal
 * they leave the stack first, are ended next and announced last.
 */
#include "storyloom/stats/Stats.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/Instantiate.h"
#include "platform/assets/Template.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/core/actions/Actions.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Stats {

namespace {

// The stats being computed right now (a formula may read other stats, of this character or the
// other side): a stat met again is a formula that reaches itself.
struct Computing {
    // Both pointers are only compared, never followed. The pair tells the same stat of two
    // characters apart, so an origin and a target may each be computing theirs at once.
    const Stats* stats;
    const void* stat;
};
// Used as a stack: GetStat pushes before it evaluates a formula and pops right after. It is per
// thread, so computations on different threads do not take each other for a loop.
thread_local std::vector<Computing> tComputing;

// The name-to-identifier tables of the database, built once per World.
struct NameTables {
    // Null until the tables are built; Tables() takes it as the sign that they still have to be.
    std::shared_ptr<DatabaseStats> database;
    std::unordered_map<std::string, std::string> stats, attributes;
};

// Needs a current World, unlike Now(). The tables are not refreshed after the first build, so a
// name added to the database later in the same World is not found.
NameTables& Tables() {
    NameTables& t = Engine::World::Current()->Local<NameTables>();
    if (!t.database) {
        t.database = DatabaseStats::Load();
        // try_emplace keeps the first entry: when two assets share a unique name, the one earlier
        // in the database list answers to it.
        for (const auto& asset : t.database->GetStatAssets())
            if (asset) t.stats.try_emplace(asset->stat.uniqueName, asset->uniqueID);
        for (const auto& asset : t.database->GetAttrAssets())
            if (asset) t.attributes.try_emplace(asset->attribute.uniqueName, asset->uniqueID);
    }
    return t;
}

// The comparison is strict, so the floor is also what lets 0 equal 0. At 100 the tolerance is
// 0.0001: 100 and 100.00005 are equal, 100 and 100.001 are not.
bool ApproximatelyEqual(float a, float b) {
    // As the engine compares floats: relative to the larger magnitude, with a floor for values
    // near zero.
    return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1754944e-38f * 8);
}

}  // namespace

Stats::Stats() = default;
Stats::~Stats() = default;

// Game time in the units of an effect's duration; 0 when no World is current.
float Stats::Now() const {
    const Engine::World* world = Engine::World::Current();
    return world ? world->GetTime().GameTime() : 0.0f;
}

Engine::SceneObject* Stats::StatsObject() const {
    return GetSceneObject();
}

void Stats::Awake() {
    GlobalID::Awake();
    // Not forced: if another object already read a stat before this Awake, the entries made then,
    // and the changes to them, stay.
    RequireInit(false);
}

// Registers with the save manager at most once. Without a manager registered_ stays false, and
// OnDestroy then has nothing to undo.
void Stats::Start() {
    if (saveStats && !registered_) {
        if (auto* saves = Core::SaveLoadManager::Instance()) {
            saves->Initialize(this, Core::SaveLoadManager::DEFAULT_PRIORITY, false);
            registered_ = true;
        }
    }
}

// The copies of running effects are destroyed without their on-end lists being run: the character
// going away is not the effect ending.
void Stats::OnDestroy() {
    for (auto& [id, stef] : runtimeStefsData_.items)
        for (const StatusEffect::Runtime& instance : stef->listStatus) Discard(instance);
    if (registered_ && !exitingApplication) {
        if (auto* saves = Core::SaveLoadManager::Instance()) saves->OnDestroyIGameSave(this);
    }
}

// Builds the run-time entries in the order stats, names, overrides, attributes, because an
// attribute's starting value needs its finished stat. A forced call throws away modifiers, changed
// values and effects, and every pointer obtained earlier from Stat(), Attr(), FindStat() or
// FindAttr() goes stale.
void Stats::RequireInit(bool forceInit) {
    if (initialized_ && !forceInit) return;
    // Set before the work is done: GetStat below goes through Stat(), which would otherwise call
    // back into here without end.
    initialized_ = true;
    Changed();
    for (auto& [id, stef] : runtimeStefsData_.items)
        for (const StatusEffect::Runtime& instance : stef->listStatus) Discard(instance);
    runtimeStatsData_ = {};
    runtimeAttrsData_ = {};
    runtimeStefsData_ = {};
    // The name maps and the last-stat shortcut point into the entries just replaced, so they must
    // be emptied together with them.
    statsByName_.clear();
    attrsByName_.clear();
    lastStat_ = nullptr;
    NameTables& tables = Tables();
    const auto& stats = tables.database->GetStatAssets();
    for (size_t i = 0; i < stats.size(); ++i) {
        if (!stats[i]) continue;
        RuntimeStatData& data = runtimeStatsData_.Add(stats[i]->uniqueID);
        // The position in the database list, with empty slots counted: a stat after one empty slot
        // and one stat has index 2.
        data.index = static_cast<int>(i);
        data.baseValue = stats[i]->stat.baseValue;
        data.formula = stats[i]->stat.formula;
        data.statAsset = stats[i];
    }
    // Names resolved once, so that a read is one lookup.
    for (const auto& [name, id] : tables.stats)
        if (RuntimeStatData* data = runtimeStatsData_.Find(id)) statsByName_.emplace(name, data);
    // Value and formula are overridden independently. An override whose stat is not among the
    // entries is passed over silently.
    for (const OverrideStatData& o : statsOverrides) {
        RuntimeStatData* data = runtimeStatsData_.Find(o.statUniqueID);
        if (!data) continue;
        // Replaces the number handed to the formula as this[value], not the result of the formula.
        if (o.overrideValue) data->baseValue = o.baseValue;
        if (o.overrideFormula) data->formula = o.formula;
    }
    const auto& attrs = tables.database->GetAttrAssets();
    for (size_t i = 0; i < attrs.size(); ++i) {
        if (!attrs[i]) continue;
        const Attribute& a = attrs[i]->attribute;
        if (!a.stat) {
            // Without a stat there is no maximum, so the attribute gets no entry and later reads
            // of it log an error and give 0.
            Engine::Log::Error("Attribute " + a.uniqueName + " has no Stat assigned", this);
            continue;
        }
        // Read without another side and with the overrides already applied.
        const float max = GetStat(a.stat->stat.uniqueName);
        const float t = std::clamp(a.percent, 0.0f, 1.0f);
        RuntimeAttrData& data = runtimeAttrsData_.Add(attrs[i]->uniqueID);
        data.index = static_cast<int>(i);
        // percent places the start between minimum and maximum: with a minimum of 10, a maximum of
        // 110 and a percent of 0.5 it is 10 + 100 * 0.5 = 60.
        data.value = a.minValue + (max - a.minValue) * t;
        data.statAsset = a.stat;
        data.attrAsset = attrs[i];
        attrsByName_.emplace(a.uniqueName, &data);
        if (RuntimeStatData* stat = runtimeStatsData_.Find(a.stat->uniqueID)) {
            RuntimeAttrData* attr = &data;
            // Whenever a setter or modifier changes the maximum stat, the attribute is clamped
            // again. The subscription captures the entry's address and lives in the stat's entry,
            // so a forced RequireInit drops both together.
            stat->onChange.Subscribe([this, attr] { ClampAttr(*attr); });
        }
    }
}

// Finds the entry of a stat by its unique name, or logs and returns null, which callers turn into
// 0 or no change. Failures are not remembered, so each read of a missing name logs again.
Stats::RuntimeStatData* Stats::Stat(const std::string& name) {
    if (!initialized_) RequireInit(false);
    // Repeated reads of one stat skip the hash lookup. Only successful lookups are stored here, so
    // the pointer always matches the name.
    if (lastStat_ && name == lastStatName_) return lastStat_;
    if (auto found = statsByName_.find(name); found != statsByName_.end()) {
        lastStatName_ = name;
        lastStat_ = found->second;
        return lastStat_;
    }
    // Reached only on failure, to tell a name the database does not know from one that has no
    // run-time entry.
    NameTables& tables = Tables();
    auto id = tables.stats.find(name);
    if (id == tables.stats.end()) {
        Engine::Log::Error("Stat " + name + " not present in TLB. Did you remove it?", this);
        return nullptr;
    }
    RuntimeStatData* data = runtimeStatsData_.Find(id->second);
    if (!data) Engine::Log::Error("Stat " + name + " not present in RTD. Did you remove it?", this);
    return data;
}

// The same lookup as Stat(), without the last-name shortcut. An attribute skipped in RequireInit
// for lack of a stat ends at the second error.
Stats::RuntimeAttrData* Stats::Attr(const std::string& name) {
    if (!initialized_) RequireInit(false);
    if (auto found = attrsByName_.find(name); found != attrsByName_.end()) return found->second;
    NameTables& tables = Tables();
    auto id = tables.attributes.find(name);
    if (id == tables.attributes.end()) {
        Engine::Log::Error("Attribute " + name + " not present in TLB. Did you remove it?", this);
        return nullptr;
    }
    RuntimeAttrData* data = runtimeAttrsData_.Find(id->second);
    if (!data) Engine::Log::Error("Attribute " + name + " not present in RTD. Did you remove it?", this);
    return data;
}

const Stats::RuntimeStatData* Stats::FindStat(const std::string& stat) {
    return Stat(stat);
}
const Stats::RuntimeAttrData* Stats::FindAttr(const std::string& attribute) {
    return Attr(attribute);
}

// Starts from the base value, or the formula's result when there is one, then applies the
// modifiers. With base 10, a constant of 5 and percentages of 10 and 20, v goes from 10 to 15,
// percent sums to 0.3, and the result is 19.5.
float Stats::GetStat(const std::string& name, Stats* target) {
    RuntimeStatData* data = Stat(name);
    if (!data) return 0;
    // Without another side, a value computed since the last change is still the value.
    if (!target && data->valueAt == changes_) return data->value;
    // Compared again at the end: if the count moved, something in this evaluation, nested stats
    // included, may give another result next time.
    const unsigned volatileBefore = Formula::VolatileEvaluations();
    float v = data->baseValue;
    if (data->formula) {
        for (const Computing& c : tComputing) {
            if (c.stats == this && c.stat == data) {
                // The 0 returned here holds only inside the loop. Marking it keeps the stats
                // further out, which were computed from that 0, from storing their results.
                Formula::MarkVolatile();
                Engine::Log::Error("stat " + name + " reaches itself through its formula; it reads 0 there",
                                   this);
                return 0;
            }
        }
        // Push and pop must enclose the evaluation exactly: an entry left behind would make the
        // next read of this stat look like a loop.
        tComputing.push_back({this, data});
        Engine::Result<float> value = data->formula->Calculate(data->baseValue, this, target);
        tComputing.pop_back();
        // A failed formula counts as 0, and the modifiers still apply: a constant of 5 then gives
        // 5.
        v = value.ValueOr(0);
    }
    float percent = 0;
    const auto& mods = data->statsModifiers;
    for (size_t i = 0; i < mods.size(); ++i) {
        if (mods[i].type == StatModifier::EffectType::Contant) {
            v += mods[i].value;
        } else {
            percent += mods[i].value / 100.0f;
            // Percentages are summed and applied once at the end of their run, so 10 and 20 give a
            // factor of 1.3, not 1.1 * 1.2 = 1.32. This relies on AddStatModifier keeping
            // constants first.
            if (i + 1 == mods.size() || mods[i + 1].type != StatModifier::EffectType::Percent) {
                v *= 1.0f + percent;
                percent = 0;
            }
        }
    }
    // A value computed against a target belongs to that pairing and is not kept; neither is a
    // volatile one, such as a dice throw.
    if (!target && Formula::VolatileEvaluations() == volatileBefore) {
        data->value = v;
        data->valueAt = changes_;
    }
    return v;
}

// A null other side, or a reader that is not a Stats, becomes a null target, and the stat is
// computed as if alone.
float Stats::ReadStat(const std::string& name, IStatsReader* other) {
    return GetStat(name, dynamic_cast<Stats*>(other));
}

// The stored value needs no evaluation, so the other side plays no part.
float Stats::GetAttrValue(const std::string& attribute, Stats*) {
    RuntimeAttrData* data = Attr(attribute);
    return data ? data->value : 0;
}

// The maximum is computed afresh from the stat. With a target it can differ from the one ClampAttr
// uses, which is read without a target.
float Stats::GetAttrMaxValue(const std::string& attribute, Stats* target) {
    RuntimeAttrData* data = Attr(attribute);
    return data && data->statAsset ? GetStat(data->statAsset->stat.uniqueName, target) : 0;
}

// A share of the maximum counted from 0, not from the attribute's minimum: 60 of 110 gives about
// 0.55 even when the minimum is 10. A maximum of 0 gives 0 instead of a division by zero.
float Stats::GetAttrValuePercent(const std::string& attribute, Stats* target) {
    RuntimeAttrData* data = Attr(attribute);
    if (!data) return 0;
    const float max = GetAttrMaxValue(attribute, target);
    return max == 0 ? 0 : data->value / max;
}

const StatDisplay* Stats::GetStatDisplay(const std::string& stat) {
    RuntimeStatData* data = Stat(stat);
    return data && data->statAsset ? &data->statAsset->stat : nullptr;
}
const StatDisplay* Stats::GetAttrDisplay(const std::string& attribute) {
    RuntimeAttrData* data = Attr(attribute);
    return data && data->attrAsset ? &data->attrAsset->attribute : nullptr;
}
// Takes the unique ID, where the stat and attribute versions take the unique name.
const StatDisplay* Stats::GetStatusEffectDisplay(const std::string& uniqueID) {
    RequireInit(false);
    RuntimeStefData* data = runtimeStefsData_.Find(uniqueID);
    if (data && data->statusEffect) return &data->statusEffect->statusEffect;
    // Effects that never became active have no run-time entry; their display comes from the
    // database.
    std::shared_ptr<StatusEffectAsset> asset = Tables().database->GetStatusEffect(uniqueID);
    return asset ? &asset->statusEffect : nullptr;
}

namespace {
const StatDisplay kNoDisplay{};
// Lets the getters below answer for an unknown name with defaults, such as an empty short name, no
// icon and the grey colour, instead of checking for null one by one.
const StatDisplay& Or(const StatDisplay* d) {
    return d ? *d : kNoDisplay;
}
}  // namespace

std::string Stats::GetStatTitle(const std::string& stat) {
    return Or(GetStatDisplay(stat)).title.GetText();
}
std::string Stats::GetStatDescription(const std::string& stat) {
    return Or(GetStatDisplay(stat)).description.GetText();
}
std::string Stats::GetStatShortName(const std::string& stat) {
    return Or(GetStatDisplay(stat)).shortName;
}
std::shared_ptr<Engine::Sprite> Stats::GetStatIcon(const std::string& stat) {
    return Or(GetStatDisplay(stat)).icon;
}
Engine::Color Stats::GetStatColor(const std::string& stat) {
    return Or(GetStatDisplay(stat)).color;
}
std::string Stats::GetAttrTitle(const std::string& attribute) {
    return Or(GetAttrDisplay(attribute)).title.GetText();
}
std::string Stats::GetAttrDescription(const std::string& attribute) {
    return Or(GetAttrDisplay(attribute)).description.GetText();
}
std::string Stats::GetAttrShortName(const std::string& attribute) {
    return Or(GetAttrDisplay(attribute)).shortName;
}
std::shared_ptr<Engine::Sprite> Stats::GetAttrIcon(const std::string& attribute) {
    return Or(GetAttrDisplay(attribute)).icon;
}
Engine::Color Stats::GetAttrColor(const std::string& attribute) {
    return Or(GetAttrDisplay(attribute)).color;
}
std::string Stats::GetStatusEffectTitle(const std::string& uniqueID) {
    return Or(GetStatusEffectDisplay(uniqueID)).title.GetText();
}
std::string Stats::GetStatusEffectDescription(const std::string& uniqueID) {
    return Or(GetStatusEffectDisplay(uniqueID)).description.GetText();
}
std::shared_ptr<Engine::Sprite> Stats::GetStatusEffectIcon(const std::string& uniqueID) {
    return Or(GetStatusEffectDisplay(uniqueID)).icon;
}
Engine::Color Stats::GetStatusEffectColor(const std::string& uniqueID) {
    return Or(GetStatusEffectDisplay(uniqueID)).color;
}
// Counts active instances. An entry stays after its last instance ends, so both an ended effect
// and one never added give 0.
int Stats::GetStatusEffectStack(const std::string& uniqueID) {
    RequireInit(false);
    RuntimeStefData* data = runtimeStefsData_.Find(uniqueID);
    return data ? static_cast<int>(data->listStatus.size()) : 0;
}

// Returns unique IDs, not names, one per effect however high its stack. The type matters only when
// useType is set.
std::vector<std::string> Stats::GetStatusEffects(bool useType, StatusEffect::Type type) {
    RequireInit(false);
    std::vector<std::string> out;
    for (auto& [id, data] : runtimeStefsData_.items) {
        if (data->listStatus.empty()) continue;
        if (useType && (!data->statusEffect || data->statusEffect->statusEffect.type != type)) continue;
        out.push_back(id);
    }
    return out;
}

bool Stats::HasStatusEffect(const StatusEffectAsset* statusEffect, int amount) {
    if (!statusEffect) return false;
    // With an amount of 0 or less this is true for any effect given, active or not.
    return GetStatusEffectStack(statusEffect->uniqueID) >= amount;
}

// --- changes ------------------------------------------------------------------------------

void Stats::Notify(Listener& listener, const std::string& name, Operation op, bool inform) {
    if (inform && !listener.Empty()) listener.Invoke(EventArgs{name, op});
}

void Stats::NotifyStat(const std::string& name, Operation op, bool inform) {
    Notify(onChangeStat, name, op, inform);
    // Attribute maximums come from stats, so attribute listeners are told too; the empty name
    // stands for no particular attribute.
    Notify(onChangeAttr, "", op, inform);
}

// Shared path of the three base setters. They work on the number before formula and modifiers:
// adding 5 to a base of 10 makes this[value] 15.
void Stats::ChangeStatBase(const std::string& stat, bool inform, const std::function<float(float)>& change) {
    RuntimeStatData* data = Stat(stat);
    if (!data) return;
    data->baseValue = change(data->baseValue);
    // Must come before onChange: the attribute clamps subscribed there read this stat and would
    // otherwise get the value kept from before. The outside listeners come last and see attributes
    // already clamped.
    Changed();
    data->onChange.Invoke();
    NotifyStat(stat, Operation::Change, inform);
}

void Stats::SetStatBase(const std::string& stat, float value, bool inform) {
    ChangeStatBase(stat, inform, [value](float) { return value; });
}
void Stats::AddStatBase(const std::string& stat, float value, bool inform) {
    ChangeStatBase(stat, inform, [value](float base) { return base + value; });
}
void Stats::MultiplyStatBase(const std::string& stat, float value, bool inform) {
    ChangeStatBase(stat, inform, [value](float base) { return base * value; });
}

// Brings the value into range and returns it. Cutting is permanent: 80 becomes 50 when the maximum
// drops to 50, and stays 50 when the maximum rises again.
float Stats::ClampAttr(RuntimeAttrData& attr) {
    const float min = attr.attrAsset ? attr.attrAsset->attribute.minValue : 0;
    const float max = attr.statAsset ? GetStat(attr.statAsset->stat.uniqueName) : 0;
    // The minimum wins when the range is inverted: for value 7, minimum 10 and maximum 5, min
    // gives 5 and max gives 10. std::clamp does not allow such a range.
    const float clamped = std::max(min, std::min(attr.value, max));
    // Formulas can read attributes, so kept stat values are out of date once this one moves.
    if (clamped != attr.value) Changed();
    attr.value = clamped;
    return attr.value;
}

// Shared path of the attribute setters. The change may overshoot, as the clamp follows: 80 plus 50
// with a maximum of 100 is stored as 100. Listeners are told even if the value ends where it was.
void Stats::ChangeAttr(const std::string& attribute, bool inform, const std::function<float(float)>& change) {
    RuntimeAttrData* data = Attr(attribute);
    if (!data) return;
    data->value = change(data->value);
    // Before the clamp, because the formula of the maximum may itself read this attribute.
    Changed();
    ClampAttr(*data);
    data->onChange.Invoke();
    Notify(onChangeAttr, "", Operation::Change, inform);
    Notify(onChangeAttr, attribute, Operation::Change, inform);
}

void Stats::SetAttrValue(const std::string& attribute, float value, bool inform) {
    ChangeAttr(attribute, inform, [value](float) { return value; });
}
void Stats::AddAttrValue(const std::string& attribute, float value, bool inform) {
    ChangeAttr(attribute, inform, [value](float current) { return current + value; });
}
void Stats::MultiplyAttrValue(const std::string& attribute, float value, bool inform) {
    ChangeAttr(attribute, inform, [value](float current) { return current * value; });
}

// Modifiers are stored as copies and equal ones add up, so each added one needs its own removal.
void Stats::AddStatModifier(const StatModifier& modifier, bool inform) {
    RequireInit(false);
    if (!modifier.stat) {
        Engine::Log::Error("AddStatModifier: Undefined Stat object", this);
        return;
    }
    RuntimeStatData* data = runtimeStatsData_.Find(modifier.stat->uniqueID);
    if (!data) {
        Engine::Log::Error(
            "Stat " + modifier.stat->stat.uniqueName + " not present in RTD. Did you remove it?", this);
        return;
    }
    data->statsModifiers.push_back(modifier);
    // GetStat applies modifiers in list order, so constants must precede percentages: 10 with a
    // constant of 5 and 10 percent is 16.5, but the other way round it would be 16. The sort is
    // stable, so those of one type keep the order they were added in.
    std::stable_sort(data->statsModifiers.begin(), data->statsModifiers.end(),
                     [](const StatModifier& a, const StatModifier& b) { return a.type < b.type; });
    Changed();
    data->onChange.Invoke();
    NotifyStat(modifier.stat->stat.uniqueName, Operation::Add, inform);
}

// Takes away one modifier equal in stat, type and nearly equal in value, the earliest added; the
// caller need not keep the original. Without a match nothing changes and nobody is told.
void Stats::RemoveStatModifier(const StatModifier& modifier, bool inform) {
    RequireInit(false);
    if (!modifier.stat) {
        Engine::Log::Error("RemoveStatModifier: Undefined Stat object", this);
        return;
    }
    RuntimeStatData* data = runtimeStatsData_.Find(modifier.stat->uniqueID);
    if (!data) return;
    auto& mods = data->statsModifiers;
    auto it = std::find_if(mods.begin(), mods.end(), [&](const StatModifier& m) {
        return m.stat && m.stat->uniqueID == modifier.stat->uniqueID && m.type == modifier.type &&
               ApproximatelyEqual(m.value, modifier.value);
    });
    if (it == mods.end()) return;
    mods.erase(it);
    Changed();
    data->onChange.Invoke();
    NotifyStat(modifier.stat->stat.uniqueName, Operation::Remove, inform);
}

// --- status effects -----------------------------------------------------------------------

namespace {
// Gives an instance its own copy under the character, so stacked instances can run the same list
// side by side. The reference is empty when there is no template, no owner or no Actions in the
// copy.
Engine::Ref<Core::Actions> CopyOf(const std::shared_ptr<Engine::Template>& source,
                                  Engine::SceneObject* owner) {
    if (!source || !owner) return {};
    Engine::SceneObject* copy = Engine::Instantiate(*source, &owner->GetTransform());
    if (!copy) return {};
    return Engine::Ref<Core::Actions>(copy->GetComponentInChildren<Core::Actions>(true));
}
}  // namespace

// Makes all three copies at once but runs none. startTime may lie in the past, which is how a
// loaded effect keeps the time it has already used.
StatusEffect::Runtime Stats::MakeInstance(const StatusEffect& effect, float startTime) {
    StatusEffect::Runtime instance;
    instance.time = startTime;
    instance.onStart = CopyOf(effect.actionsOnStart, GetSceneObject());
    instance.whileActive = CopyOf(effect.actionsWhileActive, GetSceneObject());
    instance.onEnd = CopyOf(effect.actionsOnEnd, GetSceneObject());
    return instance;
}

void Stats::StartInstance(const StatusEffect::Runtime& instance) {
    if (Core::Actions* start = instance.onStart.Get()) {
        start->destroyAfterFinishing = true;  // a copy of its own: gone once its run ends
        start->ExecuteWithTarget(GetSceneObject());
    }
}

// Runs the on-end list and lets go of the while-active copy. Callers take the instance out of its
// stack first, so lists started here do not find it still active.
void Stats::EndInstance(const StatusEffect::Runtime& instance) {
    if (Core::Actions* active = instance.whileActive.Get()) {
        Core::IActionsList* list = active->GetList();
        // A list in the middle of a run may finish and then removes itself; an idle one would
        // never reach a finish, so it is destroyed now.
        if (list && list->isExecuting) {
            active->destroyAfterFinishing = true;
        } else if (Engine::SceneObject* object = active->GetSceneObject();
                   object && !object->IsDestroying()) {
            object->GetWorld().Destroy(object);
        }
    }
    if (Core::Actions* end = instance.onEnd.Get()) {
        end->destroyAfterFinishing = true;
        end->ExecuteWithTarget(GetSceneObject());
    }
}

// Destroys whatever copies are left without running any list, for instances that are replaced or
// torn down rather than ended. Copies already gone or being destroyed are passed over.
void Stats::Discard(const StatusEffect::Runtime& instance) {
    for (const auto* copy : {&instance.onStart, &instance.whileActive, &instance.onEnd})
        if (Core::Actions* actions = copy->Get())
            if (Engine::SceneObject* object = actions->GetSceneObject(); object && !object->IsDestroying())
                object->GetWorld().Destroy(object);
}

void Stats::AddStatusEffect(const std::shared_ptr<StatusEffectAsset>& asset, bool inform) {
    if (!asset) return;
    RequireInit(false);
    RuntimeStefData& data = runtimeStefsData_.Add(asset->uniqueID);
    data.statusEffect = asset;
    const StatusEffect& effect = asset->statusEffect;
    // A maxStack below 1 counts as 1. With a maxStack of 3 and three instances active, the oldest
    // goes and the stack stays at 3.
    if (static_cast<int>(data.listStatus.size()) >= std::max(1, effect.maxStack)) {
        // The oldest makes room, announced whatever the caller asked.
        StatusEffect::Runtime oldest = data.listStatus.front();
        data.listStatus.erase(data.listStatus.begin());
        EndInstance(oldest);
        Notify(onChangeStef, effect.uniqueName, Operation::Remove, true);
    }
    StatusEffect::Runtime instance = MakeInstance(effect, Now());
    // Appending keeps the stack ordered oldest first, which removal and Update rely on. It is
    // stored before its on-start list runs, so that list already finds the effect active.
    data.listStatus.push_back(instance);
    StartInstance(instance);
    Notify(onChangeStef, effect.uniqueName, Operation::Add, inform);
}

// Removes a single instance, the oldest; a stack of three needs three calls to clear.
void Stats::RemoveStatusEffect(const StatusEffectAsset* asset, bool inform) {
    if (!asset) return;
    RequireInit(false);
    RuntimeStefData* data = runtimeStefsData_.Find(asset->uniqueID);
    if (!data || data->listStatus.empty()) return;
    StatusEffect::Runtime oldest = data->listStatus.front();
    data->listStatus.erase(data->listStatus.begin());
    EndInstance(oldest);
    Notify(onChangeStef, asset->statusEffect.uniqueName, Operation::Remove, inform);
}

// Removes whole stacks of every effect of the type, with one event per effect rather than per
// instance.
void Stats::RemoveStatusEffect(StatusEffect::Type type, bool inform) {
    RequireInit(false);
    std::vector<std::pair<std::string, std::vector<StatusEffect::Runtime>>> ended;
    for (auto& [id, data] : runtimeStefsData_.items) {
        if (!data->statusEffect || data->statusEffect->statusEffect.type != type) continue;
        ended.emplace_back(data->statusEffect->statusEffect.uniqueName, std::move(data->listStatus));
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        data->listStatus.clear();
    }
    // Detached first, then ended, then announced: an on-end list that adds or removes effects
    // meets a consistent map.
    for (auto& [name, instances] : ended)
        for (const StatusEffect::Runtime& instance : instances) EndInstance(instance);
    for (auto& [name, instances] : ended) Notify(onChangeStef, name, Operation::Remove, inform);
}

// Expires instances, keeps the while-active lists running and then announces what expired, in that
// order.
void Stats::Update() {
    if (!initialized_) return;
    const float now = Now();
    std::vector<std::pair<std::string, std::vector<StatusEffect::Runtime>>> expired;
    for (auto& [id, data] : runtimeStefsData_.items) {
        if (!data->statusEffect) continue;
        const StatusEffect& effect = data->statusEffect->statusEffect;
        size_t count = 0;
        // Stops at the first instance still in time, which is enough because the oldest are in
        // front. The limit is strict: started at 10 with a duration of 5, an instance is still
        // active at exactly 15.
        if (effect.hasDuration)
            while (count < data->listStatus.size() && now > data->listStatus[count].time + effect.duration)
                ++count;
        if (count > 0) {
            expired.emplace_back(effect.uniqueName,
                                 std::vector<StatusEffect::Runtime>(data->listStatus.begin(),
                                                                    data->listStatus.begin() + count));
            // Taken out before the on-end lists run; the loop below then does not restart a
            // while-active list that was left to finish.
            data->listStatus.erase(data->listStatus.begin(), data->listStatus.begin() + count);
        }
    }
    for (auto& [name, instances] : expired)
        for (const StatusEffect::Runtime& instance : instances) EndInstance(instance);
    for (auto& [id, data] : runtimeStefsData_.items) {
        for (const StatusEffect::Runtime& instance : data->listStatus) {
            Core::Actions* active = instance.whileActive.Get();
            Core::IActionsList* list = active ? active->GetList() : nullptr;
            // A while-active list is started again whenever it is found idle, so it repeats for as
            // long as its instance lasts.
            if (list && !list->isExecuting) active->ExecuteWithTarget(GetSceneObject());
        }
    }
    for (auto& [name, instances] : expired) Notify(onChangeStef, name, Operation::Remove, true);
}

// --- saving -------------------------------------------------------------------------------

Core::SaveRecord Stats::GetSaveData() {
    Core::RecordJson::Writer& w = Core::RecordJson::SharedWriter();
    // Only base values, attribute values and effect times are written. Modifiers and formulas are
    // not, so they have to be put back by other means after a load.
    w.BeginObject().Key("stats").BeginArray();
    for (auto& [id, data] : runtimeStatsData_.items)
        w.BeginObject().Key("statUniqueID").String(id).Key("baseValue").Number(data->baseValue).EndObject();
    w.EndArray().Key("attrs").BeginArray();
    // Attributes use the key statUniqueID as well, and OnLoad looks for it under that name.
    for (auto& [id, data] : runtimeAttrsData_.items)
        w.BeginObject().Key("statUniqueID").String(id).Key("value").Number(data->value).EndObject();
    w.EndArray().Key("stefs").BeginArray();
    const float now = Now();
    for (auto& [id, data] : runtimeStefsData_.items) {
        w.BeginObject().Key("stefUniqueID").String(id).Key("durationStack").BeginArray();
        // Time elapsed rather than start time, since the clock may read differently on load.
        // Started at 10 and saved at 25 writes 15; loaded at 3, the start becomes -12, and a
        // duration of 20 still has 5 left.
        for (const StatusEffect::Runtime& instance : data->listStatus) w.Number(now - instance.time);
        w.EndArray().EndObject();
    }
    w.EndArray().EndObject();
    return Core::SaveRecord::FromJson(w.Text());
}

// Returns false, with nothing touched, only when the record is not a JSON object. Missing sections
// count as empty and unknown entries are skipped with a warning, so the rest still loads.
bool Stats::OnLoad(const Core::SaveRecord& record) {
    Core::RecordJson::Json j;
    if (!Core::RecordJson::Parse(record.Json(), j) || !j.is_object()) return false;
    RequireInit(false);
    const auto array = [&j](const char* key) -> const Core::RecordJson::Json& {
        // Static because the lambda returns a reference, which must outlive the call.
        static const Core::RecordJson::Json empty = Core::RecordJson::Json::array();
        auto it = j.find(key);
        return it != j.end() && it->is_array() ? *it : empty;
    };
    const auto text = [](const Core::RecordJson::Json& o, const char* key) {
        auto it = o.find(key);
        return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto skip = [this](const char* what, const std::string& id) {
        Engine::Log::Warning(GetUniqueName() + ": the saved " + what + " \"" + id +
                                 "\" is not in the stats database; it is skipped",
                             this);
    };
    for (const auto& s : array("stats")) {
        const std::string id = text(s, "statUniqueID");
        RuntimeStatData* data = runtimeStatsData_.Find(id);
        float value = 0;
        if (!data || !data->statAsset) {
            skip("stat", id);
            continue;
        }
        // An absent or unreadable number leaves the present base value in place.
        if (s.contains("baseValue") && Core::RecordJson::ReadNumber(s["baseValue"], value))
            data->baseValue = value;
        Changed();
        Notify(onChangeStat, data->statAsset->stat.uniqueName, Operation::Change, true);
    }
    for (const auto& a : array("attrs")) {
        const std::string id = text(a, "statUniqueID");
        RuntimeAttrData* data = runtimeAttrsData_.Find(id);
        float value = 0;
        if (!data || !data->attrAsset) {
            skip("attribute", id);
            continue;
        }
        // Stored without a clamp. The save holds no modifiers, so the maximum may be lower now
        // than when this value was saved.
        if (a.contains("value") && Core::RecordJson::ReadNumber(a["value"], value)) data->value = value;
        Changed();
        Notify(onChangeAttr, data->attrAsset->attribute.uniqueName, Operation::Change, true);
    }
    const float now = Now();
    for (const auto& e : array("stefs")) {
        const std::string id = text(e, "stefUniqueID");
        // Looked up in the database, as an effect not yet active on this character has no run-time
        // entry.
        std::shared_ptr<StatusEffectAsset> asset = Tables().database->GetStatusEffect(id);
        if (!asset) {
            skip("status effect", id);
            continue;
        }
        RuntimeStefData& data = runtimeStefsData_.Add(id);
        // What the save holds replaces what is there, without ending it.
        for (const StatusEffect::Runtime& old : data.listStatus) Discard(old);
        data.listStatus.clear();
        data.statusEffect = asset;
        auto stack = e.find("durationStack");
        if (stack != e.end() && stack->is_array()) {
            for (const auto& elapsed : *stack) {
                float seconds = 0;
                // Saved order is kept, so the stack is oldest first again. An unreadable time
                // drops that one instance.
                if (Core::RecordJson::ReadNumber(elapsed, seconds))
                    data.listStatus.push_back(MakeInstance(asset->statusEffect, now - seconds));
            }
        }
        Notify(onChangeStef, asset->statusEffect.uniqueName, Operation::Change, true);
        // Iterates over a copy, because an on-start list may add or remove effects and so change
        // the stack. These lists run again on every load.
        const std::vector<StatusEffect::Runtime> restored = data.listStatus;
        for (const StatusEffect::Runtime& instance : restored) StartInstance(instance);
    }
    return true;
}

namespace {
using Engine::TypeRegistrar;
const TypeRegistrar<Stats::OverrideStatData> kOverride("Storyloom.Stats.Stats.OverrideStatData", [](auto& t) {
    t.Summary("A character's own base value or formula for one stat.");
    t.Field("statUniqueID", &Stats::OverrideStatData::statUniqueID);
    t.Field("overrideValue", &Stats::OverrideStatData::overrideValue);
    t.Field("baseValue", &Stats::OverrideStatData::baseValue);
    t.Field("overrideFormula", &Stats::OverrideStatData::overrideFormula);
    t.Field("formula", &Stats::OverrideStatData::formula);
});
// Only the authored settings are registered; the run-time entries travel through GetSaveData and
// OnLoad instead.
const TypeRegistrar<Stats, Core::GlobalID> kStats("Storyloom.Stats.Stats", [](auto& t) {
    t.Summary("A character's stats, attributes and status effects, saved as \"stats:<gid>\".");
    t.Field("saveStats", &Stats::saveStats);
    t.Field("statsOverrides", &Stats::statsOverrides);
});
}  // namespace

}  // namespace Storyloom::Stats
