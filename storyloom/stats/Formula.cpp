#include "storyloom/stats/Formula.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"
#include "storyloom/stats/math/ExpressionEvaluator.h"
#include "storyloom/stats/math/Parser.h"
#include "storyloom/stats/math/Tokenizer.h"
#include "storyloom/variables/VariablesManager.h"

namespace Storyloom::Stats {

std::string FormatFormulaNumber(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    // Seven significant digits, correctly rounded from the float's exact value, then written out
    // in full: "d.dddddde±XX" gives the digits and where the point goes.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value));
    const bool negative = buf[0] == '-';
    const char* m = buf + negative;
    std::string digits{m[0]};
    digits.append(m + 2, 6);
    const int exponent = std::atoi(m + 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
        out += digits;
        out.append(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(exponent) + 1);
        out += '.';
        out += digits.substr(static_cast<size_t>(exponent) + 1);
    }
    return out;
}

namespace {

using Data = Formula::FormulaData;

// What an evaluation shares with the evaluations it starts (a stat clause computes that stat
// through its own formula): one substitution budget for the whole of it, so formulas that read
// each other many times cannot multiply their work without bound.
struct SharedBudget {
    int depth = 0;  ///< evaluations running on this thread, nested
    int iterations = 0;
    bool capLogged = false;
};
thread_local SharedBudget tBudget;
thread_local unsigned tVolatile = 0;

// Opens an evaluation; the outermost starts a fresh budget.
class BudgetScope {
public:
    BudgetScope() {
        if (tBudget.depth++ == 0) tBudget = {1, 0, false};
    }
    ~BudgetScope() { --tBudget.depth; }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
};

// One evaluation: the data the clauses read and the first error, which ends the evaluation
// (every later step returns at once). Its substitutions count against the shared budget.
struct Evaluation {
    Data data;
    std::string_view name;
    std::string error;

    bool Failed() const { return !error.empty(); }
    void Fail(std::string message) {
        ++tVolatile;
        if (error.empty()) error = std::move(message);
    }
    void Warn(const std::string& message) const {
        ++tVolatile;  // a warning is logged again on every evaluation
        Engine::Log::Warning("formula " + std::string(name) + ": " + message);
    }
};

// One top-level term and the operator after it (0: none).
struct Term {
    std::string term;
    char operation = 0;
    bool needsEvaluation = false;  ///< an operator inside brackets of this term
};

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '/';
}

bool IsVariableName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!IsNameChar(c)) return false;
    return true;
}

// Plain arithmetic: only digits, + - / * . ( ), and at least one digit.
bool IsMathExpression(std::string_view s) {
    bool digit = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (std::string_view("+-/*.()").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

// Whether s is "(...)" with the first '(' closed by the last character.
bool WrappedInParens(std::string_view s) {
    if (s.size() < 2 || s.front() != '(' || s.back() != ')') return false;
    int depth = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '(') ++depth;
        if (s[i] == ')' && --depth == 0) return i == s.size() - 1;
    }
    return false;
}

std::string_view StripParens(std::string_view s) {
    while (WrappedInParens(s)) s = s.substr(1, s.size() - 2);
    return s;
}

char OpeningOf(char closing) {
    return closing == ')' ? '(' : '[';
}

std::vector<Term> SplitClauses(std::string_view text) {
    text = StripParens(text);
    std::string leading;
    if (text.size() > 1 && text[0] == '-') {
        leading = "0";  // "-3*2" is read as "0-3*2"
    }
    std::vector<Term> terms(1);
    std::vector<char> stack;
    const auto scan = [&](char c) {
        Term& current = terms.back();
        switch (c) {
            case '+':
            case '-':
            case '*':
            case '/':
                if (!stack.empty()) {
                    current.term += c;
                    current.needsEvaluation = true;
                } else {
                    current.operation = c;
                    terms.emplace_back();
                }
                return;
            case '(':
            case '[':
                stack.push_back(c);
                break;
            case ')':
            case ']':
                if (!stack.empty() && stack.back() == OpeningOf(c)) stack.pop_back();
                break;
            default:
                break;
        }
        current.term += c;
    };
    for (char c : leading) scan(c);
    for (char c : text) scan(c);
    for (Term& t : terms) {
        const std::string_view inner = StripParens(t.term);
        if (inner.size() != t.term.size()) t.term = std::string(inner);
    }
    return terms;
}

