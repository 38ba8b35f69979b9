/*
 * Turns a parsed JSON "objects" array into live objects, in stages, and holds the JSON parsing and
 * message capping used around that. The constructor scans the tree into a flat list of entries,
 * parents first, and records object ids; Step creates objects in that order, reading transforms
 * and components on the way. Object and component references are queued during this and resolved
 * after the last entry. Activate comes after that, because roots stay inactive until then. Faults
 * in the file go to the shared problem list, and building carries on without the bad piece.
 */
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/assets/AssetsInternal.h"
#include "platform/core/Ref.h"
#include "platform/core/TextInput.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneObject.h"
#include "platform/world/World.h"

namespace Engine {

// One object of the file, addressed by its index in `entries_`. Scan fills `node`, `parent`,
// `name` and `pathHash`; Create sets the rest. `node` and `name` point into the document, which is
// why it must outlive the builder.
struct ObjectTreeBuilder::Entry {
    const Json* node = nullptr;
    // Index of the parent's entry, or -1 for a root. It is lower than the entry's own index, so a
    // parent is handled before its children.
    int parent = -1;
    bool active = true;
    std::string_view name = "?";  ///< the file's name for it (inside the document), "?" when none
    uint64_t pathHash = 0;        ///< hash of its path text, for references by path
    Ref<SceneObject> object;
    std::vector<Ref<Component>> components;  ///< one per component of the file (null if skipped)
};

// A reference that has been read but not yet set, since its target may stand later in the file.
// ResolveReferences writes through `slot` and `type`, so both addresses have to stay valid until
// it runs.
struct ObjectTreeBuilder::PendingRef {
    void* slot;
    const FieldType* type;
    std::string text;
    std::string where;
    int entry;
    Ref<Component> owner;  ///< the slot lives in it; a destroyed owner means the slot is gone
};

namespace {

// FNV-1a, continued over the path text "Root/Child/..." one piece at a time.
constexpr uint64_t kPathHashStart = 14695981039346656037ull;
// The hash takes one byte at a time, so feeding it "Root", "/" and "Child" in turn gives the same
// value as feeding it "Root/Child" at once. Scan uses this to extend the parent's hash, and
// ResolveReferences to look up a whole path text. Without the unsigned cast, bytes above 127 could
// be sign-extended into the high bits.
uint64_t ContinueHash(uint64_t hash, std::string_view piece) {
    for (char c : piece) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// Object paths in messages are cut in the middle past this many bytes, so a deep tree cannot
// make every message as long as the tree is deep.
constexpr size_t kMaxPathText = 240;
// Longest name, in bytes, written whole into a path; a 100-byte name is written as its first 80
// bytes and "...".
constexpr size_t kMaxNameText = 80;

void AppendName(std::string& out, std::string_view name) {
    if (name.size() <= kMaxNameText) {
        out += name;
    } else {
        out += name.substr(0, kMaxNameText);
        out += "...";
    }
}

}  // namespace

bool ParseJson(const std::string& text, Json& out, std::string& error) {
    // Refused before a document is built: nesting past the limit, and numbers past a double.
    if (auto deep = FindJsonNestingBeyond(text, kMaxJsonDepth)) {
        error = DescribeTextPosition(text, *deep) + ": arrays and objects nest deeper than " +
                std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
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
        // A number beyond a double's range makes the parser throw something other than
        // parse_error, without a line and column, so the number is searched for in the text to
        // give its position.
        if (auto number = FindJsonNumberOverflow(text)) {
            error = DescribeTextPosition(text, number->offset) + ": the number " + number->text +
                    " is too large (beyond the range of a double)";
        } else {
            error = e.what();
        }
        return false;
    }
}

namespace {

// "9,990": counts in messages read like the rest of the designer's text.
std::string WithThousands(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: for 9990, at i = 1 three
        // digits remain, which gives "9,990".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The kind of a problem: its text without the file and object path, with quoted text and
// numbers blanked, so that the same fault on many objects counts as one kind.
std::string ProblemKind(std::string_view message, std::string_view file) {
    // For the file "a.json", the message `a.json: Root/X: components[12]: "Door" is not a
    // component type` loses the file here and the object path on the next line. The loop then
    // turns it into `components[#]: "" is not a component type`: quoted text is dropped between
    // its marks and a run of digits becomes a single #.
    if (message.starts_with(file) && message.substr(file.size()).starts_with(": "))
        message.remove_prefix(file.size() + 2);
    if (size_t cut = message.find(": "); cut != std::string_view::npos) message.remove_prefix(cut + 2);
    std::string kind;
    bool quoted = false;
    for (char c : message) {
        if (c == '"') {
            quoted = !quoted;
            kind += c;
        } else if (!quoted && !(c >= '0' && c <= '9' && !kind.empty() && kind.back() == '#')) {
            kind += c >= '0' && c <= '9' ? '#' : c;
        }
    }
    return kind;
}

}  // namespace

void CapRepeatedProblems(std::vector<std::string>& problems, std::string_view file) {
    // With so few messages no kind can exceed its limit, so the list stays untouched.
    if (problems.size() <= kMaxProblemsOfAKind) return;
    struct Kind {
        size_t kept = 0;
        size_t dropped = 0;
        size_t lastKept = 0;  ///< index in `kept` of its last kept message
    };
    std::unordered_map<std::string, Kind> kinds;
    // Each kept message with its kind. The pointers stay good while `kinds` grows, because an
    // unordered_map does not move its elements when it rehashes.
    std::vector<std::pair<std::string, Kind*>> kept;
    size_t droppedUnseen = 0;  // of kinds that had no message kept before the total limit
    for (std::string& message : problems) {
        Kind& kind = kinds[ProblemKind(message, file)];
        // Of 10,000 messages of one kind, the first 10 are kept and 9,990 counted as dropped. A
        // kind first met when the total limit is already reached has no kept line for a count to
        // follow, so it goes into `droppedUnseen` and the closing line.
        if (kind.kept < kMaxProblemsOfAKind && kept.size() < kMaxProblems) {
            ++kind.kept;
            kind.lastKept = kept.size();
            kept.emplace_back(std::move(message), &kind);
        } else if (kind.kept > 0) {
            ++kind.dropped;
        } else {
            ++droppedUnseen;
        }
    }
    problems.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        problems.push_back(std::move(kept[i].first));
        const Kind& kind = *kept[i].second;
        // Compared with the index in `kept`, not in `problems`, which runs ahead by one for each
        // count line already added.
        if (kind.dropped > 0 && kind.lastKept == i)
            problems.push_back(std::string(file) + ": ... and " + WithThousands(kind.dropped) +
                               " more like this");
    }
    if (droppedUnseen > 0)
        problems.push_back(std::string(file) + ": ... and " + WithThousands(droppedUnseen) +
                           " more problems");
}

ObjectTreeBuilder::ObjectTreeBuilder(World& world, Scene* scene, Transform* parent, const Json& objects,
                                     std::string file, Resources::State* resources,
                                     std::vector<std::string>& problems)
    : world_(world),
      scene_(scene),
      parent_(parent),
      file_(std::move(file)),
      resources_(resources),
      problems_(problems) {
    // Leaves `entries_` empty, so the first Step finds nothing to create and finishes at once.
    if (!objects.is_array()) {
        problems_.push_back(file_ + ": objects: expected an array of objects, got " + DescribeJson(objects));
        return;
    }
    Scan(objects);
}

ObjectTreeBuilder::~ObjectTreeBuilder() = default;

std::string ObjectTreeBuilder::PathOf(int index) const {
    // Names from the object up to its root; the text keeps the root end and the object's end.
    std::vector<std::string_view> names;
    for (int i = index; i >= 0; i = entries_[static_cast<size_t>(i)].parent)
        names.push_back(entries_[static_cast<size_t>(i)].name);
    std::string head, tail;
    // `names` starts with the object and ends with its root. Each end takes whole names until it
    // has at least 120 bytes, so it may run over by part of a name. With 100 names of 10 bytes, 11
    // names come to 120 bytes with their slashes; both ends take 11, and "/.../" stands for the 78
    // between.
    size_t top = names.size(), bottom = 0;  // names[bottom, top) are not written yet
    while (bottom < top && tail.size() < kMaxPathText / 2) {
        std::string piece;
        AppendName(piece, names[bottom++]);
        tail = tail.empty() ? piece : piece + "/" + tail;
    }
    while (bottom < top && head.size() < kMaxPathText / 2) {
        if (!head.empty()) head += '/';
        AppendName(head, names[--top]);
    }
    // The object's end has taken all the names, so there is no head to join. An index of -1 also
    // ends here, with an empty path.
    if (head.empty()) return tail;
    return head + (bottom < top ? "/.../" : "/") + tail;
}

std::string ObjectTreeBuilder::Context(int index) const {
    return file_ + ": " + PathOf(index);
}

void ObjectTreeBuilder::Problem(int index, std::string_view field, std::string_view what) {
    std::string message = Context(index);
    if (!field.empty()) message += ": " + std::string(field);
    message += ": ";
    message += what;
    problems_.push_back(std::move(message));
}

void ObjectTreeBuilder::Scan(const Json& objects) {
    // Depth first with a stack of its own, so that the order of entries is the file's order
    // (parents before children) and no depth of the file can exhaust the call stack.
    struct Pending {
        const Json* node;
        int parent;
        size_t depth;
    };
    std::vector<Pending> stack;
    // Pushed in reverse so that items pop in file order. With roots A (children a1, a2) and B, A
    // pops first and pushes a2 then a1, giving the entries A, a1, a2, B.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) stack.push_back({&*it, -1, 1});
    bool toldTooDeep = false;
    while (!stack.empty()) {
        const Pending item = stack.back();
        stack.pop_back();
        const Json& node = *item.node;
        const int parent = item.parent;
        if (!node.is_object()) {
            // A bad item gets no entry and thus has no path of its own: it is reported as "?"
            // under its parent, or straight after the file name for a root.
            problems_.push_back(Context(parent) + (parent < 0 ? "" : "/") +
                                "?: object: expected an object, got " + DescribeJson(node) + " (skipped)");
            continue;
        }
        int index = static_cast<int>(entries_.size());
        Entry entry;
        entry.node = &node;
        entry.parent = parent;
        if (auto name = node.find("name"); name != node.end() && name->is_string())
            entry.name = name->get_ref<const std::string&>();
        entry.pathHash =
            parent < 0 ? kPathHashStart : ContinueHash(entries_[static_cast<size_t>(parent)].pathHash, "/");
        entry.pathHash = ContinueHash(entry.pathHash, entry.name);
        // Added before the id and children are checked, because Problem builds its path from
        // `entries_[index]`.
        entries_.push_back(std::move(entry));
        // Object ids are collected here for the whole file, before anything is created. Component
        // ids join the same map later, in ReadComponents, so an object and a component cannot
        // share one, and the object keeps it.
        if (auto id = node.find("id"); id != node.end()) {
            if (!id->is_string()) {
                Problem(index, "id", "expected a string, got " + DescribeJson(*id) + " (ignored)");
            } else if (auto [it, fresh] = ids_.emplace(id->get<std::string>(), IdTarget{index, -1}); !fresh) {
                Problem(index, "id",
                        "duplicate id " + id->dump() + " (already used by " + PathOf(it->second.entry) +
                            "); this object is skipped with its children");
                // The entry is still the last one, since its children have not been pushed yet, so
                // removing it shifts no other index. Leaving the loop pass here also keeps those
                // children out.
                entries_.pop_back();
                continue;
            }
        }
        auto children = node.find("children");
        if (children == node.end()) continue;
        if (!children->is_array()) {
            Problem(index, "children", "expected an array of objects, got " + DescribeJson(*children));
            continue;
        }
        // Roots have depth 1, so an object at exactly kMaxObjectDepth is kept and only its
        // children are left out. This is reported once per file, however many branches go too
        // deep.
        if (item.depth >= kMaxObjectDepth && !children->empty()) {
            if (!toldTooDeep)
                Problem(index, "children",
                        "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                            " levels; the deeper objects are skipped");
            toldTooDeep = true;
            continue;
        }
        for (auto it = children->rbegin(); it != children->rend(); ++it)
            stack.push_back({&*it, index, item.depth + 1});
    }
}

bool ObjectTreeBuilder::Step(size_t budget) {
    if (done_) return true;
    // A budget of 0 still creates one object, so a caller that loops until Step returns true
    // cannot get stuck.
    if (budget == 0) budget = 1;
    while (budget > 0 && next_ < entries_.size()) {
        // Entries whose parent is missing also use up budget, so a call may create fewer objects
        // than `budget`.
        Create(next_++);
        --budget;
    }
    // Resolving waits for the last entry because a reference may point forward in the file. A file
    // without entries gets here on the first call.
    if (next_ == entries_.size()) {
        ResolveReferences();
        done_ = true;
    }
    return done_;
}

// Measures entries handled, not objects created. An empty list gives 0 until Step has run and 1
// after, which avoids dividing by zero.
float ObjectTreeBuilder::Progress() const {
    if (done_ || entries_.empty()) return done_ ? 1.0f : 0.0f;
    return static_cast<float>(next_) / static_cast<float>(entries_.size());
}

void ObjectTreeBuilder::Create(size_t index) {
    // Stays valid for the whole call: `entries_` does not grow once the constructor has scanned
    // the file.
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
    // Properties are gathered first, whatever their order in the file, because the name is needed
    // to create the object. One of the wrong type is reported and its default kept.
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
            // An integer is required, so 31 passes while 32, -1 and 3.0 are reported and the layer
            // stays 0.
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
            // "id" and "children" pass silently here because Scan has already dealt with them.
            Problem(self, key, "unknown object property (skipped)");
        }
    }

