// Quality levels: names from the resources' settings file, the level in force kept by the World,
// and every change traced.
#include <gtest/gtest.h>

#include "RenderFiles.h"
#include "platform/render/QualitySettings.h"

namespace {

using namespace Engine;

class Quality : public RenderTest::Files {};

struct SettingsCase {
    const char* file;  // null: no settings file
    std::vector<std::string> names;
    int level;
};

// Adds the case parameter to the resources fixture, so each case gets its own World and its own
// temporary folder and no settings file carries over.
class QualityFile : public RenderTest::Files, public testing::WithParamInterface<SettingsCase> {};

TEST_P(QualityFile, LevelsComeFromTheSettingsFileOrTheDefaults) {
    const SettingsCase& c = GetParam();
    // Written before the first QualityLevel::Of on this World, so the names and the level read
    // below can come from the file.
    if (c.file) WriteResource("QualitySettings", c.file);
    QualityLevel& quality = QualityLevel::Of(*world);
    EXPECT_EQ(quality.Names(), c.names);
    EXPECT_EQ(quality.Get(), c.level);
}

// Without a file, with an empty name list or with an asset of another type, the three default
// names apply at level 2, the last of them. A default level beyond the list is brought into range:
// with the single name "One", 4 becomes 0, the one index there is.
INSTANTIATE_TEST_SUITE_P(
    Files, QualityFile,
    testing::Values(
        SettingsCase{nullptr, {"Low", "Medium", "High"}, 2},
        SettingsCase{
            R"({"type": "Engine.QualitySettings", "fields": {"names": ["Fast", "Fine"], "defaultLevel": 0}})",
            {"Fast", "Fine"},
            0},
        SettingsCase{
            R"({"type": "Engine.QualitySettings", "fields": {"names": []}})", {"Low", "Medium", "High"}, 2},
        SettingsCase{R"({"type": "Engine.QualitySettings", "fields": {"names": ["One"], "defaultLevel": 4}})",
                     {"One"},
                     0},
        SettingsCase{R"({"type": "Engine.Texture2D", "fields": {}})", {"Low", "Medium", "High"}, 2}));

TEST_F(Quality, ChangesAreTracedAndLevelsThatDoNotExistAreRefused) {
    // Starting at level 1 of 0 to 2 makes the later Set(2, false) a real change, which a start at
    // 2 would not.
    WriteResource(
        "QualitySettings",
        R"({"type": "Engine.QualitySettings", "fields": {"names": ["Fast", "Good", "Fine"], "defaultLevel": 1}})");
    std::vector<TraceEvent> events;
    // The sink is in place before the first Of, so the count of one event below also shows that
    // reading the settings traces nothing.
    world->GetTrace().SetSink([&events](const TraceEvent& e) { events.push_back(e); });
    QualityLevel& quality = QualityLevel::Of(*world);
    EXPECT_TRUE(quality.Set(2, false));
    EXPECT_EQ(quality.Name(), "Fine");
    EXPECT_TRUE(quality.Set(2));  // the same level again: no change to trace
    // The nearest values outside 0 to 2, one on each side.
    for (int bad : {-1, 3}) EXPECT_FALSE(quality.Set(bad));
    EXPECT_EQ(quality.Get(), 2);
    EXPECT_EQ(&QualityLevel::Of(*world), &quality);
    // Four Set calls leave one event. The size is asserted, not just expected, because indexing an
    // empty vector below would be undefined.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, "quality.changed");
    ASSERT_EQ(events[0].fields.size(), 3u);
    EXPECT_EQ(events[0].fields[0].second, Value(2));
    EXPECT_EQ(events[0].fields[1].second, Value("Fine"));
    // The second argument of the Set call that made the change.
    EXPECT_EQ(events[0].fields[2].second, Value(false));
    EXPECT_EQ(
        log.Warnings(),
        (std::vector<std::string>{
            "SetQualityLevel: level -1 is not one of the 3 quality levels (0 to 2); the level stays Fine",
            "SetQualityLevel: level 3 is not one of the 3 quality levels (0 to 2); the level stays Fine"}));
}

}  // namespace
