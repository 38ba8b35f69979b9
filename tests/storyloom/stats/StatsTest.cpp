// A character's stats as the game meets them: values through formulas and modifiers, attributes
// held between their bounds, status effects that stack and expire in game time, change
// notifications, and a save and load through SQLite. The database and the effects' action lists
// are resource files, as a project has them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/assets/Resources.h"
#include "platform/assets/Template.h"
#include "platform/storage/SqliteKeyValueStore.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/stats/Stats.h"
#include "storyloom/stats/StatsActions.h"
#include "storyloom/stats/StatsConditions.h"
#include "storyloom/stats/StatsUI.h"
#include "support/TempDir.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Storyloom::Stats;
using Op = Stats::Operation;

// Stats: level (base 3), max-hp (base 100), power (base 10, formula: base + level * 2), loop (a
// formula that reads itself). Health lives between 0 and max-hp, starting at half. Poison is a
// negative effect lasting 60 s, stacking twice; its lists log what they do. Haste is negative too,
// and never added.
const std::pair<const char*, const char*> kFiles[] = {
    {"Storyloom/Databases/DatabaseStats.json",
     R"({"type": "Storyloom.Stats.DatabaseStats", "fields": {"statsAsset": "Stats/All",
         "attrsAsset": "Stats/Attributes", "statusEffectsAsset": "Stats/Effects"}})"},
    {"Stats/All.json", R"({"type": "Storyloom.Stats.StatsAsset", "fields": {"stats": [
         "Stats/Level", "Stats/MaxHp", "Stats/Power", "Stats/Loop"]}})"},
    {"Stats/Level.json", R"({"type": "Storyloom.Stats.StatAsset", "fields": {"uniqueID": "s-level",
         "stat": {"uniqueName": "level", "baseValue": 3}}})"},
    {"Stats/MaxHp.json", R"({"type": "Storyloom.Stats.StatAsset", "fields": {"uniqueID": "s-maxhp",
         "stat": {"uniqueName": "max-hp", "baseValue": 100}}})"},
    {"Stats/Power.json", R"({"type": "Storyloom.Stats.StatAsset", "fields": {"uniqueID": "s-power",
         "stat": {"uniqueName": "power", "baseValue": 10, "formula": "Stats/PowerFormula"}}})"},
    {"Stats/PowerFormula.json", R"({"type": "Storyloom.Stats.FormulaAsset", "fields": {"formula": {
         "formula": "this[value] + stat[level] * 2"}}})"},
    {"Stats/Loop.json", R"({"type": "Storyloom.Stats.StatAsset", "fields": {"uniqueID": "s-loop",
         "stat": {"uniqueName": "loop", "baseValue": 1, "formula": "Stats/LoopFormula"}}})"},
    {"Stats/LoopFormula.json", R"({"type": "Storyloom.Stats.FormulaAsset", "fields": {"formula": {
         "formula": "stat[loop] + 5"}}})"},
    {"Stats/Attributes.json", R"({"type": "Storyloom.Stats.AttrsAsset", "fields": {"attributes": [
         "Stats/Health", "Stats/Broken"]}})"},
    {"Stats/Health.json", R"({"type": "Storyloom.Stats.AttrAsset", "fields": {"uniqueID": "a-health",
         "attribute": {"uniqueName": "health", "minValue": 0, "stat": "Stats/MaxHp", "percent": 0.5}}})"},
    {"Stats/Broken.json", R"({"type": "Storyloom.Stats.AttrAsset", "fields": {"uniqueID": "a-broken",
         "attribute": {"uniqueName": "broken"}}})"},
    {"Stats/Effects.json", R"({"type": "Storyloom.Stats.StatusEffectsAsset", "fields": {"statusEffects": [
         "Stats/Poison", "Stats/Haste"]}})"},
    {"Stats/Poison.json", R"({"type": "Storyloom.Stats.StatusEffectAsset", "fields": {"uniqueID": "e-poison",
         "statusEffect": {"uniqueName": "poison", "type": "Negative", "hasDuration": true, "duration": 60,
                          "maxStack": 2, "actionsOnStart": "Stats/Say/Start", "actionsOnEnd": "Stats/Say/End"}}})"},
    {"Stats/Haste.json", R"({"type": "Storyloom.Stats.StatusEffectAsset", "fields": {"uniqueID": "e-haste",
         "statusEffect": {"uniqueName": "haste", "type": "Negative"}}})"},
};

