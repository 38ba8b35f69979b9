/*
 * Turns resource paths into shared data asset objects by finding the JSON file, creating the
 * object its "type" names and filling in its fields. State::Load checks the cache, has Resolve map
 * the path to a file below the root, parses it and hands the fields to a FieldReader. A field that
 * refers to another asset re-enters State::Load through AssetReferences, so assets are read depth
 * first, and the shared set of keys in progress catches cycles and limits depth. The constructor
 * publishes the object in the current World's slot, which Current reads.
 */
#include "platform/assets/Resources.h"

#include "platform/world/World.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/assets/AssetsInternal.h"
#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, not characters: for the root /data/res, the path /data/res2/a
// fails because "res2" differs from "res", although the text begins the same.
bool IsWithin(const fs::path& root, const fs::path& path) {
    auto r = root.begin(), p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p) return false;
    return true;
}

// Assets refer to other assets by resource path; scene objects are out of their reach.
class AssetReferences : public IReferenceCodec {
public:
    explicit AssetReferences(Resources::State& state) : state_(state) {}
    void ReadReference(const FieldType& type, void* slot, const Json& value, const FieldPath& where,
                       FieldReader& reader) override {
        if (type.kind != FieldKind::AssetRef) {
            reader.Problem(where, "a data asset cannot refer to scene objects or components");
            return;
        }
        if (!value.is_string()) {
            reader.Problem(where, "expected a resource path (a string), got " + DescribeJson(value));
            return;
        }
        // Recurses into the loader with the same problem list, so field problems of the nested
        // asset are reported along with those of the asset that refers to it.
        Result<std::shared_ptr<Asset>> load =
            state_.Load(value.get_ref<const std::string&>(), reader.Problems());
        if (!load) {
            reader.Problem(where, "missing resource " + value.dump() + " (" + load.Error() + ")");
        } else if (!type.setAsset(slot, *load)) {
            // A target type that is not registered has no TypeInfo, so the message falls back to
            // the C++ runtime name.
            const TypeInfo* want = TypeRegistry::Find(type.target);
            reader.Problem(where, "the resource " + value.dump() + " is not a " +
                                      (want ? want->Name() : std::string(type.target.name())));
        }
    }
    void WriteReference(const FieldType& type, const void* slot, Json& out) override {
        if (type.kind != FieldKind::AssetRef) return;
        auto asset = std::dynamic_pointer_cast<Asset>(type.getAsset(slot));
        // An asset without a resource path cannot be found again by a later load, so `out` is left
        // as the caller passed it.
        if (asset && !asset->ResourcePath().empty()) out = asset->ResourcePath();
    }

private:
    Resources::State& state_;
};

}  // namespace

// Checks the text of the path first and the real location second; an empty result means refusal,
// with the reason in `error`.
fs::path Resources::State::Resolve(std::string_view path, std::string& error,
                                   std::string_view extension) const {
    if (path.empty()) {
        error = "the resource path is empty";
        return {};
    }
    // Appending an absolute path with operator/ would replace the root instead of extending it, so
    // a leading '/' and drive names with ':' are stopped before the join.
    if (path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos) {
        error = "the resource path \"" + std::string(path) +
                "\" must be relative to the resources folder, with '/'";
        return {};
    }
    fs::path relative(path);
    for (const fs::path& part : relative) {
        // An empty part comes from a trailing slash: "Items/" splits into "Items" and "".
        if (part == ".." || part == "." || part.empty()) {
            error = "the resource path \"" + std::string(path) + "\" may not contain '.' or '..' parts";
            return {};
        }
    }
    if (canonicalRoot.empty()) {
        error = "the resources folder " + root.string() + " does not exist";
        return {};
    }
    fs::path file = canonicalRoot / relative;
    // Appends plain text, so "a.b" becomes "a.b.json"; replace_extension would turn it into
    // "a.json".
    file += std::string(extension);
    std::error_code ec;
    // Follows symbolic links in the part that exists and keeps the missing rest as written, so a
    // file that is not there still resolves and the caller reports its absence.
    fs::path real = fs::weakly_canonical(file, ec);
    if (ec || !IsWithin(canonicalRoot, real)) {
        error = "the resource path \"" + std::string(path) + "\" leads outside the resources folder";
        return {};
    }
    return real;
}

