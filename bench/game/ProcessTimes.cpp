#include "ProcessTimes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gamebench {

namespace {

double clockSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Threads come and go rarely (the renderer's at start, a decoding worker now and then): the task
// list is read again every this many samples, the open files in between.
constexpr unsigned SAMPLES_PER_THREAD_SCAN = 30;

// The second field of a schedstat file: nanoseconds spent on a run queue, waiting for a core; -1
// when the thread is gone.
double runQueueWait(int fd) {
    char text[128];
    const ssize_t length = pread(fd, text, sizeof text - 1, 0);
    if (length <= 0) return -1;
    text[length] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);  // time on a core
    return static_cast<double>(std::strtoull(end, nullptr, 10)) * 1e-9;
}

}  // namespace

ProcessSampler::ProcessSampler() : self_(static_cast<pid_t>(syscall(SYS_gettid))) { findThreads(); }

ProcessSampler::~ProcessSampler() {
    for (const auto& [id, fd] : files_) close(fd);
}

void ProcessSampler::findThreads() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const pid_t id = static_cast<pid_t>(std::atoi(entry->d_name));
        if (files_.count(id)) continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/schedstat";
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) files_[id] = fd;
    }
    closedir(tasks);
}

ProcessSample ProcessSampler::sample() {
    if (++samples_ % SAMPLES_PER_THREAD_SCAN == 0) findThreads();
    ProcessSample sample;
    sample.threadCpu = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    sample.processCpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto it = files_.begin(); it != files_.end();) {
        const double wait = runQueueWait(it->second);
        if (wait < 0) {
            close(it->second);
            it = files_.erase(it);
            continue;
        }
        if (it->first == self_) {
            sample.threadWait = wait;
        } else {
            sample.otherWaits[it->first] = wait;
        }
        ++it;
    }
    return sample;
}

ProcessDelta between(const ProcessSample& earlier, const ProcessSample& later) {
    ProcessDelta delta;
    delta.threadCpu = later.threadCpu - earlier.threadCpu;
    delta.processCpu = later.processCpu - earlier.processCpu;
    delta.threadWait = later.threadWait - earlier.threadWait;
    for (const auto& [id, wait] : later.otherWaits) {
        auto before = earlier.otherWaits.find(id);
        // A thread started since the earlier sample waited all its life within the interval.
        const double waited = wait - (before == earlier.otherWaits.end() ? 0.0 : before->second);
        delta.otherWaitMax = std::max(delta.otherWaitMax, waited);
    }
    return delta;
}

const char* loadAverages() {
    static char text[64];
    std::snprintf(text, sizeof text, "?");
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        double one = 0, five = 0, fifteen = 0;
        if (std::fscanf(file, "%lf %lf %lf", &one, &five, &fifteen) == 3)
            std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", one, five, fifteen);
        std::fclose(file);
    }
    return text;
}

}  // namespace gamebench
