// How much of the machine the process got: the CPU time of the calling thread and of the whole
// process, and the time its threads spent ready to run but waiting for a core (the kernel's
// run-queue wait, from /proc/<pid>/task/<tid>/schedstat). On a shared machine a frame can overrun
// because its work was long or because the work waited for a core; these tell the two apart.
#pragma once

#include <sys/types.h>

#include <map>

namespace gamebench {

struct ProcessSample {
    double threadCpu = 0;                // seconds of CPU, the calling thread
    double processCpu = 0;               // seconds of CPU, all threads
    double threadWait = 0;               // seconds ready but not running, the calling thread
    std::map<pid_t, double> otherWaits;  // the same for every other thread, by thread id
};

// The change from one sample to a later one.
struct ProcessDelta {
    double threadCpu = 0;
    double processCpu = 0;
    double threadWait = 0;
    double otherWaitMax = 0;  // the longest wait of any other thread
};

// Takes samples for the thread that made it. Without schedstat (a kernel built without it) the
// waits stay 0.
class ProcessSampler {
public:
    ProcessSampler();
    ~ProcessSampler();
    ProcessSampler(const ProcessSampler&) = delete;
    ProcessSampler& operator=(const ProcessSampler&) = delete;

    ProcessSample sample();

private:
    void findThreads();

    pid_t self_;
    std::map<pid_t, int> files_;  // each thread's open schedstat file
    unsigned samples_ = 0;
};

ProcessDelta between(const ProcessSample& earlier, const ProcessSample& later);
// Load averages over 1, 5 and 15 minutes, from /proc/loadavg ("?" when it cannot be read).
const char* loadAverages();

}  // namespace gamebench
