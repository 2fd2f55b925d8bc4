/*
 * Forks a child, either to run a function or to execute a program, and waits for it against a
 * deadline. Both ways share one waiting loop, which polls, kills a child that overruns, and turns
 * the wait status and resource usage into a result. If the fork or the wait fails, the result
 * keeps its defaults: not exited, signal 0.
 */
#include "BoundedRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <thread>

namespace testsupport {
namespace {

// The first number in statm is the process's total mapped size in pages.
uint64_t mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// A cross build's tests run under an emulator several times slower than natively; the bounds
// are there to catch hangs, so they stretch by the same factor.
#ifndef VORNACK_TEST_TIME_SCALE
#define VORNACK_TEST_TIME_SCALE 1
#endif

BoundedResult waitBounded(pid_t child, double seconds) {
    BoundedResult result;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * VORNACK_TEST_TIME_SCALE);
    int raw = 0;
    struct rusage usage {};
    while (true) {
        const pid_t done = wait4(child, &raw, WNOHANG, &usage);
        if (done == child) break;
        if (done < 0) return result;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            // This blocking wait reaps the killed child and fills in its status and usage, so a
            // timed-out result also carries the SIGKILL signal.
            wait4(child, &raw, 0, &usage);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.peakRssKiB = usage.ru_maxrss;
    if (WIFEXITED(raw)) {
        result.exited = true;
        result.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        result.signal = WTERMSIG(raw);
    }
    return result;
}

}  // namespace

std::string BoundedResult::describe() const {
    // The time limit is tested first because a child killed for it would otherwise be reported as
    // ended by a signal.
    if (timedOut) return "killed after the time limit";
    if (!exited) return "ended by signal " + std::to_string(signal);
    return "exit status " + std::to_string(status) + ", peak RSS " + std::to_string(peakRssKiB / 1024) + " MiB";
}

bool addressSanitizerOn() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

BoundedResult runBounded(const std::function<int()>& body, double seconds, uint64_t addressSpaceBytes) {
    // Output still buffered at the fork would be copied into the child and written twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (addressSpaceBytes > 0) {
            // The limit counts what is already mapped: with 300 MiB mapped and 64 MiB allowed, the
            // cap is 364 MiB.
            const rlim_t limit = static_cast<rlim_t>(mappedBytes() + addressSpaceBytes);
            struct rlimit cap = {limit, limit};
            setrlimit(RLIMIT_AS, &cap);
        }
        int code = 3;
        try {
            code = body();
        } catch (...) {
            code = 3;
        }
        std::fflush(nullptr);
        // _exit skips the exit handlers and static destructors inherited from the test process; it
        // does not flush stdio either, hence the flush before it.
        _exit(code);
    }
    if (child < 0) return {};
    return waitBounded(child, seconds);
}

BoundedResult runProgramBounded(const std::vector<std::string>& argv, double seconds, const std::string& outPath,
                                const std::string& errPath) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 and 127 follow the shell's habit for a command that could not be run or found, so a
        // program returning these codes itself looks the same.
        if (out < 0 || err < 0) _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH, so the first argument must be a usable path, and argv must
        // not be empty.
        execv(args[0], args.data());
        _exit(127);
    }
    if (child < 0) return {};
    return waitBounded(child, seconds);
}

}  // namespace testsupport
