#pragma once
/// Project settings are data assets loaded by class name from the resources folder
/// "Storyloom/Databases" (`DatabaseGeneral` from "Storyloom/Databases/DatabaseGeneral").
/// A missing database gives one default instance per type and World (or null with `onlyLoad`).

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/assets/Asset.h"
#include "platform/assets/Resources.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/world/World.h"

namespace Storyloom::Core {

class IDatabase : public Engine::Asset {
public:
    static constexpr const char* DATABASE_RESOURCE_PATH = "Storyloom/Databases";

    /// The type's simple name (after the last '.'), with ".asset" when `withExtension`.
    static std::string GetAssetFilename(const std::string& typeName, bool withExtension);

    template <class T>
    static std::shared_ptr<T> LoadDatabase(bool onlyLoad = false) {
        const Engine::TypeInfo* info = Engine::TypeRegistry::Find<T>();
        std::string path =
            std::string(DATABASE_RESOURCE_PATH) + "/" + GetAssetFilename(info ? info->Name() : "", false);
        if (Engine::Resources* resources = Engine::Resources::Current()) {
            // A project without this database is normal: look before loading, so that its
            // absence is not logged.
            std::string error;
            std::filesystem::path file = resources->Resolve(path, error);
            std::error_code ec;
            if (!file.empty() && std::filesystem::exists(file, ec)) {
                if (auto found = resources->Load<T>(path)) return found;
            }
        }
        if (onlyLoad) return nullptr;
        Engine::World* world = Engine::World::Current();
        if (!world) return std::make_shared<T>();
        auto& slot = world->Local<Defaults>().byType[std::type_index(typeid(T))];
        if (!slot) slot = std::make_shared<T>();
        return std::static_pointer_cast<T>(slot);
    }

    /// An independent copy of LoadDatabase<T>().
    template <class T>
    static std::shared_ptr<T> LoadDatabaseCopy() {
        auto original = LoadDatabase<T>(false);
        // Registered types copy their registered fields; an unregistered one gets a fresh default.
        auto copy = std::dynamic_pointer_cast<T>(Engine::CloneAsset(*original));
        return copy ? copy : std::make_shared<T>();
    }

private:
    struct Defaults {
        std::map<std::type_index, std::shared_ptr<Engine::Asset>> byType;
    };
};

}  // namespace Storyloom::Core
