// Registers Rect with the type registry.
#include "platform/render/Rect.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Rect> kRect("Engine.Rect", [](auto& t) {
    t.Field("x", &Rect::x);
    t.Field("y", &Rect::y);
    t.Field("width", &Rect::width);
    t.Field("height", &Rect::height);
});

}  // namespace
}  // namespace Engine