// The parameters of a two-input clause: split at commas outside brackets.
std::vector<std::string> ExtractParameters(std::string_view content) {
    std::vector<std::string> params(1);
    std::vector<char> stack;
    for (char c : content) {
        if (c == '(' || c == '[') {
            stack.push_back(c);
        } else if ((c == ')' || c == ']') && !stack.empty() && stack.back() == OpeningOf(c)) {
            stack.pop_back();
        } else if (c == ',' && stack.empty()) {
            params.emplace_back();
            continue;
        }
        params.back() += c;
    }
    return params;
}

enum class ClauseId {
    ThisValue,
    Stat,
    Attr,
    StatOther,
    AttrOther,
    Local,
    LocalOther,
    Global,
    Rand,
    Dice,
    Chance,
    Min,
    Max,
    Round,
    Floor,
    Ceil,
    TableRise,
    Table
};
enum class Inputs { None, Name, One, Two };

struct Clause {
    std::string_view prefix;  ///< up to and including '[' (the whole text for this[value])
    Inputs inputs;
    ClauseId id;
};

// Tried in this order; the first that matches the start of a term replaces it.
constexpr Clause kClauses[] = {
    {"this[value]", Inputs::None, ClauseId::ThisValue},
    {"stat[", Inputs::Name, ClauseId::Stat},
    {"attr[", Inputs::Name, ClauseId::Attr},
    {"stat:other[", Inputs::Name, ClauseId::StatOther},
    {"attr:other[", Inputs::Name, ClauseId::AttrOther},
    {"local[", Inputs::Name, ClauseId::Local},
    {"local:other[", Inputs::Name, ClauseId::LocalOther},
    {"global[", Inputs::Name, ClauseId::Global},
    {"rand[", Inputs::Two, ClauseId::Rand},
    {"dice[", Inputs::Two, ClauseId::Dice},
    {"chance[", Inputs::One, ClauseId::Chance},
    {"min[", Inputs::Two, ClauseId::Min},
    {"max[", Inputs::Two, ClauseId::Max},
    {"round[", Inputs::One, ClauseId::Round},
    {"floor[", Inputs::One, ClauseId::Floor},
    {"ceil[", Inputs::One, ClauseId::Ceil},
    {"table:rise[", Inputs::One, ClauseId::TableRise},
    {"table[", Inputs::One, ClauseId::Table},
};

// The length of the start of `term` that `clause` matches, or 0: its prefix, at least one
// character, and the last ']' of the term (with a ',' that leaves a character on each side, for
// two inputs). What follows that ']' is ignored.
size_t MatchLength(const Clause& clause, std::string_view term) {
    if (term.substr(0, clause.prefix.size()) != clause.prefix) return 0;
    if (clause.inputs == Inputs::None) return clause.prefix.size();
    const size_t close = term.rfind(']');
    const size_t first = clause.prefix.size();
    if (close == std::string_view::npos || close < first + 1) return 0;
    if (clause.inputs == Inputs::Two) {
        if (close < first + 3) return 0;
        const size_t comma = term.substr(first + 1, close - first - 2).find(',');
        if (comma == std::string_view::npos) return 0;
    }
    return close + 1;
}

std::string ParseFormula(std::string_view text, Evaluation& ev);

// What a clause gives: a number (written with 7 significant digits), a whole number (written in
// full), or a text spliced in as it is (a variable that holds no number).
struct ClauseValue {
    enum class Kind { Number, Whole, Text };
    Kind kind = Kind::Number;
    float number = 0;
    int whole = 0;
    std::string text;

    static ClauseValue Of(float v) { return {Kind::Number, v, 0, {}}; }
    static ClauseValue Whole(int v) { return {Kind::Whole, static_cast<float>(v), v, {}}; }
    static ClauseValue Text(std::string t) { return {Kind::Text, 0, 0, std::move(t)}; }

