/*
 * Records one clock reading in a file: open prepares it, mark writes at most once, and close
 * reports the first error kept from the write, the flush or the closing itself.
 */
#include "desktop/FirstFrameMark.h"

#include <cerrno>
#include <chrono>
#include <cstring>

FirstFrameMark::~FirstFrameMark() { close(); }

bool FirstFrameMark::open(const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // The old file goes only once the new one is open, so a failed open leaves it usable.
    if (file_) std::fclose(file_);
    file_ = file;
    marked_ = false;
    writeError_ = 0;
    return true;
}

void FirstFrameMark::mark() {
    if (!file_ || marked_) return;
    marked_ = true;
    const long long nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // Flushed at once: a benchmark may read it while the program is still running.
    if ((std::fprintf(file_, "%lld\n", nanoseconds) < 0 || std::fflush(file_) != 0) && writeError_ == 0)
        writeError_ = errno;
}

bool FirstFrameMark::close(std::string* error) {
    if (!file_) return true;
    if (std::fclose(file_) != 0 && writeError_ == 0) writeError_ = errno;
    // fclose ends the stream even when it fails, so the pointer must not be used again.
    file_ = nullptr;
    if (writeError_ == 0) return true;
    if (error) *error = std::strerror(writeError_);
    return false;
}
