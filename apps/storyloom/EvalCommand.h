#pragma once
// `storyloom eval`: a designer types a formula and sees its value, the text its clauses were
// replaced by, and any error, without writing a scene.

#include <iosfwd>
#include <string>

namespace Runner {

struct EvalArgs {
    std::string text;         ///< the formula (or, with `expression`, the plain arithmetic), taken as given
    std::string file;         ///< read the text from this file instead (for NULs and very long texts)
    float value = 0;          ///< what this[value] stands for
    bool expression = false;  ///< hand the text to the bare arithmetic evaluator
    uint32_t seed = 0;        ///< of the random numbers dice, rand and chance draw
    /// A JSON file of the two sides' numbers the stat clauses read:
    /// {"origin": {"stats": {"strength": 12}, "attributes": {"health": 30}}, "target": {...}}
    std::string stats;
};

/// Writes the result alone on the first line (the shortest text that reads back to the same
/// float: "inf", "-inf", "nan", "-0", "2.5") or "ERROR <message>"; for a formula, then
/// "text: <what the evaluator was given>". Returns 0 on a value, 1 on an error, 2 when the file
/// cannot be read.
int Eval(const EvalArgs& args, std::ostream& out, std::ostream& err);

/// The shortest text that reads back to `value`, with "inf", "-inf" and "nan".
std::string ShortestFloat(float value);

}  // namespace Runner
