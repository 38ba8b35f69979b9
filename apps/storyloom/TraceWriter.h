#pragma once
// Writes the World's trace (and its log lines) as JSON Lines: one event per line with "frame",
// "time", "kind", "object" and the event's own fields, in that order. Deterministic: no clock,
// no addresses; numbers are written in their shortest round-trip form.

#include <ostream>

#include "platform/world/World.h"

namespace Runner {

class TraceWriter {
public:
    /// Connects to `world`'s trace and log; lines go to `out` until this object is destroyed.
    TraceWriter(Engine::World& world, std::ostream& out);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void Write(const Engine::TraceEvent& event);
    size_t Lines() const { return lines_; }

private:
    Engine::World& world_;
    std::ostream& out_;
    Engine::Logger::SinkId logSink_ = 0;
    size_t lines_ = 0;
};

}  // namespace Runner
