#include "EvalCommand.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "Printable.h"
#include "platform/core/TextInput.h"
#include "platform/world/World.h"
#include "storyloom/stats/Formula.h"
#include "storyloom/stats/math/ExpressionEvaluator.h"

namespace Runner {

std::string ShortestFloat(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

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
    Storyloom::Stats::Formula formula;
    formula.formula = std::move(text);
    Engine::Result<std::string> substituted = formula.Substitute(args.value, nullptr, nullptr, "eval");
    Engine::Result<float> result = substituted ? Storyloom::Core::ExpressionEvaluator::Evaluate(*substituted)
                                               : Engine::Fail(substituted.Error());
    out << (result ? ShortestFloat(*result) : "ERROR " + Printable(result.Error())) << '\n';
    if (substituted) out << "text: " << Printable(*substituted) << '\n';
    return result ? 0 : 1;
}

}  // namespace Runner
