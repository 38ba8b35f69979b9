/*
 * Describes a picture's width and height to reflection, in pixels with a declared minimum of 0,
 * under the name data files use.
 */
#include "platform/render/Texture2D.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Texture2D, Asset> kTexture2D("Engine.Texture2D", [](auto& t) {
    t.Summary("A picture of some size in pixels (its pixels are not kept).");
    t.Field("width", &Texture2D::width).Unit("pixels").Min(0);
    t.Field("height", &Texture2D::height).Unit("pixels").Min(0);
});

}  // namespace
}  // namespace Engine
