#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

#include "VariablesFixture.h"
#include "platform/assets/Resources.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/internal/RecordJson.h"
#include "storyloom/variables/VariableRecords.h"
#include "support/TempDir.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Storyloom::Core::SaveLoadManager;
using Storyloom::Core::SaveRecord;
using Testing::DT;
using Testing::Num;
using Testing::Str;
namespace Saved = Storyloom::Variables::Records;

namespace {

// The record of one variable as saved games hold it, with the holders' defaults except `live`.
std::string Rec(const std::string& name, int type, const std::string& live = "", int tags = 0,
                bool save = true) {
    std::string holders[9] = {R"("varStr":{"value":""})",
                              R"("varNum":{"value":0})",
                              R"("varBol":{"value":false})",
                              R"("varCol":{"value":{"r":1,"g":1,"b":1,"a":1}})",
                              R"("varVc2":{"value":{"x":0,"y":0}})",
                              R"("varVc3":{"value":{"x":0,"y":0,"z":0}})",
                              R"("varTxt":{"value":null})",
                              R"("varSpr":{"value":null})",
                              R"("varObj":{"value":0})"};
    if (type >= 1 && type <= 9 && !live.empty()) holders[type - 1] = live;
    std::string out = R"({"name":")" + name + R"(","save":)" + (save ? "true" : "false") + R"(,"type":)" +
                      std::to_string(type) + R"(,"tags":)" + std::to_string(tags);
    for (auto& h : holders) out += "," + h;
    return out + "}";
}

/// A picture asset, as a game's textures and sprites are data assets under the resources root.
struct Picture : Engine::Asset {
    int width = 0;
};
const Engine::TypeRegistrar<Picture, Engine::Asset> kPicture("Test.Picture", [](auto& t) {
    t.Field("width", &Picture::width);
});

class Records : public Testing::VariablesWorld {
protected:
    Records() : store(std::make_shared<Engine::MemoryKeyValueStore>()) {
        Storyloom::Core::DataProviderDefault::SetStore(*world, store);
        std::filesystem::create_directories(dir.Path() / "Pictures");
        for (const char* name : {"Rock", "Tree", "Sun"})
            std::ofstream(dir.Path() / "Pictures" / (std::string(name) + ".json"))
                << R"({"type":"Test.Picture","fields":{"width":64}})";
        resources = std::make_unique<Engine::Resources>(dir.Path());
    }
    /// The picture at "Pictures/<name>", as a texture or sprite value.
    std::shared_ptr<Engine::Asset> Asset(const std::string& name) {
        return resources->Load("Pictures/" + name);
    }
    static Value Texture(const std::shared_ptr<Engine::Asset>& a) {
        return Value::Texture(Engine::Ref<Engine::Object>(a.get()));
    }
    void SaveNow(int profile) { ASSERT_TRUE(SaveLoadManager::Instance()->Save(profile)); }
    void LoadNow(int profile) {
        SaveLoadManager::Instance()->Load(profile);
        for (int i = 0; i < 20 && SaveLoadManager::IsLoading(); ++i) RunFrames(1);
        ASSERT_FALSE(SaveLoadManager::IsLoading());
    }
    std::shared_ptr<Engine::MemoryKeyValueStore> store;
    Testing::TempDir dir;
    std::unique_ptr<Engine::Resources> resources;
};

}  // namespace

// Each store's record, member by member and in order: only saved variables of saveable types,
// in store order, every holder written, colours and vectors as objects, types as integers.
TEST_F(Records, SaveRecordsOfEveryStore) {
    Variable tagged = Num("score", 2.5f);
    tagged.tags = 5;
    DesignGlobal(tagged);
    DesignGlobal(Variable("secret", DT::Number, 1, /*save=*/false));
    DesignGlobal(Variable("target", DT::SceneObject, Value()));
    DesignGlobal(Variable("tint", DT::Color, Engine::Color(0.5f, 0.25f, 0, 1)));
    DesignGlobal(Str("name", "Ada"));
    auto* globals = GlobalVariablesManager::Instance();
    EXPECT_EQ(globals->GetUniqueName(), "variables:global");
    EXPECT_EQ(globals->GetSaveDataType(), "Storyloom.Variables.DatabaseVariables.Container");
    EXPECT_EQ(globals->GetSaveData().Json(),
              R"({"variables":[)" + Rec("score", 2, R"("varNum":{"value":2.5})", 5) + "," +
                  Rec("tint", 4, R"("varCol":{"value":{"r":0.5,"g":0.25,"b":0,"a":1}})") + "," +
                  Rec("name", 1, R"("varStr":{"value":"Ada"})") + "]}");

    auto* chest = Make("Chest");
    auto* locals =
        AddStore(chest, {Variable("open", DT::Bool, true), Variable("at", DT::Vector3, glm::vec3(1, 2, 3))},
                 "chest-1");
    EXPECT_EQ(locals->GetUniqueName(), "variables:local:chest-1");
    EXPECT_EQ(locals->GetSaveData().Json(),
              R"({"variables":[)" + Rec("open", 3, R"("varBol":{"value":true})") + "," +
                  Rec("at", 6, R"("varVc3":{"value":{"x":1,"y":2,"z":3}})") + "]}");

    auto* list =
        AddList(Make("Path"), DT::Vector2, {Variable("p0", DT::Vector2, glm::vec2(0.1f, 2))}, "path-1");
    EXPECT_EQ(list->GetUniqueName(), "variables:list:path-1");
    EXPECT_EQ(list->GetSaveData().Json(),
              R"({"variables":[)" + Rec("p0", 5, R"("varVc2":{"value":{"x":0.1,"y":2}})") + "]}");
    list->save = false;
    EXPECT_EQ(list->GetSaveData().Json(), R"({"variables":[]})");
    auto* objects = AddList(Make("Targets"), DT::SceneObject, {Variable("o", DT::SceneObject, Value())});
    EXPECT_EQ(objects->GetSaveData().Json(), R"({"variables":[]})");  // scene objects never save
}

