// Scene-wide settings from a scene file's "settings" object: a good value lands on the scene, a
// bad one keeps the default with a message naming the file and the setting.
#include <gtest/gtest.h>

#include "platform/assets/SceneLoader.h"
#include "platform/scene/Scene.h"
#include "support/world/TestWorld.h"

namespace {

using namespace Engine;

// Adds nothing to the base fixture; it gives these tests their own suite name and a world.
class SceneSettings : public Testing::TestWorld {};

// Runs each settings value through a complete scene file without objects, so the only possible
// problem is the one about the setting.
TEST_F(SceneSettings, KillHeightIsReadOrReportedAndKeepsItsDefault) {
    struct Case {
        const char* settings;
        float killHeight;
        const char* problem;  // empty: none
    };
    // 1e300 fits into a double but not into a float, which ends near 3.4e38, so it counts as not
    // finite here and the default stays.
    const Case cases[] = {
        {R"({"killHeight": -25.5})", -25.5f, ""},
        {R"({"killHeight": 3})", 3.0f, ""},
        {R"({"killHeight": "deep"})", Scene::kDefaultKillHeight,
         "level.json: settings: killHeight: a finite height in metres, not the string \"deep\""},
        {R"({"killHeight": 1e300})", Scene::kDefaultKillHeight,
         "level.json: settings: killHeight: a finite height in metres, not 1e+300"},
        {R"({"gravity": 3})", Scene::kDefaultKillHeight,
         "level.json: settings: gravity: unknown scene setting (skipped)"},
        {R"([1])", Scene::kDefaultKillHeight,
         "level.json: settings: an object of scene settings, not an array"},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so a height read earlier cannot pass for the default.
        Scene& scene = world->CreateScene("Level");
        const std::string text =
            std::string(R"({"format": 1, "settings": )") + c.settings + R"(, "objects": []})";
        Problems problems;
        // A bad setting does not fail the load: the result is good in every case and only the
        // problem list differs.
        EXPECT_TRUE(SceneLoader().LoadText(*world, scene, text, "level.json", problems)) << c.settings;
        EXPECT_EQ(scene.killHeight, c.killHeight) << c.settings;
        // Looks at the first character, which is the terminator when the text is empty.
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1u) << c.settings;
            EXPECT_EQ(problems[0], c.problem);
        } else {
            EXPECT_TRUE(problems.empty()) << c.settings << ": " << testing::PrintToString(problems);
        }
    }
}

}  // namespace
