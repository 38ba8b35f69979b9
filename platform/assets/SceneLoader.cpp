/*
 * Builds scene objects from JSON scene text in stages that can be spread over calls. Begin reads
 * the file and passes its text to BeginText, which parses it, reads the settings and gives the job
 * an ObjectTreeBuilder. Step then creates objects in portions, and Activate finishes what remains,
 * brings the objects alive, applies the module settings and logs the problems. A refused load
 * still yields a job, one without a builder, which counts as done and carries the error in its
 * result. Load and LoadText run the whole sequence in one call.
 */
#include "platform/assets/SceneLoader.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetsInternal.h"
#include "platform/core/Log.h"
#include "platform/world/World.h"

namespace Engine {

// Defined here because the header only forward-declares ObjectTreeBuilder, and destroying the
// unique_ptr to it needs the complete type.
SceneLoadJob::SceneLoadJob() = default;
SceneLoadJob::~SceneLoadJob() = default;

// Leaves `builder_` null, which Step, Progress and IsDone take as finished. The message is copied
// into the list before it is moved into the result.
void SceneLoadJob::Refuse(std::string message) {
    problems_.push_back(message);
    objects_ = Fail(std::move(message));
}

bool SceneLoadJob::Step(size_t budget) {
    if (!builder_) return true;
    bool done = builder_->Step(budget);
    // Dereferencing the result is valid here because a builder exists only in a job that was not
    // refused.
    objects_->objectCount = builder_->CreatedCount();
    return done;
}

float SceneLoadJob::Progress() const {
    return builder_ ? builder_->Progress() : 1.0f;
}

bool SceneLoadJob::IsDone() const {
    return !builder_ || builder_->IsDone();
}

void SceneLoadJob::Activate() {
    if (activated_) return;
    activated_ = true;
    if (builder_) {
        // The largest size_t value serves as an unlimited budget; the loop repeats until the
        // builder reports that it is done.
        while (!builder_->Step(static_cast<size_t>(-1))) {
        }
        objects_->objectCount = builder_->CreatedCount();
        for (SceneObject* root : builder_->Roots()) objects_->roots.emplace_back(root);
        builder_->Activate();
        // Sections wait until the objects are alive, and run before the capping and logging below
        // because `apply` can add problems of its own.
        for (const SceneSettingsSection& section : sections_)
            section.apply(*world_, *scene_, section.values.get(), file_, problems_);
    }
    CapRepeatedProblems(problems_, file_);
    for (const std::string& p : problems_) {
        if (objects_)
            Log::Warning(p);
        else
            Log::Error(p);
    }
}

namespace {

struct SettingsKind {
    std::string name;
    std::type_index record;
    SceneSettingsApply apply;
};
std::vector<SettingsKind>& SettingsKinds() {
    // Modules register from static initialisers, whose order across source files is not fixed; a
    // function-local static is constructed on first use, so the list exists whichever comes first.
    static std::vector<SettingsKind> kinds;
    return kinds;
}

// A registered module's section: its members read into a new record, kept for Activate.
void ReadSettingsSection(const SettingsKind& kind, const Json& value, const std::string& fileName,
                         SceneSettingsSection& out, std::vector<std::string>& problems) {
    const TypeInfo* type = TypeRegistry::Find(kind.record);
    // Returns with `out.apply` still null, which tells the caller to drop the section.
    if (!type || type->IsAbstract()) return;
    out.apply = kind.apply;
    out.values = type->CreateValue();
    // The record was already created, so a value of the wrong kind still leaves a section with
    // default values, and `apply` runs with those.
    if (!value.is_object()) {
        problems.push_back(fileName + ": settings: " + kind.name + ": an object of " + kind.name +
                           " settings, not " + DescribeJson(value) + " (defaults used)");
        return;
    }
    FieldReader reader([&] { return fileName + ": settings: " + kind.name; }, problems, nullptr);
    reader.ReadFields(*type, out.values.get(), value, FieldPath{});
}

}  // namespace

// Lookup takes the first entry with a matching name and tests "killHeight" before the list, so
// each name has to be distinct from both.
void RegisterSceneSettings(std::string name, std::type_index record, SceneSettingsApply apply) {
    SettingsKinds().push_back({std::move(name), record, apply});
}

namespace {

// The scene-wide settings of a file's "settings" object; a bad one keeps its default.
void ReadSceneSettings(const Json& settings, Scene& scene, const std::string& fileName,
                       std::vector<SceneSettingsSection>& sections, std::vector<std::string>& problems) {
    if (!settings.is_object()) {
        problems.push_back(fileName + ": settings: an object of scene settings, not " +
                           DescribeJson(settings));
        return;
    }
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        const Json& value = it.value();
        if (it.key() == "killHeight") {
            const double height = value.is_number() ? value.get<double>() : 0.0;
            // The bound keeps the cast to float in range: 1e39 is finite as a double but exceeds
            // the float maximum of about 3.4e38. A refused value leaves the scene's height
            // unchanged.
            if (!value.is_number() || !std::isfinite(height) || std::fabs(height) > 1e30) {
                problems.push_back(fileName + ": settings: killHeight: a finite height in metres, not " +
                                   (value.is_number() ? value.dump() : DescribeJson(value)));
                continue;
            }
            scene.killHeight = static_cast<float>(height);
        } else if (auto kind = std::find_if(SettingsKinds().begin(), SettingsKinds().end(),
                                            [&](const SettingsKind& k) { return k.name == it.key(); });
                   kind != SettingsKinds().end()) {
            SceneSettingsSection section;
            ReadSettingsSection(*kind, value, fileName, section, problems);
            if (section.apply) sections.push_back(std::move(section));
        } else {
            problems.push_back(fileName + ": settings: " + it.key() + ": unknown scene setting (skipped)");
        }
    }
}

}  // namespace

