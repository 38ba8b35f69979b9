/*
 * Looks up, reads and writes a material's named float and colour properties, and registers the
 * material types. Every access goes through one linear search by exact name, over the float list
 * or the colour list but not both, so a float and a colour may share a name without clashing.
 * Getters fall back to a default on a miss, while setters report it and never add an entry.
 */
#include "platform/render/Material.h"

#include <algorithm>

namespace Engine {
namespace {

// The property of that name in `properties` (const or not), or null.
template <class V>
auto FindNamed(V& properties, std::string_view name) -> decltype(properties.data()) {
    auto it =
        std::find_if(properties.begin(), properties.end(), [&](const auto& p) { return p.name == name; });
    return it == properties.end() ? nullptr : &*it;
}

}  // namespace

const MaterialFloat* Material::FindFloat(std::string_view name) const {
    return FindNamed(floats, name);
}

const MaterialColor* Material::FindColor(std::string_view name) const {
    return FindNamed(colors, name);
}

float Material::GetFloat(std::string_view name) const {
    const MaterialFloat* p = FindFloat(name);
    return p ? p->value : 0.0f;
}

Color Material::GetColor(std::string_view name) const {
    const MaterialColor* p = FindColor(name);
    return p ? p->value : Color::White();
}

bool Material::SetFloat(std::string_view name, float value) {
    MaterialFloat* p = FindNamed(floats, name);
    if (p) p->value = value;
    return p != nullptr;
}

bool Material::SetColor(std::string_view name, Color value) {
    MaterialColor* p = FindNamed(colors, name);
    if (p) p->value = value;
    return p != nullptr;
}

}  // namespace Engine

#include "platform/reflect/TypeRegistry.h"

namespace Engine {
namespace {

const TypeRegistrar<MaterialFloat> kMaterialFloat("Engine.MaterialFloat", [](auto& t) {
    t.Summary("A named float property of a material.");
    t.Field("name", &MaterialFloat::name);
    t.Field("value", &MaterialFloat::value);
});

const TypeRegistrar<MaterialColor> kMaterialColor("Engine.MaterialColor", [](auto& t) {
    t.Summary("A named colour property of a material.");
    t.Field("name", &MaterialColor::name);
    t.Field("value", &MaterialColor::value);
});

// Registered after the two property structs, since its lists hold them.
const TypeRegistrar<Material, Asset> kMaterial("Engine.Material", [](auto& t) {
    t.Summary("How a renderer draws: main colour, main texture, named float and colour properties.");
    t.Field("color", &Material::color);
    t.Field("mainTexture", &Material::mainTexture);
    t.Field("floats", &Material::floats);
    t.Field("colors", &Material::colors);
});

}  // namespace
}  // namespace Engine
