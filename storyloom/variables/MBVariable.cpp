// Registers MBVariable with the type registry.
#include "storyloom/variables/MBVariable.h"

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::TypeRegistrar;

const TypeRegistrar<MBVariable, Engine::Component> kMBVariable("Storyloom.Variables.MBVariable", [](auto& t) {
    t.Field("variable", &MBVariable::variable);
});

}  // namespace
}  // namespace Storyloom::Variables
