// storyloom: runs Storyloom scenes headless at a fixed frame time and reports what happened.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>

#include "Demo.h"
#include "Runner.h"
#include "SceneRun.h"
#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/persistence/RunSaveOptions.h"

namespace {

struct TraceTarget {
    std::string path;  // empty: none; "-": standard output
    std::ofstream file;
    std::ostream* stream = nullptr;

    bool Open(std::string& error) {
        if (path.empty()) return true;
        if (path == "-") {
            stream = &std::cout;
            return true;
        }
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot write the trace file '" + path + "'";
            return false;
        }
        stream = &file;
        return true;
    }
};

struct RunArgs {
    Runner::RunOptions options;
    TraceTarget trace;
    std::optional<float> seconds;  // set when --seconds is given (checked, even when 0 or less)
    std::string input;             // scripted input file
};

void AddRunOptions(CLI::App& cmd, RunArgs& args) {
    // No default_val: CLI11 would round-trip the defaults through short text and change --dt.
    cmd.add_option("--frames", args.options.frames,
                   "frames to run (default " + std::to_string(args.options.frames) + ")");
    cmd.add_option("--seconds", args.seconds, "seconds to run at the frame time (instead of --frames)");
    cmd.add_option("--dt", args.options.dt, "fixed frame time in seconds (default 1/60)");
    cmd.add_option("--trace", args.trace.path,
                   "write the trace as JSON Lines to FILE, or - for standard output");
    cmd.add_option("--input", args.input, "scripted input file (JSON, see docs/input-format.md)");
    cmd.add_option("--show", args.options.show,
                   "print only events whose kind starts with one of these (comma separated)")
        ->delimiter(',');
}

// Feeds the scripted input file to the world; a message and false for a bad file.
bool AttachInput(const char* command, Engine::World& world, const RunArgs& args) {
    if (args.input.empty()) return true;
    std::string error;
    if (Runner::AttachInputFile(world, args.input, error)) return true;
    std::cerr << "storyloom " << command << ": " << error << '\n';
    return false;
}

// Prepares options and the trace file; a message and false for bad input.
bool Prepare(const char* command, RunArgs& args) {
    if (args.seconds) args.options.seconds = args.seconds;
    std::string error;
    if (!Runner::FrameCount(args.options, error) || !args.trace.Open(error)) {
        std::cerr << "storyloom " << command << ": " << error << '\n';
        return false;
    }
    return true;
}

int Finish(Engine::World& world, RunArgs& args, const std::function<void()>& beforeFirstFrame = {}) {
    std::ostream& out = args.trace.stream == &std::cout ? std::cerr : std::cout;
    auto summary = Runner::Run(world, args.options, args.trace.stream, out, beforeFirstFrame);
    world.Quit();
    out << "ran " << summary.frames << " frames (" << summary.gameTime
        << " s of game time): " << summary.events << " events, " << summary.warnings << " warnings, "
        << summary.errors << " errors\n";
    return summary.errors == 0 ? 0 : 1;
}

int RunDemo(RunArgs& args) {
    if (!Prepare("demo", args)) return 2;
    Engine::World world;
    Runner::BuildDemo(world);
    if (!AttachInput("demo", world, args)) return 2;
    return Finish(world, args);
}

int RunScene(const std::string& scene, const std::string& resources, uint32_t seed, RunArgs& args,
             const Storyloom::Core::RunSaveOptions& save) {
    if (!Prepare("run", args)) return 2;
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, resources, seed);
    if (!loaded.result.parsed) return 2;  // the loader has logged why
    if (!AttachInput("run", *loaded.world, args)) return 2;
    if (auto applied = Storyloom::Core::ApplySaveStore(*loaded.world, save); !applied) {
        std::cerr << "storyloom run: " << applied.Error() << '\n';
        return 2;
    }
    int status = Finish(*loaded.world, args, [&] { Storyloom::Core::StartRunLoad(*loaded.world, save); });
    return loaded.result.problems.empty() ? status : std::max(status, 1);
}

int Validate(const std::string& scene, const std::string& resources) {
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, resources, 0, /*echoLog=*/false);
    for (auto& p : loaded.result.problems) std::cout << p << '\n';
    // Not a problem of the file, but worth knowing: such a saveable cannot find its save once moved.
    if (loaded.world)
        for (const std::string& w : Storyloom::Core::GlobalID::MissingIDs(*loaded.world))
            std::cout << "warning: " << scene << ": " << w << '\n';
    if (loaded.result.problems.empty()) {
        std::cout << scene << ": " << loaded.result.objectCount << " objects, no problems\n";
        return 0;
    }
    std::cout << loaded.result.problems.size() << " problem(s)\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"storyloom: runs Storyloom scenes headless at a fixed frame time and reports what happened"};
    app.require_subcommand(1);

    RunArgs runArgs;
    runArgs.options.frames = 600;
    std::string scene, resources;
    uint32_t seed = 0;
    auto* run = app.add_subcommand("run", "load a scene file and run it");
    run->add_option("scene", scene, "the scene file (JSON)")->required();
    run->add_option("--resources", resources, "the resources folder (default: Resources beside the scene)");
    run->add_option("--seed", seed, "seed of the World's random numbers (default 0)");
    AddRunOptions(*run, runArgs);
    Storyloom::Core::RunSaveOptions saveOptions;
    int profileArg = 0, loadArg = 0;
    run->add_option("--save-db", saveOptions.saveDb,
                    "SQLite file saved games go to (default: in the data folder)");
    auto* profileOpt =
        run->add_option("--profile", profileArg, "active save profile from the start (default 0)");
    auto* loadOpt = run->add_option("--load", loadArg, "load save profile N before the first frame");

    std::string validateScene, validateResources;
    auto* validate = app.add_subcommand("validate", "load a scene file only and print every problem");
    validate->add_option("scene", validateScene, "the scene file (JSON)")->required();
    validate->add_option("--resources", validateResources, "the resources folder");

    auto* types = app.add_subcommand("types", "list every registered type with its fields and defaults");

    RunArgs demoArgs;
    demoArgs.options.frames = 150;
    auto* demo = app.add_subcommand("demo", "run the built-in demo world (a door, a lamp, a visitor)");
    AddRunOptions(*demo, demoArgs);

    CLI11_PARSE(app, argc, argv);
    if (profileOpt->count()) saveOptions.profile = profileArg;
    if (loadOpt->count()) saveOptions.load = loadArg;
    if (*run) return RunScene(scene, resources, seed, runArgs, saveOptions);
    if (*validate) return Validate(validateScene, validateResources);
    if (*types) {
        Runner::WriteCatalogue(std::cout);
        return 0;
    }
    if (*demo) return RunDemo(demoArgs);
    return 2;
}