// Through the save manager: every saveable type comes back as saved, with one change event per
// restored variable; the scene-object variable keeps its current value.
TEST_F(Records, RoundTripRestoresEverySaveableType) {
    auto texture = Asset("Rock"), texture2 = Asset("Tree"), sprite = Asset("Sun");
    auto tex = [](auto& a) { return Texture(a); };
    auto* someone = Make("Someone");
    struct Row {
        const char* name;
        DT type;
        Value saved, changed;
    };
    const Row rows[] = {
        {"s", DT::String, "saved", "changed"},
        {"n", DT::Number, 0.1f, 7},
        {"b", DT::Bool, true, false},
        {"c", DT::Color, Engine::Color(0.2f, 0.4f, 0.6f, 0.8f), Engine::Color::Black()},
        {"v2", DT::Vector2, glm::vec2(1.5f, -2), glm::vec2(0)},
        {"v3", DT::Vector3, glm::vec3(1, 2, 3), glm::vec3(0)},
        {"t", DT::Texture2D, tex(texture), tex(texture2)},
        {"sp", DT::Sprite, Value::Sprite(Engine::Ref<Engine::Object>(sprite.get())), Value()},
    };
    for (const Row& r : rows) DesignGlobal(Variable(r.name, r.type, Value()));
    DesignGlobal(Variable("who", DT::SceneObject, Value()));
    auto* chest = Make("Chest");
    AddStore(chest, {Num("gold", 1)}, "chest-1");
    RunFrames(1);  // the chest's store registers on its first frame

    for (const Row& r : rows) ASSERT_TRUE(VariablesManager::SetGlobal(r.name, r.saved)) << r.name;
    VariablesManager::SetLocal(chest, "gold", 40, false);
    ASSERT_TRUE(SaveLoadManager::Instance()->Save(1));
    EXPECT_NE(store->GetString("gamedata:01:variables:global", ""), "");
    EXPECT_NE(store->GetString("gamedata:01:variables:local:chest-1", ""), "");

    for (const Row& r : rows) VariablesManager::SetGlobal(r.name, r.changed);
    VariablesManager::SetGlobal("who", Value::SceneObject(Engine::Ref<Engine::Object>(someone)));
    VariablesManager::SetLocal(chest, "gold", 2, false);
    std::vector<std::string> heard;
    for (const Row& r : rows)
        VariablesManager::events().SetOnChangeGlobal([&](const std::string& n) { heard.push_back(n); },
                                                     r.name);
    LoadNow(1);
    for (const Row& r : rows) EXPECT_EQ(VariablesManager::GetGlobal(r.name), r.saved) << r.name;
    EXPECT_EQ(VariablesManager::GetLocal(chest, "gold", false), Value(40.0f));
    EXPECT_EQ(VariablesManager::GetGlobal("who").AsObject(), nullptr);  // reset to its design, not saved
    EXPECT_EQ(heard, (std::vector<std::string>{"s", "n", "b", "c", "v2", "v3", "t", "sp"}));
}

// Loading applies only what fits the design: same name, same type, saved and saveable; the
// designed save flag and tags stay; references must name a live object of their kind.
TEST_F(Records, LoadAcceptsOnlyWhatFitsTheDesign) {
    Variable tagged = Num("score", 1);
    tagged.tags = 3;
    DesignGlobal(tagged);
    DesignGlobal(Variable("secret", DT::Number, 1, false));
    DesignGlobal(Variable("skin", DT::Texture2D, Value()));
    auto* globals = GlobalVariablesManager::Instance();
    auto keep = std::make_shared<Engine::Asset>();
    VariablesManager::SetGlobal("skin", Value::Texture(Engine::Ref<Engine::Object>(keep.get())));
    auto* notAnAsset = Make("Rock");

    std::string text =
        R"({"variables":[)" + Rec("score", 2, R"("varNum":{"value":42})", 0, false) + "," +
        Rec("secret", 2, R"("varNum":{"value":42})") + "," + Rec("ghost", 2) + "," +
        Rec("skin", 7, R"("varTxt":{"value":)" + std::to_string(notAnAsset->GetInstanceID()) + "}") + "]}";
    EXPECT_TRUE(globals->OnLoad(SaveRecord::FromJson(text)));
    Variable* score = globals->Get("score");
    EXPECT_EQ(score->Get<float>(), 42.0f);
    EXPECT_TRUE(score->save);  // the design's flag and tags
    EXPECT_EQ(score->tags, 3);
    EXPECT_EQ(globals->Get("secret")->Get<float>(), 1.0f);                // not saved: not loaded
    EXPECT_EQ(globals->Get("skin")->Get<Engine::Object*>(), keep.get());  // an unrelated object is refused

    // Another type under the same name, an unknown type number, and text that is not a record.
    EXPECT_TRUE(globals->OnLoad(SaveRecord::FromJson(
        R"({"variables":[)" + Rec("score", 1, R"("varStr":{"value":"x"})") + "," + Rec("score", 77) + "]}")));
    EXPECT_EQ(score->Get<float>(), 42.0f);
    EXPECT_FALSE(globals->OnLoad(SaveRecord::FromJson("[1,2]")));
    EXPECT_FALSE(globals->OnLoad(SaveRecord::FromJson(R"({"variables":5})")));
    EXPECT_FALSE(globals->OnLoad(SaveRecord::FromJson("{not json")));
    EXPECT_TRUE(globals->OnLoad(SaveRecord::FromJson(R"({"extra":1})")));  // nothing to apply
}

