#pragma once
/// A text label: a graphic that shows `text` at `fontSize`. Headless: nothing is drawn and the
/// text is not measured; what it shows is what tests read.

#include <string>

#include "platform/ui/Graphic.h"

namespace Engine {

class Text : public Graphic {
public:
    std::string text;
    /// Points.
    int fontSize = 14;
};

}  // namespace Engine
