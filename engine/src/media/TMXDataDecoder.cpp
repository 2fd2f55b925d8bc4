/*
 * Turns the comma-separated tile numbers of a layer into 32-bit values in one pass. The parser
 * alternates between expecting a value and expecting a comma, and stops at the first error,
 * leaving the values read so far in the output.
 */
#include "media/TMXDataDecoder.h"

namespace engine {
namespace tmx {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool parseCsvGids(const char* text, size_t maxCount, std::vector<uint32_t>& out, std::string* error) {
    out.clear();
    const char* p = text;
    bool expectValue = true;  // a comma was just read (or nothing yet)
    while (*p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (isSpace(c)) { ++p; continue; }
        if (c == ',') {
            if (expectValue) {
                if (error) *error = "CSV data has an empty value";
                return false;
            }
            expectValue = true;
            ++p;
            continue;
        }
        // A second number with no comma between fails too, so "1 2" is refused although spaces are
        // skipped.
        if (c < '0' || c > '9' || !expectValue) {
            if (error) *error = "CSV data holds something that is not a tile number";
            return false;
        }
        uint64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<uint64_t>(*p - '0');
            // Tested after each digit, so the 64-bit value cannot overflow however long the number
            // is.
            if (value > 0xFFFFFFFFull) {
                if (error) *error = "CSV data holds a tile number over 32 bits";
                return false;
            }
            ++p;
        }
        if (out.size() >= maxCount) {
            if (error) *error = "CSV data holds more tiles than the layer";
            return false;
        }
        out.push_back(static_cast<uint32_t>(value));
        expectValue = false;
    }
    // "1," fails here, while empty or blank text passes with no values.
    if (expectValue && !out.empty()) {
        if (error) *error = "CSV data ends with a comma";
        return false;
    }
    return true;
}

}  // namespace tmx
}  // namespace engine
