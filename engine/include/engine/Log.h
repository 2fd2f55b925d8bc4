// One-line tagged log messages: "TAG: message". Errors and warnings go to standard error.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

void logMessage(LogLevel level, const char* tag, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

#define ENGINE_LOG_ERROR(tag, ...) ::engine::logMessage(::engine::LogLevel::Error, tag, __VA_ARGS__)
#define ENGINE_LOG_WARNING(tag, ...) ::engine::logMessage(::engine::LogLevel::Warning, tag, __VA_ARGS__)
#define ENGINE_LOG_INFO(tag, ...) ::engine::logMessage(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define ENGINE_LOG_DEBUG(tag, ...) ::engine::logMessage(::engine::LogLevel::Debug, tag, __VA_ARGS__)

// Replaces where messages go (tests capture them); an empty function restores standard error.
// Returns the previous sink.
using LogSink = std::function<void(LogLevel level, const std::string& line)>;
LogSink setLogSink(LogSink sink);
// Debug lines are dropped unless enabled (VORNACK_DEBUG=1 in the environment enables them).
void setDebugLogEnabled(bool enabled);

}  // namespace engine
