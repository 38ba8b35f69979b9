/*
 * Turns JSON text into scheduled input events and hands them out as frames pass. Load chooses
 * between text and a path, and both routes end in Parse, which checks nesting, parses, runs
 * ReadEntry on the list elements in turn and stops at the first bad one. The readers return an
 * error string, so an output may be used only when that string is empty. The constructor splits
 * the entries into a frame list and a time list, each sorted, and Poll walks both with cursors
 * that only move forward, so an entry is delivered once.
 */
#include "platform/input/ScriptedInputSource.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/TextInput.h"
#include "platform/world/Time.h"

namespace Engine {

namespace {

using nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Where each entry starts in the text, so that errors can name its line. Runs on text that has
// already parsed, so it only has to follow well-formed JSON: one pass with a depth count (no
// recursion, however deep the entries nest), noting where each element of the entry list starts.

std::vector<size_t> FindEntryOffsets(std::string_view t) {
    std::vector<size_t> offsets;
    size_t i = t.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return offsets;
    const bool wrapped = t[i] == '{';  // {"events": [...]} rather than a bare list
    size_t depth = 0;
    // A bare list opens at depth 1, so its depth is known from the start. In the wrapped form 0
    // means "not found yet"; it becomes 2 when the array under "events" opens, one level for the
    // object and one for the array.
    size_t listDepth = wrapped ? 0 : 1;  // the depth inside the entry list, once known
    bool expectEntry = false;
    std::string_view lastKey;
    auto skipString = [&](size_t from) {
        // Gives the index of the closing quote. A backslash skips two characters, so an escaped
        // quote does not end the string; that step can overshoot the text, hence the min.
        size_t j = from + 1;
        while (j < t.size() && t[j] != '"') j += t[j] == '\\' ? 2 : 1;
        return std::min(j, t.size());
    };
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // The first non-blank character after the list's '[' or one of its commas starts an entry,
        // whatever its type. A ']' in that place means an empty list.
        if (expectEntry && c != ']') {
            offsets.push_back(i);
            expectEntry = false;
        }
        if (c == '"') {
            size_t end = skipString(i);
            // String values at this depth are recorded too, but when a member's array opens, the
            // last string read is that member's key. The text is raw, with escapes left undecoded.
            if (wrapped && depth == 1) lastKey = t.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '[' || c == '{') {
            // Counted before the comparisons, so depth is the level inside the bracket just
            // opened.
            ++depth;
            if (wrapped && listDepth == 0 && depth == 2 && c == '[' && lastKey == "events") listDepth = 2;
            if (depth == listDepth) expectEntry = true;
        } else if (c == ']' || c == '}') {
            // No real depth equals the largest size_t, so later commas no longer count as list
            // separators. It is not 0 either, so no second list can be picked.
            if (depth == listDepth) listDepth = static_cast<size_t>(-1);  // the list ended
            if (depth > 0) --depth;
        } else if (c == ',' && depth == listDepth) {
            expectEntry = true;
        }
    }
    return offsets;
}

size_t LineOf(std::string_view t, size_t offset) {
    return 1 + static_cast<size_t>(
                   std::count(t.begin(), t.begin() + static_cast<long>(std::min(offset, t.size())), '\n'));
}

// ---------------------------------------------------------------------------------------------
// Entry parsing. Each reader returns an error text, empty when the value is good.

const char* TypeName(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return "a number";
        default:
            return "an unknown value";
    }
}

// Writes `out` only on success. A name that maps to KeyCode::None is refused, as code 0 is, so an
// entry cannot press "no key".
std::string ReadKey(const json& v, const char* field, KeyCode& out) {
    if (v.is_string()) {
        auto key = KeyCodeFromName(v.get<std::string>());
        if (!key) return std::string("unknown key name '") + v.get<std::string>() + "' in '" + field + "'";
        if (*key == KeyCode::None) return std::string("'") + field + "' names no key";
        out = *key;
        return {};
    }
    if (v.is_number_integer()) {
        long long code = v.get<long long>();
        // The range is tested on the long long first, so the narrowing to int cannot turn a huge
        // code into a valid one.
        if (code <= 0 || code >= kKeyCodeCount || !IsKnownKeyCode(static_cast<int>(code)))
            return std::string("unknown key code ") + std::to_string(code) + " in '" + field + "'";
        out = static_cast<KeyCode>(code);
        return {};
    }
    return std::string("'") + field + "' must be a key name or key code, not " + TypeName(v);
}

std::string ReadVec2(const json& v, const char* field, glm::vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        return std::string("'") + field + "' must be an array of two numbers [x, y]";
    out = {v[0].get<float>(), v[1].get<float>()};
    return {};
}

