#pragma once
/// The save contract: every object whose state is saved implements `IGameSave` and registers with
/// `SaveLoadManager::Initialize`. Records travel as `SaveRecord`: compact JSON text of one object
/// whose members are the record type's stored fields in declaration order (written with the one
/// record writer, RecordJson::Writer in internal/RecordJson.h, in the implementer's .cpp), or nothing.
///
///   class GlobalVariablesManager : public Singleton<GlobalVariablesManager>, public IGameSave {
///       std::string GetUniqueName() const override { return "variables:global"; }
///       std::string GetSaveDataType() const override { return "Storyloom.Variables.DatabaseVariables"; }
///       SaveRecord GetSaveData() override { return SaveRecord::FromJson(ToJsonText()); }
///       void ResetData() override { ... }
///       bool OnLoad(const SaveRecord& data) override { return ParseAndApply(data.Json()); }
///   };
///
/// Lifetime: the manager keeps a plain pointer plus a weak lifetime token owned by this base, so a
/// saveable that is deleted simply drops out of later saves and loads. A saveable that is also an
/// `Engine::Component` counts as gone as soon as it is being destroyed; nothing else is needed.
/// A saveable going away during play calls `SaveLoadManager::OnDestroyIGameSave(this)` first, so
/// its latest record is kept for the next save and for its return.

#include <memory>
#include <string>
#include <utility>

namespace Storyloom::Core {

/// A record handed to or from the save manager: JSON text of one object, nothing (null), or a
/// record whose type cannot be stored.
class SaveRecord {
public:
    /// Nothing to store (a null record).
    SaveRecord() = default;
    /// Compact JSON text of one object, e.g. {"position":{"x":1,"y":2,"z":3}}.
    static SaveRecord FromJson(std::string json) {
        SaveRecord r;
        r.kind_ = Kind::Json;
        r.json_ = std::move(json);
        return r;
    }
    /// The record's type cannot be stored: a save that meets it writes nothing and logs an error
    /// naming `GetSaveDataType()`.
    static SaveRecord NotSerializable() {
        SaveRecord r;
        r.kind_ = Kind::NotSerializable;
        return r;
    }

    bool IsNull() const { return kind_ == Kind::None; }
    bool HasJson() const { return kind_ == Kind::Json; }
    bool IsNotSerializable() const { return kind_ == Kind::NotSerializable; }
    /// The JSON text (empty unless HasJson()).
    const std::string& Json() const { return json_; }
    /// Moves the JSON text out (the record keeps empty text).
    std::string TakeJson() { return std::move(json_); }

private:
    enum class Kind { None, Json, NotSerializable };
    Kind kind_ = Kind::None;
    std::string json_;
};

class IGameSave {
public:
    IGameSave() : lifetime_(std::make_shared<char>(0)) {}
    IGameSave(const IGameSave&) : lifetime_(std::make_shared<char>(0)) {}
    IGameSave& operator=(const IGameSave&) { return *this; }
    virtual ~IGameSave() = default;

    /// The object's key within a profile, unique across the game ("variables:global", a gid ...).
    virtual std::string GetUniqueName() const = 0;
    /// The registered name of the record type; used in messages about the record.
    virtual std::string GetSaveDataType() const = 0;
    /// The record to store now; a null record means nothing to store.
    virtual SaveRecord GetSaveData() = 0;
    /// Return to the designed initial state.
    virtual void ResetData() = 0;
    /// Apply a record read back (never null, never the text "null"). Return false when the text
    /// does not fit the record type: the manager then resets this saveable and logs an error
    /// naming the record's key; unknown members are to be ignored, missing members keep defaults.
    virtual bool OnLoad(const SaveRecord& data) = 0;

    /// Expires when this object is deleted; the manager holds it weakly.
    std::weak_ptr<const void> GameSaveLifetime() const { return lifetime_; }

private:
    std::shared_ptr<const void> lifetime_;
};

}  // namespace Storyloom::Core
