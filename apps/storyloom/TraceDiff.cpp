/*
 * Reads two JSON Lines traces into groups of lines that share a frame number and finds the first
 * group where they differ. DiffTraces runs ReadTrace on both paths, hands the groups to
 * FirstParting and prints each side with WriteSide. The parting holds plain pointers into the two
 * frame lists, so those lists must outlive it. Lines are compared as text, so the same event with
 * its keys in another order counts as a difference.
 */
#include "TraceDiff.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Printable.h"

namespace Runner {

Engine::Result<std::vector<TraceFrame>> ReadTrace(const std::string& path) {
    const std::string name = Printable(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Engine::Fail(name + ": no such trace file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Engine::Fail(name + ": the trace file cannot be opened");
    std::vector<TraceFrame> frames;
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before the blank-line test, so the number in a message or in firstLine is the
        // line's real place in the file.
        ++number;
        if (line.empty()) continue;
        auto json = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        auto frame = json.is_object() ? json.find("frame") : json.end();
        if (!json.is_object() || frame == json.end() || !frame->is_number_unsigned())
            return Engine::Fail(name + ": line " + std::to_string(number) +
                                ": not a trace line (a JSON object with a whole \"frame\" number)");
        uint64_t f = frame->get<uint64_t>();
        // Only a change from the line before opens a group: frames 5, 5, 7 give two groups, while
        // 5, 7, 5 give three.
        if (frames.empty() || frames.back().frame != f) frames.push_back({f, number, {}});
        frames.back().lines.push_back(std::move(line));
    }
    return frames;
}

std::optional<TraceParting> FirstParting(const std::vector<TraceFrame>& a, const std::vector<TraceFrame>& b) {
    for (size_t i = 0;; ++i) {
        const TraceFrame* fa = i < a.size() ? &a[i] : nullptr;
        const TraceFrame* fb = i < b.size() ? &b[i] : nullptr;
        if (!fa && !fb) return std::nullopt;
        if (fa && fb && fa->frame == fb->frame) {
            // firstLine is not compared, so extra blank lines in one file do not make the traces
            // part.
            if (fa->lines != fb->lines) return TraceParting{fa->frame, fa, fb};
            continue;
        }
        // One side has events in a frame where the other has none (or has ended).
        if (fa && (!fb || fa->frame < fb->frame)) return TraceParting{fa->frame, fa, nullptr};
        // Reached when b's frame is the lower one or a has ended. With a at frame 3 and b at frame
        // 2, the parting is frame 2 with nothing on a's side.
        return TraceParting{fb->frame, nullptr, fb};
    }
}

namespace {

void WriteSide(const std::string& path, uint64_t frame, const TraceFrame* side, std::ostream& out) {
    out << Printable(path) << ", frame " << frame;
    if (!side) {
        out << ": no events\n";
        return;
    }
    out << " (from line " << side->firstLine << "):\n";
    for (const std::string& line : side->lines) out << "  " << Printable(line) << '\n';
}

}  // namespace

int DiffTraces(const std::string& pathA, const std::string& pathB, std::ostream& out, std::ostream& err) {
    auto a = ReadTrace(pathA);
    auto b = ReadTrace(pathB);
    for (const auto* r : {&a, &b}) {
        if (!*r) {
            err << "storyloom diff: " << r->Error() << '\n';
            return 2;
        }
    }
    std::optional<TraceParting> parting = FirstParting(*a, *b);
    if (!parting) {
        size_t lines = 0;
        for (const TraceFrame& f : *a) lines += f.lines.size();
        out << "the traces are equal: " << lines << " lines in " << a->size() << " frames\n";
        return 0;
    }
    out << "the traces part at frame " << parting->frame << '\n';
    WriteSide(pathA, parting->frame, parting->a, out);
    WriteSide(pathB, parting->frame, parting->b, out);
    return 1;
}

}  // namespace Runner
