#pragma once
/// One designed local variable or list entry, a component on the object that owns it; the
/// object's `LocalVariables` or `ListVariables` lists these in its `references`.

#include "platform/scene/Component.h"
#include "storyloom/variables/Variable.h"

namespace Storyloom::Variables {

class MBVariable : public Engine::Component {
public:
    Variable variable;
};

}  // namespace Storyloom::Variables
