#pragma once
/// The tag palette that labels variables: 32 named tags (`GlobalTags`), each with one of twelve
/// fixed colours (`Tag::COLOR_NAMES`, `Tag::COLOR_HEXS`). A variable's `tags` bit i is tag i.

#include <array>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/core/Color.h"

namespace Storyloom::Variables {

struct Tag {
    static constexpr int PALETTE_SIZE = 12;
    static const std::array<const char*, PALETTE_SIZE> COLOR_NAMES;
    static const std::array<const char*, PALETTE_SIZE> COLOR_HEXS;

    std::string name;
    /// Index into the palette, 0..11.
    int color = 0;
};

/// A colour written as hexadecimal text ("#rrggbb" or "#rrggbbaa"), parsed once and cached.
struct HexColor {
    HexColor() = default;
    explicit HexColor(std::string h) : hex(std::move(h)) {}

    /// The parsed colour; white when the text is not a colour.
    Engine::Color GetColor();

    std::string hex = "#ffffff";
    bool init = false;
    Engine::Color color = Engine::Color::White();
};

/// Data asset with the 32 tags of the project.
class GlobalTags : public Engine::Asset {
public:
    static constexpr int TAGS_COUNT = 32;
    GlobalTags() : tags(TAGS_COUNT) {}
    std::vector<Tag> tags;
};

}  // namespace Storyloom::Variables
