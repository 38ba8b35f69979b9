/*
 * Builds a World from a scene file, ready to be stepped, and separately lists the registered types
 * as text. LoadSceneFile prepares the log, seed, platform and resources, registers the scene and
 * its sibling files with the scene manager, loads the objects, and returns everything in a
 * LoadedScene that owns both the World and its Resources. Problems come from the loader, while
 * warnings are gathered from the log during the load and from checks made after it. WriteCatalogue
 * reads only the type registry and needs no World.
 */
#include "SceneRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "Printable.h"
#include "platform/assets/SceneFileSource.h"
#include "platform/reflect/TypeRegistry.h"
#include "storyloom/core/actions/ControlFlowActions.h"
#include "storyloom/variables/GlobalVariablesManager.h"

namespace Runner {

namespace fs = std::filesystem;

void EchoToStderr(const Engine::LogEntry& entry) {
    std::string line = Engine::ToString(entry.level);
    line += ": ";
    if (!entry.object.empty()) line += "[" + Printable(entry.object) + "] ";
    line += Printable(entry.message);
    // Added after the escaping, so it is the entry's one real line break. The whole line is built
    // first and written with a single call.
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

std::string DefaultResourcesFor(const std::string& sceneFile) {
    fs::path folder = fs::path(sceneFile).parent_path();
    // A bare "porch.scene.json" has an empty parent path, which stands for the current folder.
    if (folder.empty()) folder = ".";
    fs::path beside = folder / "Resources";
    std::error_code ec;
    // "levels/porch.scene.json" gives "levels/Resources" when that is a folder and "levels"
    // otherwise. The error code form makes a failed lookup count as no folder instead of throwing.
    return fs::is_directory(beside, ec) ? beside.string() : folder.string();
}

namespace {

/// "porch" for "porch.scene.json"; empty for a file that is not a scene file.
std::string SceneNameOf(const fs::path& file) {
    std::string name = file.filename().string();
    constexpr std::string_view kSuffix = ".scene.json";
    // The suffix has 11 characters, so "porch.scene.json" (16) leaves "porch". A file named just
    // ".scene.json" is refused, since its name would be empty.
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix)) return {};
    name.resize(name.size() - kSuffix.size());
    return name;
}

/// The other scene files beside `file` join the build list, in name order, so the scene can load
/// them by name (an action loading "cellar" finds cellar.scene.json).
void AddSiblingScenes(Engine::SceneManager& scenes, const fs::path& file) {
    std::error_code ec;
    fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::vector<std::pair<std::string, std::string>> found;
    // Stepping with `ec` ends the loop on a read error instead of throwing, and the scenes found
    // so far are still added.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Has an error code of its own because `ec` is the loop's condition: an entry that cannot
        // be examined is skipped without ending the listing.
        if (!it->is_regular_file(typeError)) continue;
        std::string name = SceneNameOf(it->path());
        // Names already in the build list are passed over, which includes the scene being loaded,
        // as it was added first.
        if (!name.empty() && scenes.BuildIndexOf(name) < 0)
            found.emplace_back(name, it->path().filename().string());
    }
    // Directory order is unspecified; sorting gives the same files the same build order on each
    // run.
    std::sort(found.begin(), found.end());
    for (auto& [name, path] : found) scenes.AddToBuildList(name, path);
}

}  // namespace

