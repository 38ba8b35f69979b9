#pragma once
/// Design-time containers of variables: one `SOVariable` asset per global variable, the
/// `GlobalVariables` list of them, and `DatabaseVariables`, the project's variables database
/// (loaded by class name from "Storyloom/Databases/DatabaseVariables"). `Container` is the saved
/// form of every variable store.

#include <memory>
#include <vector>

#include "storyloom/core/services/IDatabase.h"
#include "storyloom/variables/Tag.h"
#include "storyloom/variables/Variable.h"

namespace Storyloom::Variables {

/// One global variable's design.
class SOVariable : public Engine::Asset {
public:
    Variable variable;
};

/// The project's global variables, in definition order (the first definition of a name wins).
class GlobalVariables : public Engine::Asset {
public:
    std::vector<std::shared_ptr<SOVariable>> references;
};

class DatabaseVariables : public Core::IDatabase {
public:
    /// The record every variable store saves: its saveable variables, in store order.
    struct Container {
        std::vector<Variable> variables;
    };

    std::shared_ptr<GlobalTags> tags;
    std::shared_ptr<GlobalVariables> variables;

    static std::shared_ptr<DatabaseVariables> Load() { return LoadDatabase<DatabaseVariables>(); }
};

}  // namespace Storyloom::Variables
