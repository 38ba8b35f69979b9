#pragma once
// Reports the members of a stored record that this build does not read, so data written by a newer
// or foreign writer is never dropped in silence. For the persistence .cpp files only.

#include <initializer_list>
#include <string>
#include <string_view>

#include "storyloom/persistence/internal/RecordJson.h"

namespace Engine {
class Object;
}

namespace Storyloom::Core::RecordJson {

/// Logs one warning naming `where` (the record's key, and the member path inside it) and every
/// member of `object` not in `known`; nothing when all are known or `object` is not an object.
/// `owner`: the saved object the record belongs to, named with the warning.
void ReportUnknownMembers(const Json& object, std::initializer_list<std::string_view> known,
                          const std::string& where, const Engine::Object* owner = nullptr);

}  // namespace Storyloom::Core::RecordJson