// Shared by the enum fields: `parse` maps text to a value or to nothing, and `allowed` is the list
// of names quoted in both error messages. Whether case matters is up to `parse`.
template <class Enum>
std::string ReadName(const json& v, const char* field, std::optional<Enum> (*parse)(std::string_view),
                     const char* allowed, Enum& out) {
    if (!v.is_string()) return std::string("'") + field + "' must be a string (" + allowed + ")";
    auto e = parse(v.get<std::string>());
    if (!e)
        return std::string("unknown ") + field + " '" + v.get<std::string>() + "' (expected " + allowed + ")";
    out = *e;
    return {};
}

// Compares exactly, so "locked" is not accepted, whereas the touch phase lookup ignores case. The
// spellings come from CursorLockModeName alone.
std::optional<CursorLockMode> LockFromName(std::string_view name) {
    for (CursorLockMode m : {CursorLockMode::None, CursorLockMode::Locked, CursorLockMode::Confined})
        if (name == CursorLockModeName(m)) return m;
    return std::nullopt;
}

std::string ReadTouch(const json& v, InputEvent& e) {
    if (!v.is_object()) return std::string("'touch' must be an object, not ") + TypeName(v);
    e.kind = InputEvent::Kind::Touch;
    // Without this check a misspelt 'position' on an Ended touch would be dropped silently, since
    // the field is optional there.
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it.key() != "finger" && it.key() != "phase" && it.key() != "position")
            return "unknown field '" + it.key() + "' in 'touch' (expected finger, phase, position)";
    // The contains test must come first, because indexing a const json object with an absent key
    // is undefined. The upper limit keeps the later get<int> lossless.
    if (!v.contains("finger") || !v["finger"].is_number_integer() || v["finger"].get<long long>() < 0 ||
        v["finger"].get<long long>() > 1000000)
        return "'touch' needs 'finger', a whole number from 0";
    e.finger = v["finger"].get<int>();
    if (!v.contains("phase")) return "'touch' needs 'phase' (Began, Moved, Stationary, Ended or Canceled)";
    if (auto err = ReadName<TouchPhase>(v["phase"], "phase", &TouchPhaseFromName,
                                        "Began, Moved, Stationary, Ended or Canceled", e.phase);
        !err.empty())
        return err;
    // Began and Moved have to say where the finger is. The other phases may omit it, and
    // hasPosition is then not set here.
    if (v.contains("position")) {
        if (auto err = ReadVec2(v["position"], "position", e.vector); !err.empty()) return err;
        e.hasPosition = true;
    } else if (e.phase == TouchPhase::Began || e.phase == TouchPhase::Moved) {
        return std::string("a '") + TouchPhaseName(e.phase) + "' touch needs 'position'";
    }
    return {};
}

// The one action field of an entry.
std::string ReadAction(const std::string& name, const json& v, InputEvent& e) {
    using K = InputEvent::Kind;
    if (name == "down" || name == "up") {
        e.kind = name == "down" ? K::KeyDown : K::KeyUp;
        return ReadKey(v, name.c_str(), e.key);
    }
    if (name == "mouse" || name == "mouse_by") {
        e.kind = name == "mouse" ? K::MouseMoveTo : K::MouseMoveBy;
        return ReadVec2(v, name.c_str(), e.vector);
    }
    if (name == "scroll") {
        e.kind = K::Scroll;
        // A bare number fills y only: 2 becomes {0, 2}.
        if (v.is_number()) {
            e.vector = {0.0f, v.get<float>()};
            return {};
        }
        return ReadVec2(v, "scroll", e.vector);
    }
    if (name == "touch") return ReadTouch(v, e);
    if (name == "cursor_lock") {
        e.kind = K::CursorLock;
        return ReadName<CursorLockMode>(v, "cursor_lock", &LockFromName, "None, Locked or Confined", e.lock);
    }
    if (name == "text") {
        e.kind = K::Text;
        if (!v.is_string())
            return std::string("'text' must be a string of typed characters, not ") + TypeName(v);
        e.text = v.get<std::string>();
        return {};
    }
    if (name == "cursor_visible") {
        e.kind = K::CursorVisible;
        if (!v.is_boolean()) return std::string("'cursor_visible' must be true or false, not ") + TypeName(v);
        e.flag = v.get<bool>();
        return {};
    }
    if (name == "focus" || name == "pause") {
        e.kind = name == "focus" ? K::Focus : K::Pause;
        if (!v.is_boolean()) return "'" + name + "' must be true or false, not " + TypeName(v);
        e.flag = v.get<bool>();
        return {};
    }
    // ReadEntry recognises a misspelt name by the opening words "unknown field", so the wording
    // here and the test there must change together.
    return "unknown field '" + name +
           "' (expected frame or time, and one of down, up, mouse, mouse_by, scroll, touch, text, cursor_lock, "
           "cursor_visible, focus, pause)";
}

