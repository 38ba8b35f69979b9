#pragma once
/// How a renderer draws, as data: a main colour, a main texture, and named float and colour
/// properties (a designer's shader values such as "_Glow" or "_RimColor"). A material has exactly
/// the named properties its file lists: setting one it does not have changes nothing, as a shader
/// ignores values it does not use. A data asset:
///
///   // Materials/Glass.json
///   {"type": "Engine.Material", "fields": {"color": [0.8, 0.9, 1, 0.5], "mainTexture": "Pictures/Wall",
///    "floats": [{"name": "_Glow", "value": 0.25}], "colors": [{"name": "_Rim", "value": [1, 1, 1, 1]}]}}
///
/// Renderers share the material assets of their slots until something writes to one; the renderer
/// then draws with an instance of its own (Renderer::MaterialForWrite), and the asset every other
/// renderer shares stays as it was.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/core/Color.h"
#include "platform/render/Texture2D.h"

namespace Engine {

struct MaterialFloat {
    std::string name;
    float value = 0.0f;
};

struct MaterialColor {
    std::string name;
    Color value = Color::White();
};

class Material : public Asset {
public:
    Color color = Color::White();
    std::shared_ptr<Texture2D> mainTexture;
    std::vector<MaterialFloat> floats;
    std::vector<MaterialColor> colors;

    /// A float or colour property of that name.
    bool HasProperty(std::string_view name) const { return HasFloat(name) || HasColor(name); }
    bool HasFloat(std::string_view name) const { return FindFloat(name) != nullptr; }
    bool HasColor(std::string_view name) const { return FindColor(name) != nullptr; }
    /// The property's value; 0 or opaque white when the material has no such property.
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    /// Sets an existing property; false, with nothing changed, when there is none of that name.
    bool SetFloat(std::string_view name, float value);
    bool SetColor(std::string_view name, Color value);

private:
    const MaterialFloat* FindFloat(std::string_view name) const;
    const MaterialColor* FindColor(std::string_view name) const;
};

}  // namespace Engine
