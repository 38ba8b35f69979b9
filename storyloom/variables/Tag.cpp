/*
 * Turns hexadecimal colour text into an engine colour on first request and remembers the result,
 * and holds the fixed palette that tags index into. The registrations below hand the tags, the
 * colour text and the remembered parse state to the reflection registry.
 */
#include "storyloom/variables/Tag.h"

#include <cctype>

namespace Storyloom::Variables {

// Parallel to COLOR_HEXS: entry i of both tables is the same colour, so reordering one alone, or
// both, changes what a stored Tag::color means.
const std::array<const char*, Tag::PALETTE_SIZE> Tag::COLOR_NAMES = {
    "Red", "Pink", "Grape", "Violet", "Indigo", "Blue", "Cyan", "Teal", "Green", "Lime", "Yellow", "Orange"};
const std::array<const char*, Tag::PALETTE_SIZE> Tag::COLOR_HEXS = {
    "#f03e3e", "#d6336c", "#ae3ec9", "#7048e8", "#4263eb", "#1c7ed6",
    "#1098ad", "#0ca678", "#37b24d", "#74b816", "#f59f00", "#f76707"};

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

Engine::Color HexColor::GetColor() {
    // Once init is set, later edits to hex are ignored until init is cleared.
    if (init) return color;
    init = true;
    // White is stored before parsing, so each early return below leaves it as the cached answer.
    color = Engine::Color::White();
    std::string_view text = hex;
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return color;
    // Alpha starts at 1, so six digits give an opaque colour.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return color;
        // For "f0": 15 * 16 + 0 = 240, and 240 / 255 is about 0.94.
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    color = Engine::Color(channels[0], channels[1], channels[2], channels[3]);
    return color;
}

}  // namespace Storyloom::Variables

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Variables {
namespace {

using Engine::TypeRegistrar;

const TypeRegistrar<Tag> kTag("Storyloom.Variables.Tag", [](auto& t) {
    t.Field("name", &Tag::name);
    t.Field("color", &Tag::color);
});
const TypeRegistrar<HexColor> kHexColor("Storyloom.Variables.HexColor", [](auto& t) {
    t.Field("hex", &HexColor::hex);
    t.State("init", &HexColor::init);
    t.State("color", &HexColor::color);
});
const TypeRegistrar<GlobalTags, Engine::Asset> kGlobalTags("Storyloom.Variables.GlobalTags", [](auto& t) {
    t.Field("tags", &GlobalTags::tags);
});

}  // namespace
}  // namespace Storyloom::Variables