// Failures return before anything is cached, so a later call tries the file again. Problems in
// single fields do not fail the load: the asset is cached as it is, and later calls return it
// without repeating them.
Result<std::shared_ptr<Asset>> Resources::State::Load(std::string_view path, Problems& problems) {
    std::string key(path);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string error;
    fs::path file = Resolve(path, error, ".json");
    if (file.empty()) return Fail(error);
    // If A refers to B and B back to A, the inner request finds A here but not yet in the cache.
    // That one reference in B is reported, and both assets still load.
    if (loading.count(key)) return Fail("a reference cycle leads back to it");
    // Each asset referred to is read inside the one that refers to it: a long chain would use
    // the call stack as deep as it is long.
    if (loading.size() >= kMaxAssetChain)
        return Fail("it is reached through a chain of more than " + std::to_string(kMaxAssetChain) +
                    " assets referring to one another");
    std::string text;
    if (!ReadTextFile(file, text, error, kMaxSceneFileBytes))
        return Fail(error == "does not exist" ? "no file " + file.string() : file.string() + " " + error);
    const std::string fileName = key + ".json";
    auto document = std::make_shared<Json>();
    std::string parseError;
    if (!ParseJson(text, *document, parseError)) return Fail(fileName + ": " + parseError);
    auto typeIt = document->is_object() ? document->find("type") : document->end();
    if (!document->is_object() || typeIt == document->end() || !typeIt->is_string())
        return Fail(fileName + ": type: the asset file names no \"type\"");
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    // One null covers an unknown type name, a type of another kind and an object that could not be
    // created.
    std::shared_ptr<Asset> asset = type && type->Kind() == TypeKind::Asset
                                       ? std::dynamic_pointer_cast<Asset>(type->CreateObject())
                                       : nullptr;
    if (!asset)
        return Fail(fileName + ": type: \"" + typeName + "\" is not a data asset type that can be created");
    Resources::SetResourcePath(*asset, key);
    asset->name = fs::path(key).filename().string();

    // The key must stay in the set while the fields are read, since nested loads test it. No path
    // returns between here and the erase, which would otherwise leave the key behind and make
    // later loads report a cycle.
    loading.insert(key);
    AssetReferences references(*this);
    FieldReader reader([fileName] { return fileName; }, problems, &references);
    for (auto it = document->begin(); it != document->end(); ++it) {
        if (it.key() == "type") continue;
        if (it.key() == "fields") {
            reader.ReadFields(*type, type->Cast(asset.get()), it.value(), FieldPath{nullptr, type->Name()});
        } else if (it.key() == "objects" && dynamic_cast<Template*>(asset.get())) {
            auto content = std::make_shared<Template::Content>();
            // `objects` points into the parsed document, so the content shares ownership of the
            // document to keep that pointer valid after this call.
            content->document = document;
            content->objects = &it.value();
            content->file = fileName;
            content->resources = self;
            static_cast<Template*>(asset.get())->SetContent(std::move(content));
        } else {
            reader.Problem(FieldPath{nullptr, it.key()}, "unknown asset file property (skipped)");
        }
    }
    loading.erase(key);
    cache.emplace(key, asset);
    return asset;
}

Resources::Resources(fs::path root) : state_(std::make_shared<State>()) {
    state_->root = std::move(root);
    state_->self = state_;
    std::error_code ec;
    // The root is made canonical because Resolve compares it with link-free paths; a root reached
    // through a symbolic link would otherwise match none of its own files. When the folder is
    // missing this stays empty, and Resolve refuses each path.
    if (fs::is_directory(state_->root, ec)) state_->canonicalRoot = fs::canonical(state_->root, ec);
    if (state_->canonicalRoot.empty())
        Log::Warning("Resources: the resources folder " + state_->root.string() + " does not exist");
    if (World* world = World::Current()) world->Local<CurrentSlot>().resources = this;
}

Resources::~Resources() {
    if (World* world = World::Current()) {
        auto& slot = world->Local<CurrentSlot>();
        // A newer Resources may have taken the slot: with A created before B, destroying A leaves
        // B current, and destroying B leaves null rather than bringing A back.
        if (slot.resources == this) slot.resources = nullptr;
    }
}

Resources* Resources::Current() {
    World* world = World::Current();
    return world ? world->Local<CurrentSlot>().resources : nullptr;
}

const fs::path& Resources::Root() const {
    return state_->root;
}

Result<std::shared_ptr<Asset>> Resources::LoadWithProblems(std::string_view path, Problems& problems) {
    return state_->Load(path, problems);
}

std::shared_ptr<Asset> Resources::Load(std::string_view path) {
    Problems problems;
    Result<std::shared_ptr<Asset>> load = state_->Load(path, problems);
    for (const std::string& p : problems) Log::Warning(p);
    SL_CHECK_V(load, nullptr, "Resources: cannot load \"" + std::string(path) + "\": " + load.Error(),
               nullptr);
    return *load;
}

// A refused folder path, the empty one included, logs a warning and gives an empty list; a folder
// that does not exist gives an empty list silently.
std::vector<std::shared_ptr<Asset>> Resources::LoadAll(std::string_view folder, std::string_view typeName) {
    std::vector<std::shared_ptr<Asset>> out;
    const TypeInfo* want = TypeRegistry::Find(typeName);
    SL_CHECK_V(want, out, "Resources: LoadAll: unknown type \"" + std::string(typeName) + "\"", nullptr);
    std::string error;
    fs::path dir = state_->Resolve(folder, error, "");
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) {
        if (dir.empty()) Log::Warning("Resources: LoadAll: " + error);
        return out;
    }
    std::vector<std::string> paths;
    // The increment sets `ec` anew before the condition tests it, so an error on one entry skips
    // that entry, while a failed increment ends the walk with the paths found so far.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path relative = fs::relative(it->path(), state_->canonicalRoot, ec);
        if (ec) continue;
        // Strips the last extension and uses '/', giving the form Resolve accepts:
        // "<root>/Items/Sword.json" becomes "Items/Sword".
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    // Directory iteration has no specified order; sorting fixes the order of loading, of log
    // messages and of the result.
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths) {
        // The type is known only after loading, so assets of other types under the folder are
        // loaded and cached too, then left out.
        std::shared_ptr<Asset> asset = Load(p);
        const TypeInfo* type = asset ? TypeRegistry::TypeOf(*asset) : nullptr;
        if (type && TypeRegistry::IsA(*type, *want)) out.push_back(std::move(asset));
    }
    return out;
}

fs::path Resources::Resolve(std::string_view path, std::string& error, std::string_view extension) const {
    return state_->Resolve(path, error, extension);
}

bool Resources::IsCached(std::string_view path) const {
    return state_->cache.count(std::string(path)) > 0;
}

}  // namespace Engine
