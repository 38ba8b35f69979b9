#include "SceneTree.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Printable.h"
#include "platform/assets/SceneWriter.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"

namespace Runner {

namespace {

using Json = nlohmann::ordered_json;

class TreePrinter {
public:
    explicit TreePrinter(std::ostream& out) : out_(out) {}

    // The written scene holds only what differs from a new object (transform parts, tag, layer,
    // active), so an object's properties print as written; component fields are compared with
    // the type's defaults here.
    void Objects(const Json& objects, int depth) {
        if (!objects.is_array()) return;
        // An explicit stack: a deep file must not overflow ours.
        std::vector<std::pair<const Json*, int>> stack;
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) stack.emplace_back(&*it, depth);
        while (!stack.empty()) {
            auto [object, level] = stack.back();
            stack.pop_back();
            Object(*object, level);
            if (auto c = object->find("children"); c != object->end() && c->is_array())
                for (auto it = c->rbegin(); it != c->rend(); ++it) stack.emplace_back(&*it, level + 1);
        }
    }

private:
    void Indent(int depth) { out_ << std::string(static_cast<size_t>(depth) * 2, ' '); }

    // Objects and components that something refers to carry an id ("#3"); a reference field
    // names it.
    void Id(const Json& o) {
        if (auto id = o.find("id"); id != o.end() && id->is_string())
            out_ << " #" << Printable(id->get<std::string>());
    }

    void Object(const Json& o, int depth) {
        Indent(depth);
        out_ << Printable(o.value("name", std::string("Object")));
        Id(o);
        if (o.value("active", true) == false) out_ << "  (inactive)";
        if (auto t = o.find("tag"); t != o.end()) out_ << "  tag=" << Printable(t->get<std::string>());
        if (auto l = o.find("layer"); l != o.end()) out_ << "  layer=" << l->dump();
        if (auto t = o.find("transform"); t != o.end())
            for (const auto& [key, value] : t->items()) out_ << "  " << key << "=" << value.dump();
        out_ << '\n';
        if (auto cs = o.find("components"); cs != o.end())
            for (const Json& c : *cs) Component(c, depth + 1);
    }

    void Component(const Json& c, int depth) {
        Indent(depth);
        const std::string type = c.value("type", std::string("?"));
        out_ << "+ " << Printable(type);
        Id(c);
        if (c.value("enabled", true) == false) out_ << "  (disabled)";
        const Json& defaults = DefaultsOf(type);
        if (auto fs = c.find("fields"); fs != c.end()) {
            for (const auto& [name, value] : fs->items()) {
                auto d = defaults.find(name);
                Json changed = d == defaults.end() ? value : Changed(value, *d);
                if (changed.is_discarded()) continue;
                out_ << "  " << Printable(name) << "="
                     << Printable(changed.dump(-1, ' ', false, Json::error_handler_t::replace));
            }
        }
        out_ << '\n';
    }

    // What of `value` differs from `fallback`: discarded when nothing does; of a record (an
    // object on both sides) only the members that differ, so a variable shows its name and type
    // and not every default beside them.
    static Json Changed(const Json& value, const Json& fallback) {
        if (value == fallback) return Json(Json::value_t::discarded);
        if (!value.is_object() || !fallback.is_object()) return value;
        Json out = Json::object();
        for (const auto& [key, member] : value.items()) {
            auto d = fallback.find(key);
            Json changed = d == fallback.end() ? member : Changed(member, *d);
            if (!changed.is_discarded()) out[key] = std::move(changed);
        }
        return out;
    }

    // The type's defaults as an object of fields (empty for a type the registry does not know).
    const Json& DefaultsOf(const std::string& typeName) {
        auto [it, added] = defaults_.try_emplace(typeName, Json::object());
        if (!added) return it->second;
        if (const Engine::TypeInfo* type = Engine::TypeRegistry::Find(typeName)) {
            std::vector<std::string> values = Engine::TypeRegistry::DefaultValues(*type);
            for (size_t i = 0; i < values.size() && i < type->FieldCount(); ++i)
                it->second[type->FieldAt(i).name] =
                    Json::parse(values[i], nullptr, /*allow_exceptions=*/false);
        }
        return it->second;
    }

    std::ostream& out_;
    std::map<std::string, Json> defaults_;
};

}  // namespace

void WriteTree(const Engine::World& world, std::ostream& out) {
    TreePrinter printer(out);
    for (const Engine::Scene* scene : world.LoadedScenes()) {
        out << "scene " << Printable(scene->Name()) << '\n';
        Engine::Problems problems;  // references that lead outside: the tree shows what is inside
        Engine::Result<std::string> written = Engine::SceneWriter::Write(*scene, problems);
        if (!written) {
            out << "  " << Printable(written.Error()) << '\n';
            continue;
        }
        Json document = Json::parse(*written, nullptr, /*allow_exceptions=*/false);
        if (document.is_object()) printer.Objects(document["objects"], 1);
    }
}

}  // namespace Runner
