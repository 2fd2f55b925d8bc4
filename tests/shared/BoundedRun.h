// Runs a piece of a test in a child process that is killed when it takes too long, optionally
// under an address-space limit, so a hang or a runaway allocation fails the test instead of
// stalling or swapping the suite; and runs programs the same way, with their peak memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct BoundedResult {
    bool exited = false;  // ended with exit(); `status` holds its code
    int status = -1;
    int signal = 0;         // the signal that ended it, when not exited
    bool timedOut = false;  // killed by us after the time limit
    long peakRssKiB = 0;    // ru_maxrss of the child
    std::string describe() const;
};

// Forks; the child runs `body` and exits with its return value (3 on an uncaught exception).
// `addressSpaceBytes` (0: none) caps the child's address space above what it already maps.
BoundedResult runBounded(const std::function<int()>& body, double seconds, uint64_t addressSpaceBytes = 0);
// Runs a program with arguments, standard output and error going to the given files.
BoundedResult runProgramBounded(const std::vector<std::string>& argv, double seconds, const std::string& outPath,
                                const std::string& errPath);
// True when built with AddressSanitizer, which reserves terabytes of address space up front.
bool addressSanitizerOn();

}  // namespace testsupport
