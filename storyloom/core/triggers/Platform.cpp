/*
 * Keeps the platform a World runs as and converts platforms to and from text. The setting lives in
 * the World's local storage, so two Worlds can differ, while the names come from one registry
 * entry that kPlatforms fills as the program loads. Both lookups and the joined list go through
 * PlatformsEnum, so a platform added to kPlatforms reaches them with no further edit.
 */
#include "storyloom/core/triggers/Platform.h"

#include <string>

#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

namespace {

// The World's setting; a World that never sets it runs as a desktop.
struct PlatformSetting {
    Platforms platform = Platforms::Desktop;
};

// Files, the runner's option and messages name platforms as the registry does.
const Engine::EnumRegistrar<Platforms> kPlatforms("Storyloom.Core.Trigger.Platforms",
                                                  {{"Editor", Platforms::Editor},
                                                   {"Mobile", Platforms::Mobile},
                                                   {"tvOS", Platforms::tvOS},
                                                   {"Desktop", Platforms::Desktop},
                                                   {"PS4", Platforms::PS4},
                                                   {"XBoxOne", Platforms::XBoxOne},
                                                   {"WiiU", Platforms::WiiU},
                                                   {"Switch", Platforms::Switch}});

const Engine::EnumInfo& PlatformsEnum() {
    // Looked up on the first call, not during static setup: the pointer is dereferenced at once,
    // so kPlatforms must have registered the enum by then.
    static const Engine::EnumInfo& info = *Engine::TypeRegistry::FindEnum(std::type_index(typeid(Platforms)));
    return info;
}

}  // namespace

Platforms CurrentPlatform(Engine::World& world) {
    return world.Local<PlatformSetting>().platform;
}

void SetCurrentPlatform(Engine::World& world, Platforms platform) {
    world.Local<PlatformSetting>().platform = platform;
}

const char* PlatformName(int value) {
    const std::string* name = PlatformsEnum().NameOf(value);
    // The text belongs to the registry's entry, so callers must not free it.
    return name ? name->c_str() : nullptr;
}

std::optional<Platforms> PlatformFromName(std::string_view name) {
    int64_t value = 0;
    if (!PlatformsEnum().ValueOf(name, value)) return std::nullopt;
    return static_cast<Platforms>(value);
}

const std::string& PlatformNames() {
    static const std::string names = [] {
        std::string out;
        // The separator is left out while `out` is empty: "Editor", then "Editor, Mobile".
        for (const auto& [name, value] : PlatformsEnum().values) out += (out.empty() ? "" : ", ") + name;
        return out;
    }();
    return names;
}

}  // namespace Storyloom::Core
