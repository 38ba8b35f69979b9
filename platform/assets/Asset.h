#pragma once
/// Base of every data asset: a designer-made object stored as a JSON file under the resources
/// root and loaded by its resource path (see Resources). Assets register with the type registry
/// like components (`TypeRegistrar<DatabaseGeneral, IDatabase>`); their fields are read from the
/// file's "fields" object.

#include <memory>
#include <string>

#include "platform/core/Object.h"

namespace Engine {

class Asset : public Object {
public:
    Asset() = default;
    ~Asset() override = default;

    /// The resource path it was loaded from ("Storyloom/Databases/DatabaseGeneral"), or empty for
    /// an asset made in code or copied.
    const std::string& ResourcePath() const { return resourcePath_; }
    std::string LogName() const override { return resourcePath_.empty() ? name : resourcePath_; }
    std::string Name() const override { return name; }

    /// The file name it was loaded from, or whatever code gave it.
    std::string name;

private:
    friend class Resources;
    std::string resourcePath_;
};

/// An independent copy of a registered asset (its registered fields copied, asset references
/// shared); null for an unregistered or abstract type.
std::shared_ptr<Asset> CloneAsset(const Asset& asset);

}  // namespace Engine
