// Textures and sprites load from data asset files; lights load from scene files.
#include <gtest/gtest.h>

#include "RenderFiles.h"
#include "platform/render/Light.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

namespace {

using namespace Engine;

// The base supplies the resource files, the resource cache and the world. Each test writes its
// files first and then loads them by resource path.
class ImagesAndLights : public RenderTest::Files {};

// A sprite names its texture by resource path: it gets the one cached texture, the same object
// every other user of that path sees.
TEST_F(ImagesAndLights, SpritesShareTheTextureTheyAreCutFrom) {
    WriteResource("Pictures/Wall",
                  R"({"type": "Engine.Texture2D", "fields": {"width": 256, "height": 128}})");
    WriteResource("Pictures/Brick", R"({"type": "Engine.Sprite", "fields": {"texture": "Pictures/Wall",
        "rect": {"x": 64, "y": 0, "width": 64, "height": 32}, "pivot": [0, 1], "pixelsPerUnit": 32}})");
    auto brick = resources->Load<Sprite>("Pictures/Brick");
    ASSERT_TRUE(brick);
    // Loaded after the sprite, so the texture is already there through the sprite's reference, and
    // this load must find that one instead of making a second.
    auto wall = resources->Load<Texture2D>("Pictures/Wall");
    ASSERT_TRUE(wall);
    EXPECT_EQ(brick->texture, wall);
    // The file gives no name; the asset takes the last part of its resource path.
    EXPECT_EQ(wall->name, "Wall");
    EXPECT_EQ(wall->size(), glm::vec2(256, 128));
    EXPECT_EQ(brick->rect, Rect(64, 0, 64, 32));
    EXPECT_EQ(brick->pivot, glm::vec2(0, 1));
    EXPECT_EQ(brick->pixelsPerUnit, 32.0f);
}

// What a designer gets wrong in an image file is named, and the rest of the file still loads.
TEST_F(ImagesAndLights, BadImageFilesSayWhatIsWrong) {
    // A valid sprite, there to be named where a texture is expected: the first case must fail on
    // the type of the resource, not on its absence.
    WriteResource("Pictures/Icon", R"({"type": "Engine.Sprite", "fields": {}})");
    struct Case {
        const char* file;
        const char* problem;
    };
    // `problem` is only a part of the message to look for. Both sprite cases also set
    // `pixelsPerUnit` to 50, a good value that must survive the bad one beside it.
    const Case cases[] = {
        {R"({"type": "Engine.Sprite", "fields": {"texture": "Pictures/Icon", "pixelsPerUnit": 50}})",
         "the resource \"Pictures/Icon\" is not a Engine.Texture2D"},
        {R"({"type": "Engine.Sprite", "fields": {"texture": "Pictures/Nowhere", "pixelsPerUnit": 50}})",
         "missing resource \"Pictures/Nowhere\""},
        {R"({"type": "Engine.Texture2D", "fields": {"width": -4, "height": 8}})", "width"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets a path of its own, Case0 to Case2, because resources are cached by path
        // and a reused one could bring back an earlier asset.
        const std::string path = "Pictures/Case" + std::to_string(n++);
        WriteResource(path, c.file);
        Problems problems;
        auto asset = resources->LoadWithProblems(path, problems);
        ASSERT_TRUE(asset);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        // Null for the texture case, which therefore checks only the message about its width.
        if (auto* sprite = dynamic_cast<Sprite*>(asset->get())) {
            EXPECT_FALSE(sprite->texture);
            EXPECT_EQ(sprite->pixelsPerUnit, 50.0f);
        }
    }
}

TEST_F(ImagesAndLights, LightsLoadFromSceneFiles) {
    // Lamp sets every value the test reads, Plain has no fields at all and shows the defaults, and
    // Broken has a range below what a light accepts. Only Broken may cause a problem.
    auto problems = LoadScene(R"({"objects": [
        {"name": "Lamp", "components": [{"type": "Engine.Light",
            "fields": {"range": 4, "intensity": 2.5, "color": [1, 0.5, 0, 1]}}]},
        {"name": "Plain", "components": [{"type": "Engine.Light"}]},
        {"name": "Broken", "components": [{"type": "Engine.Light", "fields": {"range": -1}}]}]})");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Broken"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("range"), std::string::npos) << problems[0];
    Light* lamp = world->Find("Lamp")->GetComponent<Light>();
    EXPECT_EQ(lamp->range, 4.0f);
    EXPECT_EQ(lamp->intensity, 2.5f);
    EXPECT_EQ(lamp->color, Color(1, 0.5f, 0, 1));
    Light* plain = world->Find("Plain")->GetComponent<Light>();
    EXPECT_EQ(plain->range, 10.0f);
    EXPECT_EQ(plain->intensity, 1.0f);
    EXPECT_EQ(plain->color, Color::White());
    // The refused -1 leaves the default of 10, and the light is still added to its object.
    EXPECT_EQ(world->Find("Broken")->GetComponent<Light>()->range, 10.0f);
}

}  // namespace
