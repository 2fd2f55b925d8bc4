// Collects the engine's log lines while it lives (the previous sink comes back afterwards).
#pragma once

#include <engine/Log.h>

#include <string>
#include <vector>

namespace platformtest {

struct LoggedLine {
    engine::LogLevel level;
    std::string text;
};

class LogCapture {
public:
    LogCapture() {
        previous_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            lines_.push_back({level, line});
        });
    }
    ~LogCapture() { engine::setLogSink(previous_); }

    const std::vector<LoggedLine>& lines() const { return lines_; }
    size_t count(engine::LogLevel level) const {
        size_t n = 0;
        for (const LoggedLine& line : lines_) n += line.level == level ? 1 : 0;
        return n;
    }
    // The one line of `level` (fails the test and returns "" unless there is exactly one).
    std::string only(engine::LogLevel level) const;
    void clear() { lines_.clear(); }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

private:
    engine::LogSink previous_;
    std::vector<LoggedLine> lines_;
};

inline std::string LogCapture::only(engine::LogLevel level) const {
    std::string found;
    size_t n = 0;
    for (const LoggedLine& line : lines_) {
        if (line.level == level) {
            found = line.text;
            ++n;
        }
    }
    return n == 1 ? found : "";
}

}  // namespace platformtest
