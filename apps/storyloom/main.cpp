// The storyloom command line, Runner::Main: runs Storyloom scenes headless at a fixed frame time and
// reports what happened. The storyloom program (Program.cpp) only calls it; a game's own runner
// links its types beside this library and calls it the same way.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>

#include "Demo.h"
#include "EvalCommand.h"
#include "Main.h"
#include "Printable.h"
#include "RunFiles.h"
#include "Runner.h"
#include "SavesCommand.h"
#include "SceneRun.h"
#include "SceneTree.h"
#include "TraceDiff.h"
#include "platform/navigation/NavigationWorld.h"
#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/IGameSave.h"
#include "storyloom/persistence/RunSaveOptions.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/variables/GlobalVariablesManager.h"

namespace {

// Where the trace goes. After Open, `stream` is null for no trace, or points at std::cout or at
// this object's own `file`, so the object must stay in place while the stream is in use.
struct TraceTarget {
    std::string path;  // empty: none; "-": standard output
    std::ofstream file;
    std::ostream* stream = nullptr;

    // Having no path is a success that leaves `stream` null. Opening a file empties whatever it
    // held, which is why Prepare calls this only after all its checks.
    bool Open(std::string& error) {
        if (path.empty()) return true;
        if (path == "-") {
            stream = &std::cout;
            return true;
        }
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot write the trace file '" + Runner::Printable(path) + "'";
            return false;
        }
        stream = &file;
        return true;
    }
};

// The options shared by `run` and `demo`. CLI11 keeps references to these members and writes them
// while parsing, so an instance must be alive and unmoved from AddRunOptions until the parse is
// done.
struct RunArgs {
    Runner::RunOptions options;
    TraceTarget trace;
    CLI::Option* frames = nullptr;  // to tell a given --frames from the default
    std::optional<float> seconds;   // set when --seconds is given (checked, even when 0 or less)
    std::string input;              // scripted input file
};

void AddRunOptions(CLI::App& cmd, RunArgs& args) {
    // No default_val: CLI11 would round-trip the defaults through short text and change --dt.
    args.frames = cmd.add_option("--frames", args.options.frames,
                                 "frames to run (default " + std::to_string(args.options.frames) + ")");
    // Goes to args.seconds rather than straight to options.seconds, so that Prepare can turn down
    // a command line that gives both lengths before the run's options are touched.
    cmd.add_option("--seconds", args.seconds, "seconds to run at the frame time (instead of --frames)");
    cmd.add_option("--dt", args.options.dt, "fixed frame time in seconds (default 1/60)");
    cmd.add_option("--trace", args.trace.path,
                   "write the trace as JSON Lines to FILE, or - for standard output");
    cmd.add_option("--input", args.input, "scripted input file (JSON, see docs/input-format.md)");
    // The delimiter splits one argument into several entries: "a,b" arrives as two.
    cmd.add_option("--show", args.options.show,
                   "print only events whose kind starts with one of these (comma separated)")
        ->delimiter(',');
    cmd.add_option("--watch", args.options.watch,
                   "trace the position and rotation of these objects (names or paths, comma separated)")
        ->delimiter(',');
    cmd.add_option("--watch-every", args.options.watchEvery, "frames between two watch events (default 1)");
}

// Prints the message under the command's name and returns 2, the status for bad input, so a
// command can return the call itself. Functions that return bool use the comma operator to drop
// the 2 and return false. An empty command gives "storyloom: ..." without a stray space.
int Refuse(const char* command, const std::string& message) {
    std::cerr << "storyloom" << (*command ? " " : "") << command << ": " << message << '\n';
    return 2;
}

// Feeds the scripted input file to the world; a message and false for a bad file.
bool AttachInput(const char* command, Engine::World& world, const RunArgs& args) {
    // The input file is optional, so none given counts as attached.
    if (args.input.empty()) return true;
    std::string error;
    if (Runner::AttachInputFile(world, args.input, error)) return true;
    Refuse(command, Runner::Printable(error));
    return false;
}

