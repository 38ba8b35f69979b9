// What the registry knows about a field beyond its type: whether it is designer data or run-time
// state, and the unit and range a designer's number must keep. Scene files are read through the
// real loader, so the messages are the ones `storyloom validate` prints.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/assets/SceneLoader.h"
#include "platform/assets/SceneWriter.h"
#include "platform/reflect/JsonFields.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Engine;

// A lantern burns for `burnTime` seconds with one to four wicks; `isLit` and `litSince` are what
// it does while the game runs.
class Lantern : public Component {
public:
    float burnTime = 10.0f;
    int wicks = 1;
    float brightness = 1.0f;
    glm::vec3 offset{0.0f};
    bool isLit = false;
    float litSince = -1.0f;
};

const TypeRegistrar<Lantern, Component> kLantern("Test.Lantern", [](auto& t) {
    t.Field("burnTime", &Lantern::burnTime).Unit("seconds").Min(0);
    t.Field("wicks", &Lantern::wicks).Range(1, 4);
    t.Field("brightness", &Lantern::brightness);
    t.Field("offset", &Lantern::offset);
    t.State("isLit", &Lantern::isLit);
    t.State("litSince", &Lantern::litSince);
});

class FieldMetadata : public Testing::TestWorld {
protected:
    // The problems of loading the objects (the reason, when nothing loads, among them).
    Problems Load(const std::string& objectJson) {
        Scene& scene = world->CreateScene("Level " + std::to_string(++scenes_));
        Problems problems;
        (void)SceneLoader().LoadText(*world, scene, R"({"objects": [)" + objectJson + "]}", "bad.json", problems);
        return problems;
    }
    // Object "A" with one lantern whose fields are `fields`.
    Problems LoadLantern(const std::string& fields) {
        return Load(R"({"name": "A", "components": [{"type": "Test.Lantern", "fields": {)" + fields + "}}]}");
    }
    Lantern* Loaded() { return world->Find("A") ? world->Find("A")->GetComponent<Lantern>() : nullptr; }

private:
    int scenes_ = 0;
};

TEST_F(FieldMetadata, RunTimeStateIsNotADesignerFieldButIsKnownByName) {
    const TypeInfo& lantern = *TypeRegistry::Find<Lantern>();
    std::vector<std::string> names;
    for (size_t i = 0; i < lantern.FieldCount(); ++i) names.push_back(lantern.FieldAt(i).name);
    EXPECT_EQ(names, (std::vector<std::string>{"burnTime", "wicks", "brightness", "offset"}));
    EXPECT_EQ(TypeRegistry::DefaultValues(lantern), (std::vector<std::string>{"10", "1", "1", "[0,0,0]"}));
    EXPECT_EQ(lantern.FindField("isLit"), -1);
    ASSERT_NE(lantern.FindStateField("isLit"), nullptr);
    EXPECT_EQ(lantern.FindStateField("isLit")->usage, FieldUsage::State);
    EXPECT_EQ(lantern.FindStateField("burnTime"), nullptr);
}

TEST_F(FieldMetadata, RunTimeStateIsNeitherWrittenNorCopied) {
    const TypeInfo& lantern = *TypeRegistry::Find<Lantern>();
    Lantern lit;
    lit.isLit = true;
    lit.litSince = 3.0f;
    lit.burnTime = 4.0f;

    Json written;
    WriteFields(lantern, &lit, written, nullptr);
    EXPECT_EQ(written.dump(), R"({"burnTime":4,"wicks":1,"brightness":1,"offset":[0,0,0]})");

    // The scene writer writes the same, and what it writes loads back without a problem.
    auto* object = world->CreateObject("A");
    auto* burning = object->AddComponent<Lantern>();
    burning->isLit = true;
    burning->burnTime = 4.0f;
    Problems writing;
    Result<std::string> scene = SceneWriter::Write({object}, writing);
    ASSERT_TRUE(scene) << scene.Error();
    EXPECT_TRUE(writing.empty());
    const std::string& text = *scene;
    EXPECT_EQ(text.find("isLit"), std::string::npos) << text;
    EXPECT_NE(text.find("burnTime"), std::string::npos) << text;
    world->DestroyImmediate(object);
    Scene& again = world->CreateScene("Again");
    Problems loading;
    EXPECT_TRUE(SceneLoader().LoadText(*world, again, text, "written.json", loading) && loading.empty());
    ASSERT_NE(Loaded(), nullptr);
    EXPECT_EQ(Loaded()->burnTime, 4.0f);
    EXPECT_FALSE(Loaded()->isLit);

    Lantern copy;
    CopyFields(lantern, &copy, &lit);
    EXPECT_EQ(copy.burnTime, 4.0f);
    EXPECT_FALSE(copy.isLit);  // a copy starts as new: it is not burning because the original is
    EXPECT_EQ(copy.litSince, -1.0f);
}

