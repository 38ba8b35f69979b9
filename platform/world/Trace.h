#pragma once
/// The World's event trace: what happened, one event at a time (lists started and finished,
/// actions run, igniters fired, variables changed, saves and loads, log lines). The runner
/// writes it as JSON Lines; scenario tests compare it. Emitting costs nothing while no sink is set.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace Engine {

class Object;

struct TraceEvent {
    uint64_t frame = 0;
    float time = 0.0f;  ///< game time of the frame
    std::string kind;
    std::string object;                                 ///< log name of the object concerned, or empty
    std::vector<std::pair<std::string, Value>> fields;  ///< in the order given
};

class Trace {
public:
    using Sink = std::function<void(const TraceEvent&)>;

    bool Enabled() const { return static_cast<bool>(sink_); }
    void SetSink(Sink sink) { sink_ = std::move(sink); }

    /// Records an event stamped with the World's current frame and game time.
    void Emit(std::string_view kind, const Object* object,
              std::initializer_list<std::pair<std::string, Value>> fields = {});

    /// Stamps events with `time` (the World's clock, which outlives it).
    explicit Trace(const class Time& time) : time_(time) {}

private:
    const class Time& time_;
    Sink sink_;
};

}  // namespace Engine