    /// What the substituted formula holds in its place.
    std::string ToText() const {
        switch (kind) {
            case Kind::Number:
                return FormatFormulaNumber(number);
            case Kind::Whole:
                return std::to_string(whole);
            case Kind::Text:
                return text;
        }
        return {};
    }
    /// Whether only its text can stand in the formula: a spliced text, or "Infinity" / "NaN",
    /// which the evaluator refuses (its message depends on what surrounds it).
    bool NeedsText() const { return kind == Kind::Text || (kind == Kind::Number && !std::isfinite(number)); }
};

// The float the evaluator reads back from a number's seven-digit text.
float AsWritten(float v) {
    if (v == std::trunc(v) && std::fabs(v) < 1e7f) return v;  // whole and short: written exactly
    const std::string text = FormatFormulaNumber(v);
    float back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    return back;
}

float SlotValue(const ClauseValue& v) {
    return v.kind == ClauseValue::Kind::Whole ? v.number : AsWritten(v.number);
}

// A whole-number input, read back from its seven-digit text as an integer.
std::optional<int> WholeFrom(std::string_view clause, float value, Evaluation& ev) {
    if (value == std::trunc(value) && std::fabs(value) < 1e7f) return static_cast<int>(value);
    const std::string text = FormatFormulaNumber(value);
    int whole = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
    if (ec != std::errc() || end != text.data() + text.size()) {
        ev.Fail(std::string(clause) + ": " + text + " is not a whole number");
        return std::nullopt;
    }
    return whole;
}

// An input of a clause on the text path: substituted, then evaluated.
std::optional<float> EvaluateInput(std::string_view input, Evaluation& ev) {
    const std::string text = ParseFormula(input, ev);
    if (ev.Failed()) return std::nullopt;
    Engine::Result<float> value = Core::ExpressionEvaluator::Evaluate(text);
    if (!value) {
        ev.Fail(value.Error());
        return std::nullopt;
    }
    return *value;
}

std::mt19937& Random() {
    // The World's seeded numbers keep runs repeatable; without a World, a fixed seed does.
    if (Engine::World* world = Engine::World::Current()) return world->Random();
    static std::mt19937 fallback(0);
    return fallback;
}

ClauseValue VariableValue(const Engine::Value& value, Variables::Variable::DataType type) {
    if (type == Variables::Variable::DataType::Number) return ClauseValue::Of(value.AsNumber());
    return ClauseValue::Text(value.ToString());
}

ClauseValue ApplyName(ClauseId id, const std::string& name, std::string_view clause, Evaluation& ev) {
    Data& d = ev.data;
    const auto missing = [&](const char* who) {
        ev.Warn(std::string(clause) + ": the formula has no " + who + "; it counts as 0");
        return ClauseValue::Of(0);
    };
    switch (id) {
        case ClauseId::Stat:
            return d.origin ? ClauseValue::Of(d.origin->ReadStat(name, d.target)) : missing("origin");
        case ClauseId::Attr:
            return d.origin ? ClauseValue::Of(d.origin->ReadAttr(name)) : missing("origin");
        case ClauseId::StatOther:
            return d.target ? ClauseValue::Of(d.target->ReadStat(name, d.origin)) : missing("target");
        case ClauseId::AttrOther:
            return d.target ? ClauseValue::Of(d.target->ReadAttr(name)) : missing("target");
        case ClauseId::Local:
        case ClauseId::LocalOther: {
            IStatsReader* side = id == ClauseId::Local ? d.origin : d.target;
            Engine::SceneObject* object = side ? side->StatsObject() : nullptr;
            if (!object) return missing(id == ClauseId::Local ? "origin object" : "target object");
            const auto type = Variables::VariablesManager::GetLocalType(object, name, true);
            if (type == Variables::Variable::DataType::Null) {
                ev.Warn(std::string(clause) + ": no local variable \"" + name + "\"; it counts as 0");
                return ClauseValue::Of(0);
            }
            return VariableValue(Variables::VariablesManager::GetLocal(object, name, true), type);
        }
        case ClauseId::Global: {
            const auto type = Variables::VariablesManager::GetGlobalType(name, true);
            if (type == Variables::Variable::DataType::Null) {
                ev.Warn(std::string(clause) + ": no global variable \"" + name + "\"; it counts as 0");
                return ClauseValue::Of(0);
            }
            return VariableValue(Variables::VariablesManager::GetGlobal(name), type);
        }
        default:
            return ClauseValue::Of(0);
    }
}

