/*
 * Turns a log call into a counted line on standard error and an entry for the registered sinks.
 * The Log functions find the current logger, render the object's name and call Write, which counts
 * first, echoes second and calls the sinks last. The writing_ flag covers only that last stage, so
 * a line logged from inside a sink is still counted.
 */
#include "platform/core/Log.h"

#include <cstdio>

#include "platform/core/Context.h"
#include "platform/core/Object.h"

namespace Engine {

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

Logger::SinkId Logger::AddSink(Sink sink) {
    SinkId id = nextId_++;
    sinks_.push_back({id, std::move(sink)});
    return id;
}

void Logger::RemoveSink(SinkId id) {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
        if (it->id == id) {
            // Erasing invalidates the iterator, so the search must end here. An unknown id changes
            // nothing.
            sinks_.erase(it);
            return;
        }
    }
}

void Logger::Write(LogLevel level, std::string_view message, std::string_view object) {
    // The level's numeric value is the index, so counts_ needs one slot per LogLevel.
    counts_[static_cast<int>(level)]++;
    if (echoToStderr) {
        if (object.empty()) {
            // A string_view need not end in a null byte, so its length is passed as the precision.
            std::fprintf(stderr, "%s: %.*s\n", ToString(level), static_cast<int>(message.size()),
                         message.data());
        } else {
            std::fprintf(stderr, "%s: [%.*s] %.*s\n", ToString(level), static_cast<int>(object.size()),
                         object.data(), static_cast<int>(message.size()), message.data());
        }
    }
    // A sink that logs would recurse without end; its lines still reach the terminal above.
    if (writing_ || sinks_.empty()) return;
    writing_ = true;
    LogEntry entry{level, std::string(message), std::string(object)};
    auto sinks = sinks_;  // a sink may add or remove sinks
    // Walks the copy: a sink removed meanwhile still gets this entry, and one added starts with a
    // later one.
    for (auto& s : sinks) s.sink(entry);
    writing_ = false;
}

Logger& Logger::Current() {
    return Context::Current().GetLogger();
}

std::string LogNameOf(const Object* object) {
    return object ? object->LogName() : std::string();
}

namespace Log {
void Info(std::string_view message, const Object* object) {
    Logger::Current().Write(LogLevel::Info, message, LogNameOf(object));
}
void Warning(std::string_view message, const Object* object) {
    Logger::Current().Write(LogLevel::Warning, message, LogNameOf(object));
}
void Error(std::string_view message, const Object* object) {
    Logger::Current().Write(LogLevel::Error, message, LogNameOf(object));
}
}  // namespace Log

}  // namespace Engine
