#pragma once
/// The profile index: which profiles exist and when each was last saved, stored as JSON under
/// "gamedata:profiles":
///   {"profiles":{"keys":[1,3],"values":[{"date":"12/22/2026 22:39:26","utc":"2026-12-22T22:39:26.1234567Z"},
///   ...]}}
/// `date` is the local date and time in the current culture's general format ("G"); `utc` is an
/// added round-trip UTC timestamp (sub-second, sortable) that older readers ignore and that breaks
/// ties between saves within the same second.

#include <map>
#include <optional>
#include <string>

namespace Storyloom::Core {

class IDataProvider;

class SavesData {
public:
    static constexpr const char* STORE_KEYFMT = "gamedata:profiles";

    struct Profile {
        /// Local date and time of the last save, in the current culture's general format.
        std::string date;
        /// Round-trip UTC timestamp of the last save ("o" format); empty in indexes from older writers.
        std::string utc;
    };

    /// Starts empty, then reads the stored index from `provider` (if any).
    explicit SavesData(IDataProvider* provider = nullptr);

    /// The profile with the latest save (profiles are any int, negative ones too); empty when the
    /// index is empty.
    std::optional<int> GetLastSave() const;
    int GetSavesCount() const { return static_cast<int>(profiles.size()); }
    /// The index entry, or null.
    const Profile* GetProfileInfo(int profile) const;

    /// Adds or updates the entry of `profile` with the current date (in memory only).
    void OnSave(int profile);
    /// The whole index as JSON text.
    std::string ToJson() const;
    /// Replaces the index with the one in `json`; false (index unchanged) when it does not parse.
    /// Members this build does not know are reported (a warning naming them) and skipped.
    bool FromJson(const std::string& json);

    /// Profile number -> entry, in ascending profile order (the serialisable map's order).
    std::map<int, Profile> profiles;
};

}  // namespace Storyloom::Core
