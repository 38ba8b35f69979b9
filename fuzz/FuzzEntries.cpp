/*
 * Runs arbitrary text through the engine's scene, save, input and format readers and reports a
 * broken promise as a message. The first three build a World with a silenced log and step it, so
 * that what was read is also used, and then destroy it, so teardown runs on the same input. The
 * format entry needs no World. Refusing bad input is a valid outcome; failures include a refusal
 * without a message, written output that does not read back, and a load that does not end. The
 * registered test types give scene text something to name.
 */
#include "FuzzEntries.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInputSource.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/MemoryKeyValueStore.h"
#include "platform/text/CompositeFormat.h"
#include "platform/text/Culture.h"
#include "platform/text/DateTimeFormat.h"
#include "platform/text/NumberFormat.h"
#include "platform/world/World.h"
#include "storyloom/persistence/DataProviderDefault.h"
#include "storyloom/persistence/KeysData.h"
#include "storyloom/persistence/RememberActive.h"
#include "storyloom/persistence/RememberTransform.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/SavesData.h"
#include "storyloom/persistence/ScenesData.h"
#include "storyloom/variables/DatabaseVariables.h"
#include "storyloom/variables/GlobalVariablesManager.h"
#include "storyloom/variables/ListVariables.h"
#include "storyloom/variables/LocalVariables.h"
#include "storyloom/variables/MBVariable.h"

