#pragma once
/// Pieces shared by the .cpp files of this module only (never include it from a header): the
/// resources' shared state, a template's content, and the builder that turns file objects into
/// live ones for scene loads and template instantiation. Sees only nlohmann-json's forward
/// declarations.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/assets/Resources.h"
#include "platform/assets/SceneLoader.h"
#include "platform/assets/Template.h"
#include "platform/core/Ref.h"
#include "platform/core/TextInput.h"
#include "platform/reflect/JsonFields.h"
#include "platform/scene/Component.h"

namespace Engine {

class World;
class Scene;
class SceneObject;
class Transform;
class Component;

struct Resources::State {
    std::filesystem::path root;
    std::filesystem::path canonicalRoot;  ///< empty when the root does not exist
    std::unordered_map<std::string, std::shared_ptr<Asset>> cache;
    std::unordered_set<std::string> loading;  ///< paths being loaded (to catch reference cycles)
    std::weak_ptr<State> self;

    std::filesystem::path Resolve(std::string_view path, std::string& error,
                                  std::string_view extension) const;
    /// The asset at `path` (cached), or why it cannot be had; problems met reading its fields go
    /// to `problems`.
    Result<std::shared_ptr<Asset>> Load(std::string_view path, Problems& problems);
};

struct Template::Content {
    std::shared_ptr<const Json> document;
    const Json* objects = nullptr;  ///< the "objects" array inside `document`
    std::string file;
    std::weak_ptr<Resources::State> resources;
};

/// Builds the object trees of a JSON "objects" array, a few objects per Step.
class ObjectTreeBuilder : public IReferenceCodec {
public:
    /// Roots go into `scene` or, when `parent` is set, under it. `objects` must outlive the builder.
    ObjectTreeBuilder(World& world, Scene* scene, Transform* parent, const Json& objects, std::string file,
                      Resources::State* resources, std::vector<std::string>& problems);
    ~ObjectTreeBuilder() override;

    /// Creates up to `budget` objects; once all exist, resolves references. True when done.
    bool Step(size_t budget);
    float Progress() const;
    bool IsDone() const { return done_; }
    /// Activates the created roots that the file marks active.
    void Activate();
    std::vector<SceneObject*> Roots() const;
    size_t CreatedCount() const { return created_; }

    void ReadReference(const FieldType& type, void* slot, const Json& value, const FieldPath& where,
                       FieldReader& reader) override;
    void WriteReference(const FieldType& type, const void* slot, Json& out) override;

private:
    struct Entry;
    struct PendingRef;
    void Scan(const Json& objects);
    bool PathIs(int index, std::string_view text) const;
    void Create(size_t index);
    void ReadComponents(size_t index, SceneObject& object);
    void ResolveReferences();
    std::string PathOf(int index) const;
    std::string Context(int index) const;
    void Problem(int index, std::string_view field, std::string_view what);

    World& world_;
    Scene* scene_;
    Transform* parent_;
    std::string file_;
    Resources::State* resources_;
    std::vector<std::string>& problems_;
    std::vector<Entry> entries_;
    std::vector<PendingRef> pending_;
    struct IdTarget {
        int entry;
        int component;  ///< -1 for the object itself
    };
    std::unordered_map<std::string, IdTarget> ids_;
    size_t next_ = 0;
    size_t created_ = 0;
    int current_ = -1;  ///< the entry whose fields are being read
    Ref<Component> currentOwner_;
    bool done_ = false;
};

/// The largest scene, template or asset file read (ReadTextFile in platform/core/TextInput.h).
inline constexpr uintmax_t kMaxSceneFileBytes = uintmax_t(256) << 20;

/// Parses JSON text; on failure returns false with "line L, column C: what" in `error`. Text
/// nesting deeper than kMaxJsonDepth is refused before a document is built.
bool ParseJson(const std::string& text, Json& out, std::string& error);

/// Keeps the first few problems of each kind (the same message but for the object path, names
/// and numbers) and the first kMaxProblems in all; what is dropped is counted in a line
/// "file: ... and 9,990 more like this" after the last kept one of its kind.
inline constexpr size_t kMaxProblemsOfAKind = 10;
inline constexpr size_t kMaxProblems = 500;
void CapRepeatedProblems(std::vector<std::string>& problems, std::string_view file);

}  // namespace Engine
