// `storyloom eval` as a designer uses it from a shell: the value alone on the first line (or the
// error), the substituted text after it, and the exit status.
#include <gtest/gtest.h>

#include "RunnerProcess.h"
#include "support/TempDir.h"

namespace {

using Testing::RunStoryloom;

// Runs the program once per row and compares its whole standard output and exit status. With
// --expression the argument reaches the evaluator as it stands and no text line follows. Without
// it a second line shows the substituted text, where a number typed in the expression gains
// parentheses and a substituted value does not: this[value] * 2 with 1.25 becomes 1.25*(2).
TEST(Eval, PrintsTheValueAloneThenTheTextTheEvaluatorWasGiven) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
        int status;
    };
    // 16777216+1+1 pins single precision: from 2^24 a float steps by 2, so each +1 rounds back,
    // where a double would reach 16777218. An evaluator error still prints the text, as for 3+; a
    // substitution error, as for min[2.5,7], has none to print.
    const Case cases[] = {
        {{"eval", "--expression", "2 + 3 * 4"}, {"14"}, 0},
        {{"eval", "--expression", "16777216+1+1"}, {"16777216"}, 0},
        {{"eval", "--expression", "0.1+0.2"}, {"0.3"}, 0},
        {{"eval", "--expression", "1/0"}, {"inf"}, 0},
        {{"eval", "--expression", "-1/0"}, {"-inf"}, 0},
        {{"eval", "--expression", "0/0"}, {"nan"}, 0},
        {{"eval", "--expression", "-0"}, {"-0"}, 0},
        {{"eval", "--expression", "3,"}, {"ERROR Unexpected character: ,"}, 1},
        {{"eval", "--expression", "\\n"}, {"ERROR Unexpected character: \\"}, 1},  // escapes are not read
        {{"eval", "--expression"}, {"ERROR Unexpected token: EOF"}, 1},
        {{"eval", "this[value] * 2", "--value", "1.25"}, {"2.5", "text: 1.25*(2)"}, 0},
        {{"eval", "2*-3"}, {"-6", "text: (2)*-(3)"}, 0},
        {{"eval", "min[2.5,7]"}, {"ERROR min[2.5,7]: 2.5 is not a whole number"}, 1},
        {{"eval", "3+"}, {"ERROR Unexpected token: EOF", "text: (3)+"}, 1},
    };
    for (const Case& c : cases) {
        Testing::ProgramRun run = RunStoryloom(c.args);
        EXPECT_EQ(run.OutLines(), c.lines) << c.args.back();
        EXPECT_EQ(run.status, c.status) << c.args.back();
    }
}

TEST(Eval, ReadsTextsAShellCannotPassFromAFile) {
    Testing::TempDir dir;
    const std::string nul = dir.File("nul.txt"), longText = dir.File("long.txt");
    // The length 4 is explicit because construction from the bare literal would stop at the zero
    // byte. The literal is split so that \0 and 2 do not merge into one octal escape.
    Testing::WriteFile(nul, std::string("1+\0"
                                        "2",
                                        4));
    std::string sum = "1";
    // 1 plus 100,000 ones gives 100001, which a float still holds exactly.
    for (int i = 0; i < 100000; ++i) sum += "+1";
    Testing::WriteFile(longText, sum);

    Testing::ProgramRun run = RunStoryloom({"eval", "--expression", "--file", nul});
    EXPECT_EQ(run.OutLines(), std::vector<std::string>{"ERROR Unexpected character: \\u0000"});
    EXPECT_EQ(run.status, 1);
    run = RunStoryloom({"eval", "--expression", "--file", longText});
    EXPECT_EQ(run.OutLines(), std::vector<std::string>{"100001"});
    EXPECT_EQ(run.status, 0);
    run = RunStoryloom({"eval", "--file", dir.File("missing.txt")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("missing.txt: the file does not exist"), std::string::npos) << run.err;
    // An expression together with --file is refused with status 2, while a failed evaluation gives
    // 1.
    run = RunStoryloom({"eval", "1", "--file", nul});
    EXPECT_EQ(run.status, 2);
}

TEST(Eval, ReadsTheTwoSidesStatsFromAFile) {
    Testing::TempDir dir;
    const std::string sheet = dir.File("sheet.json"), bad = dir.File("bad.json");
    // stat reads the origin and stat:other the target, so the expression below is 12*2 - 4 + 30/10
    // = 23.
    Testing::WriteFile(sheet, R"({"origin": {"stats": {"strength": 12}, "attributes": {"health": 30}},
                                 "target": {"stats": {"armour": 4}}})");
    Testing::WriteFile(bad, R"({"origin": {"stats": {"strength": "twelve"}}})");
    Testing::ProgramRun run =
        RunStoryloom({"eval", "stat[strength]*2 - stat:other[armour] + attr[health]/10", "--stats", sheet});
    EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"23", "text: 12*(2)-4+30/(10)"}));
    EXPECT_EQ(run.status, 0);
    run = RunStoryloom({"eval", "stat[luck]+1", "--stats", sheet});
    EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"1", "text: 0+(1)"}));
    EXPECT_NE(run.err.find("the stats file has no stat \"luck\"; it reads 0"), std::string::npos) << run.err;
    run = RunStoryloom({"eval", "1", "--stats", bad});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("origin.stats.strength: not a number"), std::string::npos) << run.err;
}

}  // namespace
