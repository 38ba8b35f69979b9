/*
 * Describes a sprite's texture, rectangle, pivot and scale to reflection under "Engine.Sprite",
 * the type name a sprite's data file gives.
 */
#include "platform/render/Sprite.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Sprite, Asset> kSprite("Engine.Sprite", [](auto& t) {
    t.Summary("A rectangle of a texture, as images and cursors show it.");
    t.Field("texture", &Sprite::texture);
    t.Field("rect", &Sprite::rect);
    t.Field("pivot", &Sprite::pivot);
    t.Field("pixelsPerUnit", &Sprite::pixelsPerUnit).Min(0);
});

}  // namespace
}  // namespace Engine