// Builds a template holding one object whose action list runs a single debug message; the ids
// "list" and "say" tie the three components together. The line is pasted into the JSON as it is,
// so it must hold no quotes or backslashes.
std::string SayTemplate(const char* line) {
    return std::string(R"({"type": "Engine.Template", "objects": [{"name": "Say", "components": [
        {"type": "Storyloom.Core.Actions", "fields": {"actionsList": "list"}},
        {"type": "Storyloom.Core.IActionsList", "id": "list", "fields": {"actions": ["say"]}},
        {"type": "Storyloom.Core.ActionDebugMessage", "id": "say", "fields": {"message": ")") +
           line + R"("}}]}]})";
}

// Gives each test its own resource folder filled from kFiles. Creating a Stats component already
// reads the database, so a test that needs other data must call Write after SetUp but before
// Hero(). Anything written later risks missing the values the character was set up with.
class StatsTest : public Testing::TestWorld {
protected:
    void SetUp() override { Open(); }
    // Writes the stock files first and then builds Resources over them. The save test calls it a
    // second time for its second world, which works because each file is simply written again with
    // the same text.
    void Open() {
        for (const auto& [path, text] : kFiles) Write(path, text);
        Write("Stats/Say/Start.json", SayTemplate("poison starts"));
        Write("Stats/Say/End.json", SayTemplate("poison ends"));
        resources = std::make_unique<Engine::Resources>(dir.Path() / "Resources");
    }
    // Takes a path relative to the Resources folder and creates the folders on the way. An
    // existing file is replaced whole, which is how tests swap in their own version of a stock
    // asset.
    void Write(const std::string& path, const std::string& text) {
        const auto file = dir.Path() / "Resources" / path;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be read by the next one.
        std::ofstream(file) << text;
    }
    // Drops the resources while the world still stands, then lets the base fixture take the rest
    // down.
    void TearDown() override {
        resources.reset();
        TestWorld::TearDown();
    }
    // The fixed gid becomes part of the unique name, "stats:hero". The save test makes a second
    // hero in a new world, and the same gid gives both the same name. It is set before any frame
    // runs, since the component registers for saving on its first frame.
    Stats* Hero() {
        auto* stats = Make("Hero")->AddComponent<Stats>();
        stats->gid = "hero";
        return stats;
    }
    // Asset paths are relative to Resources and carry no extension: "Stats/Level" is the file
    // Stats/Level.json.
    std::shared_ptr<StatAsset> StatNamed(const char* path) { return resources->Load<StatAsset>(path); }
    std::shared_ptr<StatusEffectAsset> Effect(const char* path) {
        return resources->Load<StatusEffectAsset>(path);
    }
    // Keeps only the messages of the poison's start and end lists, in the order they were logged,
    // so a test can compare what the actions did with what the events announced.
    std::vector<std::string> Said() {
        std::vector<std::string> out;
        for (const auto& e : logCapture->Entries())
            if (e.message.starts_with("poison")) out.push_back(e.message);
        return out;
    }
    Testing::TempDir dir;
    std::unique_ptr<Engine::Resources> resources;
};

TEST_F(StatsTest, AStatIsItsFormulaPlusConstantsTimesOnePlusPercentsInAnyOrder) {
    Stats* hero = Hero();
    EXPECT_EQ(hero->GetStat("level"), 3);
    EXPECT_EQ(hero->GetStat("power"), 16);  // 10 + 3 * 2
    const StatModifier plus5{StatNamed("Stats/MaxHp"), StatModifier::EffectType::Contant, 5};
    const StatModifier p10{StatNamed("Stats/MaxHp"), StatModifier::EffectType::Percent, 10};
    const StatModifier p20{StatNamed("Stats/MaxHp"), StatModifier::EffectType::Percent, 20};
    // A base of 10 makes the sum easy to follow: (10 + 5) * (1 + 0.10 + 0.20) = 19.5. Percents are
    // added together before they multiply; applied one after the other they would give 15 * 1.1 *
    // 1.2 = 19.8.
    hero->SetStatBase("max-hp", 10);
    for (const auto& order :
         std::vector<std::vector<StatModifier>>{{plus5, p10, p20}, {p20, plus5, p10}, {p10, p20, plus5}}) {
        for (const StatModifier& m : order) hero->AddStatModifier(m);
        EXPECT_FLOAT_EQ(hero->GetStat("max-hp"), 19.5f);
        // Same stat and same kind as p10, with a value off by 0.01. Removal looks for a matching
        // modifier, so this shows how close a value has to be to count as the same one.
        StatModifier almost = p10;
        almost.value = 10.01f;
        hero->RemoveStatModifier(almost);  // not within tolerance: nothing changes
        EXPECT_FLOAT_EQ(hero->GetStat("max-hp"), 19.5f);
        // Taking out exactly what was added must lead back to the bare base of 10, which also
        // gives the next order a clean start.
        for (const StatModifier& m : order) hero->RemoveStatModifier(m);
        EXPECT_FLOAT_EQ(hero->GetStat("max-hp"), 10);
    }
    hero->AddStatModifier(plus5);
    // With plus5 still active this is 10 * 2 + 5 = 25; doubling the finished value would have
    // given 30.
    hero->MultiplyStatBase("max-hp", 2);  // the base doubles, not the value
    EXPECT_FLOAT_EQ(hero->GetStat("max-hp"), 25);

    // A formula that reads its own stat reads 0 there, and says so.
    log.Clear();
    // The inner stat[loop] reads 0, so the result is 0 + 5. The base of 1 plays no part, because
    // this formula does not contain this[value].
    EXPECT_EQ(hero->GetStat("loop"), 5);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"stat loop reaches itself through its formula; it reads 0 there"});
    // A name nobody defined reads 0 and changes nothing.
    log.Clear();
    EXPECT_EQ(hero->GetStat("luck"), 0);
    // Changing an unknown attribute is reported just like reading an unknown stat, and the two
    // errors are expected in the order of the calls.
    hero->AddAttrValue("mana", 5);
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"Stat luck not present in TLB. Did you remove it?",
                                        "Attribute mana not present in TLB. Did you remove it?"}));
}