ClauseValue ApplyOne(ClauseId id, float x, Evaluation& ev) {
    switch (id) {
        case ClauseId::Chance: {
            // A draw from 0 to 1, both ends included.
            const double draw = static_cast<double>(Random()()) / static_cast<double>(std::mt19937::max());
            return ClauseValue::Whole(x <= draw ? 1 : 0);
        }
        case ClauseId::Round:
            return ClauseValue::Of(std::nearbyint(x));
        case ClauseId::Floor:
            return ClauseValue::Of(std::floor(x));
        case ClauseId::Ceil:
            return ClauseValue::Of(std::ceil(x));
        case ClauseId::TableRise:
            return ClauseValue::Of(ev.data.table ? ev.data.table->PercentNextTier(x) : 0);
        case ClauseId::Table:
            return ClauseValue::Of(ev.data.table ? ev.data.table->Tier(x) : 0);
        default:
            return ClauseValue::Of(0);
    }
}

constexpr int kMaxDice = 1000000;

ClauseValue ApplyTwo(ClauseId id, int a, int b, std::string_view clause, Evaluation& ev) {
    switch (id) {
        case ClauseId::Rand:
            if (b <= a) return ClauseValue::Whole(a);
            return ClauseValue::Whole(std::uniform_int_distribution<int>(a, b - 1)(Random()));
        case ClauseId::Dice: {
            if (a <= 0 || b < 1) return ClauseValue::Whole(0);
            if (a > kMaxDice) {
                ev.Warn(std::string(clause) + ": " + std::to_string(a) + " throws are more than " +
                        std::to_string(kMaxDice) + "; " + std::to_string(kMaxDice) + " are thrown");
                a = kMaxDice;
            }
            std::uniform_int_distribution<int> die(1, b);
            float sum = 0;
            for (int i = 0; i < a; ++i) sum += static_cast<float>(die(Random()));
            return ClauseValue::Of(sum);
        }
        case ClauseId::Min:
            return ClauseValue::Whole(std::min(a, b));
        case ClauseId::Max:
            return ClauseValue::Whole(std::max(a, b));
        default:
            return ClauseValue::Whole(0);
    }
}

std::string_view InnerText(const Clause& clause, std::string_view matched) {
    return matched.substr(clause.prefix.size(), matched.size() - clause.prefix.size() - 1);
}

// The error a two-input clause gives when it is not given exactly two inputs: both read as empty,
// which is no number.
std::string TwoInputsError() {
    return Core::ExpressionEvaluator::Evaluate("").Error();
}

std::optional<ClauseValue> ApplyClause(const Clause& clause, std::string_view matched, Evaluation& ev) {
    if (clause.inputs == Inputs::None) return ClauseValue::Of(ev.data.baseValue);
    const std::string_view inner = InnerText(clause, matched);
    switch (clause.inputs) {
        case Inputs::Name: {
            const std::string name = IsVariableName(inner) ? std::string(inner) : ParseFormula(inner, ev);
            if (ev.Failed()) return std::nullopt;
            return ApplyName(clause.id, name, matched, ev);
        }
        case Inputs::One: {
            std::optional<float> x = EvaluateInput(inner, ev);
            if (!x) return std::nullopt;
            return ApplyOne(clause.id, *x, ev);
        }
        case Inputs::Two: {
            std::vector<std::string> params = ExtractParameters(inner);
            if (params.size() != 2) {
                ev.Fail(TwoInputsError());
                return std::nullopt;
            }
            std::optional<float> a = EvaluateInput(params[0], ev);
            std::optional<int> wa = a ? WholeFrom(matched, *a, ev) : std::nullopt;
            std::optional<float> b = wa ? EvaluateInput(params[1], ev) : std::nullopt;
            std::optional<int> wb = b ? WholeFrom(matched, *b, ev) : std::nullopt;
            if (!wb) return std::nullopt;
            return ApplyTwo(clause.id, *wa, *wb, matched, ev);
        }
        case Inputs::None:
            break;
    }
    return std::nullopt;
}