namespace Fuzz {

namespace {

// ---------------------------------------------------------------------------------------------
// Test types for scene files: every kind of field the loader reads.

enum class Mode { Off, On, Auto };

// A plain struct with no engine base, used by Gadget both as a single field and as list elements,
// so nested values and references inside them are read too.
struct Hinge {
    float angle = 90.0f;
    glm::vec3 axis{0, 1, 0};
    Engine::Ref<Engine::SceneObject> pivot;
};

class Config : public Engine::Asset {
public:
    float weight = 1.0f;
    std::string label;
    // An asset that refers to another asset, so loading one config can lead to loading a second.
    std::shared_ptr<Config> fallback;
};

class Step : public Engine::Component {
public:
    float seconds = 0.0f;
};

// Holds one field for each kind of value: scalars, vectors, an enum, a nested struct, lists,
// object and component references, and a shared asset.
class Gadget : public Engine::Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 1.0f;
    std::string title;
    Mode mode = Mode::Off;
    glm::vec2 size{1, 1};
    glm::vec3 offset{0, 0, 0};
    glm::vec4 extra{0, 0, 0, 0};
    glm::quat turn{1, 0, 0, 0};
    Engine::Color tint = Engine::Color::White();
    Hinge hinge;
    std::vector<float> steps;
    std::vector<Hinge> hinges;
    std::vector<Engine::Ref<Step>> sequence;
    Engine::Ref<Engine::SceneObject> target;
    Engine::Ref<Gadget> twin;
    std::shared_ptr<Config> config;
};

// Scene text names a mode by these strings.
const Engine::EnumRegistrar<Mode> kMode("Fuzz.Mode",
                                        {{"Off", Mode::Off}, {"On", Mode::On}, {"Auto", Mode::Auto}});
const Engine::TypeRegistrar<Hinge> kHinge("Fuzz.Hinge", [](auto& t) {
    t.Field("angle", &Hinge::angle);
    t.Field("axis", &Hinge::axis);
    t.Field("pivot", &Hinge::pivot);
});
const Engine::TypeRegistrar<Config, Engine::Asset> kConfig("Fuzz.Config", [](auto& t) {
    t.Field("weight", &Config::weight);
    t.Field("label", &Config::label);
    t.Field("fallback", &Config::fallback);
});
const Engine::TypeRegistrar<Step, Engine::Component> kStep("Fuzz.Step", [](auto& t) {
    t.Field("seconds", &Step::seconds);
});
// The strings are the field names that scene text must use. A member added to Gadget also needs a
// line here, or fuzzed text cannot reach it.
const Engine::TypeRegistrar<Gadget, Engine::Component> kGadget("Fuzz.Gadget", [](auto& t) {
    t.Field("flag", &Gadget::flag);
    t.Field("count", &Gadget::count);
    t.Field("speed", &Gadget::speed);
    t.Field("title", &Gadget::title);
    t.Field("mode", &Gadget::mode);
    t.Field("size", &Gadget::size);
    t.Field("offset", &Gadget::offset);
    t.Field("extra", &Gadget::extra);
    t.Field("turn", &Gadget::turn);
    t.Field("tint", &Gadget::tint);
    t.Field("hinge", &Gadget::hinge);
    t.Field("steps", &Gadget::steps);
    t.Field("hinges", &Gadget::hinges);
    t.Field("sequence", &Gadget::sequence);
    t.Field("target", &Gadget::target);
    t.Field("twin", &Gadget::twin);
    t.Field("config", &Gadget::config);
});

/// A resources folder with two assets (one referring to the other), written once per process.
const std::filesystem::path& ResourcesRoot() {
    static const std::filesystem::path root = [] {
        // The error_code overloads keep a failing file system from throwing out of the static's
        // initialiser.
        std::error_code ec;
        std::filesystem::path dir = std::filesystem::temp_directory_path(ec) / "storyloom-fuzz-resources";
        std::filesystem::create_directories(dir / "Configs", ec);
        // Written aside and renamed, so processes running side by side never read half a file.
        auto write = [&](const char* name, const char* text) {
            std::filesystem::path path = dir / "Configs" / name;
            std::filesystem::path aside = path;
            // The process id gives each process its own temporary name, so two of them never write
            // to the same file.
            aside += "." + std::to_string(getpid());
            // The unnamed stream is destroyed at the end of this statement, which flushes and
            // closes the file before the rename.
            std::ofstream(aside) << text;
            std::filesystem::rename(aside, path, ec);
        };
        // Heavy names Light as its fallback by resource path without the .json extension, so a
        // scene that uses Heavy follows an asset reference as well.
        write(
            "Heavy.json",
            R"({"type": "Fuzz.Config", "fields": {"weight": 99, "label": "heavy", "fallback": "Configs/Light"}})");
        write("Light.json", R"({"type": "Fuzz.Config", "fields": {"weight": 1}})");
        return dir;
    }();
    return root;
}

/// A World that keeps its log to itself (fuzzing writes many thousands of warnings).
std::unique_ptr<Engine::World> QuietWorld() {
    auto world = std::make_unique<Engine::World>();
    world->GetLogger().echoToStderr = false;
    return world;
}

// ---------------------------------------------------------------------------------------------
// Save records.

using Storyloom::Core::SaveRecord;
using Storyloom::Variables::Variable;
using DT = Variable::DataType;

// True when the text is the bare word null, with or without surrounding whitespace: " null\n"
// gives b = 1 and e = 4, so the middle is "null". For blank text b is npos, and the result is
// false.
bool IsNullText(std::string_view text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    size_t e = text.find_last_not_of(" \t\r\n");
    return b != std::string_view::npos && text.substr(b, e - b + 1) == "null";
}

/// Feeds `text` to `save` as the manager would, and checks that what it then writes loads back.
std::string LoadInto(Storyloom::Core::IGameSave& save, const std::string& text) {
    // Empty and null texts never reach OnLoad and count as handled.
    if (text.empty() || IsNullText(text)) return {};
    // A refused record is no failure. The reset clears whatever the attempt may have left behind,
    // because the same saveable is used again later.
    if (!save.OnLoad(SaveRecord::FromJson(text))) {
        save.ResetData();
        return {};
    }
    SaveRecord written = save.GetSaveData();
    // A saveable with nothing to write has nothing to load back.
    if (!written.HasJson()) return {};
    // Only acceptance is checked: the second load must succeed, but the values are not compared
    // with the first.
    if (!save.OnLoad(written)) {
        return save.GetUniqueName() +
               ": the record it wrote after a load does not load back: " + written.Json();
    }
    return {};
}

// Adds a variable store to an object, with one MBVariable component per entry on that same object.
// The store refers to those components in the order of the list.
template <class Store>
Store* AddStore(Engine::SceneObject* o, const std::string& gid, std::initializer_list<Variable> entries) {
    auto* store = o->AddComponent<Store>();
    store->gid = gid;
    for (const Variable& v : entries) {
        auto* entry = o->AddComponent<Storyloom::Variables::MBVariable>();
        entry->variable = v;
        store->references.push_back(Engine::Ref<Storyloom::Variables::MBVariable>(entry));
    }
    return store;
}

}  // namespace

