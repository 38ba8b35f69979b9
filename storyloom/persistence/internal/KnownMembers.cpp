/*
 * Gathers the names of an object's members that are missing from a known list into one warning,
 * leaving the object itself unchanged.
 */
#include "storyloom/persistence/internal/KnownMembers.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace Storyloom::Core::RecordJson {

void ReportUnknownMembers(const Json& object, std::initializer_list<std::string_view> known,
                          const std::string& where, const Engine::Object* owner) {
    if (!object.is_object()) return;
    std::string unknown;
    for (const auto& [name, value] : object.items()) {
        if (std::find(known.begin(), known.end(), name) != known.end()) continue;
        // The first name opens with a bare quote and later ones with a comma, giving "a", "b".
        unknown += (unknown.empty() ? "\"" : ", \"") + name + "\"";
    }
    if (!unknown.empty())
        Engine::Log::Warning("The saved record \"" + where +
                                 "\" has members this build does not read: " + unknown + "; they are ignored",
                             owner);
}

}  // namespace Storyloom::Core::RecordJson