// Checks the options and the files they name, then opens the trace file; a message and false for
// bad input. `inputs` are the files the run reads or keeps: the trace may not overwrite them.
bool Prepare(const char* command, RunArgs& args, std::vector<Runner::NamedFile> inputs) {
    if (args.seconds) {
        // The option's count is asked, not the value, because options.frames holds a default and
        // cannot show whether the user typed it. `args.frames` is set by AddRunOptions; a RunArgs
        // that did not go through it must not come here with seconds set.
        if (args.frames->count()) return Refuse(command, "give --frames or --seconds, not both"), false;
        args.options.seconds = args.seconds;
    }
    if (!args.options.show.empty() && !args.trace.path.empty())
        return Refuse(command, "--show filters the readable lines, which --trace replaces; give one of them"),
               false;
    if (args.options.watchEvery < 1)
        return Refuse(command,
                      "--watch-every must be at least 1, not " + std::to_string(args.options.watchEvery)),
               false;
    // Called here only to learn whether the length and frame time make sense, so a bad value is
    // refused before any file is opened. It has to follow the copy of `seconds` above, or it would
    // judge the default frame count instead.
    std::string error;
    if (!Runner::FrameCount(args.options, error)) return Refuse(command, error), false;
    inputs.push_back({"the input file (--input)", args.input});
    // Must come before Open, which truncates: with `run a.json --trace a.json` the scene would be
    // emptied before it was loaded.
    if (auto clash = Runner::CheckOutputFile("--trace", args.trace.path, inputs); !clash)
        return Refuse(command, clash.Error()), false;
    if (!args.trace.Open(error)) return Refuse(command, error), false;
    return true;
}

// Runs the world to its end, prints the closing report and gives the exit status. Expects Prepare
// to have passed and the input to be attached; `beforeFirstFrame` is handed on to Runner::Run and
// may be empty.
int Finish(Engine::World& world, RunArgs& args, const std::function<void()>& beforeFirstFrame = {}) {
    // When the trace takes standard output, the readable report moves to standard error, so a
    // program reading the trace gets nothing but JSON Lines.
    std::ostream& out = args.trace.stream == &std::cout ? std::cerr : std::cout;
    auto summary = Runner::Run(world, args.options, args.trace.stream, out, beforeFirstFrame);
    // The summary is already complete here, so whatever happens while the world quits is not in
    // its counts.
    world.Quit();
    // These notes are printed as warnings and are therefore added to the warning count below: 2
    // logged warnings and 1 note are reported as 3.
    for (const std::string& note : summary.unmatched) out << "warning: " << note << '\n';
    if (summary.quit) out << "the game asked to quit in frame " << summary.frames << ": the run ends there\n";
    out << "ran " << summary.frames << " frames (" << summary.gameTime
        << " s of game time): " << summary.events << " events, "
        << summary.warnings + summary.unmatched.size() << " warnings, " << summary.errors << " errors\n";
    // Warnings leave the status at 0; a single error makes it 1.
    return summary.errors == 0 ? 0 : 1;
}

// The demo world is built in code, so there is no scene or save file to protect from the trace;
// Prepare adds the --input file to the list itself.
int RunDemo(RunArgs& args) {
    if (!Prepare("demo", args, {})) return 2;
    Engine::World world;
    Runner::BuildDemo(world);
    if (!AttachInput("demo", world, args)) return 2;
    return Finish(world, args);
}

// The save file a run keeps: the one given, else the default store's.
Runner::NamedFile SaveFileOf(const Storyloom::Core::RunSaveOptions& save) {
    if (save.saveDb) return {"the save file (--save-db)", *save.saveDb};
    // The user has not named this file, but a --trace path could still hit it, so it joins the
    // files the trace must not overwrite.
    return {"the default save file", Storyloom::Core::DataProviderDefault::DefaultStorePath()};
}

// The platform named on the command line (Desktop when none is); a message and nothing for a bad name.
std::optional<Storyloom::Core::Platforms> ParsePlatform(const char* command, const std::string& name) {
    if (name.empty()) return Storyloom::Core::Platforms::Desktop;
    if (auto platform = Storyloom::Core::PlatformFromName(name)) return platform;
    Refuse(command, "--platform must be one of " + Storyloom::Core::PlatformNames() + ", not '" +
                        Runner::Printable(name) + "'");
    return std::nullopt;
}

