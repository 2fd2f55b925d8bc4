// The moment the program's first frame was presented, for start-up measurements: one line with
// the monotonic clock's reading in nanoseconds (std::chrono::steady_clock, CLOCK_MONOTONIC on
// Linux), which a benchmark compares with the moment it started the program.
#pragma once

#include <cstdio>
#include <string>

class FirstFrameMark {
public:
    FirstFrameMark() = default;
    ~FirstFrameMark();

    // Opens (truncating) the file; false, with the reason in *error, when it cannot be created.
    bool open(const std::string& path, std::string* error = nullptr);
    // Writes the clock's reading the first time it is called; nothing later or without a file.
    void mark();
    // Closes the file; false, with the reason in *error, when the line could not be written.
    // True when none was open.
    bool close(std::string* error = nullptr);

    FirstFrameMark(const FirstFrameMark&) = delete;
    FirstFrameMark& operator=(const FirstFrameMark&) = delete;

private:
    std::FILE* file_ = nullptr;
    bool marked_ = false;
    int writeError_ = 0;
};
