/*
 * Expands composite format strings in one left-to-right pass: FormatComposite copies literal text,
 * parses each hole, has the chosen argument render itself and then pads the result.
 * FormatArg::Format dispatches on the type its variant holds, and a Value goes on through
 * FormatValue, which may format several components in turn. The first error ends the call and the
 * text built so far is dropped. ReplaceAll stands apart and parses nothing.
 */
#include "platform/text/CompositeFormat.h"

#include "platform/text/NumberFormat.h"

namespace Engine {

namespace {

// Both limits are tested after every digit, which keeps the int arithmetic from overflowing: the
// largest number that passes is 999999, and one more digit makes at most 9999999.
constexpr int kIndexLimit = 1000000;
constexpr int kWidthLimit = 1000000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" stored as two bytes
// counts as one. A combining mark still counts separately from its base letter.
size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Formats each component with `format` when one is given, else uses the value's own text.
Result<std::string> FormatComponents(const char* prefix, std::initializer_list<float> components,
                                     std::string_view format, const Culture& culture) {
    std::string out = prefix;
    out += '(';
    bool first = true;
    for (float f : components) {
        Result<std::string> r = FormatFloat(f, format, culture);
        // One bad component fails the whole value, so a partly written tuple is never returned.
        if (!r.Ok()) return r;
        if (!first) out += ", ";
        out += (*r);
        first = false;
    }
    out += ')';
    return std::string(std::move(out));
}

Result<std::string> FormatValue(const Value& v, std::string_view format, const Culture& culture) {
    switch (v.GetType()) {
        case Value::Type::Null:
            return std::string();
        case Value::Type::String:
            return std::string(v.AsString());
        case Value::Type::Number:
            return FormatFloat(v.AsNumber(), format, culture);
        case Value::Type::Bool:
            return std::string(v.AsBool() ? "True" : "False");
        case Value::Type::Color:
            // With no format the switch is left and ToString at the end writes the colour; the
            // same holds for the vectors below.
            if (!format.empty()) {
                Color c = v.AsColor();
                return FormatComponents("RGBA", {c.r, c.g, c.b, c.a}, format, culture);
            }
            break;
        case Value::Type::Vector2:
            if (!format.empty())
                return FormatComponents("", {v.AsVector2().x, v.AsVector2().y}, format, culture);
            break;
        case Value::Type::Vector3:
            if (!format.empty()) {
                glm::vec3 p = v.AsVector3();
                return FormatComponents("", {p.x, p.y, p.z}, format, culture);
            }
            break;
        default:
            break;
    }
    return std::string(v.ToString());
}

// Keeps only a view of the format string, so it must not outlive the text passed to
// FormatComposite.
struct FormatError {
    std::string_view format;
    Result<std::string> operator()(size_t pos, const std::string& what) const {
        return Fail("format string \"" + std::string(format) + "\": position " + std::to_string(pos) + ": " +
                    what);
    }
};

}  // namespace

Result<std::string> FormatArg::Format(std::string_view format, const Culture& culture) const {
    struct Visitor {
        std::string_view format;
        const Culture& culture;
        Result<std::string> operator()(std::monostate) const { return std::string(); }
        Result<std::string> operator()(const std::string& s) const { return std::string(s); }
        Result<std::string> operator()(const Integer& i) const {
            // The width goes along because the value was widened to 64 bits: -1 from an int32_t
            // would otherwise be indistinguishable from a 64-bit -1 in hexadecimal.
            return FormatInteger(i.value, format, culture, i.width);
        }
        Result<std::string> operator()(float f) const { return FormatFloat(f, format, culture); }
        Result<std::string> operator()(double d) const { return FormatDouble(d, format, culture); }
        Result<std::string> operator()(bool b) const { return std::string(b ? "True" : "False"); }
        Result<std::string> operator()(const Value& v) const { return FormatValue(v, format, culture); }
        Result<std::string> operator()(const DateTime& t) const { return FormatDateTime(t, format, culture); }
    };
    return std::visit(Visitor{format, culture}, v_);
}

Result<std::string> FormatComposite(std::string_view format, std::span<const FormatArg> args,
                                    const Culture& culture) {
    const FormatError fail{format};
    const size_t n = format.size();
    std::string out;
    out.reserve(n + 16);
    size_t pos = 0;
    // Each round copies literal text and then handles one hole; the loop ends when the literal
    // part reaches the end of the string.
    while (true) {
        // Literal text up to the next hole.
        while (pos < n) {
            char ch = format[pos];
            if (ch == '}') {
                // Braces are paired from the left, so "}}}" gives one '}' and then fails at the
                // third.
                if (pos + 1 < n && format[pos + 1] == '}') {
                    out += '}';
                    pos += 2;
                    continue;
                }
                return fail(pos, "'}' without a matching '{' (write \"}}\" for a brace)");
            }
            if (ch == '{') {
                if (pos + 1 < n && format[pos + 1] == '{') {
                    out += '{';
                    pos += 2;
                    continue;
                }
                break;
            }
            out += ch;
            ++pos;
        }
        if (pos >= n) break;

        // Remembers where the '{' stands, so that errors found later in the hole can point at its
        // start.
        const size_t hole = pos++;
        if (pos >= n || !IsDigit(format[pos])) return fail(pos, "expected an argument index after '{'");
        int index = 0;
        while (pos < n && IsDigit(format[pos])) {
            index = index * 10 + (format[pos++] - '0');
            if (index >= kIndexLimit) return fail(hole, "argument index is too large");
        }
        while (pos < n && format[pos] == ' ') ++pos;

        int width = 0;
        bool leftAlign = false;
        if (pos < n && format[pos] == ',') {
            ++pos;
            while (pos < n && format[pos] == ' ') ++pos;
            // The sign only chooses the side and the width stays positive: "{0,-5}" with "ab"
            // gives "ab" and three spaces, "{0,5}" puts the spaces first.
            if (pos < n && format[pos] == '-') {
                leftAlign = true;
                ++pos;
            }
            if (pos >= n || !IsDigit(format[pos])) return fail(pos, "expected an alignment width after ','");
            while (pos < n && IsDigit(format[pos])) {
                width = width * 10 + (format[pos++] - '0');
                if (width >= kWidthLimit) return fail(hole, "alignment is too large");
            }
            while (pos < n && format[pos] == ' ') ++pos;
        }

        std::string_view itemFormat;
        if (pos >= n) return fail(hole, "format item is not closed with '}'");
        if (format[pos] == ':') {
            size_t start = ++pos;
            // The first '}' closes the item, so a format cannot contain a brace, not even a
            // doubled one. "{0:}" gives an empty format, the same as "{0}".
            while (pos < n && format[pos] != '}') {
                if (format[pos] == '{') return fail(pos, "'{' inside a format item");
                ++pos;
            }
            if (pos >= n) return fail(hole, "format item is not closed with '}'");
            itemFormat = format.substr(start, pos - start);
        } else if (format[pos] != '}') {
            return fail(pos, std::string("unexpected '") + format[pos] + "' in a format item");
        }
        ++pos;  // the closing '}'

        // Checked only once the hole has parsed, so a syntax error in it is reported before a
        // missing argument.
        if (static_cast<size_t>(index) >= args.size()) {
            return fail(hole, "argument index " + std::to_string(index) + " is out of range (" +
                                  std::to_string(args.size()) + " argument" + (args.size() == 1 ? "" : "s") +
                                  " given)");
        }
        Result<std::string> item = args[static_cast<size_t>(index)].Format(itemFormat, culture);
        if (!item.Ok()) return fail(hole, "argument " + std::to_string(index) + ": " + item.Error());
        size_t length = CodePoints(*item);
        // The comparison comes first because the subtraction is unsigned and would wrap for text
        // longer than the width. Width 5 with "42" pads by 3; "1234567" is kept whole, not cut.
        size_t pad = static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
        // Tested before anything is appended, so a rejected hole adds neither padding nor text.
        // The cap counts bytes, while the width above counts code points.
        if (out.size() + pad + item->size() > kMaxFormattedBytes)
            return fail(hole, "the formatted text would be longer than " +
                                  std::to_string(kMaxFormattedBytes) + " bytes");
        if (!leftAlign) out.append(pad, ' ');
        out += *item;
        if (leftAlign) out.append(pad, ' ');
    }
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty search text would be found at the same position each time and the loop would never
    // advance.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t start = 0;
    while (true) {
        size_t found = text.find(from, start);
        if (found == std::string_view::npos) break;
        out.append(text.substr(start, found - start));
        out.append(to);
        // Continues behind the match in the source text, so inserted text is not searched again:
        // replacing "a" by "aa" ends, and "aa" by "b" turns "aaa" into "ba".
        start = found + from.size();
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace Engine