// Checks everything on the command line first, then loads, attaches the input, chooses the save
// store and runs. The order matters: a refusal in the early steps leaves an existing trace file
// untouched, and the store has to be in place before the saved profile is loaded from it.
int RunScene(const std::string& scene, const std::string& resources, uint32_t seed, RunArgs& args,
             const Storyloom::Core::RunSaveOptions& save, const std::string& platformName) {
    if (auto file = Runner::CheckSceneFile(scene); !file) return Refuse("run", file.Error());
    auto platform = ParsePlatform("run", platformName);
    if (!platform) return 2;
    if (!Prepare("run", args, {{"the scene file", scene}, SaveFileOf(save)})) return 2;
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, resources, seed, true, *platform);
    // A load with some problems still runs, and the problems show up in the exit status. Only a
    // load that gave no objects ends here.
    if (!loaded.objects) return 2;  // the loader has logged why
    if (!AttachInput("run", *loaded.world, args)) return 2;
    if (auto applied = Storyloom::Core::ApplySaveStore(*loaded.world, save); !applied)
        return Refuse("run", applied.Error());
    // The saved game is loaded through the callback, not here, so that it happens as part of the
    // run. The lambda holds references to `loaded` and `save`, both of which outlive Finish.
    int status = Finish(*loaded.world, args, [&] { Storyloom::Core::StartRunLoad(*loaded.world, save); });
    // Problems in the file raise a clean run to 1: status 0 with one load problem returns 1, and a
    // status of 1 stays 1.
    return loaded.problems.empty() ? status : std::max(status, 1);
}

// Saved objects whose key would be a record of the framework's own or another saved object's:
// a run refuses or mixes them up at its first save, so say it before anything is lost.
std::vector<std::string> SaveKeyClashes(Engine::World& world) {
    std::vector<std::string> out;
    std::map<std::string, std::string> holders;  // key -> the object that has it first
    for (const Engine::SceneObject* object : world.AllObjects()) {
        for (const Engine::Component* c : object->GetComponents<Engine::Component>()) {
            // Saved objects a designer placed (the framework's own services keep their names).
            const auto* saveable = dynamic_cast<const Storyloom::Core::IGameSave*>(c);
            // Both casts must succeed: the component takes part in saving and also carries a
            // GlobalID. Dropping the second test would report the framework's own services for
            // using their own names.
            if (!saveable || !dynamic_cast<const Storyloom::Core::GlobalID*>(c)) continue;
            const std::string key = saveable->GetUniqueName();
            // Tested first, and a reserved key is not entered in `holders`. Two objects that both
            // use one are each reported for the reserved name and not for clashing with each
            // other.
            if (Storyloom::Core::SaveLoadManager::IsReservedName(key) ||
                key == Storyloom::Variables::GlobalVariablesManager::UNIQUE_NAME) {
                out.push_back(object->Path() + ": gid: \"" + key +
                              "\" is the name of one of the framework's own save records; this object would "
                              "not be saved");
            } else if (auto [it, fresh] = holders.emplace(key, object->Path()); !fresh) {
                // emplace leaves the first holder in place, so later ones are all reported against
                // it: objects A, B and C with the same key give two messages, both naming A.
                out.push_back(object->Path() + ": gid: \"" + key + "\" is also the save key of " +
                              it->second + ": only one of the two can be saved under it");
            }
        }
    }
    return out;
}

