#pragma once
/// A variable selector: finds one variable in the stores and reads, writes, describes or types
/// it, given the invoker of the running list. Records held by value in properties, variable
/// references and target resolvers.

#include <string>

#include "platform/core/Value.h"
#include "storyloom/variables/Variable.h"

namespace Engine {
class SceneObject;
}

namespace Storyloom::Variables {

class BaseHelperVariable {
public:
    static constexpr int DEFAULT_MASK = -1;

    virtual ~BaseHelperVariable() = default;
    /// The variable's value, or null when there is none.
    virtual Engine::Value Get(Engine::SceneObject* invoker) const = 0;
    virtual void Set(const Engine::Value& value, Engine::SceneObject* invoker) const = 0;
    /// The value's text, "null" when there is none.
    virtual std::string ToStringValue(Engine::SceneObject* invoker) const = 0;
    virtual Variable::DataType GetDataType(Engine::SceneObject* target) const = 0;

    /// Bit i: the editor may pick data type i. Not consulted while the game runs.
    int allowTypesMask = DEFAULT_MASK;
};

}  // namespace Storyloom::Variables