// A list's load replaces its content: one remove event per old element, one add per loaded one.
// A list that is not saved, or of scene objects, keeps its design.
TEST_F(Records, ListLoadReplacesContent) {
    auto* o = Make("Bag");
    auto* list = AddList(o, DT::String, {Str("a", "old1"), Str("b", "old2")});
    std::vector<std::string> calls;
    VariablesManager::events().StartListenListAny(
        [&](int i, const Value& p, const Value& e) {
            calls.push_back(std::to_string(i) + ":" + p.ToString() + ">" + e.ToString());
        },
        o);
    const std::string record = R"({"variables":[)" + Rec("x", 1, R"("varStr":{"value":"n1"})") + "," +
                               Rec("y", 1, R"("varStr":{"value":"n2"})") + "," +
                               Rec("z", 1, R"("varStr":{"value":"n3"})") + "]}";
    EXPECT_TRUE(list->OnLoad(SaveRecord::FromJson(record)));
    EXPECT_EQ(calls, (std::vector<std::string>{"0:old1>null", "0:old2>null", "0:null>n1", "1:null>n2",
                                               "2:null>n3"}));
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Get(2)->Get<std::string>(), "n3");

    list->save = false;
    EXPECT_TRUE(list->OnLoad(SaveRecord::FromJson(R"({"variables":[]})")));
    EXPECT_EQ(list->Count(), 3);
    auto* objects = AddList(Make("Targets"), DT::SceneObject, {Variable("o", DT::SceneObject, Value())});
    EXPECT_TRUE(objects->OnLoad(SaveRecord::FromJson(R"({"variables":[]})")));
    EXPECT_EQ(objects->Count(), 1);
}

// What a designer stores comes back from a save and a load as it was: numbers that are not finite
// (written as "Infinity", "-Infinity", "NaN", never as null, which read back as 0) and text that
// is not valid UTF-8, which is saved with each bad sequence replaced by U+FFFD instead of making
// the save throw.
TEST_F(Records, ValuesSurviveSaveAndLoadEvenWhenNotFiniteOrNotValidText) {
    const float inf = INFINITY, nan = std::nanf("");
    struct Row {
        const char* name;
        DT type;
        Value saved, loaded;
    };
    const Row rows[] = {
        {"far", DT::Number, inf, inf},
        {"below", DT::Number, -inf, -inf},
        {"unknown", DT::Number, nan, nan},
        {"tint", DT::Color, Engine::Color(inf, 0.5f, nan, 1), Engine::Color(inf, 0.5f, nan, 1)},
        {"aim", DT::Vector2, glm::vec2(nan, -inf), glm::vec2(nan, -inf)},
        {"spot", DT::Vector3, glm::vec3(1, inf, -2.5f), glm::vec3(1, inf, -2.5f)},
        {"cut", DT::String, "caf\xC3", "caf\xEF\xBF\xBD"},
        {"bad start", DT::String, "\xFF ok \x80", "\xEF\xBF\xBD ok \xEF\xBF\xBD"},
        {"surrogate", DT::String, "a\xED\xA0\x80z", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz"},
        {"fine", DT::String, "na\xC3\xAFve \xE2\x98\x83 \"quoted\"\n",
         "na\xC3\xAFve \xE2\x98\x83 \"quoted\"\n"},
    };
    for (const Row& r : rows) DesignGlobal(Variable(r.name, r.type, Value()));
    for (const Row& r : rows) ASSERT_TRUE(VariablesManager::SetGlobal(r.name, r.saved)) << r.name;
    SaveNow(1);
    EXPECT_NE(store->GetString("gamedata:01:variables:global", "").find(R"("varNum":{"value":"-Infinity"})"),
              std::string::npos);

    for (const Row& r : rows)
        VariablesManager::SetGlobal(r.name, r.type == DT::String ? Value("changed") : Value());
    VariablesManager::SetGlobal("far", 1.0f);
    LoadNow(1);
    for (const Row& r : rows)
        EXPECT_EQ(ValueText(VariablesManager::GetGlobal(r.name)), ValueText(r.loaded)) << r.name;
    EXPECT_TRUE(std::isnan(VariablesManager::GetGlobal("unknown").AsNumber()));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
    EXPECT_FALSE(log.Contains("does not read"));  // what the writer writes, the reader reads whole
}

// Texture and sprite values are saved by their resource path, so a later run (whose instance
// numbers start again) finds the same asset; a path that names nothing gives none, with a warning;
// an instance number from older records never binds, not even to an asset.
TEST_F(Records, AssetReferencesAreSavedByResourcePath) {
    DesignGlobal(Variable("skin", DT::Texture2D, Value()));
    DesignGlobal(Variable("icon", DT::Sprite, Value()));
    DesignGlobal(Variable("made", DT::Texture2D, Value()));
    auto rock = Asset("Rock"), sun = Asset("Sun");
    auto madeInCode = std::make_shared<Picture>();
    VariablesManager::SetGlobal("skin", Texture(rock));
    VariablesManager::SetGlobal("icon", Value::Sprite(Engine::Ref<Engine::Object>(sun.get())));
    VariablesManager::SetGlobal("made", Texture(madeInCode));
    SaveNow(1);
    const std::string saved = store->GetString("gamedata:01:variables:global", "");
    EXPECT_NE(saved.find(R"("varTxt":{"value":"Pictures/Rock"})"), std::string::npos) << saved;
    EXPECT_NE(saved.find(R"("varSpr":{"value":"Pictures/Sun"})"), std::string::npos) << saved;
    EXPECT_EQ(saved.find(std::to_string(rock->GetInstanceID())), std::string::npos) << saved;
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{
                  "Variable \"made\": the asset it holds has no resource path; saved as none"});

    VariablesManager::SetGlobal("skin", Value());
    VariablesManager::SetGlobal("icon", Value());
    LoadNow(1);
    EXPECT_EQ(VariablesManager::GetGlobal("skin").AsObject(), rock.get());
    EXPECT_EQ(VariablesManager::GetGlobal("icon").AsObject(), sun.get());
    EXPECT_EQ(VariablesManager::GetGlobal("made").AsObject(), nullptr);

    struct Row {
        const char* stored;  // the skin's saved reference
        Engine::Object* expected;
        const char* warning;  // empty: none
    };
    auto tree = Asset("Tree");
    const std::string treeNumber = std::to_string(tree->GetInstanceID());
    const Row rows[] = {
        {R"("Pictures/Tree")", tree.get(), ""},
        {R"("Pictures/Gone")", nullptr, "Variable \"skin\": no asset at \"Pictures/Gone\""},
        {R"("../outside")", nullptr, "Variable \"skin\": no asset at \"../outside\""},
        {"null", nullptr, ""},
        {"0", nullptr, ""},  // older records' none
        {treeNumber.c_str(), rock.get(),
         "Variable \"skin\": the saved reference {n} is a run's instance number, which names no asset in "
         "this run; "
         "kept the current value"},
    };
    auto* globals = GlobalVariablesManager::Instance();
    for (const Row& r : rows) {
        VariablesManager::SetGlobal("skin", Texture(rock));
        log.Clear();
        std::string record = R"({"variables":[)" +
                             Rec("skin", 7, std::string(R"("varTxt":{"value":)") + r.stored + "}") + "]}";
        EXPECT_TRUE(globals->OnLoad(SaveRecord::FromJson(record))) << r.stored;
        EXPECT_EQ(VariablesManager::GetGlobal("skin").AsObject(), r.expected) << r.stored;
        std::string warning = r.warning;
        if (auto at = warning.find("{n}"); at != std::string::npos) warning.replace(at, 3, treeNumber);
        if (warning.empty()) {
            EXPECT_EQ(log.Warnings(), std::vector<std::string>{}) << r.stored;
        } else {
            EXPECT_TRUE(log.Contains(warning)) << r.stored;
        }
    }
}

