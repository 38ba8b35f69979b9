// The interface and application actions in scene files, run through the runner at 0.02 s a
// frame: the trace says when each step happened, the World what it left behind.
#include <gtest/gtest.h>

#include <sstream>

#include "Runner.h"
#include "RunnerProcess.h"
#include "SceneRun.h"
#include "SceneTrace.h"
#include "platform/render/Sprite.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/world/Application.h"

namespace {

struct SceneRun {
    Runner::LoadedScene loaded;
    Runner::RunSummary summary;
    std::vector<std::string> trace;  ///< without "action.run" lines, unless asked for
    std::vector<std::string> actionRuns;
};

std::string Scenario(const std::string& file) {
    return std::string(STORYLOOM_SOURCE_DIR) + "/tests/scenarios/catalogue/" + file;
}

SceneRun RunScene(const std::string& file, int frames, const std::string& resources = "",
                  const std::string& input = "") {
    SceneRun run;
    run.loaded =
        Runner::LoadSceneFile(Scenario(file), resources.empty() ? "" : Scenario(resources), 0, false);
    EXPECT_TRUE(run.loaded.Ok()) << (run.loaded.problems.empty() ? "" : run.loaded.problems[0]);
    std::string error;
    if (!input.empty()) {
        EXPECT_TRUE(Runner::AttachInputFile(*run.loaded.world, Scenario(input), error)) << error;
    }
    for (const std::string& l : Testing::RunTrace(*run.loaded.world, frames, &run.summary))
        (l.find(R"("kind":"action.run")") == std::string::npos ? run.trace : run.actionRuns).push_back(l);
    return run;
}

template <class T>
T* Find(Engine::World& world, const char* path) {
    Engine::SceneObject* o = world.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

// The list pauses the game, fades the menu in over half a second of real time (game time stays
// at 0.02 s while 27 frames go by), then tints the play button, shows a coin, writes the count
// into the title at a larger size, focuses the play button, sets the pointer and resumes.
TEST(InterfaceScenario, MenuFadesInWhileTheGameIsPausedAndIsFilledIn) {
    SceneRun run = RunScene("ui-interface.scene.json", 40);
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Script (Storyloom.Core.IgniterStart)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Script (Storyloom.Core.Actions)","invoker":"Script"})x",
        R"x({"frame":28,"time":0.02,"kind":"ui.select","object":"Menu/Play"})x",
        R"x({"frame":28,"time":0.02,"kind":"ui.cursor","object":"","texture":"ui-assets/Hand","hotspot":[2.0,3.0]})x",
        R"x({"frame":28,"time":0.02,"kind":"input.cursor_lock","object":"","mode":"Confined"})x",
        R"x({"frame":28,"time":0.02,"kind":"list.finished","object":"Script (Storyloom.Core.Actions)"})x",
    };
    EXPECT_EQ(run.trace, expected);
    ASSERT_GE(run.actionRuns.size(), 3u);
    EXPECT_EQ(
        run.actionRuns[1],
        R"x({"frame":1,"time":0.02,"kind":"action.run","object":"Script (Storyloom.Core.ActionCanvasGroup)","index":1})x");
    EXPECT_EQ(
        run.actionRuns[2],
        R"x({"frame":28,"time":0.02,"kind":"action.run","object":"Script (Storyloom.Core.ActionGraphicColor)","index":2})x");

    Engine::World& world = *run.loaded.world;
    auto* group = Find<Engine::CanvasGroup>(world, "Menu");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_EQ(Find<Engine::Image>(world, "Menu/Play")->color, (Engine::Color{1, 0.5f, 0, 1}));
    auto* coin = Find<Engine::Image>(world, "Menu/Coin");
    ASSERT_TRUE(coin->sprite);
    EXPECT_EQ(coin->sprite->ResourcePath(), "ui-assets/Coin");
    EXPECT_EQ(coin->sprite->texture->width, 128);
    auto* title = Find<Engine::Text>(world, "Menu/Title");
    EXPECT_EQ(title->text, "Coins: 12");
    EXPECT_EQ(title->fontSize, 24);
    EXPECT_EQ(Engine::Cursor::Of(world).hotspot(), glm::vec2(2, 3));
    EXPECT_EQ(world.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(run.summary.warnings, 0u);
    EXPECT_EQ(run.loaded.warnings, std::vector<std::string>{});
    EXPECT_FALSE(run.summary.quit);
}

// The list slows the game, waits, opens the manual, is refused a file address, and quits: the
// run ends after that frame, whatever is still waiting, with both requests in the trace.
TEST(InterfaceScenario, ApplicationOpensOnlyWebAddressesAndQuitEndsTheRun) {
    SceneRun run = RunScene("ui-application.scene.json", 100);
    const std::vector<std::string> expected = {
        R"x({"frame":1,"time":0.02,"kind":"igniter.fired","object":"Script (Storyloom.Core.IgniterStart)","invoker":"Script"})x",
        R"x({"frame":1,"time":0.02,"kind":"list.started","object":"Script (Storyloom.Core.Actions)","invoker":"Script"})x",
        R"x({"frame":8,"time":0.089999996,"kind":"application.open_url","object":"","url":"https://example.com/manual"})x",
        R"x({"frame":8,"time":0.089999996,"kind":"log","object":"Script (Storyloom.Core.ActionOpenURL)","level":"warning","message":"OpenURL: \"file:///etc/passwd\" is not an http or https address; it is not opened"})x",
        R"x({"frame":8,"time":0.089999996,"kind":"application.quit","object":""})x",
    };
    EXPECT_EQ(run.trace, expected);
    EXPECT_EQ(run.summary.frames, 8);
    EXPECT_TRUE(run.summary.quit);
    // validate (and the load before a run) sees the file address already.
    ASSERT_EQ(run.loaded.warnings.size(), 1u);
    EXPECT_TRUE(
        run.loaded.warnings[0].ends_with("ui-application.scene.json: Script (Storyloom.Core.ActionOpenURL): "
                                         "link: \"file:///etc/passwd\" is not an "
                                         "http or https address; it will not be opened"))
        << run.loaded.warnings[0];
    EXPECT_EQ(run.summary.warnings, 1u);  // the run's (the load's check lines are not logged)
    const Engine::Application& app = Engine::Application::Of(*run.loaded.world);
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"https://example.com/manual"});
    EXPECT_EQ(app.quitFrame(), 8u);
    EXPECT_EQ(run.loaded.world->GetTime().TimeScale(), 0.5f);
}

