#pragma once
/// The per-profile list of every data key ever written for a profile, stored as JSON under
/// "gamedata:{0:D2}:key-references": {"keys":["gamedata:01:variables:global", ...]}.

#include <string>
#include <vector>

namespace Engine {
class WriteBatch;
}

namespace Storyloom::Core {

class IDataProvider;

class KeysData {
public:
    static constexpr const char* STORE_KEYFMT = "gamedata:{0:D2}:key-references";

    struct Data {
        std::vector<std::string> keys;
    };

    /// "gamedata:01:key-references" for profile 1.
    static std::string GetKey(int profile);
    /// The stored list of `profile` (empty when missing or unreadable).
    static Data GetCurrentKeys(IDataProvider& provider, int profile);
    /// The list after adding `keys`: existing keys keep their order, new ones follow as given.
    static Data Merge(Data current, const std::vector<std::string>& keys);
    static std::string ToJson(const Data& data);
    /// False when `json` does not parse as a key list. `key` (when given) names the record in the
    /// warning about members this build does not read.
    static bool FromJson(const std::string& json, Data& out, const std::string& key = {});

    /// Adds `keys` to the stored list of `profile` and writes it back.
    static void Update(IDataProvider& provider, int profile, const std::vector<std::string>& keys);
    /// Deletes every key listed for `profile` (only those under its own prefix), then the list
    /// itself, as one batch.
    static void Delete(IDataProvider& provider, int profile);
    /// Adds those deletes to `batch`.
    static void AddDeletes(IDataProvider& provider, int profile, Engine::WriteBatch& batch);
};

}  // namespace Storyloom::Core
