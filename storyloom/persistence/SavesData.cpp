/*
 * Turns the list of saved profiles into JSON text and back, and decides which profile was saved
 * last. The constructor fills `profiles` from the provider through FromJson; after that the
 * methods work on the map in memory, so a caller has to store ToJson's text itself. OnSave stamps
 * an entry with one instant in two forms, and GetLastSave ranks entries by reading those stamps
 * back through SaveTime.
 */
#include "storyloom/persistence/SavesData.h"

#include <chrono>
#include <cstdint>

#include "platform/core/Log.h"
#include "platform/text/DateTimeFormat.h"
#include "storyloom/persistence/IDataProvider.h"
#include "storyloom/persistence/internal/KnownMembers.h"
#include "storyloom/persistence/internal/RecordJson.h"

namespace Storyloom::Core {

using RecordJson::Json;

namespace {

using TimePoint = std::chrono::system_clock::time_point;

/// When the entry was saved: its UTC stamp, else its culture-formatted date read as local time.
/// False when neither can be read (such an entry ranks oldest).
bool SaveTime(const SavesData::Profile& profile, TimePoint& out) {
    Engine::DateTime time;
    if (!profile.utc.empty() && Engine::TryParseRoundTrip(profile.utc, time) && time.IsValid()) {
        // OnSave writes this stamp in UTC, so one that parses without a zone is taken as UTC, not
        // local time.
        if (time.kind == Engine::DateTimeKind::Unspecified) time.kind = Engine::DateTimeKind::Utc;
        out = time.ToTimePoint();
        return true;
    }
    if (!profile.date.empty() && Engine::TryParseDateTime(profile.date, Engine::Culture::Current(), time) &&
        time.IsValid()) {
        if (time.kind == Engine::DateTimeKind::Unspecified) {
            time.kind = Engine::DateTimeKind::Local;
            time.utcOffsetMinutes = Engine::DateTime::Now(Engine::DateTimeKind::Local).utcOffsetMinutes;
        }
        out = time.ToTimePoint();
        return true;
    }
    return false;
}

}  // namespace

SavesData::SavesData(IDataProvider* provider) {
    if (!provider) return;
    std::string text = provider->GetString(STORE_KEYFMT, "");
    // Empty text passes silently as an index not stored yet. After a failed parse `profiles` is
    // still empty, because FromJson assigns it only on success.
    if (!text.empty() && !FromJson(text))
        Engine::Log::Error(std::string("The profile index \"") + STORE_KEYFMT +
                           "\" cannot be read; starting with no profiles");
}

std::optional<int> SavesData::GetLastSave() const {
    std::optional<int> best;
    bool bestKnown = false;
    TimePoint bestTime{};
    for (const auto& [number, profile] : profiles) {
        TimePoint time{};
        bool known = SaveTime(profile, time);
        // The first entry is taken even without a readable time, so a non-empty index always gives
        // a profile. A tie keeps the lower number: with 1 undated and 2 and 3 both at 10:00, 2
        // replaces 1, 3 is not later than 2, and the result is 2.
        if (!best || (known && (!bestKnown || time > bestTime))) {
            best = number;
            bestKnown = known;
            bestTime = time;
        }
    }
    return best;
}

const SavesData::Profile* SavesData::GetProfileInfo(int profile) const {
    auto it = profiles.find(profile);
    return it == profiles.end() ? nullptr : &it->second;
}

void SavesData::OnSave(int profile) {
    auto now = std::chrono::system_clock::now();
    // Two saves may share a clock reading (or the clock may step back): the one saved last must
    // still carry the latest stamp, so stamps only grow within an index.
    for (const auto& [number, entry] : profiles) {
        TimePoint time{};
        Engine::DateTime parsed;
        if (!entry.utc.empty() && Engine::TryParseRoundTrip(entry.utc, parsed) && parsed.IsValid()) {
            if (parsed.kind == Engine::DateTimeKind::Unspecified) parsed.kind = Engine::DateTimeKind::Utc;
            time = parsed.ToTimePoint();
            // Checking every entry lifts `now` past the highest stamp. With a stored stamp of
            // 12:00:05 and a clock at 12:00:03, the new stamp becomes 12:00:05.000001.
            if (time >= now) now = time + std::chrono::microseconds(1);
        }
    }
    Profile& entry = profiles[profile];
    // If formatting fails the date is left empty; the entry can still be ranked by `utc`, which
    // SaveTime tries first.
    entry.date =
        Engine::FormatDateTime(Engine::DateTime::FromTimePoint(now, Engine::DateTimeKind::Local), "G").ValueOr({});
    entry.utc = Engine::FormatRoundTrip(Engine::DateTime::FromTimePoint(now, Engine::DateTimeKind::Utc));
}

std::string SavesData::ToJson() const {
    Json keys = Json::array();
    Json values = Json::array();
    // One loop fills both arrays, so a profile's number and its entry share a position; FromJson
    // pairs them by that position alone.
    for (const auto& [number, profile] : profiles) {
        keys.push_back(number);
        Json value = Json::object();
        value["date"] = profile.date;
        value["utc"] = profile.utc;
        values.push_back(std::move(value));
    }
    Json map = Json::object();
    map["keys"] = std::move(keys);
    map["values"] = std::move(values);
    Json root = Json::object();
    root["profiles"] = std::move(map);
    return RecordJson::Dump(root);
}

bool SavesData::FromJson(const std::string& json) {
    Json root;
    if (!RecordJson::Parse(json, root) || !root.is_object()) return false;
    RecordJson::ReportUnknownMembers(root, {"profiles"}, STORE_KEYFMT);
    // Entries gather in a local map, so an early `return false` leaves `profiles` untouched. A
    // missing or null "profiles" member is accepted and gives an empty index.
    std::map<int, Profile> read;
    auto map = root.find("profiles");
    if (map != root.end() && !map->is_null()) {
        if (!map->is_object()) return false;
        RecordJson::ReportUnknownMembers(*map, {"keys", "values"}, std::string(STORE_KEYFMT) + ": profiles");
        auto keys = map->find("keys");
        auto values = map->find("values");
        if (keys != map->end() && !keys->is_null()) {
            if (!keys->is_array()) return false;
            for (size_t i = 0; i < keys->size(); ++i) {
                const Json& key = (*keys)[i];
                // One bad key rejects the whole index. The range test below compares in the
                // number's own signedness: 3000000000 is above INT32_MAX and fails, while -1
                // passes.
                if (!key.is_number_integer()) return false;
                // A number outside int would wrap to another profile.
                if (key.is_number_unsigned()
                        ? key.get<uint64_t>() > uint64_t(INT32_MAX)
                        : key.get<int64_t>() < INT32_MIN || key.get<int64_t>() > INT32_MAX)
                    return false;
                Profile profile;  // a missing value counts as an empty entry
                if (values != map->end() && values->is_array() && i < values->size() &&
                    (*values)[i].is_object()) {
                    const Json& value = (*values)[i];
                    RecordJson::ReportUnknownMembers(value, {"date", "utc"},
                                                     std::string(STORE_KEYFMT) + ": profile " + key.dump());
                    if (auto d = value.find("date"); d != value.end() && d->is_string()) profile.date = *d;
                    if (auto u = value.find("utc"); u != value.end() && u->is_string()) profile.utc = *u;
                }
                // When a number appears twice in "keys", the later entry wins.
                read[key.get<int>()] = std::move(profile);
            }
        }
    }
    profiles = std::move(read);
    return true;
}

}  // namespace Storyloom::Core