TEST_F(StatsTest, AnAttributeStaysBetweenItsMinimumAndItsStat) {
    // Cleared before the hero exists, because the error about the attribute without a stat comes
    // while the component is being created, before any value is read or any frame runs.
    log.Clear();
    Stats* hero = Hero();
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Attribute broken has no Stat assigned"});
    EXPECT_EQ(hero->GetAttrValue("health"), 50);  // half way from 0 to 100
    // 50 + 80 would be 130 and is cut to the maximum of 100; below, 100 - 500 is raised to the
    // minimum of 0.
    hero->AddAttrValue("health", 80);
    EXPECT_EQ(hero->GetAttrValue("health"), 100);
    hero->AddAttrValue("health", -500);
    EXPECT_EQ(hero->GetAttrValue("health"), 0);
    hero->SetAttrValue("health", 25);
    EXPECT_FLOAT_EQ(hero->GetAttrValuePercent("health"), 0.25f);
    hero->SetAttrValue("health", 90);
    // Health stands at 90 here, above the new maximum of 40, and no frame runs between the change
    // and the check.
    hero->SetStatBase("max-hp", 40);  // lowering the maximum brings the attribute down at once
    EXPECT_EQ(hero->GetAttrValue("health"), 40);
    EXPECT_EQ(hero->GetAttrMaxValue("health"), 40);
    log.Clear();
    // The attribute is defined in the database but got no runtime entry for want of a stat, so it
    // reads 0 and gives a different message from a name that is not defined at all.
    EXPECT_EQ(hero->GetAttrValue("broken"), 0);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"Attribute broken not present in RTD. Did you remove it?"});
}

TEST_F(StatsTest, ChangesAreAnnouncedAsTheyHappen) {
    Stats* hero = Hero();
    std::vector<std::string> heard;
    // Makes a listener that writes each event as source:name:operation. In the expected list 0
    // stands for an addition, 1 for a removal and 2 for a changed value.
    auto record = [&heard](const char* who) {
        return [&heard, who](const Stats::EventArgs& e) {
            heard.push_back(std::string(who) + ":" + e.name + ":" +
                            std::to_string(static_cast<int>(e.operation)));
        };
    };
    hero->onChangeStat.Subscribe(record("stat"));
    hero->onChangeAttr.Subscribe(record("attr"));
    hero->onChangeStef.Subscribe(record("stef"));
    // A stat change is also announced to attribute listeners, with an empty name, since a stat may
    // be the maximum of an attribute. That is where entries such as "attr::0" after "stat:level:0"
    // come from.
    hero->AddStatBase("level", 1);
    hero->AddAttrValue("health", -1);
    // The silent change leaves no trace of its own: "attr:health:2" appears once although health
    // was lowered twice.
    hero->AddAttrValue("health", -1, /*informCallbacks=*/false);
    hero->AddStatModifier({StatNamed("Stats/Level"), StatModifier::EffectType::Percent, 50});
    hero->AddStatusEffect(Effect("Stats/Poison"));
    hero->RemoveStatusEffect(StatusEffect::Type::Negative);
    EXPECT_EQ(heard, (std::vector<std::string>{"stat:level:2", "attr::2", "attr::2", "attr:health:2",
                                               "stat:level:0", "attr::0", "stef:poison:0",
                                               "stef:poison:1"}));  // haste was never added
    EXPECT_EQ(hero->GetUniqueName(), "stats:hero");
}