TEST_F(FieldMetadata, HintsDescribeTheirUnitAndRange) {
    struct Case {
        FieldHints hints;
        const char* text;
    };
    const Case cases[] = {
        {{"seconds", 0.0, std::nullopt}, "at least 0 seconds"},
        {{"", std::nullopt, 1.5}, "at most 1.5"},
        {{"degrees", 0.0, 180.0}, "from 0 to 180 degrees"},
        {{"kg", std::nullopt, std::nullopt}, "kg"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hints.Describe(), c.text);
}

// Each bad value gives one message naming file, object and field, and the field keeps what it had;
// values that fit load as written.
TEST_F(FieldMetadata, AFileIsToldWhatItCannotSetAndWhatDoesNotFit) {
    struct Case {
        const char* fields;
        const char* problem;  // empty: none
        float burnTime;
        int wicks;
        float brightness;
        float offsetY;
    };
    const Case cases[] = {
        {R"("burnTime": 0, "wicks": 4)", "", 0.0f, 4, 1.0f, 0.0f},
        {R"("burnTime": -1)",
         "bad.json: A: Test.Lantern.burnTime: the value -1 is out of range (at least 0 seconds); the field "
         "keeps its "
         "default",
         10.0f, 1, 1.0f, 0.0f},
        {R"("wicks": 5)",
         "bad.json: A: Test.Lantern.wicks: the value 5 is out of range (from 1 to 4); the field keeps its "
         "default",
         10.0f, 1, 1.0f, 0.0f},
        {R"("isLit": true)",
         "bad.json: A: Test.Lantern.isLit: run-time state of Test.Lantern, set while the game runs; a file "
         "cannot set it "
         "(skipped)",
         10.0f, 1, 1.0f, 0.0f},
        // Integers beyond the int range, unsigned ones included, never wrap around.
        {R"("wicks": 18446744073709551615)",
         "bad.json: A: Test.Lantern.wicks: the number 18446744073709551615 is out of the int range", 10.0f, 1,
         1.0f, 0.0f},
        {R"("wicks": 9223372036854775808)",
         "bad.json: A: Test.Lantern.wicks: the number 9223372036854775808 is out of the int range", 10.0f, 1,
         1.0f, 0.0f},
        {R"("wicks": -2147483649)",
         "bad.json: A: Test.Lantern.wicks: the number -2147483649 is out of the int range", 10.0f, 1, 1.0f,
         0.0f},
        {R"("wicks": 1e20)", "bad.json: A: Test.Lantern.wicks: the number 1e+20 is out of the int range",
         10.0f, 1, 1.0f, 0.0f},
        // Numbers a float cannot hold are refused, not turned into infinity.
        {R"("brightness": 1e300)",
         "bad.json: A: Test.Lantern.brightness: the number 1e+300 does not fit a float (the largest is about "
         "3.4e38)",
         10.0f, 1, 1.0f, 0.0f},
        {R"("burnTime": 1e300)",
         "bad.json: A: Test.Lantern.burnTime: the number 1e+300 does not fit a float (the largest is about "
         "3.4e38)",
         10.0f, 1, 1.0f, 0.0f},
        {R"("offset": [0, -1e39, 0])",
         "bad.json: A: Test.Lantern.offset[1]: the number -1e+39 does not fit a float (the largest is about "
         "3.4e38)",
         10.0f, 1, 1.0f, 0.0f},
        {R"("offset": [0, 3e38, 0], "brightness": 1e-50)", "", 10.0f, 1, 0.0f, 3e38f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Problems r = LoadLantern(c.fields);
        if (*c.problem) {
            ASSERT_EQ(r.size(), 1u) << (r.empty() ? "" : r[1]);
            EXPECT_EQ(r[0], c.problem);
        } else {
            EXPECT_TRUE(r.empty()) << r[0];
        }
        Lantern* lantern = Loaded();
        ASSERT_NE(lantern, nullptr);
        EXPECT_EQ(lantern->burnTime, c.burnTime);
        EXPECT_EQ(lantern->wicks, c.wicks);
        EXPECT_EQ(lantern->brightness, c.brightness);
        EXPECT_EQ(lantern->offset.y, c.offsetY);
        EXPECT_FALSE(lantern->isLit);
        world->DestroyImmediate(lantern->GetSceneObject());
    }
}

TEST_F(FieldMetadata, ATransformOutOfTheFloatRangeIsRefusedAndTheObjectStaysWhereItWas) {
    Problems r = Load(R"({"name": "A", "transform": {"position": [1e39, 0, 0], "scale": [2, 2, 2]}})");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0],
              "bad.json: A: transform.position[0]: the number 1e+39 does not fit a float (the largest is "
              "about 3.4e38)");
    SceneObject* a = world->Find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(a->GetTransform().LocalScale(), glm::vec3(2.0f));
}

}  // namespace
