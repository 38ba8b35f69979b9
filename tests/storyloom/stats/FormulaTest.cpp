// Formulas as a designer writes them: what each clause is replaced by, what the arithmetic then
// gives, and what a malformed formula is told. Stats are read through a small sheet of numbers;
// variables through the real variable stores.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <map>

#include "storyloom/stats/Formula.h"
#include "storyloom/variables/VariablesFixture.h"

namespace {

using Storyloom::Stats::FormatFormulaNumber;
using Storyloom::Stats::Formula;
using Storyloom::Stats::IStatsReader;
using Testing::Num;
using Testing::Str;

// A character's stats and attributes as plain numbers; a stat read against another side adds the
// other side's "armour" so the tests see which side was passed.
class Sheet : public IStatsReader {
public:
    std::map<std::string, float> stats, attributes;
    Engine::SceneObject* object = nullptr;

    float ReadStat(const std::string& name, IStatsReader* other) override {
        float armour = other ? static_cast<Sheet*>(other)->attributes["armour"] : 0;
        return stats.count(name) ? stats[name] + armour : 0;
    }
    float ReadAttr(const std::string& name) override { return attributes.count(name) ? attributes[name] : 0; }
    Engine::SceneObject* StatsObject() const override { return object; }
};

class Formulas : public Testing::VariablesWorld {
protected:
    void SetUp() override {
        hero.stats = {{"a", 4}, {"max_hp", 30}, {"sword", 12}, {"level", 3}};
        hero.attributes = {{"hp", 25}, {"armour", 1}};
        foe.stats = {{"a", 10}};
        foe.attributes = {{"armour", 100}};
        hero.object = Make("Hero");
        AddStore(hero.object, {Str("weapon", "sword"), Num("bonus", 2.5f)});
        DesignGlobal(Num("n", 2.5f));
        DesignGlobal(Str("expr", "2*3"));
    }
    Engine::Result<float> Calc(const std::string& text, float value = 0) {
        Formula f;
        f.formula = text;
        return f.Calculate(value, &hero, &foe, "test");
    }
    Sheet hero, foe;
};

TEST_F(Formulas, EachClauseAndTermGivesItsValue) {
    struct Case {
        std::string formula;
        float value;  // this[value]
        float expected;
    };
    const Case cases[] = {
        {"", 0, 0},
        {" \t\n ", 0, 0},  // all white space goes, not only blanks
        {"this[value]", 7.5f, 7.5f},
        {"(1+2) * (3+4)", 0, 21},
        {"((2))", 0, 2},
        {"(2+3)", 0, 5},
        {"-3 * 2", 0, -6},
        {"2 * (-3)", 0, -6},
        {"2*-3", 0, -6},  // the sign after '*' is kept
        {"2--3", 0, 5},
        {"2**3", 0, 6},
        {"this[value]*-1", 4, -4},
        {"stat[a]", 0, 104},       // computed against the target
        {"stat:other[a]", 0, 11},  // the target's, against the origin
        {"attr[hp] + attr:other[armour]", 0, 125},
        {"stat[a]xyz", 0, 104},  // what follows the clause's last ']' is ignored
        {"stat[max_hp]", 0, 130},
        {"stat[local[weapon]]", 0, 112},  // a name from a variable
        {"local[bonus]*2", 0, 5},
        {"global[n]*2", 0, 5},
        {"global[expr]+1", 0, 7},  // a text variable is spliced in as written
        {"dice[0,6]", 0, 0},
        {"dice[3,1]", 0, 3},
        {"dice[2,0]", 0, 0},
        {"min[2,7]", 0, 2},
        {"max[2,7]", 0, 7},
        {"min[stat[level],2]", 0, 2},
        {"rand[5,5]", 0, 5},
        {"rand[5,3]", 0, 5},
        {"round[2.5]", 0, 2},
        {"round[3.5]", 0, 4},
        {"round[-2.5]", 0, -2},
        {"floor[-1.5]", 0, -2},
        {"ceil[1.2]", 0, 2},
        {"chance[0]", 0, 1},
        {"chance[2]", 0, 0},
        {"table[49]", 0, 1},
        {"table[50]", 0, 2},
        {"table[150]", 0, 3},
        {"table[-10]", 0, 1},
        {"table:rise[100]", 0, 0.5f},
        {"table:rise[10000000]", 0, 1},       // the top tier has no next
        {"this[value]", 12345678, 12345680},  // substituted with 7 significant digits
        {"this[value]+1", 10000000, 10000001},
        {"this[value]*100000", 0.00005f, 5},
        {"foo+3", 0, 3},  // an unknown term counts as 0, with a warning
        {"3+foo", 0, 3},
    };
    for (const Case& c : cases) {
        Engine::Result<float> result = Calc(c.formula, c.value);
        ASSERT_TRUE(result.Ok()) << c.formula << ": " << result.Error();
        EXPECT_EQ(*result, c.expected) << c.formula;
    }
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{"formula test: \"foo\" is no number and no clause; it counts as 0",
                                        "formula test: \"foo\" is no number and no clause; it counts as 0"}));
}