TEST_F(StatsTest, StatusEffectsStackToTheirLimitAndExpireInGameTime) {
    Stats* hero = Hero();
    std::vector<std::string> stefs;
    hero->onChangeStef.Subscribe([&stefs](const Stats::EventArgs& e) {
        stefs.push_back(e.name + (e.operation == Op::Add ? " added" : " removed"));
    });
    auto poison = Effect("Stats/Poison");
    world->GetTime();
    // Starting at 10 s separates the age of an effect from the world's clock. Were the expiry
    // measured from time 0, the poison would already be gone at the check after the next 59.5 s,
    // when the clock shows about 69.5 s.
    RunSeconds(10);
    // The limit is 2, so the third addition first ends one active instance and then adds the new
    // one. This is why a removal stands before the last addition in the events, and an end before
    // the last start in the messages.
    for (int i = 0; i < 3; ++i) hero->AddStatusEffect(poison);
    EXPECT_EQ(hero->GetStatusEffectStack("e-poison"), 2);
    EXPECT_EQ(stefs,
              (std::vector<std::string>{"poison added", "poison added", "poison removed", "poison added"}));
    // The start and end lists have already run here although no frame has passed since the effects
    // were added.
    EXPECT_EQ(Said(),
              (std::vector<std::string>{"poison starts", "poison starts", "poison ends", "poison starts"}));
    EXPECT_TRUE(hero->HasStatusEffect(poison.get(), 2));
    // Two instances are active, yet the id is listed once.
    EXPECT_EQ(hero->GetStatusEffects(true, StatusEffect::Type::Negative),
              std::vector<std::string>{"e-poison"});

    RunSeconds(59.5f);
    EXPECT_EQ(hero->GetStatusEffectStack("e-poison"), 2);
    RunSeconds(1);  // past 60 s since they started
    EXPECT_EQ(hero->GetStatusEffectStack("e-poison"), 0);
    EXPECT_EQ(stefs.back(), "poison removed");
    // Three starts and three ends: one end when the stack overflowed and two at expiry.
    EXPECT_EQ(Said().size(), 6u);  // each ended once
    RunFrames(2);
    // The on-start and on-end copies are gone once their lists ran.
    EXPECT_EQ(hero->GetSceneObject()->GetTransform().ChildCount(), 0u);
}

TEST_F(StatsTest, ASavedCharacterComesBackWithItsBaseValuesAttributesAndEffectsThroughSqlite) {
    const std::string file = (dir.Path() / "saves.sqlite").string();
    // Attaches the database file to the current world, so it has to be called again after the
    // world is replaced. The ASSERT inside leaves only this lambda, not the test, and needs the
    // lambda to return nothing.
    auto open = [&] {
        auto store = Engine::SqliteKeyValueStore::Open(file);
        ASSERT_TRUE(store.Ok()) << store.Error();
        Storyloom::Core::DataProviderDefault::SetStore(
            *world, std::shared_ptr<Engine::IKeyValueStore>(std::move(*store)));
    };
    open();
    Stats* hero = Hero();
    RunFrames(1);  // registers with the save manager on its first frame
    hero->SetStatBase("level", 7);
    // If the modifier were saved, level would read 107 after the load instead of 7.
    hero->AddStatModifier({StatNamed("Stats/Level"), StatModifier::EffectType::Contant, 100});  // not saved
    hero->SetAttrValue("health", 33);
    RunSeconds(5);
    hero->AddStatusEffect(Effect("Stats/Poison"));
    // Uses up 20 of the poison's 60 s before the save, so that a restarted timer can be told from
    // one that goes on with the remaining 40 s.
    RunSeconds(20);
    ASSERT_TRUE(Storyloom::Core::SaveLoadManager::Instance()->Save(1));

    // Plays the end of one session and the start of another. The log capture listens to the logger
    // of the world, so it goes before the world and is made anew on the next one. The old hero
    // dies with its world, and the pointer must not be used until it is set again.
    resources.reset();
    logCapture.reset();
    world.reset();
    world = std::make_unique<Engine::World>();
    logCapture = std::make_unique<Testing::LogCapture>(world->GetLogger());
    // Open() rebuilds the resources, while the lambda open() below it attaches the database. Both
    // must be done before the new hero is made and registers itself.
    Open();
    open();
    hero = Hero();
    RunFrames(1);
    std::vector<std::string> heard;
    // Subscribed before the load, or the events it sends would be missed.
    hero->onChangeStat.Subscribe([&heard](const Stats::EventArgs& e) { heard.push_back(e.name); });
    Storyloom::Core::SaveLoadManager::Instance()->Load(1);
    // Loading takes some frames. The limit of 20 lets a load that never finishes fail in the
    // checks below instead of hanging the test.
    for (int i = 0; i < 20 && Storyloom::Core::SaveLoadManager::IsLoading(); ++i) RunFrames(1);
    EXPECT_EQ(hero->GetStat("level"), 7);
    EXPECT_EQ(hero->GetAttrValue("health"), 33);
    EXPECT_EQ(hero->GetStatusEffectStack("e-poison"), 1);
    // Each stat is announced once, in the order of Stats/All, even those whose base did not
    // change.
    EXPECT_EQ(heard, (std::vector<std::string>{"level", "max-hp", "power", "loop"}));  // names, not ids
    // Only the new world's messages are counted, since the log capture was replaced. The single
    // line therefore comes from the load, not from the first session.
    EXPECT_EQ(Said(), std::vector<std::string>{"poison starts"});  // started again on load
    // One second short of the remaining 40 s; the step of 2 s that follows carries it past the
    // end.
    RunSeconds(39);
    EXPECT_EQ(hero->GetStatusEffectStack("e-poison"), 1);
    RunSeconds(2);  // saved 20 s in with 60 to go: gone 40 s after the load
    EXPECT_EQ(hero->GetStatusEffectStack("e-poison"), 0);
}

}  // namespace

