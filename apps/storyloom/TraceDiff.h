#pragma once
// Compares two traces (JSON Lines as `run --trace` writes them) frame by frame and names the
// first frame where they part, with the events each side has there.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace Runner {

/// The events of one frame of a trace, in order, with the line number of the first.
struct TraceFrame {
    uint64_t frame = 0;
    size_t firstLine = 0;  ///< 1-based
    std::vector<std::string> lines;
};

/// Reads a trace file into frames (consecutive lines of one frame form one group). Fails for a
/// file that cannot be read and for a line that is not a JSON object with a whole "frame".
Engine::Result<std::vector<TraceFrame>> ReadTrace(const std::string& path);

struct TraceParting {
    uint64_t frame = 0;
    /// The events of that frame on each side (empty when a side has none there).
    const TraceFrame* a = nullptr;
    const TraceFrame* b = nullptr;
};

/// The first frame where `a` and `b` differ; nullopt when they are equal line for line.
std::optional<TraceParting> FirstParting(const std::vector<TraceFrame>& a, const std::vector<TraceFrame>& b);

/// `storyloom diff A B`: prints the parting (or that the traces are equal). 0 equal, 1 they part,
/// 2 a file cannot be read.
int DiffTraces(const std::string& pathA, const std::string& pathB, std::ostream& out, std::ostream& err);

}  // namespace Runner