const Clause* FindClause(std::string_view term, size_t& length) {
    for (const Clause& c : kClauses)
        if ((length = MatchLength(c, term)) != 0) return &c;
    return nullptr;
}

std::string UnknownTermWarning(const std::string& term) {
    return "\"" + term + "\" is no number and no clause; it counts as 0";
}

// Counts a substitution; false (after one log line) once the evaluation has made too many.
bool CountSubstitution(Evaluation& ev) {
    if (tBudget.iterations++ <= Formula::MAX_ITERATIONS) return true;
    ++tVolatile;
    if (!tBudget.capLogged) {
        ev.Warn("more than " + std::to_string(Formula::MAX_ITERATIONS) +
                " substitutions; every further part reads -1");
        tBudget.capLogged = true;
    }
    return false;
}

std::string ParseFormula(std::string_view text, Evaluation& ev) {
    if (ev.Failed()) return {};
    if (!CountSubstitution(ev)) return "-1";
    if (text.empty()) return {};
    const std::vector<Term> terms = SplitClauses(text);
    std::string out;
    for (const Term& t : terms) {
        if (ev.Failed()) return {};
        if (IsMathExpression(t.term)) {
            out += '(';
            out += t.term;
            out += ')';
        } else if (t.needsEvaluation && terms.size() >= 2) {
            out += '(';
            out += ParseFormula(t.term, ev);
            out += ')';
        } else if (t.term.empty()) {
            // A sign after an operator ("2*-3") is an empty term followed by '-': keep the sign.
            // An empty term before '*' or '/' adds nothing ("2**3" is 2*3).
            if (t.operation == '+' || t.operation == '-') out += t.operation;
            continue;
        } else if (size_t length = 0; const Clause* clause = FindClause(t.term, length)) {
            std::optional<ClauseValue> value =
                ApplyClause(*clause, std::string_view(t.term).substr(0, length), ev);
            if (!value) return {};
            out += value->ToText();
        } else {
            ev.Warn(UnknownTermWarning(t.term));
            out += '0';
        }
        if (t.operation) out += t.operation;
    }
    return out;
}

