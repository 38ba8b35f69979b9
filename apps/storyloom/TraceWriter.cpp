#include "TraceWriter.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace Runner {

namespace {

// Engine numbers are floats: write the shortest text that reads back as the same float
// (0.02, not 0.019999999552965164). JSON has no non-finite numbers: they are written as the
// strings "NaN", "Infinity" and "-Infinity", as save records write them, never as null (which
// would read as "no value").
nlohmann::ordered_json Shortest(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

nlohmann::ordered_json ToJson(const Engine::Value& v) {
    using T = Engine::Value::Type;
    switch (v.GetType()) {
        case T::Null:
            return nullptr;
        case T::String:
            return v.AsString();
        case T::Number: {
            // Whole numbers read as whole numbers ("index":3, not 3.0).
            float f = v.AsNumber();
            if (std::isfinite(f) && f == std::trunc(f) && std::abs(f) < 1e9f) return static_cast<int64_t>(f);
            return Shortest(f);
        }
        case T::Bool:
            return v.AsBool();
        case T::Color: {
            auto c = v.AsColor();
            return {Shortest(c.r), Shortest(c.g), Shortest(c.b), Shortest(c.a)};
        }
        case T::Vector2: {
            auto p = v.AsVector2();
            return {Shortest(p.x), Shortest(p.y)};
        }
        case T::Vector3: {
            auto p = v.AsVector3();
            return {Shortest(p.x), Shortest(p.y), Shortest(p.z)};
        }
        default:
            return v.ToString();
    }
}

}  // namespace

TraceWriter::TraceWriter(Engine::World& world, std::ostream& out) : world_(world), out_(out) {
    world_.GetTrace().SetSink([this](const Engine::TraceEvent& e) { Write(e); });
    logSink_ = world_.GetLogger().AddSink([this](const Engine::LogEntry& entry) {
        Engine::TraceEvent e;
        e.frame = world_.GetTime().FrameCount();
        e.time = world_.GetTime().GameTime();
        e.kind = "log";
        e.object = entry.object;
        e.fields = {{"level", Engine::ToString(entry.level)}, {"message", entry.message}};
        Write(e);
    });
}

TraceWriter::~TraceWriter() {
    world_.GetTrace().SetSink(nullptr);
    world_.GetLogger().RemoveSink(logSink_);
}

void TraceWriter::Write(const Engine::TraceEvent& event) {
    nlohmann::ordered_json line;
    line["frame"] = event.frame;
    line["time"] = Shortest(event.time);
    line["kind"] = event.kind;
    line["object"] = event.object;
    for (const auto& [key, value] : event.fields) line[key] = ToJson(value);
    // Text from a game (a variable, a log line) may not be valid UTF-8: it is written with
    // replacement characters rather than ending the run.
    out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    ++lines_;
}

}  // namespace Runner
