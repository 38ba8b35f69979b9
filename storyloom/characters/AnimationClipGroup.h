#pragma once
/// A data asset that groups animation clips under a designer's note; it carries no behaviour.

#include <string>

#include "platform/assets/Asset.h"

namespace Storyloom::Characters {

class AnimationClipGroup : public Engine::Asset {
public:
    std::string message;  ///< the designer's note
};

}  // namespace Storyloom::Characters
