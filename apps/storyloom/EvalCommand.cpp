/*
 * Computes one text, given directly or read from a file, and prints its value first. A plain
 * expression goes straight to the arithmetic evaluator; a formula first has its clauses replaced
 * by Substitute, with numbers from two Sheets that ReadSheets fills from a JSON file, and the
 * resulting text goes to the same evaluator. Files that cannot be read end the command with 2
 * before `out` is written to, while a failed evaluation is written to `out` as an ERROR line and
 * gives 1.
 */
#include "EvalCommand.h"

#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Printable.h"
#include "platform/core/Log.h"
#include "platform/core/TextInput.h"
#include "platform/world/World.h"
#include "storyloom/stats/Formula.h"
#include "storyloom/stats/math/ExpressionEvaluator.h"

namespace Runner {

std::string ShortestFloat(float value) {
    // NaN and the infinities are spelled out here, so the output does not depend on the library's
    // spelling or on the sign of a NaN.
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[32];
    // Without a precision, to_chars writes the fewest digits that read back to the same float:
    // 0.1f gives "0.1", not "0.100000001". Such a text fits easily in 32 characters, so `ec` is
    // not looked at.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

namespace {

// One side of a formula read from the --stats file: plain numbers by name.
class Sheet : public Storyloom::Stats::IStatsReader {
public:
    std::map<std::string, float> stats, attributes;
    float ReadStat(const std::string& name, IStatsReader*) override { return Read(stats, "stat", name); }
    float ReadAttr(const std::string& name) override { return Read(attributes, "attribute", name); }
    Engine::SceneObject* StatsObject() const override { return nullptr; }

private:
    // An absent name is a warning and counts as 0, so the formula still gets a value. Names must
    // match exactly, case included.
    static float Read(const std::map<std::string, float>& values, const char* what, const std::string& name) {
        auto it = values.find(name);
        if (it != values.end()) return it->second;
        Engine::Log::Warning(std::string("eval: the stats file has no ") + what + " \"" + name +
                             "\"; it reads 0");
        return 0;
    }
};

// Fills `origin` and `target` from the file; false with the reason in `error`.
bool ReadSheets(const std::string& path, Sheet& origin, Sheet& target, bool& hasTarget, std::string& error) {
    std::string text;
    if (!Engine::ReadTextFile(path, text, error, 16u << 20)) {
        error = path + ": the file " + error;
        return false;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an object either,
    // so both cases end in the message below.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        error = path + ": not a JSON object";
        return false;
    }
    for (const auto& [side, sheet] :
         {std::pair<const char*, Sheet*>{"origin", &origin}, {"target", &target}}) {
        auto s = j.find(side);
        // Either side may be left out. The presence of "target" alone sets `hasTarget`, so an
        // empty "target": {} still counts as a target.
        if (s == j.end()) continue;
        if (side == std::string("target")) hasTarget = true;
        for (const auto& [group, into] :
             {std::pair<const char*, std::map<std::string, float>*>{"stats", &sheet->stats},
              {"attributes", &sheet->attributes}}) {
            auto g = s->find(group);
            if (g == s->end()) continue;
            if (!g->is_object()) {
                error = path + ": " + side + "." + group + ": not an object of numbers";
                return false;
            }
            for (const auto& [name, value] : g->items()) {
                // Integers and fractions both pass, so 12 is stored as 12.0f, but the string "12"
                // stops the read with "...origin.stats.strength: not a number".
                if (!value.is_number()) {
                    error = path + ": " + side + "." + group + "." + name + ": not a number";
                    return false;
                }
                (*into)[name] = value.get<float>();
            }
        }
    }
    return true;
}

}  // namespace

int Eval(const EvalArgs& args, std::ostream& out, std::ostream& err) {
    std::string text = args.text;
    if (!args.file.empty()) {
        std::string error;
        constexpr uintmax_t kLimit = 16u << 20;
        if (!Engine::ReadTextFile(args.file, text, error, kLimit)) {
            err << "eval: " << Printable(args.file) << ": the file " << error << '\n';
            return 2;
        }
    }
    // A World of its own: the random numbers (seeded) and the variables a formula may read.
    Engine::World world;
    world.SetRandomSeed(args.seed);
    if (args.expression) {
        Engine::Result<float> result = Storyloom::Core::ExpressionEvaluator::Evaluate(text);
        out << (result ? ShortestFloat(*result) : "ERROR " + Printable(result.Error())) << '\n';
        return result ? 0 : 1;
    }
    Sheet origin, target;
    bool hasTarget = false;
    if (!args.stats.empty()) {
        std::string error;
        if (!ReadSheets(args.stats, origin, target, hasTarget, error)) {
            err << "eval: " << Printable(error) << '\n';
            return 2;
        }
    }
    Storyloom::Stats::Formula formula;
    formula.formula = std::move(text);
    // The origin is passed whenever a stats file was named, even if the file has no "origin" side;
    // the target only when the file has one.
    Engine::Result<std::string> substituted = formula.Substitute(
        args.value, args.stats.empty() ? nullptr : &origin, hasTarget ? &target : nullptr, "eval");
    // A failed substitution hands its error on, so both kinds of failure reach the same ERROR line
    // and status 1.
    Engine::Result<float> result = substituted ? Storyloom::Core::ExpressionEvaluator::Evaluate(*substituted)
                                               : Engine::Fail(substituted.Error());
    out << (result ? ShortestFloat(*result) : "ERROR " + Printable(result.Error())) << '\n';
    // Written even when the evaluation failed, to show the text the evaluator was given.
    if (substituted) out << "text: " << Printable(*substituted) << '\n';
    return result ? 0 : 1;
}

}  // namespace Runner