// Records stay what earlier versions wrote (a float through its shortest text into a JSON
// document, dumped with invalid UTF-8 replaced), so stored saves and new ones read alike: the same
// text, except where the document writer's digits were not the shortest (then the text is shorter
// and reads back to the same float).
TEST(RecordText, NumbersAndTextAreWrittenAsEarlierVersionsWroteThem) {
    using Storyloom::Core::RecordJson::Json;
    using Storyloom::Core::RecordJson::Writer;
    auto earlier = [](float f) {
        char buffer[32];
        auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
        double shortest = 0;
        std::from_chars(buffer, end, shortest);
        Json j = shortest == std::floor(shortest) && std::fabs(shortest) < 1e15
                     ? Json(static_cast<int64_t>(shortest))
                     : Json(shortest);
        return j.dump();
    };
    std::vector<float> numbers = {0.0f,
                                  -0.0f,
                                  1.0f,
                                  -3.0f,
                                  0.1f,
                                  2.5f,
                                  0.0001f,
                                  0.00012345f,
                                  1e-5f,
                                  1.5e-7f,
                                  123456.79f,
                                  16777216.0f,
                                  123456788103168.0f,
                                  1e15f,
                                  3e38f,
                                  -1e20f,
                                  1.17549435e-38f,
                                  1e-45f,
                                  0.3333333f,
                                  100.25f,
                                  1e14f,
                                  9.99999e14f};
    uint32_t bits = 12345u;
    for (int i = 0; i < 20000; ++i) {  // and a spread of bit patterns over the whole finite range
        bits = bits * 1664525u + 1013904223u;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f)) numbers.push_back(f);
    }
    Writer w;
    int shorter = 0;
    for (float f : numbers) {
        const std::string now = w.Clear().Number(f).Text(), before = earlier(f);
        if (now == before) continue;
        ++shorter;
        EXPECT_LT(now.size(), before.size()) << f;
        EXPECT_EQ(Json::parse(now).get<float>(), f) << now;
    }
    EXPECT_LT(shorter, static_cast<int>(numbers.size()) / 100);

    const std::string texts[] = {"",
                                 "plain",
                                 "quote \" and \\ slash",
                                 "tab\tnew\nline\r\b\f",
                                 std::string("nul\0x", 5),
                                 "\x01\x1F\x7F",
                                 "na\xC3\xAFve \xE2\x98\x83 \xF0\x9F\x8E\xB2",
                                 "caf\xC3",
                                 "\xFF ok \x80",
                                 "a\xED\xA0\x80z",
                                 "\xE0\x80\xAF",
                                 "\xF4\x90\x80\x80",
                                 "\xF0\x9F\x8E",
                                 "\xC3\x28",
                                 "\xC0\xAF"};
    for (const std::string& t : texts)
        EXPECT_EQ(w.Clear().String(t).Text(), Json(t).dump(-1, ' ', false, Json::error_handler_t::replace))
            << t;
}