// -------------------------------------------------------------------------------------------------

std::string SceneFile(std::string_view text) {
    auto world = QuietWorld();
    {
        // Created inside the inner block and released at its end, since the loaded assets have to
        // go while the World still exists.
        auto resources = std::make_unique<Engine::Resources>(ResourcesRoot());
        Engine::Scene& scene = world->CreateScene("Fuzz");
        Engine::Problems problems;
        auto result =
            Engine::SceneLoader(resources.get()).LoadText(*world, scene, std::string(text), "fuzz.json", problems);
        // A failed load must leave the scene empty; root objects here mean it stopped halfway and
        // left its work behind.
        if (!result && !scene.RootObjects().empty()) return "a file that did not parse created objects";
        if (!result && problems.empty()) return "a file that did not load gave no message";
        // One frame runs the loaded components with their fuzzed values; the frame after the
        // unload runs the World with the scene gone.
        world->Step(0.02f);
        world->UnloadScene(scene);
        world->Step(0.02f);
        resources.reset();  // assets are engine objects: they go before the World
    }
    world.reset();
    return {};
}

std::string SaveRecords(std::string_view input) {
    const std::string text(input);
    std::string problem;
    auto world = QuietWorld();
    auto store = std::make_shared<Engine::MemoryKeyValueStore>();
    // The store goes in before any saveable exists, so the saves of this run stay in memory and
    // end with it.
    Storyloom::Core::DataProviderDefault::SetStore(*world, store);
    {
        // Designed globals of every saveable type, and one that is never saved.
        auto db = Storyloom::Variables::DatabaseVariables::Load();
        if (!db->variables) db->variables = std::make_shared<Storyloom::Variables::GlobalVariables>();
        // The texture variable refers to this asset through a raw pointer, so this shared_ptr has
        // to outlive the loads and saves below.
        auto texture = std::make_shared<Engine::Asset>();
        const Variable globals[] = {
            Variable("s", DT::String, "text"),
            Variable("n", DT::Number, 1.5f),
            Variable("b", DT::Bool, true),
            Variable("c", DT::Color, Engine::Color(0.5f, 0.25f, 0, 1)),
            Variable("v2", DT::Vector2, glm::vec2(1, 2)),
            Variable("v3", DT::Vector3, glm::vec3(1, 2, 3)),
            Variable("t", DT::Texture2D, Engine::Value::Texture(Engine::Ref<Engine::Object>(texture.get()))),
            Variable("sp", DT::Sprite, Engine::Value()),
            Variable("o", DT::SceneObject, Engine::Value()),
            Variable("secret", DT::Number, 7, /*save=*/false),
        };
        for (const Variable& v : globals) {
            auto asset = std::make_shared<Storyloom::Variables::SOVariable>();
            asset->variable = v;
            db->variables->references.push_back(asset);
        }

        Engine::SceneObject* chest = world->CreateObject("Chest");
        auto* locals = AddStore<Storyloom::Variables::LocalVariables>(
            chest, "chest",
            {Variable("n", DT::Number, 3), Variable("s", DT::String, "gold"),
             Variable("c", DT::Color, Engine::Color::Black())});
        auto* numbers = AddStore<Storyloom::Variables::ListVariables>(
            world->CreateObject("Numbers"), "numbers",
            {Variable("0", DT::Number, 1), Variable("1", DT::Number, 2)});
        // The element type is set to match the entries. With one list of numbers and one of
        // vectors, the same text is tried against two element types.
        numbers->type = DT::Number;
        auto* points = AddStore<Storyloom::Variables::ListVariables>(
            world->CreateObject("Points"), "points", {Variable("p", DT::Vector3, glm::vec3(1))});
        points->type = DT::Vector3;
        Engine::SceneObject* crate = world->CreateObject("Crate");
        auto* transform = crate->AddComponent<Storyloom::Core::RememberTransform>();
        transform->gid = "crate";
        Engine::SceneObject* lamp = world->CreateObject("Lamp");
        auto* active = lamp->AddComponent<Storyloom::Core::RememberActive>();
        active->gid = "lamp";
        world->Step(0.02f);  // stores and remembered objects register on their first frame

        auto* globalStore = Storyloom::Variables::GlobalVariablesManager::Instance();
        // The same set is used twice: first each saveable loads the text directly, and later the
        // text is stored under each one's key for the manager.
        Storyloom::Core::IGameSave* saveables[] = {globalStore, locals, numbers, points, transform, active};
        for (auto* save : saveables) {
            // The first problem ends the direct loads, so the message names the saveable that
            // failed first.
            if (problem.empty()) problem = LoadInto(*save, text);
        }
        // The scenes record is a local object instead of a component in the World, so it is loaded
        // on its own.
        Storyloom::Core::ScenesData scenes;
        if (problem.empty()) problem = LoadInto(scenes, text);

        Storyloom::Core::SavesData index;
        // Text that is not a profile index is simply skipped. If it is accepted, writing it out
        // and reading that again must succeed.
        if (index.FromJson(text)) {
            Storyloom::Core::SavesData again;
            if (!again.FromJson(index.ToJson())) problem = "the profile index it wrote does not read back";
            // The result is unused; the call checks that picking the last save copes with whatever
            // index was read.
            index.GetLastSave();
        }
        Storyloom::Core::KeysData::Data keys;
        if (Storyloom::Core::KeysData::FromJson(text, keys)) {
            Storyloom::Core::KeysData::Data again;
            if (!Storyloom::Core::KeysData::FromJson(Storyloom::Core::KeysData::ToJson(keys), again))
                problem = "the key list it wrote does not read back";
        }

        // The same text as every stored record of profile 1, read through the save manager.
        auto* manager = Storyloom::Core::SaveLoadManager::Instance();
        auto put = [&](const std::string& key) {
            if (!store->SetString(key, text)) problem = "the memory store refused a write";
        };
        // Asking the manager for the key names keeps these writes on the same keys that its load
        // will read.
        for (auto* save : saveables) put(manager->GetKeyName(1, save->GetUniqueName()));
        put(manager->GetKeyName(1, Storyloom::Core::ScenesData::UNIQUE_NAME));
        put(Storyloom::Core::KeysData::GetKey(1));
        put(Storyloom::Core::SavesData::STORE_KEYFMT);
        manager->Load(1);
        // The load runs over several frames, so the World is stepped until it ends. The limit of
        // 20 frames, 0.4 simulated seconds, turns a load that never ends into a message instead of
        // a hang.
        for (int i = 0; i < 20 && Storyloom::Core::SaveLoadManager::IsLoading(); ++i) world->Step(0.02f);
        if (Storyloom::Core::SaveLoadManager::IsLoading()) problem = "a load did not end within 20 frames";
        // Saving after the load writes out the state that the fuzzed records left. LoadLast then
        // starts a second load, which gets the same 20 frames.
        manager->Save(1);
        manager->LoadLast();
        for (int i = 0; i < 20 && Storyloom::Core::SaveLoadManager::IsLoading(); ++i) world->Step(0.02f);
        // Released while the World still exists, in the same order as the resources in SceneFile.
        texture.reset();
    }
    world.reset();
    return problem;
}

