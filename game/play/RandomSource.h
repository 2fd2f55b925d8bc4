// The process-wide source of uniform 32-bit random numbers. By default it draws from the
// system's generator (std::random_device); tests and the program's --seed option install a
// seeded one, so a run can be reproduced.
#pragma once

#include <cstdint>
#include <functional>

class RandomSource {
public:
    using Generator = std::function<uint32_t()>;

    // The next number of the current generator.
    static uint32_t next();
    // Installs a generator; an empty one restores the system's.
    static void setGenerator(Generator generator);
    // Installs a deterministic generator started from `seed`.
    static void setSeed(uint32_t seed);
    // Back to the system's generator.
    static void useSystem() { setGenerator(nullptr); }
};
