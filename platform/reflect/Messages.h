#pragma once
/// By-name messages to the components of a scene object. A component type answers a message by
/// registering it (`t.Message("Open", &Door::Open)` in its registration block); scene files,
/// animation events and designers' data name messages as text.

#include <string_view>

#include "platform/core/Value.h"

namespace Engine {

class SceneObject;
class TypeInfo;

enum class MessageOptions { DontRequireReceiver, RequireReceiver };

/// Calls the registered method for `message` on every live component of `object` whose type (or
/// a registered base) answers it, in component order, with `argument` for methods that take one.
/// Components added by a receiver during the call do not receive it; destroyed ones are skipped.
/// Returns how many components received it. A message nobody answers does nothing (with
/// RequireReceiver, a warning names the object and the message).
int SendMessage(SceneObject& object, std::string_view message, const Value& argument = {},
                MessageOptions options = MessageOptions::DontRequireReceiver);

/// SendMessage to the components of `object` of type `receivers` (or derived from it) only.
int SendMessage(SceneObject& object, const TypeInfo& receivers, std::string_view message, const Value& argument);

/// SendMessage to `object` and then to each of its descendants, depth first.
int BroadcastMessage(SceneObject& object, std::string_view message, const Value& argument = {},
                     MessageOptions options = MessageOptions::DontRequireReceiver);

}  // namespace Engine
