#include "Runner.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "TraceWriter.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"

namespace Runner {

std::optional<int> FrameCount(const RunOptions& o, std::string& error) {
    if (!(o.dt > 0.0f) || !std::isfinite(o.dt)) {
        error = "--dt must be a positive number of seconds";
        return std::nullopt;
    }
    if (o.seconds) {
        if (!(*o.seconds > 0.0f) || !std::isfinite(*o.seconds)) {
            error = "--seconds must be a positive number";
            return std::nullopt;
        }
        // A frame time that does not divide exactly (1 / 0.02f is 50.0000001) must not add a frame.
        double frames = std::ceil(static_cast<double>(*o.seconds) / o.dt - 1e-4);
        if (frames > 1e9) {
            error = "--seconds / --dt gives too many frames";
            return std::nullopt;
        }
        return std::max(1, static_cast<int>(frames));
    }
    if (o.frames < 1) {
        error = "--frames must be at least 1";
        return std::nullopt;
    }
    return o.frames;
}

bool AttachInputFile(Engine::World& world, const std::string& path, std::string& error) {
    auto script = Engine::ScriptedInputSource::LoadFile(path);
    if (!script) {
        error = script.Error();
        return false;
    }
    Engine::Input::Of(world).SetSource(std::move(*script));
    return true;
}

RunSummary Run(Engine::World& world, const RunOptions& options, std::ostream* trace, std::ostream& out,
               const std::function<void()>& beforeFirstFrame) {
    std::string error;
    int frames = FrameCount(options, error).value_or(1);
    RunSummary summary;
    std::unique_ptr<TraceWriter> writer;
    if (trace) writer = std::make_unique<TraceWriter>(world, *trace);
    Engine::Trace::Sink previous;
    if (options.readable && !trace) {
        world.GetTrace().SetSink([&](const Engine::TraceEvent& e) {
            ++summary.events;
            if (!options.show.empty()) {
                bool wanted = false;
                for (const auto& prefix : options.show) wanted |= e.kind.rfind(prefix, 0) == 0;
                if (!wanted) return;
            }
            char stamp[48];
            std::snprintf(stamp, sizeof stamp, "frame %5llu  %7.2f s  ", static_cast<unsigned long long>(e.frame),
                          static_cast<double>(e.time));
            out << stamp << e.kind;
            if (!e.object.empty()) out << "  [" << e.object << "]";
            for (const auto& [k, v] : e.fields) out << "  " << k << "=" << v.ToString();
            out << '\n';
        });
    }
    const uint64_t warnings0 = world.GetLogger().Count(Engine::LogLevel::Warning);
    const uint64_t errors0 = world.GetLogger().Count(Engine::LogLevel::Error);
    if (beforeFirstFrame) beforeFirstFrame();
    for (int i = 0; i < frames; ++i) world.Step(options.dt);
    if (writer) summary.events = writer->Lines();
    world.GetTrace().SetSink(nullptr);
    summary.frames = frames;
    summary.gameTime = world.GetTime().GameTime();
    summary.warnings = world.GetLogger().Count(Engine::LogLevel::Warning) - warnings0;
    summary.errors = world.GetLogger().Count(Engine::LogLevel::Error) - errors0;
    return summary;
}

}  // namespace Runner
