// Bytes as text and back, in the standard base64 alphabet with '=' padding, so binary records
// can be kept in the store's text values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Base64Text {
public:
    static std::string encode(const std::vector<uint8_t>& bytes);
    // The bytes of `text`; false (and `bytes` unspecified) for text that is not padded base64.
    static bool decode(const std::string& text, std::vector<uint8_t>& bytes);
};