std::string WithoutWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t space = Core::Math::WhiteSpaceLength(text.substr(i));
        if (space) {
            i += space;
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The compiled form: the same substitution, worked out once. The text a formula becomes is fixed
// but for its clauses' values, so it is kept as a template with a slot ("$0", "$1", ...) for each
// clause, compiled by the arithmetic parser with slots. An evaluation computes the clauses in
// the order the text path does (the same stat reads, the same random draws, the same warnings),
// then evaluates the compiled template on their values. Where a clause gives what only its text
// can say (a variable that holds a text, an infinity), the template is filled in with the texts
// and evaluated as text, exactly as the text path would. Not compiled, so always by text: a
// clause whose name is itself substituted (stat[local[weapon]]), and a formula of more than
// MAX_ITERATIONS substitutions.

struct Formula::Compiled {
    struct Slot {
        const Clause* clause = nullptr;  ///< null: only a warning to log
        std::string matched;             ///< the clause as written, for messages
        std::string name;                ///< what a name clause names
        std::string warning;
        bool badInputs = false;  ///< a two-input clause without exactly two inputs
        std::vector<std::unique_ptr<Compiled>> inputs;
    };
    std::string templateText;  ///< the substituted text, with "$k" for the k-th valued slot
    std::vector<Slot> slots;
    Engine::Result<Core::Math::Program> program = Engine::Fail("");
    int valued = 0;         ///< slots that stand in the template
    int substitutions = 0;  ///< what one evaluation counts against the budget (outermost form)
    /// Reads only this[value], the origin's own stats and attributes and fixed arithmetic: the
    /// same stats give the same result.
    bool pure = true;

    // Builds from `text` as ParseFormula reads it; false when it cannot be compiled.
    bool Build(std::string_view text, int& entries);
    // The value, or false with the error in `ev`.
    bool Run(Evaluation& ev, float& out) const;
};

namespace {

bool CompileSub(std::string_view text, int& entries, std::unique_ptr<Formula::Compiled>& out) {
    out = std::make_unique<Formula::Compiled>();
    if (!out->Build(text, entries)) return false;
    out->program = Core::Math::Parser(out->templateText, /*slots=*/true).ParseExpression();
    return true;
}

}  // namespace

bool Formula::Compiled::Build(std::string_view text, int& entries) {
    if (++entries > MAX_ITERATIONS + 1) return false;
    if (text.empty()) return true;
    const std::vector<Term> terms = SplitClauses(text);
    for (const Term& t : terms) {
        if (IsMathExpression(t.term)) {
            templateText += '(';
            templateText += t.term;
            templateText += ')';
        } else if (t.needsEvaluation && terms.size() >= 2) {
            templateText += '(';
            if (!Build(t.term, entries)) return false;
            templateText += ')';
        } else if (t.term.empty()) {
            if (t.operation == '+' || t.operation == '-') templateText += t.operation;
            continue;
        } else if (size_t length = 0; const Clause* clause = FindClause(t.term, length)) {
            Slot slot;
            slot.clause = clause;
            slot.matched = t.term.substr(0, length);
            const std::string_view inner = InnerText(*clause, slot.matched);
            if (clause->inputs == Inputs::Name) {
                if (!IsVariableName(inner)) return false;
                slot.name = std::string(inner);
            }
            if (clause->inputs == Inputs::One) {
                slot.inputs.emplace_back();
                if (!CompileSub(inner, entries, slot.inputs.back())) return false;
            } else if (clause->inputs == Inputs::Two) {
                const std::vector<std::string> params = ExtractParameters(inner);
                slot.badInputs = params.size() != 2;
                for (size_t i = 0; i < params.size() && !slot.badInputs; ++i) {
                    slot.inputs.emplace_back();
                    if (!CompileSub(params[i], entries, slot.inputs.back())) return false;
                }
            }
            switch (clause->id) {
                case ClauseId::StatOther:
                case ClauseId::AttrOther:
                case ClauseId::Local:
                case ClauseId::LocalOther:
                case ClauseId::Global:
                case ClauseId::Rand:
                case ClauseId::Dice:
                case ClauseId::Chance:
                    pure = false;
                    break;
                default:
                    break;
            }
            for (const auto& input : slot.inputs) pure = pure && input->pure;
            templateText += '$' + std::to_string(valued++);
            slots.push_back(std::move(slot));
        } else {
            pure = false;  // its warning is logged on every evaluation
            Slot warn;
            warn.warning = UnknownTermWarning(t.term);
            slots.push_back(std::move(warn));
            templateText += '0';
        }
        if (t.operation) templateText += t.operation;
    }
    return true;
}

bool Formula::Compiled::Run(Evaluation& ev, float& out) const {
    constexpr size_t kSmall = 16;
    float small[kSmall];
    std::vector<float> large;
    float* values = small;
    if (static_cast<size_t>(valued) > kSmall) {
        large.resize(static_cast<size_t>(valued));
        values = large.data();
    }
    std::vector<std::string> texts;  // only once a value needs its text
    int k = 0;
    for (const Slot& slot : slots) {
        if (!slot.clause) {
            ev.Warn(slot.warning);
            continue;
        }
        std::optional<ClauseValue> value;
        const ClauseId id = slot.clause->id;
        switch (slot.clause->inputs) {
            case Inputs::None:
                value = ClauseValue::Of(ev.data.baseValue);
                break;
            case Inputs::Name:
                value = ApplyName(id, slot.name, slot.matched, ev);
                break;
            case Inputs::One: {
                float x = 0;
                if (!slot.inputs[0]->Run(ev, x)) return false;
                value = ApplyOne(id, x, ev);
                break;
            }
            case Inputs::Two: {
                if (slot.badInputs) {
                    ev.Fail(TwoInputsError());
                    return false;
                }
                float a = 0, b = 0;
                if (!slot.inputs[0]->Run(ev, a)) return false;
                std::optional<int> wa = WholeFrom(slot.matched, a, ev);
                if (!wa || !slot.inputs[1]->Run(ev, b)) return false;
                std::optional<int> wb = WholeFrom(slot.matched, b, ev);
                if (!wb) return false;
                value = ApplyTwo(id, *wa, *wb, slot.matched, ev);
                break;
            }
        }
        if (ev.Failed()) return false;
        if (value->NeedsText() && texts.empty()) {
            texts.resize(static_cast<size_t>(valued));
            for (int i = 0; i < k; ++i) texts[static_cast<size_t>(i)] = FormatFormulaNumber(values[i]);
        }
        if (!texts.empty()) texts[static_cast<size_t>(k)] = value->ToText();
        values[k++] = SlotValue(*value);
    }
    if (texts.empty()) {
        if (!program) {
            ev.Fail(program.Error());
            return false;
        }
        out = program->Evaluate(values);
        return true;
    }
    // Filled in with the texts and read as the text path reads it.
    std::string filled;
    for (size_t i = 0; i < templateText.size(); ++i) {
        if (templateText[i] != '$') {
            filled += templateText[i];
            continue;
        }
        size_t slot = 0;
        while (i + 1 < templateText.size() && templateText[i + 1] >= '0' && templateText[i + 1] <= '9')
            slot = slot * 10 + static_cast<size_t>(templateText[++i] - '0');
        filled += texts[slot];
    }
    Engine::Result<float> result = Core::ExpressionEvaluator::Evaluate(filled);
    if (!result) {
        ev.Fail(result.Error());
        return false;
    }
    out = *result;
    return true;
}

Engine::Result<std::string> Formula::Substitute(float value, IStatsReader* origin, IStatsReader* target,
                                                std::string_view name) const {
    const std::string text = WithoutWhiteSpace(formula);
    if (text.empty()) return std::string("0");
    BudgetScope scope;
    ++tVolatile;  // the long way is not told apart by what it reads
    Evaluation ev;
    ev.data = {value, &table, origin, target};
    ev.name = name;
    std::string out = ParseFormula(text, ev);
    if (ev.Failed()) return Engine::Fail(ev.error);
    return out;
}

Engine::Result<float> Formula::CalculateByText(float value, IStatsReader* origin, IStatsReader* target,
                                               std::string_view name) const {
    Engine::Result<std::string> text = Substitute(value, origin, target, name);
    Engine::Result<float> result =
        text ? Core::ExpressionEvaluator::Evaluate(*text) : Engine::Fail(text.Error());
    if (!result) Engine::Log::Error("formula " + std::string(name) + ": " + result.Error());
    return result;
}

unsigned Formula::VolatileEvaluations() {
    return tVolatile;
}
void Formula::MarkVolatile() {
    ++tVolatile;
}

const Formula::Compiled* Formula::CompiledForm() const {
    if (compiledFor_ && *compiledFor_ == formula) return compiled_.get();
    compiledFor_ = formula;
    compiled_.reset();
    const std::string text = WithoutWhiteSpace(formula);
    if (text.empty()) return nullptr;
    auto compiled = std::make_shared<Compiled>();
    int entries = 0;
    if (!compiled->Build(text, entries)) return nullptr;
    compiled->substitutions = entries;
    compiled->program = Core::Math::Parser(compiled->templateText, /*slots=*/true).ParseExpression();
    compiled->pure = compiled->pure && compiled->program;
    compiled_ = std::move(compiled);
    return compiled_.get();
}

Engine::Result<float> Formula::Calculate(float value, IStatsReader* origin, IStatsReader* target,
                                         std::string_view name) const {
    BudgetScope scope;
    const Compiled* compiled = CompiledForm();
    // Past what is left of the budget, the long way counts substitution by substitution and
    // caps where the cap falls.
    if (!compiled || tBudget.iterations + compiled->substitutions > MAX_ITERATIONS + 1)
        return CalculateByText(value, origin, target, name);
    tBudget.iterations += compiled->substitutions;
    if (!compiled->pure) ++tVolatile;
    Evaluation ev;
    ev.data = {value, &table, origin, target};
    ev.name = name;
    float out = 0;
    if (!compiled->Run(ev, out)) {
        Engine::Log::Error("formula " + std::string(name) + ": " + ev.error);
        return Engine::Fail(ev.error);
    }
    return out;
}

namespace {
const Engine::TypeRegistrar<Formula> kFormula("Storyloom.Stats.Formula", [](auto& t) {
    t.Summary("A formula text and the progression table its table clauses read.");
    t.Field("formula", &Formula::formula);
    t.Field("table", &Formula::table);
});
}  // namespace

}  // namespace Storyloom::Stats