// Records are read in one pass without a document; what a record holds counts as before: elements
// that are not objects and members of unknown names (with all they hold) are skipped, members of
// the wrong kind keep their defaults, members may come in any order, and only text that is not a
// JSON object, or whose "variables" is not an array, is unreadable.
TEST_F(Records, OddRecordsReadAsTheirMembersSay) {
    DesignGlobal(Num("score", 1));
    DesignGlobal(Variable("tint", DT::Color, Engine::Color::Black()));
    DesignGlobal(Variable("skin", DT::Texture2D, Value()));
    auto* globals = GlobalVariablesManager::Instance();
    struct Row {
        std::string record;
        bool readable;
        float score;
        Engine::Color tint;
        bool skinBound;
    };
    const Engine::Color black = Engine::Color::Black();
    const Row rows[] = {
        {R"({"variables":[5,"x",[1,{"name":"score"}],null,{"name":"score","type":2,"varNum":{"value":9}}]})",
         true, 9, black, false},
        {R"({"variables":[{"name":"score","type":2,"varNum":{"value":"9"}}]})", true, 0, black, false},
        {R"({"meta":{"a":[{"b":{}}]},"variables":[{"extra":{"deep":[1,{"x":2}]},"name":"score","type":2,)"
         R"("varNum":{"unit":{"k":[1]},"value":3}}],"after":[{}]})",
         true, 3, black, false},
        {R"({"variables":[{"name":"tint","type":4,"varCol":{"value":{"g":0.5,"x":{"r":9},"a":"NaN"}}}]})",
         true, 1, Engine::Color(1, 0.5f, 1, std::nanf("")), false},
        {R"({"variables":[{"type":7,"varTxt":{"value":"Pictures/Rock"},"varSpr":{"value":{"x":1}},"name":"skin"}]})",
         true, 1, black, true},
        {R"({"variables":[{"name":"score","type":2.0,"varNum":{"value":5}}]})", true, 1, black, false},
        {R"({"variables":[{"name":"score","type":2,"varNum":5}]})", true, 0, black, false},
        {R"({})", true, 1, black, false},
        {R"({"variables":{}})", false, 1, black, false},
        {R"({"variables":null})", false, 1, black, false},
        {R"({"variables":[{"name":"score","type":2,"varNum":{"value":4}})", false, 1, black, false},
        {R"("text")", false, 1, black, false},
        {R"([{"variables":[]}])", false, 1, black, false},
        {"", false, 1, black, false},
    };
    for (const Row& r : rows) {
        globals->ResetData();
        EXPECT_EQ(globals->OnLoad(SaveRecord::FromJson(r.record)), r.readable) << r.record;
        EXPECT_EQ(globals->Get("score")->Get<float>(), r.score) << r.record;
        EXPECT_EQ(ValueText(globals->Get("tint")->Get()), ValueText(r.readable ? r.tint : black)) << r.record;
        EXPECT_EQ(globals->Get("skin")->Get<Engine::Object*>(), r.skinBound ? Asset("Rock").get() : nullptr)
            << r.record;
    }

    // Members this build does not read are said so, by their place in the record, not dropped in silence.
    log.Clear();
    EXPECT_TRUE(globals->OnLoad(SaveRecord::FromJson(rows[2].record)));
    EXPECT_EQ(log.Warnings(),
              std::vector<std::string>{"The saved record of \"variables:global\" has members this "
                                       "build does not read: \"meta\", \"variables[].extra\", "
                                       "\"variables[].varNum.unit\", \"after\"; they are ignored"});
}

namespace {

// Everything a loaded variable holds, every holder and not only the live one; floats by their bits.
std::string Fields(const Saved::Loaded& l) {
    const Variable& v = l.variable;
    auto bits = [](float f) {
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        return std::to_string(b) + " ";
    };
    auto asset = [](const std::shared_ptr<Engine::Asset>& a) {
        return a ? a->ResourcePath() + " " : "none ";
    };
    const Engine::Color& c = v.varCol.value;
    return v.name + "|" + (v.save ? "saved " : "unsaved ") + std::to_string(static_cast<int>(v.type)) + " " +
           std::to_string(v.tags) + " [" + v.varStr.value + "] " + bits(v.varNum.value) +
           (v.varBol.value ? "true " : "false ") + bits(c.r) + bits(c.g) + bits(c.b) + bits(c.a) +
           bits(v.varVc2.value.x) + bits(v.varVc2.value.y) + bits(v.varVc3.value.x) + bits(v.varVc3.value.y) +
           bits(v.varVc3.value.z) + asset(v.varTxt.value) + asset(v.varSpr.value) +
           (l.referenceValid ? "valid" : "not applied");
}

std::vector<std::string> Fields(const std::vector<Saved::Loaded>& loaded) {
    std::vector<std::string> out;
    for (const Saved::Loaded& l : loaded) out.push_back(Fields(l));
    return out;
}

}  // namespace