// Bakes the navigation mesh of a scene from its colliders and "navigation" settings (whatever its
// `bakedFile` holds) and writes it where `bakedFile` can load it.
int BakeNavigation(const std::string& scene, const std::string& out, const std::string& resources) {
    // Loads the scene, finds its navigation settings, bakes and saves, stopping with status 2 at
    // the first step that fails. The output file is written last, so a failed bake does not reach
    // it.
    if (auto file = Runner::CheckSceneFile(scene); !file) return Refuse("bake", file.Error());
    // The log is kept quiet because the problems are printed just below; echoing would show them
    // twice. No platform is passed, so the bake uses Desktop.
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, resources, 0, /*echoLog=*/false);
    for (auto& p : loaded.problems) std::cout << Runner::Printable(p) << '\n';
    if (!loaded.objects) return 2;
    // A reference into loaded.world, as is `nav`, so `loaded` has to live until the mesh is saved.
    Engine::Scene& level = *loaded.world->ActiveScene();
    auto& nav = Engine::NavigationWorld::Of(*loaded.world);
    const Engine::NavigationSettings* settings = nav.SettingsOf(level);
    // Null means the scene has no such block at all; an empty one is enough to go on, as the
    // message shows.
    if (!settings)
        return Refuse(
            "bake",
            scene + ": the scene has no \"navigation\" settings (\"settings\": {\"navigation\": {}})");
    auto baked = nav.BakeScene(level, *settings);
    if (!baked) return Refuse("bake", scene + ": " + baked.Error());
    if (auto saved = (*baked)->SaveFile(out); !saved) return Refuse("bake", saved.Error());
    std::cout << Runner::Printable(out) << ": " << (*baked)->PolygonCount() << " polygons\n";
    return 0;
}

// Loads the scene without stepping a frame and prints what it finds. Problems give status 1 and a
// file that loads nothing gives 2, while warnings are printed but do not change the status.
int Validate(const std::string& scene, const std::string& resources, const std::string& platformName) {
    if (auto file = Runner::CheckSceneFile(scene); !file) return Refuse("validate", file.Error());
    auto platform = ParsePlatform("validate", platformName);
    if (!platform) return 2;
    // With the echo off, problems and warnings appear once, on standard output, in the form
    // printed below.
    Runner::LoadedScene loaded = Runner::LoadSceneFile(scene, resources, 0, /*echoLog=*/false, *platform);
    for (auto& p : loaded.problems) std::cout << Runner::Printable(p) << '\n';
    if (!loaded.objects) return 2;
    // Not a problem of the file, but worth knowing: such a saveable cannot find its save once moved.
    if (loaded.world) {
        // These checks look at live objects, so they can only run after the load. Their texts name
        // the object but not the file, so the scene path is put in front.
        for (const std::string& w : Storyloom::Core::GlobalID::MissingIDs(*loaded.world))
            loaded.warnings.push_back(scene + ": " + w);
        for (const std::string& w : SaveKeyClashes(*loaded.world))
            loaded.warnings.push_back(scene + ": " + w);
    }
    for (auto& w : loaded.warnings) std::cout << "warning: " << Runner::Printable(w) << '\n';
    if (loaded.problems.empty()) {
        std::cout << Runner::Printable(scene) << ": " << loaded.objects->objectCount
                  << " objects, no problems";
        if (!loaded.warnings.empty()) std::cout << ", " << loaded.warnings.size() << " warning(s)";
        std::cout << '\n';
        return 0;
    }
    std::cout << loaded.problems.size() << " problem(s)\n";
    return 1;
}

// Kept apart from RunArgs because `tree` has no trace, --show or --watch, and by default runs no
// frames.
struct TreeArgs {
    std::string scene, resources, input;
    int frames = 0;
    float dt = 1.0f / 60.0f;
    uint32_t seed = 0;
};

// Steps the world directly instead of through Runner::Run, so there is no trace and no closing
// report, and standard output carries the tree alone.
int Tree(const TreeArgs& args, const std::string& platformName) {
    if (auto file = Runner::CheckSceneFile(args.scene); !file) return Refuse("tree", file.Error());
    auto platform = ParsePlatform("tree", platformName);
    if (!platform) return 2;
    if (args.frames < 0)
        return Refuse("tree", "--frames must be 0 or more, not " + std::to_string(args.frames));
    // Written as a negated comparison so that NaN is refused too: any comparison with NaN is
    // false. Infinity passes the first test and is caught by the second.
    if (!(args.dt > 0.0f) || !std::isfinite(args.dt))
        return Refuse("tree", "--dt must be a positive number of seconds");
    Runner::LoadedScene loaded =
        Runner::LoadSceneFile(args.scene, args.resources, args.seed, true, *platform);
    if (!loaded.objects) return 2;
    // Only a carrier for the input path, which AttachInput reads from a RunArgs. The other members
    // keep their defaults and its `frames` option stays null, so it must not be given to Prepare.
    RunArgs input;
    input.input = args.input;
    if (!AttachInput("tree", *loaded.world, input)) return 2;
    for (int i = 0; i < args.frames; ++i) loaded.world->Step(args.dt);
    // Written before Quit, so the tree shows the scene as the last frame left it.
    Runner::WriteTree(*loaded.world, std::cout);
    loaded.world->Quit();
    return loaded.problems.empty() ? 0 : 1;
}

