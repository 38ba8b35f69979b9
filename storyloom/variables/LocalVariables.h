#pragma once
/// Local variables of a scene object: designed as `MBVariable` components listed in `references`,
/// copied into a name map the first time the store is used (every read and write initialises it,
/// so it works before its first frame). Saved as "variables:local:{gid}" and so found again in a
/// later run by its persistent `gid`.
///
/// `REGISTER()` maps a `gid` to the live store that registered with it last.

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "storyloom/core/hooks/GlobalID.h"
#include "storyloom/persistence/IGameSave.h"
#include "storyloom/variables/MBVariable.h"
#include "storyloom/variables/Variable.h"

namespace Storyloom::Variables {

class LocalVariables : public Core::GlobalID, public Core::IGameSave {
public:
    using Register = std::unordered_map<std::string, Engine::Ref<LocalVariables>>;
    /// The current World's stores by gid (lists included).
    static Register& REGISTER();

    // IGameSave
    std::string GetUniqueName() const override;
    std::string GetSaveDataType() const override;
    Core::SaveRecord GetSaveData() override;
    void ResetData() override { RequireInit(true); }
    bool OnLoad(const Core::SaveRecord& data) override;

    /// First frame: initialise, then register with the save manager (priority 50).
    void Start() override;
    /// Leaves REGISTER (if the entry is this store) and hands the save manager its last record,
    /// unless the application quits.
    void OnDestroy() override;
    /// Builds the name map from `references` unless built and not `force`.
    virtual void RequireInit(bool force);
    /// Enters this store in REGISTER (the first time), then RequireInit(force).
    void Initialize(bool force);

    /// The variable named `name`, or null.
    Variable* Get(const std::string& name);
    /// Variables in store order (after initialisation).
    const std::vector<Variable>& Variables() const { return variables_; }

    std::vector<Engine::Ref<MBVariable>> references;
    bool initalized = false;

protected:
    /// Registration with the save manager, shared with lists.
    void RegisterSave();
    bool registered_ = false;

private:
    std::vector<Variable> variables_;
    std::unordered_map<std::string, size_t> index_;
};

}  // namespace Storyloom::Variables