// Saved records are read without the general parser when they are in the writer's own form, and
// what that reading gives is, holder for holder and bit for bit, what the general reader gives for
// the same record (here handed to it with a space in front, a form only it reads): every type,
// every holder filled, numbers at the ends of the float range and not finite, text with escapes,
// non-ASCII and invalid UTF-8 (replaced on writing), resource paths, tags and the save flag.
TEST_F(Records, WrittenRecordsReadTheSameWithoutTheGeneralParser) {
    const float inf = INFINITY, nan = std::nanf("");
    auto rock = Asset("Rock"), sun = Asset("Sun");
    struct Row {
        const char* name;
        DT type;
        std::string text;
        float number;
        Engine::Color color;
        glm::vec3 vector;
        std::shared_ptr<Engine::Asset> texture, sprite;
        int tags;
        bool save;
    };
    const Row rows[] = {
        {"plain", DT::String, "text of plain", 0.1f, Engine::Color::White(), glm::vec3(0), nullptr, nullptr,
         0, true},
        {"na\xC3\xAFve \xE2\x98\x83 \xF0\x9F\x8E\xB2", DT::String,
         "tab\tnew\nline \"quoted\" back\\slash \x01\x1F/", -0.0f, Engine::Color(0.2f, 0.4f, 0.6f, 0.8f),
         glm::vec3(-1, 2, -3), nullptr, nullptr, 1, true},
        {"bad \xFF name", DT::String, "caf\xC3 \xED\xA0\x80 \xC0\xAF", 1e-45f, Engine::Color::Black(),
         glm::vec3(1e-38f, 3e38f, -3e38f), nullptr, nullptr, 0, true},
        {"far", DT::Number, "", inf, Engine::Color(inf, -inf, nan, 0), glm::vec3(nan, 16777216.0f, 1.5e-7f),
         rock, sun, -1, true},
        {"whole", DT::Number, "", 123456788103168.0f, Engine::Color(1e15f, 1e14f, 9.99999e14f, 100.25f),
         glm::vec3(0.00012345f, -1e20f, 0.3333333f), nullptr, nullptr, INT32_MAX, false},
        {"open", DT::Bool, "", 2.5f, Engine::Color::White(), glm::vec3(0), nullptr, nullptr, INT32_MIN, true},
        {"tint", DT::Color, "", 0, Engine::Color(0.5f, 0.25f, 0, 1), glm::vec3(0), nullptr, nullptr, 0, true},
        {"aim", DT::Vector2, "", 0, Engine::Color::White(), glm::vec3(-0.5f, 1e30f, 0), nullptr, nullptr, 0,
         true},
        {"spot", DT::Vector3, "", 0, Engine::Color::White(), glm::vec3(1, inf, -2.5f), nullptr, nullptr, 0,
         true},
        {"skin", DT::Texture2D, "", 0, Engine::Color::White(), glm::vec3(0), rock, sun, 0, true},
        {"icon", DT::Sprite, "", 0, Engine::Color::White(), glm::vec3(0), nullptr, sun, 0, true},
        {"nothing", DT::Texture2D, "", 0, Engine::Color::White(), glm::vec3(0), nullptr, nullptr, 0, true},
        {"", DT::String, "", 0, Engine::Color::White(), glm::vec3(0), nullptr, nullptr, 0, true},
    };
    std::vector<Variable> variables;
    for (const Row& r : rows) {
        Variable& v = variables.emplace_back(r.name, r.type, Value());
        v.varStr.value = r.text;
        v.varNum.value = r.number;
        v.varBol.value = r.save;
        v.varCol.value = r.color;
        v.varVc2.value = glm::vec2(r.vector);
        v.varVc3.value = r.vector;
        v.varTxt.value = r.texture;
        v.varSpr.value = r.sprite;
        v.tags = r.tags;
        v.save = r.save;
    }
    std::vector<const Variable*> all;
    for (const Variable& v : variables) all.push_back(&v);
    const std::string written = Saved::Write(all);

    std::vector<Saved::Loaded> direct, general;
    ASSERT_TRUE(Saved::ReadWrittenForm(written, direct)) << written;
    EXPECT_FALSE(Saved::ReadWrittenForm(" " + written, general));
    ASSERT_TRUE(Saved::Read(" " + written, general));
    EXPECT_EQ(Fields(direct), Fields(general));
    ASSERT_EQ(direct.size(), std::size(rows));
    for (size_t i = 0; i < direct.size(); ++i) {  // and what went in came out (as the writer wrote it)
        EXPECT_EQ(direct[i].variable.varNum.value == rows[i].number || std::isnan(rows[i].number), true)
            << rows[i].name;
        EXPECT_EQ(direct[i].variable.varTxt.value, rows[i].type == DT::Texture2D ? rows[i].texture : nullptr);
        EXPECT_EQ(direct[i].variable.varSpr.value, rows[i].type == DT::Sprite ? rows[i].sprite : nullptr);
        EXPECT_EQ(direct[i].variable.tags, rows[i].tags);
    }
    EXPECT_EQ(direct[1].variable.varStr.value, rows[1].text);
    EXPECT_EQ(direct[2].variable.name, "bad \xEF\xBF\xBD name");
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{});

    // A record that leaves the writer's form only after a reference says its problems once.
    const std::string gone = R"({"variables":[)" + Rec("skin", 7, R"("varTxt":{"value":"Pictures/Gone"})") +
                             ", " + Rec("other", 2) + "]}";
    EXPECT_FALSE(Saved::ReadWrittenForm(gone, direct));
    EXPECT_TRUE(direct.empty());
    EXPECT_TRUE(Saved::Read(gone, general));
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_TRUE(log.Contains("Variable \"skin\": no asset at \"Pictures/Gone\"")) << log.Warnings()[0];
}

// Text that is not in the writer's form goes to the general reader, which reads it as before, and
// text that is not JSON is refused as before: the reader of the writer's form never takes either.
// Where it does take a text, it reads what the general reader reads.
TEST_F(Records, RecordsOutsideTheWrittenFormReadAsBefore) {
    DesignGlobal(Num("score", 1));
    auto* globals = GlobalVariablesManager::Instance();
    // The written record of "score" with its number, or with the text of its string holder, as given.
    auto score = [](const std::string& number) {
        return R"({"variables":[)" + Rec("score", 2, R"("varNum":{"value":)" + number + "}") + "]}";
    };
    auto withText = [&](const std::string& text) {
        std::string record = score("4");
        const std::string empty = R"("varStr":{"value":"")";
        return record.replace(record.find(empty), empty.size(), R"("varStr":{"value":")" + text + "\"");
    };
    struct Row {
        std::string record;
        bool readable;
        float score;  // after the load
    };
    const std::string plain = score("3");
    const Row rows[] = {
        {plain, true, 3},
        // JSON, other forms: read by the general reader (or read alike).
        {" " + plain, true, 3},
        {plain + "\n", true, 3},
        {"{\"variables\": [" + plain.substr(14), true, 3},
        {score("1E2"), true, 100},
        {score("-0"), true, 0},
        {score("2.50e+1"), true, 25},
        {score("9223372036854775807"), true, 9223372036854775807.0f},
        {score("18446744073709551615"), true, 18446744073709551615.0f},
        {score("1e400"), false, 1},
        {score(R"("NaN")"), true, std::nanf("")},
        {score(R"("7")"), true, 0},
        {score("true"), true, 0},
        {withText("\\u00e9t\\u00E9 \\ud83c\\udfb2"), true, 4},
        {withText("\\u0041\\/"), true, 4},
        {R"({"variables":[)" + Rec("score", 2, R"("varNum":{"value":5})") + "," + Rec("score", 2) + "]}",
         true, 0},
        {R"({"variables":[{"type":2,"name":"score","varNum":{"value":6}}]})", true, 6},
        {R"({"variables":[{"name":"score","type":2}]})", true, 0},
        // Not JSON: refused.
        {score("01"), false, 1},
        {score("1."), false, 1},
        {score(".5"), false, 1},
        {score("-"), false, 1},
        {score("1e"), false, 1},
        {score("+1"), false, 1},
        {score("0x10"), false, 1},
        {score("tru"), false, 1},
        {withText("raw \x01 control"), false, 1},
        {withText("bad \xFF byte"), false, 1},
        {withText("cut \xC3"), false, 1},
        {withText("overlong \xC0\xAF"), false, 1},
        {withText("surrogate \xED\xA0\x80"), false, 1},
        {withText("beyond \xF4\x90\x80\x80"), false, 1},
        {withText("escape \\x"), false, 1},
        {withText("short \\u12"), false, 1},
        {withText("lone \\ud800"), false, 1},
        {withText("quote escaped \\"), false, 1},
        {plain.substr(0, plain.size() - 1), false, 1},
        {plain.substr(0, plain.size() - 2), false, 1},
        {plain + "x", false, 1},
        {plain + "}", false, 1},
        {R"({"variables":[)" + Rec("score", 2) + ",]}", false, 1},
    };
    for (const Row& r : rows) {
        globals->ResetData();
        std::vector<Saved::Loaded> direct, general;
        if (Saved::ReadWrittenForm(r.record, direct)) {
            ASSERT_TRUE(r.readable) << r.record;
            ASSERT_TRUE(Saved::Read(" " + r.record, general)) << r.record;
            EXPECT_EQ(Fields(direct), Fields(general)) << r.record;
        }
        EXPECT_EQ(globals->OnLoad(SaveRecord::FromJson(r.record)), r.readable) << r.record;
        const float now = globals->Get("score")->Get<float>();
        EXPECT_TRUE(now == r.score || (std::isnan(now) && std::isnan(r.score))) << r.record << ": " << now;
    }
}

