// zstd decompression with a hard output limit (private to the engine's sources).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Decompresses one or more zstd frames into `out`. False with *error set when the data is broken
// or truncated, or when it would decompress to more than `maxOutput` bytes (stopped at the
// limit, never allocated in full). Frames asking for a window above 16 MB are refused.
bool decompressZstdCapped(const uint8_t* data, size_t size, uint64_t maxOutput, std::vector<uint8_t>& out,
                          std::string* error);

}  // namespace engine
