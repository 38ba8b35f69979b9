// The application actions, run from real action lists.
#include <gtest/gtest.h>

#include "platform/world/Application.h"
#include "storyloom/core/TestActions.h"
#include "storyloom/core/catalogue/ActionsApplication.h"
#include "storyloom/core/services/TimeManager.h"
#include "support/world/TestWorld.h"

using namespace Storyloom::Core;
using Testing::AddAction;

namespace {

class ApplicationActions : public Testing::TestWorld {};

// The action sets layer 0 of the time manager: a slower layer set elsewhere (a slow-motion
// effect on layer 1) still wins, and the game's time scale is the slowest of them.
TEST_F(ApplicationActions, TimescaleSetsTheDefaultLayer) {
    TimeManager::Instance()->SetTimeScale(0.5f, 1);
    Actions* list = Testing::MakeActions(*world, "List");
    auto* scale = AddAction<ActionTimescale>(*list);
    struct Case {
        float asked, result;
    };
    for (Case c : {Case{0.2f, 0.2f}, Case{1.0f, 0.5f}, Case{0.0f, 0.0f}, Case{-3.0f, 0.0f}}) {
        scale->timeScale.value = c.asked;
        list->Execute();
        EXPECT_EQ(world->GetTime().TimeScale(), c.result) << c.asked;
        EXPECT_EQ(TimeManager::Instance()->timeScales.at(0).to, c.asked);
    }
}

// Quitting is asked for, not done: the list goes on; a refused address names the action.
TEST_F(ApplicationActions, QuitAndOpenURLAskTheApplication) {
    Actions* list = Testing::MakeActions(*world, "Menu");
    AddAction<ActionOpenURL>(*list)->link.value = "https://example.com/credits";
    AddAction<ActionOpenURL>(*list)->link.value = "file:///home/player/.ssh/id_rsa";
    AddAction<ActionQuit>(*list);
    list->Execute();
    EXPECT_FALSE(list->GetList()->isExecuting);
    const Engine::Application& app = Engine::Application::Of(*world);
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"https://example.com/credits"});
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].object, "Menu (Storyloom.Core.ActionOpenURL)");
    EXPECT_EQ(
        log.Entries()[0].message,
        "OpenURL: \"file:///home/player/.ssh/id_rsa\" is not an http or https address; it is not opened");
}

}  // namespace
