#include <engine/Platform.h>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

namespace engine {

#if defined(__linux__) && defined(SYS_sched_setattr)
namespace {

// Short enough that a woken frame loop waits a fraction of a millisecond for its core, long
// enough that a busy thread is not switched out for nothing (the kernel allows 0.1 ms to 100 ms;
// its own default is 3 ms and more on a machine of a few cores).
constexpr uint64_t SLICE_NANOSECONDS = 300 * 1000;

}  // namespace
#endif

bool requestShortTimeSlices() {
#if defined(__linux__) && defined(SYS_sched_setattr)
    // The kernel's struct sched_attr; the C library has no wrapper for the call.
    struct SchedAttr {
        uint32_t size;
        uint32_t schedPolicy;
        uint64_t schedFlags;
        int32_t schedNice;
        uint32_t schedPriority;
        uint64_t schedRuntime;  // for the normal policy: the slice asked for
        uint64_t schedDeadline;
        uint64_t schedPeriod;
    };
    // A thread the user put under another policy (batch, idle, real time) keeps it.
    if (sched_getscheduler(0) != SCHED_OTHER) return false;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.schedPolicy = SCHED_OTHER;
    attr.schedRuntime = SLICE_NANOSECONDS;
    // The call sets the nice value too: the thread's own is kept.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return false;
    attr.schedNice = nice;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
#else
    return false;
#endif
}

}  // namespace engine