// The names of the commands, for the messages about a missing or unknown one.
std::string CommandNames(CLI::App& app) {
    std::string names;
    // The filter that accepts everything matters: with a filter CLI11 goes through all defined
    // subcommands, without one it returns only those already parsed, which would be none here.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

// Parses the command line; the exit status when the program stops here (help, or bad input).
// What CLI11 rejects exits with status 2 like every other bad command line, not with CLI11's codes.
std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
    // CLI11 would say "A subcommand is required" for both of these.
    if (argc < 2) return Refuse("", "no command given (one of: " + CommandNames(app) + ")");
    // The argc test above guarantees that this argument exists.
    const std::string first = argv[1];
    const CLI::App* command = nullptr;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        if (sub->check_name(first)) command = sub;
    // A first argument that starts with a dash, such as --help, is left to CLI11. `command` then
    // stays null and an error is printed without a command name.
    if (!command && !first.starts_with("-"))
        return Refuse(
            "", "unknown command '" + Runner::Printable(first) + "' (one of: " + CommandNames(app) + ")");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports a request for help by throwing as well, with exit code 0; app.exit prints
        // the help text and returns that code.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::cerr << "storyloom" << (command ? " " + command->get_name() : "") << ": "
                  << Runner::Printable(e.what()) << "\nRun with --help for more information.\n";
        return 2;
    }
    // Nothing returned means the command line was accepted and Main goes on to the command.
    return std::nullopt;
}

}  // namespace

