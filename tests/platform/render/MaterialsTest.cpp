// Renderers share the material assets of their slots until something writes to one: the writer
// gets an instance of its own, and every other renderer keeps drawing with the untouched asset.
#include <gtest/gtest.h>

#include "RenderFiles.h"
#include "platform/assets/Instantiate.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

using namespace Engine;

class Materials : public RenderTest::Files {
protected:
    Materials() {
        WriteResource("Pictures/Wall",
                      R"({"type": "Engine.Texture2D", "fields": {"width": 8, "height": 8}})");
        WriteResource("Materials/Glass", R"({"type": "Engine.Material", "fields": {
            "color": [0.5, 0.5, 1, 1], "mainTexture": "Pictures/Wall",
            "floats": [{"name": "_Glow", "value": 0.25}], "colors": [{"name": "_Rim", "value": [1, 0, 0, 1]}]}})");
        WriteResource("Materials/Stone", R"({"type": "Engine.Material", "fields": {}})");
        Problems problems = LoadScene(R"({"objects": [
            {"name": "Window", "components": [{"type": "Engine.Renderer",
                "fields": {"materials": ["Materials/Glass", "Materials/Stone"]}}]},
            {"name": "Door", "components": [{"type": "Engine.Renderer", "fields": {"materials": ["Materials/Glass"]}}]}]})");
        EXPECT_TRUE(problems.empty()) << problems.front();
        window = world->Find("Window")->GetComponent<Renderer>();
        door = world->Find("Door")->GetComponent<Renderer>();
        glass = resources->Load<Material>("Materials/Glass");
    }
    Renderer* window = nullptr;
    Renderer* door = nullptr;
    std::shared_ptr<Material> glass;
};

TEST_F(Materials, LoadWithTheirPropertiesFromFiles) {
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->color, Color(0.5f, 0.5f, 1, 1));
    EXPECT_EQ(glass->mainTexture, resources->Load<Texture2D>("Pictures/Wall"));
    EXPECT_EQ(glass->GetFloat("_Glow"), 0.25f);
    EXPECT_EQ(glass->GetColor("_Rim"), Color(1, 0, 0, 1));
    EXPECT_TRUE(glass->HasProperty("_Glow"));
    EXPECT_FALSE(glass->HasProperty("_Missing"));
    // A property the material does not have is not made by setting it.
    EXPECT_FALSE(glass->SetFloat("_Missing", 3));
    EXPECT_FALSE(glass->SetColor("_Glow", Color::Black()));
    EXPECT_FALSE(glass->HasProperty("_Missing"));
    EXPECT_EQ(glass->GetFloat("_Glow"), 0.25f);
    EXPECT_EQ(window->MaterialCount(), 2u);
    EXPECT_EQ(window->GetMaterial(0), glass.get());
    EXPECT_EQ(door->GetMaterial(0), glass.get());
}

TEST_F(Materials, TheFirstWriteMakesAnInstanceAndTheSharedAssetStaysUntouched) {
    Material* own = window->MaterialForWrite(0);
    ASSERT_TRUE(own);
    EXPECT_NE(own, glass.get());
    EXPECT_EQ(own->name, "Glass (Instance)");
    EXPECT_TRUE(window->OwnsMaterial(0));
    EXPECT_FALSE(window->OwnsMaterial(1));
    own->color = Color::Black();
    own->SetFloat("_Glow", 1);
    EXPECT_EQ(window->MaterialForWrite(0), own);  // later writes reuse it
    EXPECT_EQ(window->GetMaterial(0), own);
    EXPECT_EQ(own->mainTexture, glass->mainTexture);  // assets it names stay shared
    EXPECT_EQ(glass->color, Color(0.5f, 0.5f, 1, 1));
    EXPECT_EQ(glass->GetFloat("_Glow"), 0.25f);
    EXPECT_EQ(door->GetMaterial(0), glass.get());
    EXPECT_EQ(resources->Load<Material>("Materials/Glass"), glass);

    // A copy of the renderer draws with the same material until it writes, then with its own.
    Renderer* copy = Instantiate(*window->GetSceneObject())->GetComponent<Renderer>();
    EXPECT_EQ(copy->GetMaterial(0), own);
    EXPECT_FALSE(copy->OwnsMaterial(0));
    Material* copyOwn = copy->MaterialForWrite(0);
    EXPECT_NE(copyOwn, own);
    EXPECT_EQ(copyOwn->color, Color::Black());
}

// Slots a renderer does not have are never written, read or replaced.
TEST_F(Materials, SlotsOutOfRangeChangeNothing) {
    auto stone = resources->Load<Material>("Materials/Stone");
    for (int index : {-1, 2, 3}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(window->GetMaterial(index), nullptr);
        EXPECT_EQ(window->MaterialForWrite(index), nullptr);
        EXPECT_FALSE(window->SetMaterial(index, stone));
    }
    EXPECT_EQ(window->MaterialCount(), 2u);
    // Replacing a slot drops the renderer's instance of it: the next write copies the new asset.
    window->MaterialForWrite(0)->color = Color::Black();
    EXPECT_TRUE(window->SetMaterial(0, stone));
    EXPECT_EQ(window->GetMaterial(0), stone.get());
    EXPECT_FALSE(window->OwnsMaterial(0));
    EXPECT_EQ(window->MaterialForWrite(0)->name, "Stone (Instance)");
}

}  // namespace