std::unique_ptr<SceneLoadJob> SceneLoader::Begin(World& world, Scene& scene, const std::string& file) const {
    std::string text, error;
    if (!ReadTextFile(file, text, error, kMaxSceneFileBytes)) {
        std::unique_ptr<SceneLoadJob> job(new SceneLoadJob());
        job->file_ = file;
        // ReadTextFile's error completes the sentence, as in "level.json: the scene file does not
        // exist".
        job->Refuse(file + ": the scene file " + error);
        return job;
    }
    return BeginText(world, scene, text, file);
}

std::unique_ptr<SceneLoadJob> SceneLoader::BeginText(World& world, Scene& scene, const std::string& text,
                                                     const std::string& fileName) const {
    std::unique_ptr<SceneLoadJob> job(new SceneLoadJob());
    job->file_ = fileName;
    auto document = std::make_shared<Json>();
    std::string error;
    if (!ParseJson(text, *document, error)) {
        job->Refuse(fileName + ": " + error);
        return job;
    }
    const Json* objects = nullptr;
    if (document->is_object()) {
        for (auto it = document->begin(); it != document->end(); ++it) {
            if (it.key() == "objects") {
                objects = &it.value();
            } else if (it.key() == "format") {
                // A newer format may mean something else by the same members: refuse to guess.
                const Json& format = it.value();
                // The integer test comes first because get would throw on a string. With
                // kSceneFormat at 1, the values 0, 2, 1.0 and "1" are refused; a file without
                // "format" is accepted.
                if (!format.is_number_integer() || format.get<int64_t>() < 1 ||
                    format.get<int64_t>() > kSceneFormat) {
                    job->Refuse(fileName + ": format: this build reads scene format " +
                                std::to_string(kSceneFormat) + ", not " +
                                (format.is_number() ? format.dump() : DescribeJson(format)));
                    return job;
                }
            } else if (it.key() == "settings") {
                ReadSceneSettings(it.value(), scene, fileName, job->sections_, job->problems_);
            } else if (it.key() != "name") {
                job->problems_.push_back(fileName + ": " + it.key() +
                                         ": unknown scene file property (skipped)");
            }
        }
    }
    // Also catches a document that is not an object, such as a top-level array, since the loop
    // above was skipped for it.
    if (!objects) {
        job->Refuse(fileName + ": objects: a scene file is an object with an \"objects\" array");
        return job;
    }
    // The builder reads from `*objects` inside this document, so the job must own it. Members are
    // destroyed in reverse order of declaration, so the builder goes before the document.
    job->document_ = document;
    job->world_ = &world;
    job->scene_ = &scene;
    job->builder_ =
        std::make_unique<ObjectTreeBuilder>(world, &scene, nullptr, *objects, fileName,
                                            resources_ ? resources_->state_.get() : nullptr, job->problems_);
    return job;
}

Result<LoadedObjects> SceneLoader::Load(World& world, Scene& scene, const std::string& file,
                                        Problems& problems) const {
    auto job = Begin(world, scene, file);
    job->Activate();
    // Copied after Activate, because building and applying settings add problems and the capping
    // changes the list.
    problems.insert(problems.end(), job->ProblemsFound().begin(), job->ProblemsFound().end());
    return job->Objects();
}

Result<LoadedObjects> SceneLoader::LoadText(World& world, Scene& scene, const std::string& text,
                                            const std::string& fileName, Problems& problems) const {
    auto job = BeginText(world, scene, text, fileName);
    // For a refused job this only logs the problems, and the error is returned below.
    job->Activate();
    problems.insert(problems.end(), job->ProblemsFound().begin(), job->ProblemsFound().end());
    return job->Objects();
}

}  // namespace Engine
