// The game's requests to the program around it: quitting and opening a web address. Nothing is
// launched; each request is traced, and only http and https addresses are passed on.
#include <gtest/gtest.h>

#include "platform/world/Application.h"
#include "support/world/TestWorld.h"

using namespace Engine;

namespace {

class ApplicationRequests : public Testing::TestWorld {
protected:
    void SetUp() override {
        world->GetTrace().SetSink([this](const TraceEvent& e) {
            std::string line = std::to_string(e.frame) + " " + e.kind;
            for (const auto& [k, v] : e.fields) line += " " + k + "=" + v.ToString();
            trace.push_back(line);
        });
    }
    std::vector<std::string> trace;
};

using V = std::vector<std::string>;

TEST_F(ApplicationRequests, QuitIsRecordedOnceWithItsFrame) {
    Application& app = Application::Of(*world);
    EXPECT_FALSE(app.quitRequested());
    RunFrames(3);
    app.Quit();
    RunFrames(1);
    app.Quit();
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(app.quitFrame(), 3u);
    EXPECT_EQ(trace, V{"3 application.quit"});
    EXPECT_FALSE(world->IsQuitting());  // the program's part: it ends the World when it stops
}

// Web addresses are passed on as written; anything that could make the program around the game
// open a file or start another program is refused, the warning naming the address.
TEST_F(ApplicationRequests, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        const char* refusal;  ///< null: opened
    };
    const Case cases[] = {
        {"https://example.com/manual?page=2", nullptr},
        {"http://example.com", nullptr},
        {"HTTPS://Example.com", nullptr},
        {"file:///etc/passwd", "is not an http or https address"},
        {"javascript:alert(1)", "is not an http or https address"},
        {"steam://run/440", "is not an http or https address"},
        {"/usr/bin/xterm", "is not an http or https address"},
        {"", "is not an http or https address"},
        {"httpx://example.com", "is not an http or https address"},
        {"https:///etc/passwd", "names no host"},
        {"https://", "names no host"},
        {"https://example.com/a b", "holds a space or a control character"},
        {"https://example.com/\n--flag", "holds a space or a control character"},
    };
    Application& app = Application::Of(*world);
    V opened, refused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log.Clear();
        auto result = app.OpenURL(c.url);
        EXPECT_EQ(result.Ok(), c.refusal == nullptr);
        if (c.refusal) {
            const std::string message =
                "OpenURL: \"" + std::string(c.url) + "\" " + c.refusal + "; it is not opened";
            EXPECT_EQ(result.Error(), message);
            EXPECT_EQ(log.Warnings(), V{message});
        } else {
            opened.push_back(c.url);
            EXPECT_TRUE(log.Warnings().empty());
        }
    }
    EXPECT_EQ(app.openedURLs(), opened);
    EXPECT_EQ(trace, (V{"0 application.open_url url=https://example.com/manual?page=2",
                        "0 application.open_url url=http://example.com",
                        "0 application.open_url url=HTTPS://Example.com"}));
}

}  // namespace