namespace {

TEST_F(StatsTest, ConditionsOnStatsAttributesAndEffects) {
    Stats* hero = Hero();
    hero->SetAttrValue("health", 50);
    hero->AddStatusEffect(Effect("Stats/Poison"));
    auto* object = hero->GetSceneObject();
    using Target = Storyloom::Core::TargetSceneObject::Target;
    // Points a condition at whatever object is handed to Check, and returns it so that the caller
    // can set a field in the same statement. It is generic because each condition is a different
    // type with its own target.
    auto aim = [object](auto* condition) {
        condition->target.target = Target::Invoker;
        return condition;
    };
    ConditionAttr half;
    aim(&half)->attribute = resources->Load<AttrAsset>("Stats/Health");
    half.compare = ConditionAttr::Comparison::PercentIsLessOrEqual;
    EXPECT_TRUE(half.Check(object));  // 50 of 100
    half.compare = ConditionAttr::Comparison::ValueIsGreaterOrEqual;
    // Health is 50, so a threshold of 51 is the nearest whole number that must fail.
    half.value = Storyloom::Variables::NumberProperty(51);
    EXPECT_FALSE(half.Check(object));

    ConditionStatusEffect notTwice;
    aim(&notTwice)->statusEffect = Effect("Stats/Poison");
    // With a minimum amount, this asks whether fewer than that many instances are active: one is
    // fewer than 2, so it holds, but not fewer than 1.
    notTwice.condition = ConditionStatusEffect::Operation::DoesNotHave;
    notTwice.minAmount = 2;
    EXPECT_TRUE(notTwice.Check(object));  // one instance is active
    notTwice.minAmount = 1;
    EXPECT_FALSE(notTwice.Check(object));

    ConditionStat level;
    aim(&level)->stat = StatNamed("Stats/Level");
    level.compare = ConditionStat::Comparison::Equal;
    level.value = Storyloom::Variables::NumberProperty(3);
    EXPECT_TRUE(level.Check(object));
    log.Clear();
    EXPECT_FALSE(level.Check(nullptr));  // the invoker is the target: none here
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Condition Stat: No target defined"});
}

}  // namespace