// Frames past this are never reached; the entry is kept, as one that never comes due.
constexpr long long kFrameCeiling = 1ll << 62;

std::string ReadFrame(const json& value, long long& frame) {
    // Tested first because is_number_integer is also true for unsigned values. Without the clamp,
    // 18446744073709551615 would be cast to -1, which the constructor takes to mean "scheduled by
    // time".
    if (value.is_number_unsigned()) {
        frame = static_cast<long long>(std::min<uint64_t>(value.get<uint64_t>(), uint64_t(kFrameCeiling)));
        return {};
    }
    // Whole numbers written with a minus sign arrive here; the parser stores the others as
    // unsigned.
    if (value.is_number_integer()) {
        if (value.get<long long>() < 0) return "'frame' must not be negative (got " + value.dump() + ")";
        frame = value.get<long long>();
        return {};
    }
    if (value.is_number_float()) {
        // 3.0 counts as frame 3, while 2.5 is refused. The ceiling test has to precede the cast,
        // since converting a double that long long cannot hold is undefined.
        double f = value.get<double>();
        if (f < 0.0) return "'frame' must not be negative (got " + value.dump() + ")";
        if (f != std::floor(f)) return "'frame' must be a whole number (got " + value.dump() + ")";
        if (f <= static_cast<double>(kFrameCeiling)) {
            frame = static_cast<long long>(f);
            return {};
        }
        // 1e30 and the like: written as a whole number, but past any frame a run reaches.
        return "'frame' must be a whole number up to " + std::to_string(kFrameCeiling) + " (got " +
               value.dump() + ")";
    }
    return std::string("'frame' must be a whole number, not ") + TypeName(value);
}

std::string ReadEntry(const json& v, ScriptedInputSource::Entry& entry) {
    if (!v.is_object()) return std::string("an entry must be an object, not ") + TypeName(v);
    bool hasFrame = false, hasTime = false;
    std::string action;
    // json keeps object members sorted by name, so they are not visited in file order. Checks that
    // need the whole entry, such as frame against time, wait until the loop is done.
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        if (key == "comment") continue;
        if (key == "frame") {
            hasFrame = true;
            if (std::string err = ReadFrame(value, entry.frame); !err.empty()) return err;
            continue;
        }
        if (key == "time") {
            hasTime = true;
            if (!value.is_number())
                return std::string("'time' must be a number of seconds, not ") + TypeName(value);
            double t = value.get<double>();
            // The negated form would reject a NaN as well, which `t < 0.0` would let through.
            if (!(t >= 0.0)) return "'time' must not be negative (got " + value.dump() + ")";
            if (t > kMaxInputTime)
                return "'time' must be at most " + std::to_string(static_cast<long long>(kMaxInputTime)) +
                       " seconds (got " + value.dump() + ")";
            entry.time = t;
            continue;
        }
        // A second action is read into a throwaway event, so entry.event still holds the first.
        // Only an unknown-field error is passed on; any other outcome is reported as two actions.
        if (!action.empty()) {
            // Decide on unknown names first, so a typo is reported as such.
            InputEvent probe;
            std::string err = ReadAction(key, value, probe);
            if (err.rfind("unknown field", 0) == 0) return err;
            return "an entry has one action; found both '" + action + "' and '" + key + "'";
        }
        if (auto err = ReadAction(key, value, entry.event); !err.empty()) return err;
        action = key;
    }
    // The field that is absent keeps its -1, and the constructor picks the list by that, so
    // exactly one of the two must be given.
    if (hasFrame && hasTime) return "give either 'frame' or 'time', not both";
    if (!hasFrame && !hasTime) return "give 'frame' or 'time'";
    if (action.empty())
        return "no action (expected one of down, up, mouse, mouse_by, scroll, touch, text, cursor_lock, "
               "cursor_visible, focus, pause)";
    return {};
}

std::string StripJsonPrefix(std::string what) {
    // "[json.exception.parse_error.101] parse error at line 2, column 3: ..." -> "parse error at ..."
    if (!what.empty() && what[0] == '[') {
        // Cuts only a leading bracketed tag; text without one is returned unchanged.
        size_t close = what.find("] ");
        if (close != std::string::npos) what.erase(0, close + 2);
    }
    return what;
}

}  // namespace

InputScriptResult ScriptedInputSource::Load(std::string_view pathOrText) {
    // The first non-blank character decides, so a path beginning with '{' or '[' is taken as JSON
    // text, and a blank argument is tried as a path.
    size_t first = pathOrText.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && (pathOrText[first] == '{' || pathOrText[first] == '['))
        return Parse(pathOrText, "input");
    return LoadFile(std::string(pathOrText));
}

