#include <engine/Log.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {

namespace {

// The sink and the debug switch are read from any thread that logs (the audio thread may), so
// the sink is swapped under a lock and the switch is atomic.
// Recursive so that a sink which itself logs cannot deadlock the thread.
std::recursive_mutex& sinkMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

bool debugFromEnvironment() {
    const char* value = std::getenv("VORNACK_DEBUG");
    return value && std::strcmp(value, "1") == 0;
}

std::atomic<bool>& debugEnabled() {
    static std::atomic<bool> enabled{debugFromEnvironment()};
    return enabled;
}

std::string formatLine(const char* tag, const char* format, va_list args) {
    std::string line = tag ? tag : "";
    line += ": ";
    char buffer[512];
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (length < 0) {
        line += "(unformattable message)";
    } else if (static_cast<size_t>(length) < sizeof buffer) {
        line.append(buffer, static_cast<size_t>(length));
    } else {
        std::string big(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(&big[0], big.size(), format, args);
        big.resize(static_cast<size_t>(length));
        line += big;
    }
    // One message is one line: a trailing newline is dropped and inner ones would split it.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

}  // namespace

void logMessage(LogLevel level, const char* tag, const char* format, ...) {
    if (level == LogLevel::Debug && !debugEnabled().load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    std::string line = formatLine(tag, format, args);
    va_end(args);

    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    const LogSink& sink = currentSink();
    if (sink) {
        sink(level, line);
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void setDebugLogEnabled(bool enabled) { debugEnabled().store(enabled, std::memory_order_relaxed); }

}  // namespace engine
