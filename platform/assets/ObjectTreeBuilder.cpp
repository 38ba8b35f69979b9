#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/assets/AssetsInternal.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Engine {

struct ObjectTreeBuilder::Entry {
    const Json* node = nullptr;
    int parent = -1;
    bool active = true;
    Ref<SceneObject> object;
    std::vector<Ref<Component>> components;  ///< one per component of the file (null if skipped)
};

struct ObjectTreeBuilder::PendingRef {
    void* slot;
    const FieldType* type;
    std::string text;
    std::string where;
    int entry;
    Ref<Component> owner;  ///< the slot lives in it; a destroyed owner means the slot is gone
};

bool ParseJson(const std::string& text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 3, column 1: ...".
        std::string what = e.what();
        auto at = what.find("at line ");
        error = at == std::string::npos ? what : what.substr(at + 3);
        return false;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

bool ReadTextFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no such file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = std::move(buffer).str();
    return true;
}

ObjectTreeBuilder::ObjectTreeBuilder(World& world, Scene* scene, Transform* parent, const Json& objects,
                                     std::string file, Resources::State* resources, std::vector<std::string>& problems)
    : world_(world), scene_(scene), parent_(parent), file_(std::move(file)), resources_(resources),
      problems_(problems) {
    if (!objects.is_array()) {
        problems_.push_back(file_ + ": objects: expected an array of objects, got " + DescribeJson(objects));
        return;
    }
    for (const Json& node : objects) Scan(node, -1);
}

ObjectTreeBuilder::~ObjectTreeBuilder() = default;

std::string ObjectTreeBuilder::PathOf(int index) const {
    if (index < 0) return {};
    const Entry& e = entries_[static_cast<size_t>(index)];
    std::string name = "?";
    if (auto it = e.node->find("name"); it != e.node->end() && it->is_string()) name = it->get<std::string>();
    return e.parent < 0 ? name : PathOf(e.parent) + "/" + name;
}

std::string ObjectTreeBuilder::Context(int index) const { return file_ + ": " + PathOf(index); }

void ObjectTreeBuilder::Problem(int index, std::string_view field, std::string_view what) {
    std::string message = Context(index);
    if (!field.empty()) message += ": " + std::string(field);
    message += ": ";
    message += what;
    problems_.push_back(std::move(message));
}

void ObjectTreeBuilder::Scan(const Json& node, int parent) {
    if (!node.is_object()) {
        problems_.push_back(Context(parent) + (parent < 0 ? "" : "/") + "?: object: expected an object, got " +
                            DescribeJson(node) + " (skipped)");
        return;
    }
    int index = static_cast<int>(entries_.size());
    Entry entry;
    entry.node = &node;
    entry.parent = parent;
    entries_.push_back(std::move(entry));
    if (auto id = node.find("id"); id != node.end()) {
        if (!id->is_string()) {
            Problem(index, "id", "expected a string, got " + DescribeJson(*id) + " (ignored)");
        } else if (auto [it, fresh] = ids_.emplace(id->get<std::string>(), IdTarget{index, -1}); !fresh) {
            Problem(index, "id",
                    "duplicate id " + id->dump() + " (already used by " + PathOf(it->second.entry) +
                        "); this object is skipped with its children");
            entries_.pop_back();
            return;
        }
    }
    if (auto children = node.find("children"); children != node.end()) {
        if (!children->is_array()) {
            Problem(index, "children", "expected an array of objects, got " + DescribeJson(*children));
            return;
        }
        for (const Json& child : *children) Scan(child, index);
    }
}

bool ObjectTreeBuilder::Step(size_t budget) {
    if (done_) return true;
    if (budget == 0) budget = 1;
    while (budget > 0 && next_ < entries_.size()) {
        Create(next_++);
        --budget;
    }
    if (next_ == entries_.size()) {
        ResolveReferences();
        done_ = true;
    }
    return done_;
}

float ObjectTreeBuilder::Progress() const {
    if (done_ || entries_.empty()) return done_ ? 1.0f : 0.0f;
    return static_cast<float>(next_) / static_cast<float>(entries_.size());
}

