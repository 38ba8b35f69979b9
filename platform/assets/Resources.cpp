#include "platform/assets/Resources.h"

#include "platform/world/World.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/assets/AssetsInternal.h"
#include "platform/core/Log.h"
#include "platform/reflect/TypeRegistry.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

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
        AssetLoad load = state_.Load(value.get_ref<const std::string&>());
        for (auto& p : load.problems) reader.Problems().push_back(p);
        if (!load.asset) {
            reader.Problem(where, "missing resource " + value.dump() + " (" + load.error + ")");
        } else if (!type.setAsset(slot, load.asset)) {
            const TypeInfo* want = TypeRegistry::Find(type.target);
            reader.Problem(where, "the resource " + value.dump() + " is not a " +
                                      (want ? want->Name() : std::string(type.target.name())));
        }
    }
    void WriteReference(const FieldType& type, const void* slot, Json& out) override {
        if (type.kind != FieldKind::AssetRef) return;
        auto asset = std::dynamic_pointer_cast<Asset>(type.getAsset(slot));
        if (asset && !asset->ResourcePath().empty()) out = asset->ResourcePath();
    }

private:
    Resources::State& state_;
};

}  // namespace

fs::path Resources::State::Resolve(std::string_view path, std::string& error,
                                   std::string_view extension) const {
    if (path.empty()) {
        error = "the resource path is empty";
        return {};
    }
    if (path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find(':') != std::string_view::npos) {
        error = "the resource path \"" + std::string(path) +
                "\" must be relative to the resources folder, with '/'";
        return {};
    }
    fs::path relative(path);
    for (const fs::path& part : relative) {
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
    file += std::string(extension);
    std::error_code ec;
    fs::path real = fs::weakly_canonical(file, ec);
    if (ec || !IsWithin(canonicalRoot, real)) {
        error = "the resource path \"" + std::string(path) + "\" leads outside the resources folder";
        return {};
    }
    return real;
}

AssetLoad Resources::State::Load(std::string_view path) {
    AssetLoad out;
    std::string key(path);
    if (auto it = cache.find(key); it != cache.end()) {
        out.asset = it->second;
        return out;
    }
    fs::path file = Resolve(path, out.error, ".json");
    if (file.empty()) return out;
    if (loading.count(key)) {
        out.error = "a reference cycle leads back to it";
        return out;
    }
    // Each asset referred to is read inside the one that refers to it: a long chain would use
    // the call stack as deep as it is long.
    if (loading.size() >= kMaxAssetChain) {
        out.error = "it is reached through a chain of more than " + std::to_string(kMaxAssetChain) +
                    " assets referring to one another";
        return out;
    }
    std::string text;
    if (!ReadTextFile(file, text, out.error, kMaxSceneFileBytes)) {
        if (out.error == "does not exist")
            out.error = "no file " + file.string();
        else
            out.error = file.string() + " " + out.error;
        return out;
    }
    const std::string fileName = key + ".json";
    auto document = std::make_shared<Json>();
    std::string parseError;
    if (!ParseJson(text, *document, parseError)) {
        out.error = fileName + ": " + parseError;
        return out;
    }
    auto typeIt = document->is_object() ? document->find("type") : document->end();
    if (!document->is_object() || typeIt == document->end() || !typeIt->is_string()) {
        out.error = fileName + ": type: the asset file names no \"type\"";
        return out;
    }
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    std::shared_ptr<Asset> asset = type && type->Kind() == TypeKind::Asset
                                       ? std::dynamic_pointer_cast<Asset>(type->CreateObject())
                                       : nullptr;
    if (!asset) {
        out.error = fileName + ": type: \"" + typeName + "\" is not a data asset type that can be created";
        return out;
    }
    Resources::SetResourcePath(*asset, key);
    asset->name = fs::path(key).filename().string();

    loading.insert(key);
    AssetReferences references(*this);
    FieldReader reader([fileName] { return fileName; }, out.problems, &references);
    for (auto it = document->begin(); it != document->end(); ++it) {
        if (it.key() == "type") continue;
        if (it.key() == "fields") {
            reader.ReadFields(*type, type->Cast(asset.get()), it.value(), FieldPath{nullptr, type->Name()});
        } else if (it.key() == "objects" && dynamic_cast<Template*>(asset.get())) {
            auto content = std::make_shared<Template::Content>();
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
    out.asset = std::move(asset);
    return out;
}

Resources::Resources(fs::path root) : state_(std::make_shared<State>()) {
    state_->root = std::move(root);
    state_->self = state_;
    std::error_code ec;
    if (fs::is_directory(state_->root, ec)) state_->canonicalRoot = fs::canonical(state_->root, ec);
    if (state_->canonicalRoot.empty())
        Log::Warning("Resources: the resources folder " + state_->root.string() + " does not exist");
    if (World* world = World::Current()) world->Local<CurrentSlot>().resources = this;
}

Resources::~Resources() {
    if (World* world = World::Current()) {
        auto& slot = world->Local<CurrentSlot>();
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

AssetLoad Resources::LoadWithProblems(std::string_view path) {
    return state_->Load(path);
}

std::shared_ptr<Asset> Resources::Load(std::string_view path) {
    AssetLoad load = state_->Load(path);
    for (const std::string& p : load.problems) Log::Warning(p);
    if (!load.asset) Log::Warning("Resources: cannot load \"" + std::string(path) + "\": " + load.error);
    return load.asset;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAll(std::string_view folder, std::string_view typeName) {
    std::vector<std::shared_ptr<Asset>> out;
    const TypeInfo* want = TypeRegistry::Find(typeName);
    if (!want) {
        Log::Warning("Resources: LoadAll: unknown type \"" + std::string(typeName) + "\"");
        return out;
    }
    std::string error;
    fs::path dir = state_->Resolve(folder, error, "");
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec)) {
        if (dir.empty()) Log::Warning("Resources: LoadAll: " + error);
        return out;
    }
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        fs::path relative = fs::relative(it->path(), state_->canonicalRoot, ec);
        if (ec) continue;
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths) {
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
