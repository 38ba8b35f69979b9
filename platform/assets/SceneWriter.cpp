/*
 * Turns live object trees into scene JSON in three walks over the same roots. Writer first gathers
 * the objects and live components, then gives ids to the ones that references point at, then
 * builds the JSON and looks those ids up as it goes. The walks share written_, so they must run in
 * this order, each over all roots before the next begins. Problems met while building collect in
 * the Writer and go to the caller before the text is made.
 */
#include "platform/assets/SceneWriter.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/assets/Asset.h"
#include "platform/assets/SceneLoader.h"
#include "platform/reflect/JsonFields.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace Engine {

namespace {

class Writer : public IReferenceCodec {
public:
    // First pass: every object and component written (false when the tree nests deeper than a
    // scene file may), then every one referenced gets an id. Both walk with a stack of their own.
    bool Collect(SceneObject& root) {
        std::vector<std::pair<SceneObject*, size_t>> stack{{&root, 1}};
        while (!stack.empty()) {
            auto [o, depth] = stack.back();
            stack.pop_back();
            // Roots are at depth 1, so with a limit of 3 a grandchild passes and its child fails.
            // Object recurses once per level, so this also bounds its call depth.
            if (depth > kMaxObjectDepth) return false;
            written_.emplace(o, std::string());
            for (size_t i = 0; i < o->ComponentCount(); ++i)
                if (Component* c = o->ComponentAt(i); c && c->IsAlive()) written_.emplace(c, std::string());
            for (Transform* child : o->GetTransform().Children())
                stack.emplace_back(&child->GetSceneObject(), depth + 1);
        }
        return true;
    }
    void AssignIds(SceneObject& root) {
        std::vector<SceneObject*> stack{&root};
        while (!stack.empty()) {
            SceneObject& o = *stack.back();
            stack.pop_back();
            for (size_t i = 0; i < o.ComponentCount(); ++i) {
                Component* c = o.ComponentAt(i);
                const TypeInfo* type = c && c->IsAlive() ? TypeRegistry::TypeOf(*c) : nullptr;
                if (!type) continue;
                ForEachReference(*type, type->Cast(c), [&](const FieldType& field, void* slot) {
                    // A null or outside target has no entry here and gets no id; one that is
                    // already numbered keeps its first id.
                    auto it = written_.find(field.getRef(slot));
                    if (it != written_.end() && it->second.empty()) it->second = std::to_string(++nextId_);
                });
            }
            // Ids are numbered in file order: children go on the stack last first.
            const auto& children = o.GetTransform().Children();
            // With children A and B, B is pushed first, so A and its whole subtree are numbered
            // before B.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.push_back(&(*it)->GetSceneObject());
        }
    }

    // Needs AssignIds to have run for all roots: an object's id is written here, often before the
    // object that refers to it is reached.
    Json Object(SceneObject& o) {
        Json out = Json::object();
        const std::string& id = written_[&o];
        if (!id.empty()) out["id"] = id;
        out["name"] = o.name;
        if (o.tag != "Untagged") out["tag"] = o.tag;
        if (o.layer != 0) out["layer"] = o.layer;
        if (!o.ActiveSelf()) out["active"] = false;
        const Transform& t = o.GetTransform();
        // Each part is compared exactly and left out at its default: position (0, 2, 0) with
        // identity rotation and unit scale gives only "position".
        Json transform = Json::object();
        if (t.LocalPosition() != glm::vec3(0.0f))
            WriteValue(FieldTypeOf<glm::vec3>(), &t.LocalPosition(), transform["position"], nullptr);
        if (t.LocalRotation() != glm::quat(1, 0, 0, 0))
            WriteValue(FieldTypeOf<glm::quat>(), &t.LocalRotation(), transform["rotation"], nullptr);
        if (t.LocalScale() != glm::vec3(1.0f))
            WriteValue(FieldTypeOf<glm::vec3>(), &t.LocalScale(), transform["scale"], nullptr);
        if (!transform.empty()) out["transform"] = std::move(transform);
        Json components = Json::array();
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.ComponentAt(i);
            if (!c || !c->IsAlive()) continue;
            const TypeInfo* type = TypeRegistry::TypeOf(*c);
            if (!type || type->IsAbstract()) {
                problems_.push_back(o.Path() + ": " + c->TypeName() + ": not a registered type; not written");
                continue;
            }
            // The reference stays valid because components does not grow again until the next pass
            // of the loop.
            Json& entry = components.emplace_back(Json::object());
            entry["type"] = type->Name();
            if (const std::string& cid = written_[c]; !cid.empty()) entry["id"] = cid;
            if (!c->Enabled()) entry["enabled"] = false;
            // WriteReference is called with only a field and its slot, so this tells it whose path
            // to name in a problem.
            current_ = &o;
            WriteFields(*type, type->Cast(c), entry["fields"], this);
        }
        if (!components.empty()) out["components"] = std::move(components);
        if (t.ChildCount() > 0) {
            Json& children = out["children"] = Json::array();
            for (Transform* child : t.Children()) children.push_back(Object(child->GetSceneObject()));
        }
        return out;
    }