// A record the store cannot read is reported by its key and its saveable is reset to its design;
// the other records of the profile load.
TEST_F(Records, AnUnreadableRecordIsReportedByKeyAndTheRestLoads) {
    DesignGlobal(Num("score", 1));
    DesignGlobal(Str("name", "Ada"));
    auto* chest = Make("Chest");
    AddStore(chest, {Num("gold", 1)}, "chest-1");
    RunFrames(1);
    VariablesManager::SetGlobal("score", 5);
    VariablesManager::SetLocal(chest, "gold", 40, false);
    SaveNow(1);
    std::string global = store->GetString("gamedata:01:variables:global", "");
    const size_t at = global.find("Ada");
    ASSERT_NE(at, std::string::npos) << global;
    global.replace(at, 3, "A\xFF");  // one byte that is not UTF-8
    ASSERT_TRUE(store->SetString("gamedata:01:variables:global", global));

    VariablesManager::SetGlobal("score", 7);
    VariablesManager::SetGlobal("name", "Bea");
    VariablesManager::SetLocal(chest, "gold", 2, false);
    log.Clear();
    LoadNow(1);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "The saved record \"gamedata:01:variables:global\" cannot be read as "
                                "Storyloom.Variables.DatabaseVariables.Container; that object was reset "
                                "to its initial state"});
    EXPECT_EQ(VariablesManager::GetGlobal("score"), Value(1.0f));
    EXPECT_EQ(VariablesManager::GetGlobal("name"), Value("Ada"));
    EXPECT_EQ(VariablesManager::GetLocal(chest, "gold", false), Value(40.0f));
}