LoadedScene LoadSceneFile(const std::string& sceneFile, const std::string& resourcesDir, uint32_t seed,
                          bool echoLog, Storyloom::Core::Platforms platform) {
    LoadedScene loaded;
    loaded.world = std::make_unique<Engine::World>();
    // The log goes to the terminal through a sink that escapes control characters in names.
    loaded.world->GetLogger().echoToStderr = false;
    if (echoLog) loaded.world->GetLogger().AddSink(&EchoToStderr);
    loaded.world->SetRandomSeed(seed);
    Storyloom::Core::SetCurrentPlatform(*loaded.world, platform);
    // The scene source and the loader below receive a raw pointer to these resources, so
    // LoadedScene keeps them alongside the World for later scene loads.
    loaded.resources = std::make_unique<Engine::Resources>(
        resourcesDir.empty() ? DefaultResourcesFor(sceneFile) : resourcesDir);
    Engine::World& world = *loaded.world;
    // The global variables exist from the start of a run, before any scene asks for them.
    Storyloom::Variables::GlobalVariablesManager::WakeUp();
    fs::path file(sceneFile);
    world.GetSceneManager().SetSource(
        std::make_shared<Engine::SceneFileSource>(loaded.resources.get(), file.parent_path()));
    // "porch.scene.json" is the scene "porch"; it is in the build list, so saved games that name it
    // (and scene loads by name) find it.
    std::string name = file.stem().string();
    // stem() removes only ".json", so "porch.scene.json" arrives as "porch.scene" and loses 6 more
    // characters. A file named "intro.json" is simply the scene "intro".
    if (name.size() > 6 && name.ends_with(".scene")) name.resize(name.size() - 6);
    int buildIndex = world.GetSceneManager().AddToBuildList(name, file.filename().string());
    AddSiblingScenes(world.GetSceneManager(), file);
    Engine::Scene& scene = world.CreateScene(name);
    scene.path = sceneFile;
    scene.buildIndex = buildIndex;
    Engine::Scene* untitled = world.ActiveScene();
    world.SetActiveScene(&scene);
    // The scene that was active before is unloaded only after the new one has taken its place, and
    // only if it holds no objects.
    if (untitled && untitled != &scene && untitled->RootObjects().empty()) world.UnloadScene(*untitled);
    std::vector<Engine::LogEntry> logged;
    auto sink = world.GetLogger().AddSink([&](const Engine::LogEntry& e) {
        if (e.level == Engine::LogLevel::Warning) logged.push_back(e);
    });
    loaded.objects =
        Engine::SceneLoader(loaded.resources.get()).Load(world, scene, sceneFile, loaded.problems);
    // The sink writes to the local `logged`, so it must be gone before this function returns.
    // Warnings logged later are not added to the load's warnings.
    world.GetLogger().RemoveSink(sink);
    // A warning whose message equals a problem's text is left out below, so the same finding is
    // not listed twice.
    const std::set<std::string> problems(loaded.problems.begin(), loaded.problems.end());
    for (const Engine::LogEntry& e : logged)
        if (!problems.count(e.message))
            loaded.warnings.push_back(sceneFile + ": " + (e.object.empty() ? "" : e.object + ": ") +
                                      e.message);
    for (const std::string& wait : Storyloom::Core::FindWaitsOnOwnList(world))
        loaded.warnings.push_back(sceneFile + ": " + wait);
    for (const std::string& check : Engine::CheckComponents(world.AllObjects()))
        loaded.warnings.push_back(sceneFile + ": " + check);
    // Sent only if the loader produced a result, and last, once the scene is active and its
    // warnings are collected.
    if (loaded.objects) world.GetSceneManager().NotifyLoaded(scene, Engine::LoadSceneMode::Single);
    return loaded;
}

void WriteCatalogue(std::ostream& out) {
    for (const Engine::TypeInfo* type : Engine::TypeRegistry::AllTypes()) {
        out << type->Name() << "  (" << Engine::ToString(type->Kind());
        if (type->IsAbstract()) out << ", abstract";
        if (const Engine::TypeInfo* base = type->Base()) out << ", base " << base->Name();
        out << ")\n";
        if (!type->Summary().empty()) out << "    " << type->Summary() << '\n';
        // Matched to the fields by position. The list may be shorter than the field count, and a
        // field beyond its end is printed without a default.
        std::vector<std::string> defaults = Engine::TypeRegistry::DefaultValues(*type);
        for (size_t i = 0; i < type->FieldCount(); ++i) {
            const Engine::FieldInfo& f = type->FieldAt(i);
            out << "    " << f.name << ": " << Engine::TypeRegistry::TypeNameOf(*f.type);
            if (i < defaults.size()) out << " = " << defaults[i];
            if (std::string hints = f.hints.Describe(); !hints.empty()) out << "  (" << hints << ")";
            out << '\n';
        }
        for (const Engine::MessageInfo& m : type->OwnMessages()) out << "    message " << m.name << '\n';
    }
    for (const Engine::EnumInfo* e : Engine::TypeRegistry::AllEnums()) {
        out << e->name << "  (enumeration)\n    ";
        for (size_t i = 0; i < e->values.size(); ++i) out << (i ? ", " : "") << e->values[i].first;
        out << '\n';
    }
}

}  // namespace Runner
