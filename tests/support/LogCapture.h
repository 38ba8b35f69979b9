#pragma once
// Captures every log line written while it lives (to the logger current at construction).

#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace Testing {

class LogCapture {
public:
    explicit LogCapture(Engine::Logger& logger = Engine::Logger::Current(), bool quiet = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Engine::LogEntry>& Entries() const { return entries_; }
    /// Messages of one level, in order.
    std::vector<std::string> Messages(Engine::LogLevel level) const;
    std::vector<std::string> Warnings() const { return Messages(Engine::LogLevel::Warning); }
    std::vector<std::string> Errors() const { return Messages(Engine::LogLevel::Error); }
    /// True when some line of any level contains `text`.
    bool Contains(const std::string& text) const;
    void Clear() { entries_.clear(); }

private:
    Engine::Logger& logger_;
    Engine::Logger::SinkId sink_;
    bool oldEcho_;
    std::vector<Engine::LogEntry> entries_;
};

}  // namespace Testing
