/*
 * Opens a save database read-only and prints its profiles, the records of one profile, or the
 * problems found in it. Saves validates the arguments, Open builds a SaveFile from the store and
 * the parsed profile index, and then List, Show or Check reads that one object and writes to
 * `out`. Wrong arguments and a failed open are reported on `err` with status 2, before anything
 * reaches `out`.
 */
#include "SavesCommand.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <vector>

#include "platform/storage/SqliteKeyValueStore.h"
#include "storyloom/persistence/KeysData.h"
#include "storyloom/persistence/SaveLoadManager.h"
#include "storyloom/persistence/SavesData.h"

namespace Runner {

namespace {

using Json = nlohmann::ordered_json;
using Storyloom::Core::KeysData;
using Storyloom::Core::SaveLoadManager;
using Storyloom::Core::SavesData;

// Compared with the type that Inspect reports; a value is read as text only when it has this tag
// and is not a BLOB.
constexpr int kStringTag = 0;

/// A save file opened read-only, with what the tool reads from it.
struct SaveFile {
    // Open sets this before handing the object out, so the methods below use it without a null
    // check.
    std::unique_ptr<Engine::SqliteKeyValueStore> store;
    SavesData index;
    // False only when the index text was found and did not parse; a file with no index text keeps
    // true and an empty index.
    bool indexReadable = true;