// Declares every command with its options, parses, then runs the one command that was named. The
// options are bound by reference to the locals here, so each variable must be declared before its
// option and stay in scope until the command has run. A new command needs both its declaration and
// a branch after Parse.
int Runner::Main(int argc, char** argv) {
    CLI::App app{"storyloom: runs Storyloom scenes headless at a fixed frame time and reports what happened"};
    // Exactly one subcommand must be given, and the chain of tests at the end relies on it.
    app.require_subcommand(1);
    app.footer(
        "Exit status: 0 done; 1 the scene or the run had problems (or the traces differ); 2 bad command\n"
        "line or a file that cannot be read. Every option and trace event: docs/runner.md");

    RunArgs runArgs;
    // Set before AddRunOptions, which copies the number into the help text.
    runArgs.options.frames = 600;
    std::string scene, resources;
    uint32_t seed = 0;
    auto* run = app.add_subcommand("run", "load a scene file and run it");
    run->add_option("scene", scene, "the scene file (JSON)")->required();
    run->add_option("--resources", resources, "the resources folder (default: Resources beside the scene)");
    run->add_option("--seed", seed, "seed of the World's random numbers (default 0)");
    // Shared by `run`, `validate` and `tree`. That works because only one command is accepted per
    // call; it stays empty when the option is not given, which ParsePlatform reads as Desktop.
    std::string platform;
    const std::string platformHelp = "the platform the run is on, which picks each trigger's igniter (" +
                                     Storyloom::Core::PlatformNames() + "; default Desktop)";
    run->add_option("--platform", platform, platformHelp);
    AddRunOptions(*run, runArgs);
    Storyloom::Core::RunSaveOptions saveOptions;
    // Plain numbers for CLI11 to fill. They reach saveOptions after the parse, and only when the
    // option was really given.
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
    validate->add_option("--platform", platform, platformHelp);

    std::string bakeScene, bakeOut, bakeResources;
    auto* bake =
        app.add_subcommand("bake", "bake a scene's navigation mesh into a file its \"bakedFile\" can load");
    bake->add_option("scene", bakeScene, "the scene file (JSON)")->required();
    bake->add_option("out", bakeOut, "the navigation mesh file to write")->required();
    bake->add_option("--resources", bakeResources, "the resources folder");

    auto* types = app.add_subcommand("types", "list every registered type with its fields and defaults");

    TreeArgs treeArgs;
    auto* tree = app.add_subcommand("tree", "print the object tree with its components' non-default fields");
    tree->add_option("scene", treeArgs.scene, "the scene file (JSON)")->required();
    tree->add_option("--frames", treeArgs.frames,
                     "frames to run before printing (default 0: just after the load)");
    tree->add_option("--dt", treeArgs.dt, "fixed frame time in seconds (default 1/60)");
    tree->add_option("--input", treeArgs.input, "scripted input file for those frames");
    tree->add_option("--resources", treeArgs.resources, "the resources folder");
    tree->add_option("--seed", treeArgs.seed, "seed of the World's random numbers (default 0)");
    tree->add_option("--platform", platform, platformHelp);

    std::string diffA, diffB;
    auto* diff = app.add_subcommand("diff", "compare two traces and print the first frame where they part");
    diff->add_option("first", diffA, "a trace file (JSON Lines from run --trace)")->required();
    diff->add_option("second", diffB, "the trace file to compare with")->required();

    // A separate RunArgs, since `demo` has its own default length and its own --frames option.
    // With a shared one, the second AddRunOptions would replace the option pointer that Prepare
    // asks for `run`.
    RunArgs demoArgs;
    demoArgs.options.frames = 150;
    auto* demo = app.add_subcommand("demo", "run the built-in demo world (a door, a lamp, a visitor)");
    AddRunOptions(*demo, demoArgs);

    // The action is not checked against the three words here; Runner::Saves receives it as typed.
    std::string savesAction, savesDb;
    std::optional<int> savesProfile;
    auto* saves =
        app.add_subcommand("saves", "inspect a save file without changing it: list, show PROFILE, check");
    saves->add_option("action", savesAction, "list | show | check")->required();
    saves->add_option("db", savesDb, "the SQLite save file")->required();
    saves->add_option("profile", savesProfile, "the profile to show");

    Runner::EvalArgs evalArgs;
    auto* eval = app.add_subcommand(
        "eval", "evaluate a formula (or, with --expression, plain arithmetic) and show how");
    // Not marked required, because --file can supply the text instead.
    eval->add_option("text", evalArgs.text, "the formula, taken as written (no escapes are read)");
    eval->add_option("--file", evalArgs.file, "read the text from this file instead");
    eval->add_option("--value", evalArgs.value, "what this[value] stands for (default 0)");
    eval->add_flag("--expression", evalArgs.expression, "hand the text to the bare arithmetic evaluator");
    eval->add_option("--stats", evalArgs.stats, "a JSON file of the stats and attributes the formula reads");
    eval->add_option("--seed", evalArgs.seed,
                     "seed of the random numbers dice, rand and chance draw (default 0)");

    // Must come before any use of the bound variables, which hold only their defaults until the
    // parse. A status here means help was shown or the line was refused.
    if (auto status = Parse(app, argc, argv)) return *status;
    // A subcommand converts to true when it was on the command line, so these tests pick the
    // command to run.
    if (*eval) {
        if (!evalArgs.file.empty() && !evalArgs.text.empty())
            return Refuse("eval", "give the text or --file, not both");
        return Runner::Eval(evalArgs, std::cout, std::cerr);
    }
    if (*saves) return Runner::Saves(savesAction, savesDb, savesProfile, std::cout, std::cerr);
    // The count tells `--profile 0` from no --profile at all; the value is 0 in both cases. The
    // same holds for --load below.
    if (profileOpt->count()) saveOptions.profile = profileArg;
    if (loadOpt->count()) saveOptions.load = loadArg;
    if (*run) return RunScene(scene, resources, seed, runArgs, saveOptions, platform);
    if (*validate) return Validate(validateScene, validateResources, platform);
    if (*bake) return BakeNavigation(bakeScene, bakeOut, bakeResources);
    if (*types) {
        Runner::WriteCatalogue(std::cout);
        return 0;
    }
    if (*tree) return Tree(treeArgs, platform);
    if (*diff) return Runner::DiffTraces(diffA, diffB, std::cout, std::cerr);
    if (*demo) return RunDemo(demoArgs);
    // The parse has already insisted on one of the commands above, so this only gives the function
    // a result on every path.
    return 2;
}
