#include <gtest/gtest.h>

#include "VariablesFixture.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/SaveLoadManager.h"

using namespace Storyloom::Variables;
using Engine::Value;
using Storyloom::Core::SaveLoadManager;
using Storyloom::Core::SaveRecord;
using Testing::DT;
using Testing::Num;
using Testing::Str;

namespace {

// The record of one variable as saved games hold it, with the holders' defaults except `live`.
std::string Rec(const std::string& name, int type, const std::string& live = "", int tags = 0, bool save = true) {
    std::string holders[9] = {R"("varStr":{"value":""})",
                              R"("varNum":{"value":0})",
                              R"("varBol":{"value":false})",
                              R"("varCol":{"value":{"r":1,"g":1,"b":1,"a":1}})",
                              R"("varVc2":{"value":{"x":0,"y":0}})",
                              R"("varVc3":{"value":{"x":0,"y":0,"z":0}})",
                              R"("varTxt":{"value":0})",
                              R"("varSpr":{"value":0})",
                              R"("varObj":{"value":0})"};
    if (type >= 1 && type <= 9 && !live.empty()) holders[type - 1] = live;
    std::string out = R"({"name":")" + name + R"(","save":)" + (save ? "true" : "false") +
                      R"(,"type":)" + std::to_string(type) + R"(,"tags":)" + std::to_string(tags);
    for (auto& h : holders) out += "," + h;
    return out + "}";
}

class Records : public Testing::VariablesWorld {
protected:
    Records() : store(std::make_shared<Engine::MemoryKeyValueStore>()) {
        Storyloom::Core::DataProviderDefault::SetStore(*world, store);
    }
    void LoadNow(int profile) {
        SaveLoadManager::Instance()->Load(profile);
        for (int i = 0; i < 20 && SaveLoadManager::IsLoading(); ++i) RunFrames(1);
        ASSERT_FALSE(SaveLoadManager::IsLoading());
    }
    std::shared_ptr<Engine::MemoryKeyValueStore> store;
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
    auto* locals = AddStore(chest, {Variable("open", DT::Bool, true), Variable("at", DT::Vector3, glm::vec3(1, 2, 3))},
                            "chest-1");
    EXPECT_EQ(locals->GetUniqueName(), "variables:local:chest-1");
    EXPECT_EQ(locals->GetSaveData().Json(),
              R"({"variables":[)" + Rec("open", 3, R"("varBol":{"value":true})") + "," +
                  Rec("at", 6, R"("varVc3":{"value":{"x":1,"y":2,"z":3}})") + "]}");

    auto* list = AddList(Make("Path"), DT::Vector2, {Variable("p0", DT::Vector2, glm::vec2(0.1f, 2))}, "path-1");
    EXPECT_EQ(list->GetUniqueName(), "variables:list:path-1");
    EXPECT_EQ(list->GetSaveData().Json(), R"({"variables":[)" + Rec("p0", 5, R"("varVc2":{"value":{"x":0.1,"y":2}})") + "]}");
    list->save = false;
    EXPECT_EQ(list->GetSaveData().Json(), R"({"variables":[]})");
    auto* objects = AddList(Make("Targets"), DT::SceneObject, {Variable("o", DT::SceneObject, Value())});
    EXPECT_EQ(objects->GetSaveData().Json(), R"({"variables":[]})");  // scene objects never save
}

// Through the save manager: every saveable type comes back as saved, with one change event per
// restored variable; the scene-object variable keeps its current value.
TEST_F(Records, RoundTripRestoresEverySaveableType) {
    auto texture = std::make_shared<Engine::Asset>(), texture2 = std::make_shared<Engine::Asset>();
    auto sprite = std::make_shared<Engine::Asset>();
    auto tex = [](auto& a) { return Value::Texture(Engine::Ref<Engine::Object>(a.get())); };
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
        VariablesManager::events().SetOnChangeGlobal([&](const std::string& n) { heard.push_back(n); }, r.name);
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

    std::string text = R"({"variables":[)" + Rec("score", 2, R"("varNum":{"value":42})", 0, false) + "," +
                       Rec("secret", 2, R"("varNum":{"value":42})") + "," + Rec("ghost", 2) + "," +
                       Rec("skin", 7, R"("varTxt":{"value":)" + std::to_string(notAnAsset->GetInstanceID()) + "}") +
                       "]}";
    EXPECT_TRUE(globals->OnLoad(SaveRecord::FromJson(text)));
    Variable* score = globals->Get("score");
    EXPECT_EQ(score->Get<float>(), 42.0f);
    EXPECT_TRUE(score->save);  // the design's flag and tags
    EXPECT_EQ(score->tags, 3);
    EXPECT_EQ(globals->Get("secret")->Get<float>(), 1.0f);  // not saved: not loaded
    EXPECT_EQ(globals->Get("skin")->Get<Engine::Object*>(), keep.get());  // an unrelated object is refused

    // Another type under the same name, an unknown type number, and text that is not a record.
    EXPECT_TRUE(globals->OnLoad(SaveRecord::FromJson(R"({"variables":[)" + Rec("score", 1, R"("varStr":{"value":"x"})") +
                                                     "," + Rec("score", 77) + "]}")));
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
                               Rec("y", 1, R"("varStr":{"value":"n2"})") + "," + Rec("z", 1, R"("varStr":{"value":"n3"})") +
                               "]}";
    EXPECT_TRUE(list->OnLoad(SaveRecord::FromJson(record)));
    EXPECT_EQ(calls, (std::vector<std::string>{"0:old1>null", "0:old2>null", "0:null>n1", "1:null>n2", "2:null>n3"}));
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Get(2)->Get<std::string>(), "n3");

    list->save = false;
    EXPECT_TRUE(list->OnLoad(SaveRecord::FromJson(R"({"variables":[]})")));
    EXPECT_EQ(list->Count(), 3);
    auto* objects = AddList(Make("Targets"), DT::SceneObject, {Variable("o", DT::SceneObject, Value())});
    EXPECT_TRUE(objects->OnLoad(SaveRecord::FromJson(R"({"variables":[]})")));
    EXPECT_EQ(objects->Count(), 1);
}