    SceneObject* object = nullptr;
    if (parent) {
        // The parent from the file comes first, then the parent given to the builder, then its
        // scene; with none of these the world chooses where a root goes.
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
        // Gets no reference codec, since positions, rotations and scales hold no references.
        FieldReader reader([this, self] { return Context(self); }, problems_, nullptr);
        FieldPath root{nullptr, "transform"};
        Transform& t = object->GetTransform();
        for (auto it = transform->begin(); it != transform->end(); ++it) {
            FieldPath path{&root, it.key()};
            if (it.key() == "position") {
                // Read into a local that starts from the current value and set only on success, so
                // a malformed position leaves the transform as it was.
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
    // Sized to the file's list, so that position i here is component i in the file even when
    // earlier ones are skipped. Component ids store that position.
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
                    (type ? "\"" + typeName + "\" is not a component type"
                          : "unknown component type \"" + typeName + "\"") +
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
                Problem(self, typeName + "." + key,
                        "expected " + std::string(key == "id" ? "a string" : "a boolean") + ", got " +
                            DescribeJson(*it) + " (ignored)");
            } else {
                Problem(self, typeName + "." + key, "unknown component property (skipped)");
            }
        }
        // Claimed before the component is attached, so a duplicate id drops the component while
        // the object is still untouched by it.
        if (!id.empty()) {
            auto [it, fresh] = ids_.emplace(id, IdTarget{self, static_cast<int>(i)});
            if (!fresh) {
                Problem(self, typeName + ".id",
                        "duplicate id \"" + id + "\" (already used by " + PathOf(it->second.entry) +
                            "); this component is skipped");
                continue;
            }
        }
        // Attached before its fields are read: references found in them are queued with the
        // component as their owner, and their slots must lie in the object that stays.
        Component* component = object.AddComponent(created);
        if (!component) {
            Problem(self, slot, "the component could not be added (skipped)");
            continue;
        }
        e.components[i] = Ref<Component>(component);
        if (fields) {
            // ReadReference is called from inside ReadFields and learns from these two members
            // which entry and component it is reading for.
            current_ = self;
            currentOwner_ = e.components[i];
            FieldPath where{nullptr, type->Name()};
            reader.ReadFields(*type, type->Cast(component), *fields, where);
            currentOwner_ = nullptr;
        }
        // Set after the fields are read; the root is still inactive at this point, so the flag is
        // in place before Activate.
        if (!enabled) component->SetEnabled(false);
    }
}

// Called back by the FieldReader for each reference in a component's fields. Asset references are
// loaded and set at once, because they do not depend on the tree; references to objects and
// components are queued for ResolveReferences. On a failure the problem is reported and reading
// goes on.
void ObjectTreeBuilder::ReadReference(const FieldType& type, void* slot, const Json& value,
                                      const FieldPath& where, FieldReader& reader) {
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
        Result<std::shared_ptr<Asset>> load = resources_->Load(text, problems_);
        if (!load) {
            reader.Problem(where, "missing resource \"" + text + "\" (" + load.Error() + ")");
            return;
        }
        // The load can succeed with an asset of a type the field does not accept; setAsset then
        // returns false, and the message names both types where they are registered.
        if (!type.setAsset(slot, *load)) {
            const TypeInfo* want = TypeRegistry::Find(type.target);
            const TypeInfo* got = TypeRegistry::TypeOf(**load);
            reader.Problem(where, "the resource \"" + text + "\" is " +
                                      (got ? "a " + got->Name() : "of another type") + ", not a " +
                                      (want ? want->Name() : std::string(type.target.name())));
        }
        return;
    }
    // The path text is stored now, because `where` is passed in for this call only and a failure
    // may be reported much later.
    pending_.push_back(PendingRef{slot, &type, text, where.ToString(), current_, currentOwner_});
}

