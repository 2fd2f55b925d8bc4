// Decoding of a tile layer's <data> text: base64 and capped zlib / gzip inflation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace tmx {

// Strict base64 (standard alphabet, '=' padding); whitespace anywhere is skipped. False on any
// other character, on misplaced padding or on a length that is not a whole number of quads.
bool decodeBase64(const char* text, size_t length, std::vector<uint8_t>& out);

// Inflates a zlib or gzip stream (the header decides) into at most `maxOutput` bytes. False with
// *error set when the stream is corrupt or truncated, or would produce more than `maxOutput`.
bool inflateCapped(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out,
                   std::string* error);

// Reads a CSV list of unsigned 32-bit numbers (commas and whitespace separate them). False with
// *error set when a value is not a number in range or more than `maxCount` values are found;
// the caller checks that the count is the one it expects.
bool parseCsvGids(const char* text, size_t maxCount, std::vector<uint32_t>& out, std::string* error);

}  // namespace tmx
}  // namespace engine
