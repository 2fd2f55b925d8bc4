/*
 * Turns comma-separated decimal text into 32-bit tile numbers in a single pass. One flag,
 * expectValue, enforces the grammar: a number must follow the start or a comma, so "1,,2", "1 2"
 * and "1,2," all fail, while blank text succeeds with an empty list. The text must end in a zero
 * byte, and after a failure out keeps the values read so far.
 */
#include "nodes/TMXDataDecoder.h"

namespace engine {
namespace tmx {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool parseCsvGids(const char* text, size_t maxCount, std::vector<uint32_t>& out, std::string* error) {
    out.clear();
    // maxCount is the layer's tile count, which the caller has bounded already.
    out.reserve(maxCount);
    auto fail = [&](const char* reason) {
        if (error) *error = reason;
        return false;
    };
    const char* p = text;
    bool expectValue = true;  // a comma was just read (or nothing yet)
    while (true) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Characters below '0' wrap to huge unsigned values, so one comparison tests both ends of
        // the digit range.
        if (static_cast<unsigned>(c - '0') < 10u) {
            if (!expectValue) return fail("CSV data holds something that is not a tile number");
            uint64_t value = c - '0';
            unsigned digit;
            while ((digit = static_cast<unsigned char>(*++p) - '0') < 10u) {
                value = value * 10 + digit;
                // Checked after every digit, so value stays far below the 64-bit limit however
                // long the number is: 4294967296 fails on its last digit.
                if (value > 0xFFFFFFFFull) return fail("CSV data holds a tile number over 32 bits");
            }
            if (out.size() >= maxCount) return fail("CSV data holds more tiles than the layer");
            out.push_back(static_cast<uint32_t>(value));
            expectValue = false;
        } else if (c == ',') {
            if (expectValue) return fail("CSV data has an empty value");
            expectValue = true;
            ++p;
        } else if (isSpace(c)) {
            ++p;
        } else if (c == 0) {
            break;
        } else {
            return fail("CSV data holds something that is not a tile number");
        }
    }
    if (expectValue && !out.empty()) return fail("CSV data ends with a comma");
    return true;
}

}  // namespace tmx
}  // namespace engine
