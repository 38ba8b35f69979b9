// The rendering scene run through the runner at 0.02 s a frame: what the trace shows, and what the
// renderers, materials, light, players and quality level hold at the end.
#include <gtest/gtest.h>

#include <sstream>

#include "Runner.h"
#include "SceneRun.h"
#include "SceneTrace.h"
#include "platform/render/Director.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/VideoPlayer.h"

namespace {

using namespace Engine;

// Script changes the window's colour, texture and second slot (a slot 3 it does not have changes
// nothing, with a warning), the lamp, renders the probe and waits for it, plays the video and the
// cutscene, makes the window glow over 0.1 s and selects the fastest quality level. Waiter waits
// on a probe that is destroyed in the frame its render was asked for, and goes on. Fader's glow of
// one second on the sign is stopped by Stopper after 0.3 s, half-way. Typo's transition, never run,
// names a property the window's glass does not have.
TEST(RenderingScenario, ChangesLookAndTimedChangesStopWhereTheyAre) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(
        std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/catalogue/rendering.scene.json", "", 0, false);
    ASSERT_TRUE(loaded.Ok()) << (loaded.problems.empty() ? "" : loaded.problems[0]);
    // What validate says about the file: the slot Window lacks, and Typo's misspelt property.
    const std::vector<std::string> warned = {
        "Script (Storyloom.Core.ActionChangeMaterial): materialIndex: 3 is not one of the 2 material slots "
        "of "
        "Window; nothing changes",
        "Typo (Storyloom.Core.ActionMaterialTransitionValue): propertyName: \"_Glwo\" is not a float "
        "property of "
        "Glass; the transition changes nothing",
    };
    ASSERT_EQ(loaded.warnings.size(), warned.size());
    for (size_t i = 0; i < warned.size(); ++i)
        EXPECT_TRUE(loaded.warnings[i].ends_with("rendering.scene.json: " + warned[i])) << loaded.warnings[i];
    std::vector<std::string> lines;
    for (const std::string& l : Testing::RunTrace(*loaded.world, 30))
        if (l.find(R"("kind":"action.run")") == std::string::npos) lines.push_back(l);
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"DoomedProbe (Storyloom.Core.IgniterStart)","invoker":"DoomedProbe"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"DoomedProbe (Storyloom.Core.Actions)","invoker":"DoomedProbe"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"DoomedProbe","level":"info","message":"the doomed probe goes"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.finished","object":"DoomedProbe (Storyloom.Core.Actions)"})x",
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Script (Storyloom.Core.IgniterStart)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Script (Storyloom.Core.Actions)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"log","object":"Script (Storyloom.Core.ActionChangeMaterial)","level":"warning","message":"ActionChangeMaterial: slot 3 is not one of the 2 material slots of Window; nothing changes"})x",
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Waiter (Storyloom.Core.IgniterStart)","invoker":"Waiter"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Waiter (Storyloom.Core.Actions)","invoker":"Waiter"})x",
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Fader (Storyloom.Core.IgniterStart)","invoker":"Fader"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Fader (Storyloom.Core.Actions)","invoker":"Fader"})x",
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Stopper (Storyloom.Core.IgniterStart)","invoker":"Stopper"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Stopper (Storyloom.Core.Actions)","invoker":"Stopper"})x",
        R"x({"frame":3,"time":0.06,"kind":"log","object":"Script","level":"info","message":"the probe has rendered"})x",
        R"x({"frame":3,"time":0.06,"kind":"log","object":"Waiter","level":"info","message":"the waiter goes on"})x",
        R"x({"frame":3,"time":0.06,"kind":"list.finished","object":"Waiter (Storyloom.Core.Actions)"})x",
        R"x({"frame":10,"time":0.19999999,"kind":"quality.changed","object":"","level":0,"name":"Fast","applyExpensiveChanges":true})x",
        R"x({"frame":10,"time":0.19999999,"kind":"log","object":"Script","level":"info","message":"the window is done"})x",
        R"x({"frame":10,"time":0.19999999,"kind":"list.finished","object":"Script (Storyloom.Core.Actions)"})x",
        R"x({"frame":18,"time":0.35999998,"kind":"log","object":"Stopper","level":"info","message":"the fade is stopped"})x",
        R"x({"frame":18,"time":0.35999998,"kind":"list.finished","object":"Stopper (Storyloom.Core.Actions)"})x",
        R"x({"frame":20,"time":0.39999998,"kind":"list.finished","object":"Fader (Storyloom.Core.Actions)"})x",
    };
    EXPECT_EQ(lines, expected);

    World& world = *loaded.world;
    Renderer* window = world.Find("Window")->GetComponent<Renderer>();
    Renderer* door = world.Find("Door")->GetComponent<Renderer>();
    Renderer* sign = world.Find("Sign")->GetComponent<Renderer>();
    auto glass = loaded.resources->Load<Material>("Rendering/Glass");
    ASSERT_TRUE(window->OwnsMaterial(0));
    EXPECT_EQ(window->GetMaterial(0)->name, "Glass (Instance)");
    EXPECT_EQ(window->GetMaterial(0)->color, Color(1, 0, 0, 1));
    EXPECT_EQ(window->GetMaterial(0)->mainTexture, loaded.resources->Load<Texture2D>("Rendering/Wall"));
    EXPECT_NEAR(window->GetMaterial(0)->GetFloat("_Glow"), 1.0f, 1e-5f);
    EXPECT_EQ(window->GetMaterial(1), loaded.resources->Load<Material>("Rendering/Stone").get());
    EXPECT_EQ(door->GetMaterial(0), glass.get());
    EXPECT_EQ(glass->color, Color(0.8f, 0.9f, 1, 0.5f));
    EXPECT_EQ(glass->GetFloat("_Glow"), 0.0f);
    const float halfWay = sign->GetMaterial(0)->GetFloat("_Glow");
    // Each frame blends from the moved value, so 0.3 s of 1 s gets most of the way, never all.
    EXPECT_GT(halfWay, 0.5f);
    EXPECT_LT(halfWay, 0.99f);
    Light* lamp = world.Find("Lamp")->GetComponent<Light>();
    EXPECT_EQ(lamp->range, 25.0f);
    EXPECT_EQ(lamp->intensity, 1.0f);
    EXPECT_EQ(lamp->color, Color(0, 0, 1, 1));
    EXPECT_EQ(world.Find("DoomedProbe"), nullptr);
    VideoPlayer* screen = world.Find("Screen")->GetComponent<VideoPlayer>();
    EXPECT_TRUE(screen->isPlaying());
    EXPECT_NEAR(screen->time(), 0.54, 1e-4);  // played from frame 3, once the probe had rendered
    Director* cutscene = world.Find("Cutscene")->GetComponent<Director>();
    EXPECT_TRUE(cutscene->isPlaying());  // holding at its end
    EXPECT_EQ(cutscene->time(), 0.5);
    EXPECT_EQ(QualityLevel::Of(world).Name(), "Fast");

    // Run on: nothing moves the stopped glow any more.
    Testing::RunTrace(world, 20);
    EXPECT_EQ(sign->GetMaterial(0)->GetFloat("_Glow"), halfWay);
    EXPECT_NEAR(screen->time(), 0.94, 1e-4);
    EXPECT_EQ(cutscene->time(), 0.5);
}

}  // namespace
