#pragma once
/// The engine's log: information, warning and error lines, each with the object that reported it.
/// The current logger belongs to the current World (tests capture it); without a World a process
/// default logger writes to the terminal.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Object;

enum class LogLevel : uint8_t { Info, Warning, Error };

const char* ToString(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string object;  ///< the reporting object's log name, or empty
};

class Logger {
public:
    using Sink = std::function<void(const LogEntry&)>;
    using SinkId = uint64_t;

    /// Sinks are called in the order they were added.
    SinkId AddSink(Sink sink);
    void RemoveSink(SinkId id);

    void Write(LogLevel level, std::string_view message, std::string_view object = {});

    /// Echo every line to standard error ("warning: [Player] message").
    bool echoToStderr = true;

    uint64_t Count(LogLevel level) const { return counts_[static_cast<int>(level)]; }

    /// The logger in force: the current World's, else the process default (see Context.h).
    static Logger& Current();

private:
    struct Entry {
        SinkId id;
        Sink sink;
    };
    std::vector<Entry> sinks_;
    SinkId nextId_ = 1;
    uint64_t counts_[3] = {0, 0, 0};
    bool writing_ = false;
};

/// Formats `object` for the log: its log name, or empty for null.
std::string LogNameOf(const Object* object);

namespace Log {
void Info(std::string_view message, const Object* object = nullptr);
void Warning(std::string_view message, const Object* object = nullptr);
void Error(std::string_view message, const Object* object = nullptr);
}  // namespace Log

}  // namespace Engine