// A record as stored saves hold it (this text was saved by an earlier build; the last variable in
// the form of records from before references were saved by path, 0 for none) loads as it says,
// read without the general parser.
TEST_F(Records, AStoredRecordLoadsAsItWasSaved) {
    const std::string holders =
        R"("varBol":{"value":false},"varCol":{"value":{"r":1,"g":1,"b":1,"a":1}},"varVc2":{"value":{"x":0,"y":0}},)"
        R"("varVc3":{"value":{"x":0,"y":0,"z":0}},"varTxt":{"value":null},"varSpr":{"value":null},"varObj":{"value":0}})";
    const std::string stored =
        R"({"variables":[{"name":"title","save":true,"type":1,"tags":0,"varStr":{"value":"The \"Old\" Mill\nété"},)"
        R"("varNum":{"value":0},)" +
        holders +
        R"(,{"name":"visits","save":true,"type":2,"tags":0,"varStr":{"value":""},"varNum":{"value":12},)" +
        holders +
        R"(,{"name":"speed","save":true,"type":2,"tags":0,"varStr":{"value":""},"varNum":{"value":0.1},)" +
        holders +
        R"(,{"name":"far","save":true,"type":2,"tags":0,"varStr":{"value":""},"varNum":{"value":"Infinity"},)" +
        holders +
        R"(,{"name":"lit","save":true,"type":3,"tags":0,"varStr":{"value":""},"varNum":{"value":0},)"
        R"("varBol":{"value":true},"varCol":{"value":{"r":1,"g":1,"b":1,"a":1}},"varVc2":{"value":{"x":0,"y":0}},)"
        R"("varVc3":{"value":{"x":0,"y":0,"z":0}},"varTxt":{"value":null},"varSpr":{"value":null},"varObj":{"value":0}})"
        R"(,{"name":"tint","save":true,"type":4,"tags":0,"varStr":{"value":""},"varNum":{"value":0},)"
        R"("varBol":{"value":false},"varCol":{"value":{"r":0.5,"g":0.25,"b":1.5e-07,"a":1}},)"
        R"("varVc2":{"value":{"x":0,"y":0}},"varVc3":{"value":{"x":0,"y":0,"z":0}},"varTxt":{"value":null},)"
        R"("varSpr":{"value":null},"varObj":{"value":0}})"
        R"(,{"name":"aim","save":true,"type":5,"tags":0,"varStr":{"value":""},"varNum":{"value":0},)"
        R"("varBol":{"value":false},"varCol":{"value":{"r":1,"g":1,"b":1,"a":1}},"varVc2":{"value":{"x":-3,"y":1e+20}},)"
        R"("varVc3":{"value":{"x":0,"y":0,"z":0}},"varTxt":{"value":null},"varSpr":{"value":null},"varObj":{"value":0}})"
        R"(,{"name":"spot","save":true,"type":6,"tags":0,"varStr":{"value":""},"varNum":{"value":0},)"
        R"("varBol":{"value":false},"varCol":{"value":{"r":1,"g":1,"b":1,"a":1}},"varVc2":{"value":{"x":0,"y":0}},)"
        R"("varVc3":{"value":{"x":1.25,"y":0,"z":123456.79}},"varTxt":{"value":null},"varSpr":{"value":null},)"
        R"("varObj":{"value":0}})"
        R"(,{"name":"skin","save":true,"type":7,"tags":0,"varStr":{"value":""},"varNum":{"value":0},)"
        R"("varBol":{"value":false},"varCol":{"value":{"r":1,"g":1,"b":1,"a":1}},"varVc2":{"value":{"x":0,"y":0}},)"
        R"("varVc3":{"value":{"x":0,"y":0,"z":0}},"varTxt":{"value":"Pictures/Rock"},"varSpr":{"value":null},)"
        R"("varObj":{"value":0}})"
        R"(,{"name":"icon","save":true,"type":8,"tags":0,"varStr":{"value":""},"varNum":{"value":0},)"
        R"("varBol":{"value":false},"varCol":{"value":{"r":1,"g":1,"b":1,"a":1}},"varVc2":{"value":{"x":0,"y":0}},)"
        R"("varVc3":{"value":{"x":0,"y":0,"z":0}},"varTxt":{"value":null},"varSpr":{"value":"Pictures/Sun"},)"
        R"("varObj":{"value":0}})"
        R"(,{"name":"old","save":true,"type":7,"tags":0,"varStr":{"value":""},"varNum":{"value":0},)"
        R"("varBol":{"value":false},"varCol":{"value":{"r":1,"g":1,"b":1,"a":1}},"varVc2":{"value":{"x":0,"y":0}},)"
        R"("varVc3":{"value":{"x":0,"y":0,"z":0}},"varTxt":{"value":0},"varSpr":{"value":0},"varObj":{"value":0}}]})";
    auto rock = Asset("Rock"), sun = Asset("Sun");
    struct Row {
        const char* name;
        DT type;
        Value designed, stored;
    };
    const Row rows[] = {
        {"title", DT::String, "New", "The \"Old\" Mill\n\xC3\xA9t\xC3\xA9"},
        {"visits", DT::Number, 1, 12},
        {"speed", DT::Number, 1, 0.1f},
        {"far", DT::Number, 1, INFINITY},
        {"lit", DT::Bool, false, true},
        {"tint", DT::Color, Engine::Color::Black(), Engine::Color(0.5f, 0.25f, 1.5e-7f, 1)},
        {"aim", DT::Vector2, glm::vec2(0), glm::vec2(-3, 1e20f)},
        {"spot", DT::Vector3, glm::vec3(0), glm::vec3(1.25f, 0, 123456.79f)},
        {"skin", DT::Texture2D, Value(), Texture(rock)},
        {"icon", DT::Sprite, Value(), Value::Sprite(Engine::Ref<Engine::Object>(sun.get()))},
        {"old", DT::Texture2D, Texture(sun), Value()},
    };
    for (const Row& r : rows) DesignGlobal(Variable(r.name, r.type, r.designed));
    std::vector<Saved::Loaded> direct;
    EXPECT_TRUE(Saved::ReadWrittenForm(stored, direct));
    ASSERT_TRUE(store->SetString("gamedata:01:variables:global", stored));
    GlobalVariablesManager::Instance();
    LoadNow(1);
    for (const Row& r : rows)
        EXPECT_EQ(ValueText(VariablesManager::GetGlobal(r.name)), ValueText(r.stored)) << r.name;
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{});
    EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

// Whatever one or two bytes of a written record are changed to, the reader of the writer's form
// either leaves the text to the general reader or reads exactly what the general reader reads:
// it never takes text the general reader refuses.
TEST_F(Records, AChangedWrittenRecordIsReadAsTheGeneralReaderReadsIt) {
    std::vector<Variable> variables = {
        Variable("score", DT::Number, 0.5f), Variable("name", DT::String, "Ada"),
        Variable("tint", DT::Color, Engine::Color(0.25f, 1, 0, 1)),
        Variable("skin", DT::Texture2D, Texture(Asset("Rock"))), Variable("far", DT::Number, INFINITY)};
    variables[1].tags = 12;
    std::vector<const Variable*> all;
    for (const Variable& v : variables) all.push_back(&v);
    const std::string written = Saved::Write(all);
    const std::string bytes = "0123456789-+.eE\"\\/u{}[],: \t\x01\x7F\x80\xBF\xC3\xE2\xED\xF0\xFFntrfalsN";
    uint32_t seed = 2026u;
    auto next = [&](size_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<size_t>(seed >> 8) % bound;
    };
    int taken = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string text = written;
        for (int k = 0, changes = 1 + static_cast<int>(next(2)); k < changes; ++k) {
            const size_t at = next(text.size());
            switch (next(3)) {
                case 0:
                    text[at] = bytes[next(bytes.size())];
                    break;
                case 1:
                    text.insert(at, 1, bytes[next(bytes.size())]);
                    break;
                default:
                    text.erase(at, 1);
                    break;
            }
        }
        std::vector<Saved::Loaded> direct, general;
        if (!Saved::ReadWrittenForm(text, direct)) continue;
        ++taken;
        ASSERT_TRUE(Saved::Read(" " + text, general)) << text;
        ASSERT_EQ(Fields(direct), Fields(general)) << text;
    }
    EXPECT_GT(taken, 200);  // changed values and names the writer's form still holds
}
