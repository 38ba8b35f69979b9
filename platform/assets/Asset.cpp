/*
 * CloneAsset copies through the type registry: it creates an object of the asset's runtime type,
 * copies the registered fields, then `name`, which the empty registration below leaves out.
 */
#include "platform/assets/Asset.h"

#include "platform/reflect/TypeRegistry.h"

namespace Engine {

const TypeRegistrar<Asset> kAssetType("Engine.Asset", [](auto&) {});

std::shared_ptr<Asset> CloneAsset(const Asset& asset) {
    const TypeInfo* type = TypeRegistry::TypeOf(asset);
    if (!type) return nullptr;
    auto copy = std::dynamic_pointer_cast<Asset>(type->CreateObject());
    if (!copy) return nullptr;
    CopyFields(*type, type->Cast(copy.get()), type->Cast(const_cast<Asset*>(&asset)));
    copy->name = asset.name;
    return copy;
}

}  // namespace Engine