    void ReadReference(const FieldType&, void*, const Json&, const FieldPath&, FieldReader&) override {}
    void WriteReference(const FieldType& type, const void* slot, Json& out) override {
        if (type.kind == FieldKind::AssetRef) {
            // An empty asset reference leaves out untouched and reports no problem.
            auto asset = std::dynamic_pointer_cast<Asset>(type.getAsset(slot));
            if (asset && !asset->ResourcePath().empty())
                out = asset->ResourcePath();
            else if (asset)
                problems_.push_back(current_->Path() +
                                    ": an asset made in code has no resource path; written as null");
            return;
        }
        Engine::Object* target = type.getRef(slot);
        if (!target) return;
        auto it = written_.find(target);
        if (it == written_.end() || it->second.empty()) {
            problems_.push_back(current_->Path() + ": a reference to " + target->LogName() +
                                " leads outside the written objects; written as null");
            return;
        }
        out = it->second;
    }

    std::vector<std::string> problems_;

private:
    // Keys are what Collect gathered; the value is the id, empty while nothing refers to that
    // entry.
    std::unordered_map<const Engine::Object*, std::string> written_;
    // Raised before use, so ids start at "1"; shared by all roots, so no two targets get the same
    // one.
    int nextId_ = 0;
    SceneObject* current_ = nullptr;
};

}  // namespace

Result<std::string> SceneWriter::Write(const std::vector<SceneObject*>& roots, Problems& problems) {
    Writer writer;
    for (SceneObject* r : roots)
        if (r && !writer.Collect(*r))
            return Fail(r->Path() + ": the objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                        " levels, more than a scene file may hold");
    // A reference from the first root into the second finds its target only because all roots are
    // collected by now.
    for (SceneObject* r : roots)
        if (r) writer.AssignIds(*r);
    Json document = Json::object();
    document["format"] = kSceneFormat;
    Json& objects = document["objects"] = Json::array();
    for (SceneObject* r : roots)
        if (r && !r->IsDestroying()) objects.push_back(writer.Object(*r));
    // Copied before dump, so the caller has the problems even when dump throws.
    problems.insert(problems.end(), writer.problems_.begin(), writer.problems_.end());
    try {
        // Non-ASCII characters stay unescaped; without the replace handler, dump would throw on
        // invalid UTF-8.
        return document.dump(2, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        return Fail(std::string("the scene cannot be written: ") + e.what());
    }
}

Result<std::string> SceneWriter::Write(const Scene& scene, Problems& problems) {
    std::vector<SceneObject*> roots;
    // Roots being destroyed are dropped before Collect, so nothing in their trees gets an id.
    for (SceneObject* r : scene.RootObjects())
        if (r && !r->IsDestroying()) roots.push_back(r);
    return Write(roots, problems);
}

}  // namespace Engine