void ObjectTreeBuilder::Create(size_t index) {
    Entry& e = entries_[index];
    int self = static_cast<int>(index);
    const Json& node = *e.node;
    SceneObject* parent = nullptr;
    if (e.parent >= 0) {
        parent = entries_[static_cast<size_t>(e.parent)].object.Get();
        if (!parent) return;  // the parent was not created (already reported): its subtree goes with it
    }

    std::string name = "Object";
    std::string tag = "Untagged";
    int layer = 0;
    const Json* transform = nullptr;
    const Json* components = nullptr;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        auto expect = [&](bool ok, const char* what) {
            if (!ok) Problem(self, key, std::string("expected ") + what + ", got " + DescribeJson(v));
            return ok;
        };
        if (key == "name") {
            if (expect(v.is_string(), "a string")) name = v.get<std::string>();
        } else if (key == "tag") {
            if (expect(v.is_string(), "a string")) tag = v.get<std::string>();
        } else if (key == "layer") {
            if (expect(v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31,
                       "an integer 0..31"))
                layer = v.get<int>();
        } else if (key == "active") {
            if (expect(v.is_boolean(), "a boolean")) e.active = v.get<bool>();
        } else if (key == "transform") {
            if (expect(v.is_object(), "an object")) transform = &v;
        } else if (key == "components") {
            if (expect(v.is_array(), "an array")) components = &v;
        } else if (key != "id" && key != "children") {
            Problem(self, key, "unknown object property (skipped)");
        }
    }

    SceneObject* object = nullptr;
    if (parent) {
        object = world_.CreateObject(std::move(name), &parent->GetTransform());
    } else if (parent_) {
        object = world_.CreateObject(std::move(name), parent_);
    } else if (scene_) {
        object = world_.CreateObjectInScene(std::move(name), *scene_);
    } else {
        object = world_.CreateObject(std::move(name));
    }
    if (!object) {
        Problem(self, {}, "the object could not be created (the scene is not loaded)");
        return;
    }
    ++created_;
    e.object = Ref<SceneObject>(object);
    // Roots wait inactive until Activate, so nothing comes alive before the tree is complete;
    // inner objects take their own flag at once (no callbacks under an inactive root).
    if (e.parent < 0 || !e.active) object->SetActive(false);
    object->tag = std::move(tag);
    object->layer = layer;

    if (transform) {
        FieldReader reader([this, self] { return Context(self); }, problems_, nullptr);
        FieldPath root{nullptr, "transform"};
        Transform& t = object->GetTransform();
        for (auto it = transform->begin(); it != transform->end(); ++it) {
            FieldPath path{&root, it.key()};
            if (it.key() == "position") {
                glm::vec3 p = t.LocalPosition();
                if (reader.ReadValue(FieldTypeOf<glm::vec3>(), &p, it.value(), path)) t.SetLocalPosition(p);
            } else if (it.key() == "rotation") {
                glm::quat q = t.LocalRotation();
                if (reader.ReadValue(FieldTypeOf<glm::quat>(), &q, it.value(), path)) t.SetLocalRotation(q);
            } else if (it.key() == "scale") {
                glm::vec3 s = t.LocalScale();
                if (reader.ReadValue(FieldTypeOf<glm::vec3>(), &s, it.value(), path)) t.SetLocalScale(s);
            } else {
                reader.Problem(path, "unknown transform property (skipped)");
            }
        }
    }
    if (components) ReadComponents(index, *object);
}

void ObjectTreeBuilder::ReadComponents(size_t index, SceneObject& object) {
    Entry& e = entries_[index];
    int self = static_cast<int>(index);
    const Json& list = *e.node->find("components");
    e.components.resize(list.size());
    FieldReader reader([this, self] { return Context(self); }, problems_, this);
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& node = list[i];
        std::string slot = "components[" + std::to_string(i) + "]";
        if (!node.is_object()) {
            Problem(self, slot, "expected an object, got " + DescribeJson(node) + " (skipped)");
            continue;
        }
        auto typeIt = node.find("type");
        if (typeIt == node.end() || !typeIt->is_string()) {
            Problem(self, slot, "the component has no \"type\" name (skipped)");
            continue;
        }
        const std::string& typeName = typeIt->get_ref<const std::string&>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || type->Kind() != TypeKind::Component) {
            Problem(self, slot,
                    (type ? "\"" + typeName + "\" is not a component type" : "unknown component type \"" + typeName + "\"") +
                        " (skipped)");
            continue;
        }
        Keep<Component> created = type->CreateComponent();
        if (!created) {
            Problem(self, slot, "\"" + typeName + "\" is abstract and cannot be created (skipped)");
            continue;
        }
        const Json* fields = nullptr;
        bool enabled = true;
        std::string id;
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            if (key == "fields") {
                fields = &it.value();
            } else if (key == "enabled" && it->is_boolean()) {
                enabled = it->get<bool>();
            } else if (key == "id" && it->is_string()) {
                id = it->get<std::string>();
            } else if (key == "enabled" || key == "id") {
                Problem(self, typeName + "." + key, "expected " + std::string(key == "id" ? "a string" : "a boolean") +
                                                       ", got " + DescribeJson(*it) + " (ignored)");
            } else {
                Problem(self, typeName + "." + key, "unknown component property (skipped)");
            }
        }
        if (!id.empty()) {
            auto [it, fresh] = ids_.emplace(id, IdTarget{self, static_cast<int>(i)});
            if (!fresh) {
                Problem(self, typeName + ".id",
                        "duplicate id \"" + id + "\" (already used by " + PathOf(it->second.entry) +
                            "); this component is skipped");
                continue;
            }
        }
        Component* component = object.AddComponent(created);
        if (!component) {
            Problem(self, slot, "the component could not be added (skipped)");
            continue;
        }
        e.components[i] = Ref<Component>(component);
        if (fields) {
            current_ = self;
            currentOwner_ = e.components[i];
            FieldPath where{nullptr, type->Name()};
            reader.ReadFields(*type, type->Cast(component), *fields, where);
            currentOwner_ = nullptr;
        }
        if (!enabled) component->SetEnabled(false);
    }
}

