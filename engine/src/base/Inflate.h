// zlib and gzip decompression with a hard output limit (private to the engine's sources).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Inflates a zlib or gzip stream (detected from its header) into `out`. False with *error set
// when the stream is broken or truncated, or when it would decompress to more than `maxOutput`
// bytes (a decompression bomb is stopped at the limit, never allocated in full).
bool inflateCapped(const uint8_t* data, size_t size, uint64_t maxOutput, std::vector<uint8_t>& out, std::string* error);
// Inflates a zlib stream that must decompress to exactly `expectedSize` bytes.
bool inflateExact(const uint8_t* data, size_t size, uint64_t expectedSize, std::vector<uint8_t>& out,
                  std::string* error);

}  // namespace engine
