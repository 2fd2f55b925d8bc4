/*
 * Hands out numbers from one replaceable generator and falls back to the system device while none
 * is installed.
 */
#include "play/RandomSource.h"

#include <memory>
#include <random>

namespace {

uint32_t systemNumber() {
    static std::random_device device;
    // random_device yields unsigned int, which holds at least the 32 bits asked for.
    return static_cast<uint32_t>(device());
}

RandomSource::Generator& currentGenerator() {
    static RandomSource::Generator generator;
    return generator;
}

}  // namespace

uint32_t RandomSource::next() {
    const Generator& generator = currentGenerator();
    return generator ? generator() : systemNumber();
}

void RandomSource::setGenerator(Generator generator) { currentGenerator() = std::move(generator); }

void RandomSource::setSeed(uint32_t seed) {
    // Copies of a std::function copy what they capture; the shared pointer makes them all advance
    // one twister instead of repeating its sequence.
    auto twister = std::make_shared<std::mt19937>(seed);
    setGenerator([twister]() { return static_cast<uint32_t>((*twister)()); });
}