void ObjectTreeBuilder::ReadReference(const FieldType& type, void* slot, const Json& value, const FieldPath& where,
                                      FieldReader& reader) {
    if (!value.is_string()) {
        reader.Problem(where, "expected a reference (a string), got " + DescribeJson(value));
        return;
    }
    const std::string& text = value.get_ref<const std::string&>();
    if (type.kind == FieldKind::AssetRef) {
        if (!resources_) {
            reader.Problem(where, "asset \"" + text + "\" cannot be loaded: no resources folder is set");
            return;
        }
        AssetLoad load = resources_->Load(text);
        for (auto& p : load.problems) problems_.push_back(p);
        if (!load.asset) {
            reader.Problem(where, "missing resource \"" + text + "\" (" + load.error + ")");
            return;
        }
        if (!type.setAsset(slot, load.asset)) {
            const TypeInfo* want = TypeRegistry::Find(type.target);
            const TypeInfo* got = TypeRegistry::TypeOf(*load.asset);
            reader.Problem(where, "the resource \"" + text + "\" is " + (got ? "a " + got->Name() : "of another type") +
                                      ", not a " + (want ? want->Name() : std::string(type.target.name())));
        }
        return;
    }
    pending_.push_back(PendingRef{slot, &type, text, where.ToString(), current_, currentOwner_});
}

void ObjectTreeBuilder::WriteReference(const FieldType&, const void*, Json&) {}

void ObjectTreeBuilder::ResolveReferences() {
    std::unordered_map<std::string, int> byPath;  // built only when some reference is not an id
    for (const PendingRef& ref : pending_) {
        if (!ref.owner) continue;  // destroyed between steps: its fields are gone
        auto fail = [&](const std::string& what) { Problem(ref.entry, ref.where, what); };
        Object* target = nullptr;
        SceneObject* targetObject = nullptr;
        if (auto it = ids_.find(ref.text); it != ids_.end()) {
            Entry& e = entries_[static_cast<size_t>(it->second.entry)];
            targetObject = e.object.Get();
            if (it->second.component >= 0) target = e.components[static_cast<size_t>(it->second.component)].Get();
        } else {
            if (byPath.empty())
                for (size_t i = 0; i < entries_.size(); ++i) byPath.emplace(PathOf(static_cast<int>(i)), static_cast<int>(i));
            if (auto p = byPath.find(ref.text); p != byPath.end())
                targetObject = entries_[static_cast<size_t>(p->second)].object.Get();
        }
        if (!targetObject && !target) {
            fail("dangling reference \"" + ref.text + "\": no object or component with that id or path in the file");
            continue;
        }
        const TypeInfo* want = TypeRegistry::Find(ref.type->target);
        std::string wantName = want ? want->Name() : std::string(ref.type->target.name());
        if (ref.type->kind == FieldKind::ObjectRef) {
            if (!targetObject) {
                fail("the reference \"" + ref.text + "\" names nothing that exists");
                continue;
            }
            ref.type->setRef(ref.slot, targetObject);
        } else if (target) {
            if (!ref.type->setRef(ref.slot, target)) {
                const TypeInfo* got = TypeRegistry::TypeOf(*target);
                fail("the component \"" + ref.text + "\" is a " + (got ? got->Name() : std::string("?")) + ", not a " +
                     wantName);
            }
        } else {
            bool found = false;
            for (size_t i = 0; i < targetObject->ComponentCount() && !found; ++i) {
                Component* c = targetObject->ComponentAt(i);
                found = c && c->IsAlive() && dynamic_cast<Component*>(c) && ref.type->setRef(ref.slot, c) &&
                        ref.type->getRef(ref.slot) != nullptr;
            }
            if (!found) fail("the object \"" + ref.text + "\" has no " + wantName + " component");
        }
    }
    pending_.clear();
}

void ObjectTreeBuilder::Activate() {
    for (const Entry& e : entries_)
        if (e.parent < 0 && e.active)
            if (SceneObject* o = e.object.Get()) o->SetActive(true);
}

std::vector<SceneObject*> ObjectTreeBuilder::Roots() const {
    std::vector<SceneObject*> out;
    for (const Entry& e : entries_)
        if (e.parent < 0)
            if (SceneObject* o = e.object.Get()) out.push_back(o);
    return out;
}

}  // namespace Engine
