// Registers Text with the type registry.
#include "platform/ui/Text.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Text, Graphic> kText("Engine.Text", [](auto& t) {
    t.Summary("A text label: its text and font size.");
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize).Unit("points").Min(0);
});

}  // namespace
}  // namespace Engine