std::string InputFile(std::string_view text) {
    Engine::InputScriptResult result = Engine::ScriptedInputSource::Parse(text, "fuzz.input.json");
    if (!result) {
        // Refusing the text is fine, but the refusal has to say why.
        if (result.Error().empty()) return "a file that did not load gave no message";
        return {};
    }
    auto world = QuietWorld();
    // Ownership of the parsed source moves to the World's input, which reads it during the steps
    // below.
    Engine::Input::Of(*world).SetSource(std::move(*result));
    // Eight frames of 0.25 s play the first two seconds of the script.
    for (int i = 0; i < 8; ++i) world->Step(0.25f);
    world.reset();
    return {};
}

std::string Format(std::string_view data) {
    // The culture is chosen by the first byte, so there must be at least one.
    if (data.empty()) return {};
    auto cultures = Engine::Culture::All();
    // Without the unsigned cast, a byte of 128 or more could become a negative index where char is
    // signed. With ten cultures, byte 200 would pick index 0.
    const Engine::Culture& culture = *cultures[static_cast<unsigned char>(data[0]) % cultures.size()];
    // One byte of input leaves an empty format, which is tried like any other.
    std::string_view format = data.substr(1);

    Engine::DateTime date;
    // A fixed date keeps a run repeatable: the same input gives the same calls whatever the clock
    // says.
    date.year = 2026, date.month = 12, date.day = 22, date.hour = 22, date.minute = 39, date.second = 26;
    date.millisecond = 123, date.tick = 4567, date.kind = Engine::DateTimeKind::Utc;
    // Ten arguments, so the placeholders {0} to {9} each find one, the last being null. A higher
    // index refers to an argument that does not exist.
    const Engine::FormatArg args[] = {
        Engine::FormatArg(-42),
        Engine::FormatArg(1234.5678f),
        Engine::FormatArg(-0.000123456789),
        Engine::FormatArg("text"),
        Engine::FormatArg(true),
        Engine::FormatArg(Engine::Value(Engine::Color(0.5f, 0.25f, 1, 1))),
        Engine::FormatArg(Engine::Value(glm::vec3(1.5f, -2, 1e30f))),
        Engine::FormatArg(date),
        Engine::FormatArg(int64_t{-9223372036854775807LL - 1}),
        Engine::FormatArg(nullptr),
    };
    // A result passes if it succeeded or carries an error text. The formatted output itself is not
    // judged.
    auto check = [](const Engine::Result<std::string>& r) { return r.Ok() || !r.Error().empty(); };
    if (!check(Engine::FormatComposite(format, args, culture)))
        return "a composite format failed without a message";

    // Covers negative zero, the smallest subnormal, a value near the largest double, the halfway
    // cases 0.5 and 2.5, and an integer above 2^53, where a double can no longer hold every whole
    // number.
    const double doubles[] = {0.0,      -0.0, 1.0 / 3.0, -1234567.891, 1e308,
                              4.9e-324, 0.5,  2.5,       1e15,         123456789012345678.0};
    for (double d : doubles) {
        if (!check(Engine::FormatDouble(d, format, culture)))
            return "a double format failed without a message";
    }
    // The same idea for float: 1e-45 rounds to the smallest subnormal, and 16777216 is 2^24, where
    // whole numbers stop being exact.
    const float floats[] = {0.1f, -3.5f, 3.4e38f, 1e-45f, 16777216.0f};
    for (float f : floats) {
        if (!check(Engine::FormatFloat(f, format, culture))) return "a float format failed without a message";
    }
    // The two 64-bit limits do not fit in 32 bits, yet they also go through the Int32 width below.
    const int64_t integers[] = {0, -1, 255, -2147483648LL, INT64_MIN, INT64_MAX};
    for (int64_t i : integers) {
        if (!check(Engine::FormatInteger(i, format, culture, Engine::IntegerWidth::Int32)))
            return "an integer format failed without a message";
        if (!check(Engine::FormatInteger(i, format, culture)))
            return "an integer format failed without a message";
    }
    if (!check(Engine::FormatDateTime(date, format, culture)))
        return "a date format failed without a message";

    double d = 0;
    float f = 0;
    int64_t i = 0;
    // The results are ignored because most texts are not numbers; the parsers only have to return.
    Engine::TryParseNumber(format, culture, d);
    Engine::TryParseNumber(format, culture, f);
    Engine::TryParseInteger(format, culture, i);
    return {};
}

// Names must match exactly. An unknown one gives null, so a caller has to check before calling the
// result.
Entry EntryByName(std::string_view target) {
    if (target == "scene_file") return &SceneFile;
    if (target == "save_records") return &SaveRecords;
    if (target == "input_file") return &InputFile;
    if (target == "format") return &Format;
    return nullptr;
}

}  // namespace Fuzz
