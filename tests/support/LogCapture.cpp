/*
 * Registers a sink that copies each log entry into a list, and restores the logger's echo setting
 * on destruction.
 */
#include "support/LogCapture.h"

namespace Testing {

LogCapture::LogCapture(Engine::Logger& logger, bool quiet) : logger_(logger), oldEcho_(logger.echoToStderr) {
    if (quiet) logger_.echoToStderr = false;
    sink_ = logger_.AddSink([this](const Engine::LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() {
    // The sink's lambda holds `this`, so it must be removed before entries_ is destroyed.
    logger_.RemoveSink(sink_);
    logger_.echoToStderr = oldEcho_;
}

std::vector<std::string> LogCapture::Messages(Engine::LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == level) out.push_back(e.message);
    return out;
}

bool LogCapture::Contains(const std::string& text) const {
    for (auto& e : entries_)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace Testing