    /// The keys under "gamedata:<profile>:" other than the profile's key list.
    std::vector<std::string> Records(int profile) const {
        // An empty name gives the bare prefix, whose closing colon keeps profile 1 from also
        // matching the keys of profile 10.
        std::vector<std::string> keys = store->KeysWithPrefix(SaveLoadManager::GetKeyName(profile, ""));
        std::erase(keys, KeysData::GetKey(profile));
        return keys;
    }
    /// The text of `key` when it holds a string of a known type (no warning for the others).
    std::optional<std::string> Text(const std::string& key) const {
        // The stored type is inspected first, so GetString is called only for values that hold a
        // string.
        auto raw = store->Inspect(key);
        if (!raw || raw->blob || raw->type != kStringTag) return std::nullopt;
        return store->GetString(key, "");
    }
};

std::optional<SaveFile> Open(const std::string& db, std::ostream& err) {
    Engine::SqliteStoreOptions options;
    options.readOnly = true;  // a tool that looks never changes the file
    auto opened = Engine::SqliteKeyValueStore::Open(db, options);
    if (!opened) {
        err << "storyloom saves: " << opened.Error() << '\n';
        return std::nullopt;
    }
    SaveFile file;
    file.store = std::move(*opened);
    // A missing or broken index does not fail the open: the other keys can still be shown, and
    // Check can report the broken index.
    if (auto text = file.Text(SavesData::STORE_KEYFMT)) file.indexReadable = file.index.FromJson(*text);
    return file;
}

void Heading(const std::string& db, const SaveFile& file, std::ostream& out) {
    out << db << ": schema version " << file.store->SchemaVersion() << ", " << file.index.profiles.size()
        << " profile(s)\n";
}

int List(const std::string& db, const SaveFile& file, std::ostream& out) {
    Heading(db, file, out);
    for (const auto& [number, entry] : file.index.profiles) {
        out << "profile " << number << "  saved " << (entry.date.empty() ? "(no date)" : entry.date);
        if (!entry.utc.empty()) out << "  (" << entry.utc << ")";
        out << "  " << file.Records(number).size() << " record(s)\n";
    }
    return 0;
}

// The profile is not looked up in the index. Records are found by key prefix alone, so a number
// with no keys prints 0 records and still gives status 0.
int Show(const std::string& db, const SaveFile& file, int profile, std::ostream& out) {
    Heading(db, file, out);
    const std::vector<std::string> records = file.Records(profile);
    out << "profile " << profile << ": " << records.size() << " record(s)\n";
    for (const std::string& key : records) {
        out << key << '\n';
        std::optional<std::string> text = file.Text(key);
        // The parse does not throw: bad text gives a discarded value, tested below. A value that
        // is not text gets a null Json, which is why `text` must be tested before `record`. The
        // ordered type prints members in their stored order.
        Json record = text ? Json::parse(*text, nullptr, false) : Json();
        if (!text)
            out << "  (not text: an unknown type or a BLOB)\n";
        else if (record.is_discarded())
            out << "  (not JSON) " << *text << '\n';
        else
            out << record.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    }
    return 0;
}

// Gathers the problems instead of stopping at the first, in three passes: the store's own
// integrity, each key by itself, then the index's profiles against their key lists. The last pass
// relies on `present`, which the second one fills.
int Check(const std::string& db, const SaveFile& file, std::ostream& out) {
    Heading(db, file, out);
    std::vector<std::string> problems;
    auto problem = [&](const std::string& key, const std::string& what) {
        problems.push_back(key + ": " + what);
    };

    if (auto intact = file.store->CheckIntegrity(); !intact) problems.push_back(intact.Error());
    if (!file.indexReadable) problem(SavesData::STORE_KEYFMT, "the profile index does not parse");

    // Every key: a readable type, and text that parses.
    std::set<std::string> present;
    for (const std::string& key : file.store->KeysWithPrefix("")) {
        // Added before the value is examined, so a key with a bad value is reported for that value
        // and not also as missing from the file.
        present.insert(key);
        auto raw = file.store->Inspect(key);
        if (!raw) continue;
        if (raw->blob) {
            problem(key, "a BLOB value, which no record is");
            continue;
        }
        if (raw->type != kStringTag) {
            // Types 0 to 2 are known. A value of type 1 or 2 is passed over without a parse, while
            // -1 or 3 is reported.
            if (raw->type < 0 || raw->type > 2)
                problem(key, "a value of unknown type " + std::to_string(raw->type));
            continue;
        }
        // Only the game data records are expected to be JSON; other strings may hold any text.
        if (!key.starts_with("gamedata:")) continue;
        const std::string text = file.store->GetString(key, "");
        if (Json::parse(text, nullptr, false).is_discarded())
            problem(key, "the record does not parse as JSON");
    }

    // Every profile of the index: its key list parses and names keys of its own that exist.
    for (const auto& [number, entry] : file.index.profiles) {
        const std::string listKey = KeysData::GetKey(number);
        std::optional<std::string> text = file.Text(listKey);
        if (!text) {
            // Reported under the index's key, because the index is what names the profile. Text
            // also gives nothing for a key list stored as a BLOB or another type.
            problem(SavesData::STORE_KEYFMT, "profile " + std::to_string(number) + " has no key list");
            continue;
        }
        KeysData::Data keys;
        // A list that does not parse ends the work on this profile; going on with no listed keys
        // would report each of its records as unlisted.
        if (!KeysData::FromJson(*text, keys)) {
            problem(listKey, "the key list does not parse");
            continue;
        }
        const std::string prefix = SaveLoadManager::GetKeyName(number, "");
        for (const std::string& key : keys.keys) {
            // The prefix is tested first, so a key of another profile gives one problem, even if
            // it is also absent from the file.
            if (!key.starts_with(prefix))
                problem(listKey,
                        "lists \"" + key + "\", which is not a key of profile " + std::to_string(number));
            else if (!present.count(key))
                problem(listKey, "lists \"" + key + "\", which is not in the file");
        }
        // A record no save of this profile wrote: another program's, or a newer build's.
        const std::set<std::string> listed(keys.keys.begin(), keys.keys.end());
        for (const std::string& key : file.Records(number)) {
            if (!listed.count(key)) problem(key, "not in the key list of profile " + std::to_string(number));
        }
    }
    for (const std::string& p : problems) out << p << '\n';
    out << (problems.empty() ? std::string("no problems") : std::to_string(problems.size()) + " problem(s)")
        << '\n';
    return problems.empty() ? 0 : 1;
}

}  // namespace

int Saves(const std::string& action, const std::string& db, std::optional<int> profile, std::ostream& out,
          std::ostream& err) {
    // The arguments are settled before the file is opened, so a mistyped action never touches the
    // database. A profile number given with list or check is ignored.
    if (action != "list" && action != "show" && action != "check") {
        err << "storyloom saves: unknown action '" << action << "' (expected list, show or check)\n";
        return 2;
    }
    if (action == "show" && !profile) {
        err << "storyloom saves: show needs a profile number\n";
        return 2;
    }
    std::optional<SaveFile> file = Open(db, err);
    if (!file) return 2;
    if (action == "list") return List(db, *file, out);
    if (action == "show") return Show(db, *file, *profile, out);
    return Check(db, *file, out);
}

}  // namespace Runner