namespace {

TEST_F(StatsTest, DisplaysFollowTheirStatsAttributesAndEffects) {
    // The id "count" links the entry's stack field to the text component beside it, which is where
    // the number of instances is shown.
    Write("Stats/UI/Entry.json", R"({"type": "Engine.Template", "objects": [{"name": "Entry", "components": [
        {"type": "Engine.Text", "id": "count"},
        {"type": "Storyloom.Stats.StatusEffectUI", "fields": {"stack": "count"}}]}]})");
    Stats* hero = Hero();
    using Target = Storyloom::Core::TargetSceneObject::Target;

    auto* panel = Make("Panel");
    auto* level = panel->AddComponent<StatUI>();
    // The displays name the hero's object directly, as they sit on a separate panel.
    level->target.target = Target::SceneObject;
    level->target.sceneObject = Engine::Ref<Engine::SceneObject>(hero->GetSceneObject());
    level->stat = StatNamed("Stats/Level");
    auto* levelText = Make("Level", &panel->GetTransform())->AddComponent<Engine::Text>();
    level->value = Engine::Ref<Engine::Text>(levelText);

    auto* health = panel->AddComponent<AttributeUI>();
    health->target = level->target;
    health->attribute = resources->Load<AttrAsset>("Stats/Health");
    health->smoothTransitionDown = true;
    auto* bar = Make("Bar", &panel->GetTransform())->AddComponent<Engine::Image>();
    health->valueFillImage = Engine::Ref<Engine::Image>(bar);
    auto* healthText = Make("Health", &panel->GetTransform())->AddComponent<Engine::Text>();
    health->value = Engine::Ref<Engine::Text>(healthText);

    auto* effects = panel->AddComponent<StatusEffectsUI>();
    effects->target = level->target;
    effects->show = StatusEffectsUI::StatusEffectType::Negative;
    effects->templateStatusEffect = resources->Load<Engine::Template>("Stats/UI/Entry");
    auto* list = Make("List", &panel->GetTransform())->AddComponent<Engine::RectTransform>();
    effects->container = Engine::Ref<Engine::RectTransform>(list);
    // The displays fill themselves in on their first frame. After that they follow the hero's
    // events, which is why the checks below see new text without running another frame.
    RunFrames(1);

    EXPECT_EQ(levelText->text, "3");
    EXPECT_EQ(healthText->text, "50/100");
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
    hero->AddStatBase("level", 2);
    EXPECT_EQ(levelText->text, "5");
    // A hit shows at once in the text; the bar waits its delay, then slides down.
    hero->AddAttrValue("health", -30);
    EXPECT_EQ(healthText->text, "20/100");
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
    // Still inside the delay, so the bar has not moved from 0.5.
    RunSeconds(0.1f);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.5f);
    // Long enough for both the delay and the slide. The bar ends near 20 / 100 = 0.2, compared
    // with a small tolerance because it gets there by steps.
    RunSeconds(2);
    EXPECT_NEAR(bar->fillAmount, 0.2f, 1e-3f);

    hero->AddStatusEffect(Effect("Stats/Poison"));
    hero->AddStatusEffect(Effect("Stats/Poison"));
    // Entries are keyed by effect id, so two instances of poison share one entry and only its
    // count goes up.
    ASSERT_EQ(effects->Entries().size(), 1u);
    StatusEffectUI* entry = effects->Entries().at("e-poison").Get();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->stack->text, "2");
    // Removes one instance, not the whole stack. The loaded asset is held by a temporary that
    // lives until the end of the statement, so the raw pointer is valid throughout the call.
    hero->RemoveStatusEffect(Effect("Stats/Poison").get());
    EXPECT_EQ(entry->stack->text, "1");
    // The entry pointer must not be read after this line, as the display has let go of the entry.
    hero->RemoveStatusEffect(Effect("Stats/Poison").get());  // the last instance: the entry goes
    EXPECT_TRUE(effects->Entries().empty());
}

}  // namespace

namespace {

// Dividing by 0 changes nothing and says so, naming the action; a malformed value format falls
// back to "{0}/{1}" with an error.
TEST_F(StatsTest, ADivisionByZeroAndABadValueFormatAreRefusedWithAMessage) {
    Stats* hero = Hero();
    auto* divide = hero->GetSceneObject()->AddComponent<ActionChangeStat>();
    divide->target.target = Storyloom::Core::TargetSceneObject::Target::Invoker;
    divide->stat = StatNamed("Stats/Level");
    divide->operation = ActionChangeStat::Operation::Divide;
    divide->amount = Storyloom::Variables::NumberProperty(0);
    log.Clear();
    // The action still returns true although the division was refused. The hero's object is passed
    // as invoker and so becomes the target.
    EXPECT_TRUE(divide->InstantExecute(hero->GetSceneObject(), {}, 0));
    EXPECT_EQ(hero->GetStat("level"), 3);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Hero (Storyloom.Stats.ActionChangeStat): divide by 0; nothing is changed");

    auto* health = Make("Panel")->AddComponent<AttributeUI>();
    health->target.target = Storyloom::Core::TargetSceneObject::Target::SceneObject;
    health->target.sceneObject = Engine::Ref<Engine::SceneObject>(hero->GetSceneObject());
    health->attribute = resources->Load<AttrAsset>("Stats/Health");
    // Two values are supplied, the current one and the maximum, so an index of 7 points at
    // nothing.
    health->valueFormat = "{0}/{7}";
    auto* text = Make("Health")->AddComponent<Engine::Text>();
    health->value = Engine::Ref<Engine::Text>(text);
    log.Clear();
    RunFrames(1);
    EXPECT_EQ(text->text, "50/100");
    ASSERT_EQ(log.Errors().size(), 1u);
    // Looks only for the name of the field, which leaves the rest of the wording free to change.
    EXPECT_NE(log.Errors()[0].find("valueFormat"), std::string::npos) << log.Errors()[0];
}

}  // namespace

