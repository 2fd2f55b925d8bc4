// Decoding of a tile layer's CSV <data> text (base64 goes through decodeBase64 and inflateCapped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace tmx {

// Reads a CSV list of unsigned 32-bit numbers (commas and whitespace separate them). False with
// *error set when a value is not a number in range or more than `maxCount` values are found;
// the caller checks that the count is the one it expects.
bool parseCsvGids(const char* text, size_t maxCount, std::vector<uint32_t>& out, std::string* error);

}  // namespace tmx
}  // namespace engine
