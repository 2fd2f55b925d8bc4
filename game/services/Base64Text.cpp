/*
 * Packs each three bytes into a 24-bit group written as four characters, and unpacks them the same
 * way. Both directions use one alphabet table, which encoding indexes and decoding searches.
 * Decoding stops at the first bad character, so the output may then be partly filled.
 */
#include "services/Base64Text.h"

#include <cstring>

namespace {

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    // strchr also finds the table's closing zero, so without the test a zero character would pass
    // as value 64.
    const char* found = c ? std::strchr(BASE64, c) : nullptr;
    return found ? static_cast<int>(found - BASE64) : -1;
}

}  // namespace

std::string Base64Text::encode(const std::vector<uint8_t>& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (left > 1) group |= uint32_t{bytes[i + 1]} << 8;
        if (left > 2) group |= bytes[i + 2];
        text += BASE64[(group >> 18) & 63];
        text += BASE64[(group >> 12) & 63];
        text += left > 1 ? BASE64[(group >> 6) & 63] : '=';
        text += left > 2 ? BASE64[group & 63] : '=';
    }
    return text;
}

bool Base64Text::decode(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.size() % 4 != 0) return false;
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // Refuses a last group such as "QQ=A", where a character follows the padding.
        if (pad == 1 && text[i + 2] == '=') return false;
        uint32_t group = 0;
        for (int k = 0; k < 4; ++k) {
            const int value = k >= 4 - pad ? 0 : base64Value(text[i + k]);
            if (value < 0) return false;
            group = (group << 6) | static_cast<uint32_t>(value);
        }
        // "QUI=" gives the group 0x414200 with one pad, so 0x41 and 0x42 are kept.
        bytes.push_back(static_cast<uint8_t>(group >> 16));
        if (pad < 2) bytes.push_back(static_cast<uint8_t>(group >> 8));
        if (pad < 1) bytes.push_back(static_cast<uint8_t>(group));
    }
    return true;
}
