/*
 * Derives a database's asset file name from its type name, and registers the base type under
 * Engine::Asset.
 */
#include "storyloom/core/services/IDatabase.h"

namespace Storyloom::Core {

std::string IDatabase::GetAssetFilename(const std::string& typeName, bool withExtension) {
    // "Storyloom.Core.DatabaseGeneral" gives "DatabaseGeneral"; a name without a dot is kept
    // whole.
    size_t dot = typeName.rfind('.');
    std::string simple = dot == std::string::npos ? typeName : typeName.substr(dot + 1);
    return withExtension ? simple + ".asset" : simple;
}

}  // namespace Storyloom::Core

#include "platform/reflect/TypeRegistry.h"

namespace Storyloom::Core {
namespace {

const Engine::TypeRegistrar<IDatabase, Engine::Asset> kIDatabase("Storyloom.Core.IDatabase", [](auto&) {});

}  // namespace
}  // namespace Storyloom::Core
