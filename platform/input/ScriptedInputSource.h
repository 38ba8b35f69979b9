#pragma once
/// An input source that replays an input file: JSON entries saying what goes down, up, moves,
/// scrolls or touches at which frame or at which time (format: docs/input-format.md).
///   InputScriptResult r = ScriptedInputSource::Load("examples/input/walk.json");
///   if (!r) { print(r.Error()); return 1; }
///   Input::Of(world).SetSource(std::move(*r));
/// Loading never throws: a bad file gives an error naming the file, the entry index and its line.
/// Only regular files are read (never a device or a FIFO), up to kMaxInputFileBytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/input/IInputSource.h"

namespace Engine {

class ScriptedInputSource;

/// The source an input file gave, or the message "file: entry 3 (line 12): what is wrong".
using InputScriptResult = Result<std::unique_ptr<ScriptedInputSource>>;

/// The largest input file read, and the latest `time` an entry may name (seconds).
inline constexpr uintmax_t kMaxInputFileBytes = uintmax_t(64) << 20;
inline constexpr double kMaxInputTime = 1e7;

class ScriptedInputSource : public IInputSource {
public:
    /// One scheduled event. `frame` >= 0 or `time` >= 0 (the other is -1).
    struct Entry {
        long long frame = -1;
        double time = -1.0;  ///< real seconds since the World started
        InputEvent event;
        size_t index = 0;  ///< position in the file, for ordering within a frame
    };

    /// Reads `pathOrText`: JSON text when it starts with '{' or '[', otherwise a file path.
    static InputScriptResult Load(std::string_view pathOrText);
    static InputScriptResult LoadFile(const std::string& path);
    /// `sourceName` names the text in error messages.
    static InputScriptResult Parse(std::string_view text, std::string_view sourceName = "input");

    explicit ScriptedInputSource(std::vector<Entry> entries);

    /// Events due at the frame: every entry with frame <= the frame count or time <= real time
    /// (within a microsecond) not yet delivered, in file order.
    void Poll(const Time& time, std::vector<InputEvent>& out) override;

    size_t EntryCount() const { return byFrame_.size() + byTime_.size(); }
    /// Every entry has been delivered.
    bool Finished() const { return nextFrame_ >= byFrame_.size() && nextTime_ >= byTime_.size(); }

private:
    std::vector<Entry> byFrame_, byTime_;  ///< each sorted stably by when
    size_t nextFrame_ = 0, nextTime_ = 0;
    std::vector<const Entry*> due_;
};

}  // namespace Engine
