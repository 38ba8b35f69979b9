#include "storyloom/core/hooks/GlobalID.h"

#include <random>

#include "platform/world/World.h"

namespace Storyloom::Core {

std::string GlobalID::NewID() {
    static constexpr char kHex[] = "0123456789abcdef";
    Engine::World* world = Engine::World::Current();
    std::mt19937 fallback(0u);
    std::mt19937& rng = world ? world->Random() : fallback;
    std::string out;
    out.reserve(36);
    for (int i = 0; i < GUID_LENGTH; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        unsigned byte = rng() & 0xFFu;
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
    return out;
}

void GlobalID::Awake() {
    if (gid.empty()) gid = NewID();
}

void GlobalID::OnValidate() {
    if (gid.empty()) gid = NewID();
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
