/*
 * Describes the light's three values to the type registry as named fields, with range and
 * intensity each declared with a minimum of 0.
 */
#include "platform/render/Light.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<Light, Component> kLight("Engine.Light", [](auto& t) {
    t.Summary("A light: how far it reaches, how bright it is and its colour.");
    t.Field("range", &Light::range).Unit("world units").Min(0);
    t.Field("intensity", &Light::intensity).Min(0);
    t.Field("color", &Light::color);
});

}  // namespace
}  // namespace Engine
