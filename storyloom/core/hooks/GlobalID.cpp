/*
 * Gives a component a repeatable identifier when none was set, by hashing a text that says where
 * it sits. Awake and OnValidate both go through DeriveIfMissing, which fills an empty gid and
 * records that in derived_; MissingIDs reads the flag to list such components. A change to the
 * text, the hash or the digit layout would give them other identifiers and lose their saved state.
 */
#include "storyloom/core/hooks/GlobalID.h"

#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

namespace {

// FNV-1a: the same bytes give the same number on every machine and build.
uint64_t Hash(std::string_view text, uint64_t seed) {
    uint64_t h = seed;
    // Bytes are taken as unsigned: where plain char is signed, a byte above 127 would be
    // sign-extended and give another hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string RegisteredName(const Engine::Component& component) {
    // The registered name does not depend on the compiler; typeid's name is implementation-defined
    // and serves only unregistered types.
    if (const Engine::TypeInfo* type = Engine::TypeRegistry::TypeOf(component)) return type->Name();
    return typeid(component).name();
}

// "Room/Chest#1": the object's path, where "#k" marks the k-th earlier sibling of the same name.
std::string PlacePath(const Engine::SceneObject& object) {
    const Engine::Transform* parent = object.GetTransform().Parent();
    int same = 0;
    // Returns false at the object itself, which ends the loop below, so only earlier siblings
    // count: the third Chest gets "#2" and the first no suffix.
    auto count = [&](const Engine::SceneObject& sibling) {
        if (&sibling == &object) return false;
        if (sibling.name == object.name) ++same;
        return true;
    };
    if (parent) {
        for (const Engine::Transform* child : parent->Children())
            if (!count(child->GetSceneObject())) break;
    } else if (const Engine::Scene* scene = object.GetScene()) {
        for (const Engine::SceneObject* root : scene->RootObjects())
            if (!root || !count(*root)) break;
    }
    std::string step = same ? object.name + "#" + std::to_string(same) : object.name;
    return parent ? PlacePath(parent->GetSceneObject()) + "/" + step : step;
}

}  // namespace

std::string GlobalID::DerivedID() const {
    const Engine::SceneObject* object = GetSceneObject();
    std::string place;
    if (object) {
        const Engine::Scene* scene = object->GetScene();
        place = (scene ? scene->Name() : std::string()) + "\n" + PlacePath(*object);
        // Several identified components on one object: told apart by type and order.
        const std::string type = RegisteredName(*this);
        // Of two components of one type, the first gets "#0" and the second "#1"; unlike in
        // PlacePath, a zero is written too.
        int same = 0;
        for (const GlobalID* other : object->GetComponents<GlobalID>()) {
            if (other == this) break;
            if (RegisteredName(*other) == type) ++same;
        }
        place += "\n" + type + "#" + std::to_string(same);
    }
    // One hash fills only 8 of the 16 bytes, so the text is hashed twice from different start
    // values.
    const uint64_t parts[2] = {Hash(place, 0xcbf29ce484222325ull), Hash(place, 0x84222325cbf29ce4ull)};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < GUID_LENGTH; ++i) {
        // Hyphens before these bytes give groups of 8-4-4-4-12 digits: 32 digits and 4 hyphens,
        // the 36 characters reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        // Each half is read from its lowest byte up: byte 9 is bits 8 to 15 of parts[1].
        const unsigned byte = static_cast<unsigned>(parts[i / 8] >> ((i % 8) * 8)) & 0xFFu;
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
    return out;
}

void GlobalID::DeriveIfMissing() {
    if (!gid.empty()) return;
    gid = DerivedID();
    derived_ = true;
}

void GlobalID::Awake() {
    DeriveIfMissing();
}

void GlobalID::OnValidate() {
    DeriveIfMissing();
}

std::vector<std::string> GlobalID::MissingIDs(Engine::World& world) {
    std::vector<std::string> out;
    for (const Engine::SceneObject* object : world.AllObjects()) {
        for (const GlobalID* id : object->GetComponents<GlobalID>()) {
            // An empty gid is listed too: nothing has derived one for that component yet.
            if (!id->gid.empty() && !id->derived_) continue;
            out.push_back(
                object->Path() + ": " + RegisteredName(*id) +
                ": gid: no gid given; one is derived from the scene and the object's path, so renaming "
                "or moving the object loses its saved state");
        }
    }
    return out;
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

using Engine::Component;
using Engine::TypeRegistrar;

const TypeRegistrar<GlobalID, Component> kGlobalID("Storyloom.Core.GlobalID", [](auto& t) {
    t.Field("gid", &GlobalID::gid);
    t.State("exitingApplication", &GlobalID::exitingApplication);
});

}  // namespace
}  // namespace Storyloom::Core
