#include "platform/text/Culture.h"

#include <array>

#include "platform/core/Context.h"

namespace Engine {

namespace {

// ICU cultures write infinity as the symbol alone.
Culture MakeIcuCulture(std::string name) {
    Culture c;
    c.name = std::move(name);
    c.positiveInfinitySymbol = "\u221E";
    c.negativeInfinitySymbol = "-\u221E";
    return c;
}

Culture MakeEnUs() {
    Culture c = MakeIcuCulture("en-US");
    c.percentPositivePattern = 1;  // "n%"
    c.percentNegativePattern = 1;  // "-n%"
    c.shortDatePattern = "M/d/yyyy";
    c.shortTimePattern = "h:mm tt";
    c.longTimePattern = "h:mm:ss tt";
    return c;
}

Culture MakeDeDe() {
    Culture c = MakeIcuCulture("de-DE");
    c.decimalSeparator = ",";
    c.groupSeparator = ".";
    c.shortDatePattern = "dd.MM.yyyy";
    c.dateSeparator = ".";
    return c;
}

Culture MakeFrFr() {
    Culture c = MakeIcuCulture("fr-FR");
    c.decimalSeparator = ",";
    c.groupSeparator = "\u202F";  // narrow no-break space
    c.shortDatePattern = "dd/MM/yyyy";
    return c;
}

// Built on first use, so that formatting from another file's static initialiser is safe.
struct Builtins {
    Culture invariant{};
    Culture enUs = MakeEnUs();
    Culture deDe = MakeDeDe();
    Culture frFr = MakeFrFr();
    std::array<const Culture*, 4> all = {&invariant, &enUs, &deDe, &frFr};
};

const Builtins& Cultures() {
    static const Builtins builtins;
    return builtins;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const Culture& Culture::Invariant() {
    return Cultures().invariant;
}

const Culture* Culture::Get(std::string_view name) {
    for (const Culture* c : Cultures().all)
        if (EqualsIgnoreCase(c->name, name)) return c;
    return nullptr;
}

std::span<const Culture* const> Culture::All() {
    return Cultures().all;
}

// The current culture belongs to the current World (or the process default without one), so a
// World that sets it leaves the next one invariant.
const Culture& Culture::Current() {
    const Culture* c = Context::Current().GetCulture();
    return c ? *c : Cultures().invariant;
}

void Culture::SetCurrent(const Culture* culture) {
    Context::Current().SetCulture(culture);
}

}  // namespace Engine
