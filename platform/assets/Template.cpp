/*
 * Registers the template asset type with no fields and counts its root objects.
 */
#include "platform/assets/Template.h"

#include <nlohmann/json.hpp>

#include "platform/assets/AssetsInternal.h"
#include "platform/reflect/TypeRegistry.h"

namespace Engine {

const TypeRegistrar<Template, Asset> kTemplateType("Engine.Template", [](auto&) {});

Template::Template() = default;
Template::~Template() = default;

size_t Template::RootCount() const {
    // Missing content, missing objects or a non-array gives 0.
    return content_ && content_->objects && content_->objects->is_array() ? content_->objects->size() : 0;
}

}  // namespace Engine
