// Registers BaseRaycaster with the type registry.
#include "platform/ui/BaseRaycaster.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<BaseRaycaster, Component> kBaseRaycaster("Engine.BaseRaycaster", [](auto&) {});

}  // namespace
}  // namespace Engine
