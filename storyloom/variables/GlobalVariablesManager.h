#pragma once
/// The run-time store of global variables: a service built from the variables database (copies,
/// so the designed assets are never changed), saved as "variables:global".
///
/// Variables keep their database order (the first definition of a name wins); saved records
/// list them in that order. Read and write them through `VariablesManager`, which raises the
/// change events.

#include <string>
#include <unordered_map>
#include <vector>

#include "storyloom/core/services/Singleton.h"
#include "storyloom/persistence/IGameSave.h"
#include "storyloom/variables/Variable.h"

namespace Storyloom::Variables {

class VariablesEvents;

class GlobalVariablesManager : public Core::Singleton<GlobalVariablesManager>, public Core::IGameSave {
public:
    static constexpr const char* SERVICE_NAME = "GlobalVariablesManager";
    static constexpr const char* UNIQUE_NAME = "variables:global";

    ~GlobalVariablesManager() override;

    /// The live store of the current World, created on first use; null while quitting. Cheaper
    /// than Instance() on the hot path of every variable read and write.
    static GlobalVariablesManager* Current();

    /// The variable named `name`, or null.
    Variable* Get(const std::string& name);
    /// Every name, in store order.
    std::vector<std::string> GetNames();
    /// Builds the store from the database unless it exists and `force` is false; registers with
    /// the save manager the first time (after the store is built).
    void RequireInit(bool force);

    // IGameSave
    std::string GetUniqueName() const override { return UNIQUE_NAME; }
    std::string GetSaveDataType() const override;
    Core::SaveRecord GetSaveData() override;
    void ResetData() override { RequireInit(true); }
    bool OnLoad(const Core::SaveRecord& data) override;

    void OnCreate() override;
    void OnDestroy() override;

    /// Variables in store order (valid until the next RequireInit).
    const std::vector<Variable>& Variables() const { return variables_; }
    bool igamesaveInitialized = false;

private:
    friend class VariablesManager;
    void Forget();

    std::vector<Variable> variables_;
    std::unordered_map<std::string, size_t> index_;
    bool built_ = false;
    VariablesEvents* events_ = nullptr;
};

}  // namespace Storyloom::Variables
