#pragma once
/// A template: a reusable object tree kept as data (a "Engine.Template" asset file holding
/// "objects", in the scene format) and turned into live objects by Instantiate (Instantiate.h).
/// Each instantiation builds a fresh copy; references between the template's own objects point
/// into that copy.

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"

namespace Engine {

class Template : public Asset {
public:
    Template();
    ~Template() override;

    /// Number of root objects in the template.
    size_t RootCount() const;

    /// Internal: the parsed objects and where they came from (see ObjectTreeBuilder.h).
    struct Content;
    const std::shared_ptr<const Content>& GetContent() const { return content_; }
    void SetContent(std::shared_ptr<const Content> content) { content_ = std::move(content); }

private:
    std::shared_ptr<const Content> content_;
};

}  // namespace Engine