// A sign in the world 3 m to the right, 10 m in front of the camera, with a canvas that follows
// the project's render mode. The sign comes before the camera in the file. With the general
// settings of ui-canvas-resources (WorldSpaceCamera) the pointer finds the sign where the camera
// sees it; with the default settings it is an overlay over the middle of the screen.
TEST(InterfaceScenario, CanvasFollowsTheProjectRenderMode) {
    struct Case {
        const char* resources;
        const char* line;  ///< the one igniter line
    };
    const Case cases[] = {
        {"ui-canvas-resources",
         R"x({"frame":4,"time":0.08,"kind":"igniter.fired","object":"Sign/Board (Storyloom.Core.IgniterOnMouseEnterUI)","invoker":"Board"})x"},
        {"",
         R"x({"frame":2,"time":0.04,"kind":"igniter.fired","object":"Sign/Board (Storyloom.Core.IgniterOnMouseEnterUI)","invoker":"Board"})x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources);
        SceneRun run = RunScene("ui-canvas.scene.json", 8, c.resources, "ui-canvas.input.json");
        std::vector<std::string> fired;
        for (const std::string& l : run.trace)
            if (l.find(R"("kind":"igniter.fired")") != std::string::npos) fired.push_back(l);
        EXPECT_EQ(fired, std::vector<std::string>{c.line});
        EXPECT_EQ(run.summary.warnings, 0u);
    }
}

// The program says why a run ended before its frames: the game quit.
TEST(InterfaceScenario, TheProgramSaysTheGameQuit) {
    Testing::ProgramRun ran = Testing::RunStoryloom(
        {"run", Scenario("ui-application.scene.json"), "--frames", "100", "--dt", "0.02"});
    EXPECT_EQ(ran.status, 0);
    const std::vector<std::string> lines = ran.OutLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "the game asked to quit in frame 8: the run ends there");
    EXPECT_TRUE(lines.back().starts_with("ran 8 frames")) << lines.back();
}