namespace {

// Stat values are kept between changes; each row changes something the formulas read and checks
// that the next read sees it, through the real change operations.
TEST_F(StatsTest, AKeptValueFollowsEveryChangeItsFormulaReads) {
    // Replaces the stock list, leaving out the self-reading stat and adding guard and luck. All of
    // these files must be in place before Hero() reads the database.
    Write("Stats/All.json", R"({"type": "Storyloom.Stats.StatsAsset", "fields": {"stats": [
         "Stats/Level", "Stats/MaxHp", "Stats/Power", "Stats/Guard", "Stats/Luck"]}})");
    Write("Stats/Guard.json", R"({"type": "Storyloom.Stats.StatAsset", "fields": {"uniqueID": "s-guard",
         "stat": {"uniqueName": "guard", "baseValue": 0, "formula": "Stats/GuardFormula"}}})");
    Write("Stats/GuardFormula.json", R"({"type": "Storyloom.Stats.FormulaAsset", "fields": {"formula": {
         "formula": "attr[health] + stat[power]"}}})");
    Write("Stats/Luck.json", R"({"type": "Storyloom.Stats.StatAsset", "fields": {"uniqueID": "s-luck",
         "stat": {"uniqueName": "luck", "baseValue": 0, "formula": "Stats/LuckFormula"}}})");
    // The wide range makes eight equal throws practically impossible, and "bogus" is a term no
    // formula knows, there to cause a warning on each evaluation.
    Write("Stats/LuckFormula.json", R"({"type": "Storyloom.Stats.FormulaAsset", "fields": {"formula": {
         "formula": "dice[1,1000000] + bogus"}}})");
    Stats* hero = Hero();
    const StatModifier levelUp{StatNamed("Stats/Level"), StatModifier::EffectType::Contant, 1};
    const StatModifier hpBoost{StatNamed("Stats/MaxHp"), StatModifier::EffectType::Percent, 100};
    // The rows build on one another, so their order matters: each pair of expected values includes
    // all the changes above it.
    struct Row {
        const char* change;
        std::function<void()> apply;
        float power, guard;  // guard = health + power
    };
    // For example, level 5 gives power 10 + 5 * 2 = 20 and guard 50 + 20 = 70. Later health is 58
    // when the maximum drops to 30, so guard is 30 + 22 = 52; doubling that maximum to 60 raises
    // the limit but not health, and guard stays 52. The attribute change passes false for
    // callbacks, so a kept value must be refreshed even when nobody is told.
    const Row rows[] = {
        {"nothing yet", [] {}, 16, 66},
        {"level's base", [&] { hero->SetStatBase("level", 5); }, 20, 70},
        {"a modifier of level", [&] { hero->AddStatModifier(levelUp); }, 22, 72},
        {"the attribute", [&] { hero->AddAttrValue("health", 8, false); }, 22, 80},
        {"its maximum clamps it", [&] { hero->SetStatBase("max-hp", 30); }, 22, 52},
        {"a percent modifier of the maximum", [&] { hero->AddStatModifier(hpBoost); }, 22, 52},
        {"the attribute again", [&] { hero->SetAttrValue("health", 60); }, 22, 82},
        {"the modifier removed", [&] { hero->RemoveStatModifier(levelUp); }, 20, 80},
        {"the maximum's modifier removed: clamped", [&] { hero->RemoveStatModifier(hpBoost); }, 20, 50},
        {"re-initialised", [&] { hero->RequireInit(true); }, 16, 66},
    };
    for (const Row& row : rows) {
        row.apply();
        // Reads twice so that a value served from what was kept is checked as well as one worked
        // out just after the change.
        for (int read = 0; read < 2; ++read) {
            EXPECT_EQ(hero->GetStat("power"), row.power) << row.change;
            EXPECT_EQ(hero->GetStat("guard"), row.guard) << row.change;
        }
    }
    // Dice are thrown, and the unknown term warned about, on every read.
    log.Clear();
    std::set<float> luck;
    // A kept value would come back the same each time and leave a single element in the set.
    for (int i = 0; i < 8; ++i) luck.insert(hero->GetStat("luck"));
    EXPECT_GT(luck.size(), 1u);
    EXPECT_EQ(log.Warnings().size(), 8u);
}

