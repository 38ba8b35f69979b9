// The key code names that files use ("Space", "E", "Mouse0"): they belong to no class of this folder,
// and the input module does not depend on the type registry, so they register here.
#include "platform/input/KeyCode.h"
#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

const bool kKeyCodes = [] {
    Engine::EnumInfo info{"Engine.KeyCode", std::type_index(typeid(Engine::KeyCode)), {}};
    for (int code = 0; code < Engine::kKeyCodeCount; ++code) {
        std::string name = Engine::KeyCodeName(static_cast<Engine::KeyCode>(code));
        if (!name.empty() && Engine::KeyCodeFromName(name) == static_cast<Engine::KeyCode>(code))
            info.values.emplace_back(name, code);
    }
    Engine::TypeRegistry::AddEnum(std::move(info));
    return true;
}();

}  // namespace
}  // namespace Storyloom::Core
