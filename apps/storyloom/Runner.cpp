/*
 * Steps a World at a fixed frame time and sums up what happened. FrameCount turns the options into
 * a number of frames; Run then connects a trace writer or a readable printer, steps the World,
 * emits watch events between steps and fills a RunSummary. Two counters, one slot per `show`
 * filter and one per `watch` name, are raised during the run and read at its end to report the
 * entries that matched nothing.
 */
#include "Runner.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "Printable.h"
#include "TraceWriter.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/math/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/Application.h"

namespace Runner {

std::optional<int> FrameCount(const RunOptions& o, std::string& error) {
    // Written as a negated "greater than" so that NaN is refused too; `dt <= 0` would be false for
    // NaN and let it through.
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
        // Tested while still a double, because converting a value outside the range of int is
        // undefined; 1e9 fits in a 32-bit int.
        if (frames > 1e9) {
            error = "--seconds / --dt gives too many frames";
            return std::nullopt;
        }
        // A time far below one frame can round to zero: 0.00001 s at a dt of 1 gives ceil(0.00001
        // - 0.0001), which is 0, and is raised to one frame.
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

namespace {

bool Shown(const RunOptions& options, const std::string& kind, std::vector<size_t>& matches) {
    if (options.show.empty()) return true;
    bool wanted = false;
    for (size_t i = 0; i < options.show.size(); ++i) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The loop goes on after a match so that each matching filter is counted: "wa" and
        // "watch" both count a "watch" event, and neither is reported as unmatched.
        if (kind.rfind(options.show[i], 0) != 0) continue;
        ++matches[i];
        wanted = true;
    }
    return wanted;
}

void WriteReadable(const Engine::TraceEvent& e, std::ostream& out) {
    char stamp[48];
    // The minimum widths keep the columns aligned, and snprintf cuts an oversized stamp instead of
    // overrunning the buffer.
    std::snprintf(stamp, sizeof stamp, "frame %5llu  %7.2f s  ", static_cast<unsigned long long>(e.frame),
                  static_cast<double>(e.time));
    out << stamp << Printable(e.kind);
    if (!e.object.empty()) out << "  [" << Printable(e.object) << "]";
    for (const auto& [k, v] : e.fields) out << "  " << Printable(k) << "=" << Printable(v.ToString());
    out << '\n';
}

// Traces the world position and rotation (Euler degrees) of each watched object that exists now.
void TraceWatched(Engine::World& world, const RunOptions& options, std::vector<size_t>& found) {
    for (size_t i = 0; i < options.watch.size(); ++i) {
        Engine::SceneObject* object = world.Find(options.watch[i]);
        // An object may appear or vanish during the run; being found once is enough to keep its
        // name out of `unmatched`.
        if (!object) continue;
        ++found[i];
        const Engine::Transform& t = object->GetTransform();
        world.GetTrace().Emit("watch", object,
                              {{"position", Engine::Value(t.Position())},
                               {"rotation", Engine::Value(Engine::EulerAngles(t.Rotation()))}});
    }
}

}  // namespace

RunSummary Run(Engine::World& world, const RunOptions& options, std::ostream* trace, std::ostream& out,
               const std::function<void()>& beforeFirstFrame) {
    std::string error;
    // Bad options run a single frame and their error text is dropped here, so a caller that wants
    // the message calls FrameCount itself first.
    int frames = FrameCount(options, error).value_or(1);
    RunSummary summary;
    std::unique_ptr<TraceWriter> writer;
    if (trace) writer = std::make_unique<TraceWriter>(world, *trace);
    std::vector<size_t> showMatches(options.show.size(), 0), watchFound(options.watch.size(), 0);
    // Readable lines are printed only when there is no trace stream. Events are counted by this
    // sink or by the writer; with neither, `events` stays 0.
    if (options.readable && !trace) {
        world.GetTrace().SetSink([&](const Engine::TraceEvent& e) {
            ++summary.events;
            if (Shown(options, e.kind, showMatches)) WriteReadable(e, out);
        });
    }
    if (beforeFirstFrame) beforeFirstFrame();
    // At least 1, since `every` is the divisor of the remainder below.
    const int every = std::max(1, options.watchEvery);
    const Engine::Application& application = Engine::Application::Of(world);
    int ran = 0;
    while (ran < frames) {
        world.Step(options.dt);
        ++ran;
        // `ran` already includes the frame just stepped, so with `every` at 3 the watch events
        // follow frames 3, 6 and 9.
        if (!options.watch.empty() && ran % every == 0) TraceWatched(world, options, watchFound);
        // The game asked to quit: the program ends after that frame, as a built game would.
        if (application.quitRequested()) break;
    }
    if (writer) summary.events = writer->Lines();
    // The readable sink refers to locals of this function, so it must be disconnected before they
    // go out of scope.
    world.GetTrace().SetSink(nullptr);
    summary.frames = ran;
    summary.quit = application.quitRequested();
    summary.gameTime = world.GetTime().GameTime();
    // Counted from the World's start: warnings logged while the scene loaded belong to the run.
    summary.warnings = world.GetLogger().Count(Engine::LogLevel::Warning);
    summary.errors = world.GetLogger().Count(Engine::LogLevel::Error);
    for (size_t i = 0; i < options.show.size(); ++i) {
        // The filters are judged only if the readable sink was in place; otherwise nothing was
        // counted against them.
        if (showMatches[i] == 0 && options.readable && !trace)
            summary.unmatched.push_back("--show " + Printable(options.show[i]) +
                                        ": no event kind starts with it");
    }
    for (size_t i = 0; i < options.watch.size(); ++i) {
        if (watchFound[i] == 0)
            summary.unmatched.push_back("--watch " + Printable(options.watch[i]) +
                                        ": no active object has that name or path");
    }
    return summary;
}

}  // namespace Runner