// Formulas that read each other many times share one substitution budget: an evaluation that
// would multiply without bound stops at the cap, says so once, and returns.
TEST_F(StatsTest, NestedFormulasShareOneSubstitutionBudget) {
    std::string list;
    constexpr int kDepth = 16;  // 2^16 reads of the last stat without a shared budget
    for (int i = 0; i < kDepth; ++i) {
        const std::string n = std::to_string(i);
        list += (i ? ", " : "") + std::string("\"Stats/Chain") + n + "\"";
        // Each formula reads the next stat twice, so the work doubles with every link. The last
        // one reads no stat and ends the chain.
        const std::string next = i + 1 < kDepth ? "stat[chain" + std::to_string(i + 1) + "]" : "1";
        Write("Stats/Chain" + n + ".json",
              R"({"type": "Storyloom.Stats.StatAsset", "fields": {"uniqueID": "s-chain)" + n +
                  R"(", "stat": {"uniqueName": "chain)" + n + R"(", "formula": "Stats/ChainFormula)" + n +
                  R"("}}})");
        // The chance[0] term gives even the last formula something to substitute, so it too draws
        // on the budget.
        Write("Stats/ChainFormula" + n + ".json",
              R"({"type": "Storyloom.Stats.FormulaAsset", "fields": {"formula": {"formula": ")" + next +
                  " + " + next + R"( + chance[0]"}}})");
    }
    Write("Stats/All.json", R"({"type": "Storyloom.Stats.StatsAsset", "fields": {"stats": [)" + list + "]}}");
    Stats* hero = Hero();
    log.Clear();
    // The value itself is of no interest here, only that the call returns and warns once. The
    // warning names the last formula because evaluation goes down to the end of the chain first
    // and runs out there.
    hero->GetStat("chain0");
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "formula Stats/ChainFormula15: more than 500 substitutions; every further part "
                  "reads -1"});
    // A fresh read has a fresh budget: the short end of the chain computes in full.
    log.Clear();
    EXPECT_EQ(hero->GetStat("chain15"), 3);  // 1 + 1 + chance[0] (always 1)
    EXPECT_TRUE(log.Warnings().empty());
}

TEST_F(StatsTest, DisplayDataOfStatsAttributesAndEffects) {
    // Both files are replaced before Hero() reads them, adding names, texts and colours that the
    // stock assets leave out.
    Write("Stats/Level.json", R"({"type": "Storyloom.Stats.StatAsset", "fields": {"uniqueID": "s-level",
         "stat": {"uniqueName": "level", "shortName": "LVL", "title": {"content": "Level"}, "color": [1, 0, 0, 1],
                  "baseValue": 3}}})");
    Write("Stats/Health.json", R"({"type": "Storyloom.Stats.AttrAsset", "fields": {"uniqueID": "a-health",
         "attribute": {"uniqueName": "health", "shortName": "HP", "description": {"content": "How much more you take"},
                       "color": [0, 1, 0, 1], "stat": "Stats/MaxHp", "percent": 0.5}}})");
    Stats* hero = Hero();
    // The colour given when an asset sets none, as with haste, and also when the name is unknown.
    const Engine::Color grey{0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(hero->GetStatShortName("level"), "LVL");
    EXPECT_EQ(hero->GetStatTitle("level"), "Level");
    EXPECT_EQ(hero->GetStatColor("level"), (Engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(hero->GetStatIcon("level"), nullptr);
    EXPECT_EQ(hero->GetAttrShortName("health"), "HP");
    EXPECT_EQ(hero->GetAttrDescription("health"), "How much more you take");
    EXPECT_EQ(hero->GetAttrColor("health"), (Engine::Color{0, 1, 0, 1}));
    // An effect that was never active still has its display data; unknown names have none.
    EXPECT_EQ(hero->GetStatusEffectColor("e-haste"), grey);
    // Effects are looked up by their id, unlike stats and attributes, which go by unique name.
    EXPECT_EQ(hero->GetStatusEffectTitle("e-nothing"), "");
    EXPECT_EQ(hero->GetStatusEffectIcon("e-nothing"), nullptr);
    // Cleared here so that only the two lookups below are counted.
    log.Clear();
    EXPECT_EQ(hero->GetStatShortName("luck"), "");
    EXPECT_EQ(hero->GetAttrColor("mana"), grey);
    EXPECT_EQ(log.Errors().size(), 2u);  // each unknown name is reported
}

}  // namespace
