// UTF-8 text to code points, for text layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes UTF-8; malformed, overlong or surrogate sequences become U+FFFD, one per bad byte.
std::vector<uint32_t> decodeUtf8(const std::string& text);
// Encodes one code point (U+FFFD for values that are not scalar values).
void appendUtf8(std::string& out, uint32_t codePoint);

}  // namespace engine
