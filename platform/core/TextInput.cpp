/*
 * Reads regular files up to a size limit and scans JSON text for excessive nesting or numbers too
 * large for a double. Both scans run over one walker that skips string contents, so brackets and
 * digits inside strings do not count. They report byte offsets, which DescribeTextPosition turns
 * into a line and column for the message.
 */
#include "platform/core/TextInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace Engine {

namespace {

// Calls `visit(offset, c)` for every byte outside string literals; a string counts as one '"'
// (at its closing quote). `visit` returns false to stop.
template <class Visit>
void ForEachOutsideStrings(std::string_view text, Visit&& visit) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '"') {
            // Strings are most of a file's bytes: jump to the next quote that an odd run of
            // backslashes does not escape.
            size_t j = i;
            while (true) {
                j = text.find('"', j + 1);
                if (j == std::string_view::npos) break;
                // Counts the backslashes just before the quote, never looking back past the
                // opening one. In "a\\" there are two, an even run, so the quote closes the
                // string; in "a\" there is one, so the search goes on.
                size_t backslashes = 0;
                while (j - backslashes > i + 1 && text[j - backslashes - 1] == '\\') ++backslashes;
                if (backslashes % 2 == 0) break;
            }
            // An unterminated string is reported at offset n, one past the last byte, so a visitor
            // must not index the text there unchecked.
            i = j == std::string_view::npos ? n : j;
            if (!visit(i, '"')) return;
            continue;
        }
        if (!visit(i, text[i])) return;
    }
}

bool StartsNumber(char c) {
    return c == '-' || (c >= '0' && c <= '9');
}
bool InNumber(char c) {
    // Looser than JSON's grammar: 1-2 is taken as one run, of which strtod reads only the leading
    // 1.
    return StartsNumber(c) || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

PathKind KindOfPath(const std::filesystem::path& path) {
    std::error_code ec;
    // Follows symbolic links: a link to a regular file counts as one, and a dangling link is
    // Missing.
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return PathKind::Missing;
    if (std::filesystem::is_directory(status)) return PathKind::Folder;
    return std::filesystem::is_regular_file(status) ? PathKind::RegularFile : PathKind::NotRegular;
}

bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error,
                  uintmax_t maxBytes) {
    switch (KindOfPath(path)) {
        case PathKind::Missing:
            error = "does not exist";
            return false;
        case PathKind::Folder:
            error = "is a folder, not a file";
            return false;
        case PathKind::NotRegular:
            error = "is not a regular file";
            return false;
        case PathKind::RegularFile:
            break;
    }
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    // Refuses an oversized file before any buffer is allocated. If the size query failed, this
    // test is skipped, the buffer starts empty and the loop below does all the reading.
    if (!ec && size > maxBytes) {
        error = "is too large (" + std::to_string(size) + " bytes; the limit is " + std::to_string(maxBytes) +
                ")";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    // Read at most one byte past the limit, in case the file grows while it is read.
    out.assign(static_cast<size_t>(std::min<uintmax_t>(ec ? 0 : size, maxBytes)), '\0');
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    out.resize(static_cast<size_t>(in.gcount()));
    char more[4096];
    // A full first read leaves the stream good, so this also runs for a file that kept its size;
    // the short read then ends it.
    while (in && out.size() <= maxBytes) {
        in.read(more, sizeof more);
        out.append(more, static_cast<size_t>(in.gcount()));
    }
    // On this failure out keeps what was read, so its content counts only when the result is true.
    if (out.size() > maxBytes) {
        error = "is too large (more than " + std::to_string(maxBytes) + " bytes)";
        return false;
    }
    return true;
}

std::optional<size_t> FindJsonNestingBeyond(std::string_view text, size_t maxDepth) {
    std::optional<size_t> found;
    size_t depth = 0;
    ForEachOutsideStrings(text, [&](size_t at, char c) {
        if (c == '[' || c == '{') {
            // With maxDepth 2, the text [[[ stops at offset 2, where the depth becomes 3.
            if (++depth > maxDepth) {
                found = at;
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth test above keeps a stray closing bracket from wrapping the unsigned
            // counter.
            --depth;
        }
        return true;
    });
    return found;
}

std::optional<JsonNumberAt> FindJsonNumberOverflow(std::string_view text) {
    std::optional<JsonNumberAt> found;
    size_t skipUntil = 0;
    ForEachOutsideStrings(text, [&](size_t at, char c) {
        if (at < skipUntil || !StartsNumber(c)) return true;
        size_t end = at;
        while (end < text.size() && InNumber(text[end])) ++end;
        // The rest of this run must not be tested as a number of its own: 0.0001e310 is finite,
        // but its tail 1e310 is not.
        skipUntil = end;
        std::string number(text.substr(at, end - at));
        // Only an exponent can take a JSON number past a double's range.
        if (number.find_first_of("eE") == std::string::npos && number.size() < 300) return true;
        // Overflow gives an infinity of either sign, so -1e400 is caught too, while 1e-400
        // underflows and passes.
        if (!std::isinf(std::strtod(number.c_str(), nullptr))) return true;
        found = JsonNumberAt{at, std::move(number)};
        return false;
    });
    return found;
}

std::string DescribeTextPosition(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line =
        1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
    size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    size_t column = lineStart == std::string_view::npos || offset == 0 ? offset + 1 : offset - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace Engine