InputScriptResult ScriptedInputSource::LoadFile(const std::string& path) {
    std::string text, error;
    if (!ReadTextFile(path, text, error, kMaxInputFileBytes)) return Fail(path + ": the input file " + error);
    return Parse(text, path);
}

InputScriptResult ScriptedInputSource::Parse(std::string_view text, std::string_view sourceName) {
    const std::string name(sourceName);
    // Runs on the raw text, so input nested too deeply is refused before a json tree is built from
    // it.
    if (auto deep = FindJsonNestingBeyond(text, kMaxJsonDepth))
        return Fail(name + ": " + DescribeTextPosition(text, *deep) +
                    ": arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    json root;
    // parse_error derives from json::exception, so its handler must come first. Its message
    // already carries a position. A number like 1e999 raises a different exception without one, so
    // the text is searched again to find the line.
    try {
        root = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        return Fail(name + ": " + StripJsonPrefix(e.what()));
    } catch (const json::exception& e) {
        if (auto number = FindJsonNumberOverflow(text))
            return Fail(name + ": " + DescribeTextPosition(text, number->offset) + ": the number " +
                        number->text + " is too large (beyond the range of a double)");
        return Fail(name + ": " + StripJsonPrefix(e.what()));
    }
    // Points into root, so root must stay alive and unchanged through the loop below.
    const json* events = nullptr;
    if (root.is_array()) {
        events = &root;
    } else if (root.is_object()) {
        // Unknown names are refused before 'events' is looked up, so a misspelt "event" is named
        // in the error rather than reported as missing.
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.key() != "events" && it.key() != "comment")
                return Fail(name + ": unknown top-level field '" + it.key() + "' (expected events)");
        auto it = root.find("events");
        if (it == root.end()) return Fail(name + ": missing 'events', the list of input entries");
        if (!it->is_array()) return Fail(name + ": 'events' must be an array, not " + TypeName(*it));
        events = &*it;
    } else {
        return Fail(name + ": the file must hold an object with 'events' or an array of entries");
    }

    std::vector<Entry> entries;
    entries.reserve(events->size());
    for (size_t i = 0; i < events->size(); ++i) {
        Entry entry;
        entry.index = i;
        if (std::string err = ReadEntry((*events)[i], entry); !err.empty()) {
            std::vector<size_t> offsets = FindEntryOffsets(text);
            std::string where = name + ": entry " + std::to_string(i);
            // The scan compares the raw key, so an "events" spelt with escapes parses but yields
            // no offsets; the message then goes without a line.
            if (i < offsets.size()) where += " (line " + std::to_string(LineOf(text, offsets[i])) + ")";
            return Fail(where + ": " + err);
        }
        entries.push_back(entry);
    }
    return std::make_unique<ScriptedInputSource>(std::move(entries));
}

ScriptedInputSource::ScriptedInputSource(std::vector<Entry> entries) {
    // frame decides the list, so an entry with both fields set would go by frame.
    for (Entry& e : entries) (e.frame >= 0 ? byFrame_ : byTime_).push_back(e);
    // Stable, so entries due at the same frame or time stay in the order they were given.
    std::stable_sort(byFrame_.begin(), byFrame_.end(),
                     [](const Entry& a, const Entry& b) { return a.frame < b.frame; });
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [](const Entry& a, const Entry& b) { return a.time < b.time; });
}

void ScriptedInputSource::Poll(const Time& time, std::vector<InputEvent>& out) {
    const long long frame = static_cast<long long>(time.FrameCount());
    // Frame times summed in floating point land a hair off a written time (0.1 after five frames
    // of 0.02 s); a microsecond of slack keeps such an entry on the frame it names.
    const double now = time.RealTimeExact() + 1e-6;
    // due_ holds pointers into the two lists, which do not change after construction. As a member
    // it keeps its capacity from one call to the next.
    due_.clear();
    // The test is <= rather than ==, so entries for a skipped frame are delivered late instead of
    // being lost.
    while (nextFrame_ < byFrame_.size() && byFrame_[nextFrame_].frame <= frame)
        due_.push_back(&byFrame_[nextFrame_++]);
    size_t fromFrames = due_.size();
    while (nextTime_ < byTime_.size() && byTime_[nextTime_].time <= now)
        due_.push_back(&byTime_[nextTime_++]);
    // Frames and times cannot be compared with each other, so when both lists contribute, the file
    // index sets the order: frame entries 0 and 3 with time entry 1 go out as 0, 1, 3. A single
    // list is already in order.
    if (fromFrames > 0 && due_.size() > fromFrames)
        std::sort(due_.begin(), due_.end(),
                  [](const Entry* a, const Entry* b) { return a->index < b->index; });
    for (const Entry* e : due_) out.push_back(e->event);
}

}  // namespace Engine