// The builder only reads files, so this half of the codec interface leaves its output untouched.
void ObjectTreeBuilder::WriteReference(const FieldType&, const void*, Json&) {}

void ObjectTreeBuilder::ResolveReferences() {
    // Objects by the hash of their path, built only when some reference is not an id.
    std::unordered_multimap<uint64_t, int> byPath;
    // The table is filled at the first lookup by path and reused for later ones. Equal hashes only
    // pick candidates; PathIs compares the real names, so a hash collision cannot give a wrong
    // object. When siblings share a name, the one with the lowest index wins.
    auto findByPath = [&](std::string_view text) {
        if (byPath.empty())
            for (size_t i = 0; i < entries_.size(); ++i)
                byPath.emplace(entries_[i].pathHash, static_cast<int>(i));
        int found = -1;  // the first in file order whose path is the text
        auto [from, to] = byPath.equal_range(ContinueHash(kPathHashStart, text));
        for (auto it = from; it != to; ++it)
            if ((found < 0 || it->second < found) && PathIs(it->second, text)) found = it->second;
        return found;
    };
    for (const PendingRef& ref : pending_) {
        // Step may be spread over time, and writing to `slot` after its component is gone would
        // write into freed memory.
        if (!ref.owner) continue;  // destroyed between steps: its fields are gone
        auto fail = [&](const std::string& what) { Problem(ref.entry, ref.where, what); };
        Object* target = nullptr;
        SceneObject* targetObject = nullptr;
        // Ids are tried first, so a text that is both an id and a path means the id. For a
        // component's id `targetObject` is set too, to the object that carries it.
        if (auto it = ids_.find(ref.text); it != ids_.end()) {
            Entry& e = entries_[static_cast<size_t>(it->second.entry)];
            targetObject = e.object.Get();
            if (it->second.component >= 0)
                target = e.components[static_cast<size_t>(it->second.component)].Get();
        } else {
            if (int p = findByPath(ref.text); p >= 0)
                targetObject = entries_[static_cast<size_t>(p)].object.Get();
        }
        if (!targetObject && !target) {
            fail("dangling reference \"" + ref.text +
                 "\": no object or component with that id or path in the file");
            continue;
        }
        const TypeInfo* want = TypeRegistry::Find(ref.type->target);
        std::string wantName = want ? want->Name() : std::string(ref.type->target.name());
        // An object reference that names a component's id gets the object the component sits on.
        if (ref.type->kind == FieldKind::ObjectRef) {
            if (!targetObject) {
                fail("the reference \"" + ref.text + "\" names nothing that exists");
                continue;
            }
            ref.type->setRef(ref.slot, targetObject);
        } else if (target) {
            if (!ref.type->setRef(ref.slot, target)) {
                const TypeInfo* got = TypeRegistry::TypeOf(*target);
                fail("the component \"" + ref.text + "\" is a " + (got ? got->Name() : std::string("?")) +
                     ", not a " + wantName);
            }
        } else {
            bool found = false;
            // A component field may name just an object: its components are tried in order, and
            // the first live one that setRef accepts is taken. The slot is read back as well, so
            // that one left null does not count as found.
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

// Compares from the object up to its root without building the path. For "A/B" and an entry B
// under A, it removes "B", "/" and "A" and ends with nothing left, which is a match; "X/A/B" still
// has "X/" left at the root and fails.
bool ObjectTreeBuilder::PathIs(int index, std::string_view text) const {
    for (int i = index;;) {
        const Entry& e = entries_[static_cast<size_t>(i)];
        if (!text.ends_with(e.name)) return false;
        text.remove_suffix(e.name.size());
        if ((i = e.parent) < 0) return text.empty();
        if (!text.ends_with('/')) return false;
        text.remove_suffix(1);
    }
}

// Meant to follow the Step that returns true: activating earlier would let components come alive
// with references not yet set. Inner objects already carry their own flag and need nothing here.
void ObjectTreeBuilder::Activate() {
    for (const Entry& e : entries_)
        if (e.parent < 0 && e.active)
            if (SceneObject* o = e.object.Get()) o->SetActive(true);
}

// In file order, without roots that could not be created or have been destroyed since, so the list
// may be empty.
std::vector<SceneObject*> ObjectTreeBuilder::Roots() const {
    std::vector<SceneObject*> out;
    for (const Entry& e : entries_)
        if (e.parent < 0)
            if (SceneObject* o = e.object.Get()) out.push_back(o);
    return out;
}

}  // namespace Engine