TEST_F(Formulas, AFormulaThatCannotBeEvaluatedGivesNoValueAndSaysWhy) {
    struct Case {
        std::string formula;
        std::string error;
    };
    for (const auto& [formula, error] :
         std::vector<Case>{{"3+", "Unexpected token: EOF"},
                           {"min[2.5,7]", "min[2.5,7]: 2.5 is not a whole number"},
                           {"max[1,2,3]", "Unexpected token: EOF"},
                           {"(1", "Missing close parenthesis"}}) {
        log.Clear();
        Engine::Result<float> result = Calc(formula);
        EXPECT_FALSE(result.Ok()) << formula;
        EXPECT_EQ(result.Error(), error) << formula;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"formula test: " + error}) << formula;
    }
}

TEST_F(Formulas, SubstitutionWritesPlainDecimalsAndStopsAfterItsCap) {
    for (const auto& [value, text] :
         std::vector<std::pair<float, std::string>>{{12345678, "12345680"},
                                                    {0.00005f, "0.00005"},
                                                    {-2.5f, "-2.5"},
                                                    {1e20f, "100000000000000000000"},
                                                    {0.1f, "0.1"},
                                                    {1.0f / 3, "0.3333333"},
                                                    {0, "0"}})
        EXPECT_EQ(FormatFormulaNumber(value), text) << value;

    Formula f;
    f.formula = "stat[a]*-2";
    EXPECT_EQ(*f.Substitute(0, &hero), "4*-(2)");

    // 600 nested clauses: after 500 substitutions every further one reads -1, logged once.
    std::string deep = "1";
    for (int i = 0; i < 600; ++i) deep = "floor[" + deep + "]";
    Engine::Result<float> result = Calc(deep);
    ASSERT_TRUE(result.Ok()) << result.Error();
    EXPECT_EQ(*result, -1);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{
                                  "formula test: more than 500 substitutions; every further part reads -1"});
}

// A formula is compiled once and evaluated from that form; the text path is the reference. Both
// must give the same bits, the same error, the same warnings, and draw the same random numbers.
TEST_F(Formulas, TheCompiledFormGivesExactlyWhatTheTextGives) {
    hero.stats["big"] = std::numeric_limits<float>::infinity();
    hero.stats["third"] = 1.0f / 3;
    hero.stats["huge"] = 123456789;
    const char* formulas[] = {
        "",
        "this[value]",
        "this[value]*-1",
        "(1+2) * (3+4)",
        "((2))",
        "-3 * 2",
        "2 * (-3)",
        "2*-3",
        "2--3",
        "2**3",
        "stat[a]",
        "stat:other[a]",
        "attr[hp] + attr:other[armour]",
        "stat[a]xyz",
        "stat[max_hp]",
        "stat[local[weapon]]",
        "local[bonus]*2",
        "local:other[bonus]",
        "global[n]*2",
        "global[expr]+1",
        "3*global[expr]",
        "global[missing]",
        "dice[0,6]",
        "dice[3,1]",
        "dice[2,6]+dice[1,20]*rand[0,100]",
        "min[2,7]",
        "max[stat[level],2]",
        "min[2.5,7]",
        "max[1,2,3]",
        "rand[5,5]",
        "round[2.5]",
        "round[-2.5]",
        "floor[-1.5]",
        "ceil[1.2]",
        "chance[0.5]+chance[0.5]",
        "table[49]",
        "table:rise[100]",
        "foo+3",
        "3+foo",
        "3+",
        "(1",
        "stat[big]+1",
        "1-stat[big]",
        "stat[third]*3",
        "stat[huge]",
        "max[stat[huge],1]",
        "round[this[value]/3]*7",
        "floor[stat[a]/(attr[hp]-25)]",
        "(stat[a]+1)*(attr[hp]-2)/3",
        "1.5.2+stat[a]",
        "this[value]+0.1+0.2",
    };
    for (const char* text : formulas) {
        for (float value : {0.0f, 2.5f, -7.0f, 12345678.0f}) {
            Formula f;
            f.formula = text;
            world->SetRandomSeed(7);
            log.Clear();
            Engine::Result<float> byText = f.CalculateByText(value, &hero, &foe, "test");
            const uint32_t nextAfterText = world->Random()();
            const std::vector<Engine::LogEntry> textLog = log.Entries();
            for (int call = 0; call < 2; ++call) {  // the second call reuses the compiled form
                world->SetRandomSeed(7);
                log.Clear();
                Engine::Result<float> compiled = f.Calculate(value, &hero, &foe, "test");
                ASSERT_EQ(compiled.Ok(), byText.Ok()) << text;
                if (byText.Ok()) {
                    EXPECT_EQ(std::bit_cast<uint32_t>(*compiled), std::bit_cast<uint32_t>(*byText))
                        << text << " with " << value;
                }
                EXPECT_EQ(compiled.Error(), byText.Error()) << text;
                EXPECT_EQ(world->Random()(), nextAfterText) << text;
                ASSERT_EQ(log.Entries().size(), textLog.size()) << text;
                for (size_t i = 0; i < textLog.size(); ++i)
                    EXPECT_EQ(log.Entries()[i].message, textLog[i].message);
            }
        }
    }
}

TEST_F(Formulas, DiceAndRandomNumbersRepeatWithTheWorldsSeed) {
    std::vector<float> first, second;
    for (auto* run : {&first, &second}) {
        world->SetRandomSeed(42);
        for (int i = 0; i < 20; ++i) run->push_back(*Calc("dice[2,6] + rand[0,100]"));
    }
    EXPECT_EQ(first, second);
    for (float v : first) {
        EXPECT_GE(v, 2);
        EXPECT_LE(v, 111);
    }
}

}  // namespace
