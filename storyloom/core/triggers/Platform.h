#pragma once
/// The platforms a trigger can hold an igniter for, and the one a World runs as. A trigger's
/// `igniters` map is keyed by these values (or -1, `Trigger::ALL_PLATFORMS_KEY`, for every platform
/// without an entry of its own); when it wakes it enables the igniter of the World's platform.
/// The platform is a setting of the World (default Desktop; the runner's `--platform`).

#include <optional>
#include <string>
#include <string_view>

namespace Engine {
class World;
}

namespace Storyloom::Core {

enum class Platforms {
    Editor = 0,
    Mobile = 1,
    tvOS = 2,
    Desktop = 3,
    PS4 = 4,
    XBoxOne = 5,
    WiiU = 6,
    Switch = 7
};

/// The platform `world` runs as: Desktop unless set.
Platforms CurrentPlatform(Engine::World& world);
/// Set it before the scene loads: triggers choose their igniter when they wake.
void SetCurrentPlatform(Engine::World& world, Platforms platform);

/// "Desktop", or null for a value that is no platform.
const char* PlatformName(int value);
/// The platform named `name` ("Mobile"), or nothing.
std::optional<Platforms> PlatformFromName(std::string_view name);
/// "Editor, Mobile, tvOS, Desktop, PS4, XBoxOne, WiiU, Switch", for messages.
const std::string& PlatformNames();

}  // namespace Storyloom::Core
