#pragma once
/// The resources root: data assets and templates found by resource path, the path without its
/// extension below the root ("Storyloom/Databases/DatabaseGeneral" is the file
/// "<root>/Storyloom/Databases/DatabaseGeneral.json"). Loaded assets are cached by path, so every
/// load of one path gives the same object.
///
/// Nothing outside the root is ever read: empty paths, absolute paths, ".." and "." parts and
/// backslashes are refused, and so is a path whose file (through symbolic links) lies outside.
///
/// Create it after the World it serves and destroy it before (assets are engine objects).
/// Templates loaded from it keep a weak link to it, for the assets their objects refer to.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/core/Result.h"

namespace Engine {

/// How long a chain of assets referring to one another may be (A refers to B, B to C ...);
/// the asset past its end is not loaded and the reference is reported.
inline constexpr size_t kMaxAssetChain = 100;

class Resources {
public:
    explicit Resources(std::filesystem::path root);
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    const std::filesystem::path& Root() const;

    /// The resources of the current World: the last one created while that World was current
    /// (and not yet destroyed), or null. Framework code finds its databases through it.
    static Resources* Current();

    /// The asset at `path`, loaded on first use and cached. Null when it is missing or its file is
    /// unreadable; each problem is logged. Fields that fail to read keep their defaults.
    std::shared_ptr<Asset> Load(std::string_view path);
    /// Load, and a null result when the asset is not a T.
    template <class T>
    std::shared_ptr<T> Load(std::string_view path) {
        return std::dynamic_pointer_cast<T>(Load(path));
    }
    /// Load, with every problem returned instead of logged: the asset, or why it could not be had
    /// ("no file ...", a refused path, a parse error); the problems met reading its fields go to
    /// `problems`.
    Result<std::shared_ptr<Asset>> LoadWithProblems(std::string_view path, Problems& problems);

    /// Every asset under `folder` (searched recursively) whose type is `typeName` or derives from
    /// it, in resource path order. Files that fail to load are skipped (and logged).
    std::vector<std::shared_ptr<Asset>> LoadAll(std::string_view folder, std::string_view typeName);

    /// The file of a resource path (with `extension`), or empty with `error` set when the path is
    /// refused or leads outside the root. The file need not exist.
    std::filesystem::path Resolve(std::string_view path, std::string& error,
                                  std::string_view extension = ".json") const;
    /// Whether an asset of `path` is in the cache.
    bool IsCached(std::string_view path) const;

    struct State;

private:
    struct CurrentSlot {
        Resources* resources = nullptr;
    };
    friend class SceneLoader;
    static void SetResourcePath(Asset& asset, std::string path) { asset.resourcePath_ = std::move(path); }
    std::shared_ptr<State> state_;
};

}  // namespace Engine
