// The JSON trace takes whatever text a game hands it: a log line or a string value that is not
// valid UTF-8 is written with replacement characters, and the run goes on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "TraceWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"

TEST(TraceWriter, TextThatIsNotValidUtf8IsWrittenWithReplacementCharacters) {
    Engine::World world;
    world.GetLogger().echoToStderr = false;
    std::ostringstream out;
    {
        Runner::TraceWriter trace(world, out);
        Engine::Log::Warning("bad \xff\xfe byte");
        Engine::TraceEvent e;
        e.kind = "variable.changed";
        e.object = "Game";
        e.fields = {{"value", Engine::Value(std::string("caf\xc3"))}};
        trace.Write(e);
        EXPECT_EQ(trace.Lines(), 2u);
    }
    const std::string text = out.str();
    EXPECT_NE(text.find(R"("message":"bad )"
                        "\xef\xbf\xbd\xef\xbf\xbd"
                        R"( byte")"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"("value":"caf)"
                        "\xef\xbf\xbd"
                        "\""),
              std::string::npos)
        << text;
}

// JSON has no NaN or infinities: they are written as the strings save records use, so that a
// number gone wrong does not read as "no value" (null).
TEST(TraceWriter, NonFiniteNumbersAreWrittenAsTheirNamesNotAsNull) {
    Engine::World world;
    std::ostringstream out;
    {
        Runner::TraceWriter trace(world, out);
        Engine::TraceEvent e;
        e.kind = "variable.changed";
        e.object = "Game";
        const float inf = std::numeric_limits<float>::infinity();
        e.fields = {{"nan", Engine::Value(std::numeric_limits<float>::quiet_NaN())},
                    {"up", Engine::Value(inf)},
                    {"down", Engine::Value(-inf)},
                    {"point", Engine::Value(glm::vec3(1.5f, inf, std::nanf("")))},
                    {"none", Engine::Value()}};
        trace.Write(e);
    }
    const std::string text = out.str();
    for (const char* expected : {R"("nan":"NaN")", R"("up":"Infinity")", R"("down":"-Infinity")",
                                 R"("point":[1.5,"Infinity","NaN"])", R"("none":null)"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in " << text;
}
