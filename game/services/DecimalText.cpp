/*
 * Reads numbers in two steps: numberLength measures how much of the text is plain decimal
 * notation, and only that slice goes to the engine's scanner, so what counts as a number is
 * decided here. toInteger and toNumber also demand that nothing but white space follows, and turn
 * a failure into the fallback.
 */
#include "services/DecimalText.h"

#include <engine/NumberText.h>

#include <cmath>
#include <cstdlib>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipSpaces(const std::string& text, size_t at) {
    while (at < text.size() && isSpace(text[at])) ++at;
    return at;
}

// Length of the decimal number starting at `at`, or 0 when none starts there.
size_t numberLength(const std::string& text, size_t at, bool allowFraction) {
    size_t i = at;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    // The point counts only with a digit on at least one side: "5." and ".5" both have length 2,
    // while a lone "." gives 0.
    if (allowFraction && i < text.size() && text[i] == '.') {
        size_t j = i + 1;
        size_t fraction = 0;
        while (j < text.size() && isDigit(text[j])) ++j, ++fraction;
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0) return 0;
    if (allowFraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t exponent = 0;
        while (j < text.size() && isDigit(text[j])) ++j, ++exponent;
        // An exponent without digits is left out, so "12e" has length 2 and reads as 12.
        if (exponent > 0) i = j;
    }
    return i - at;
}

}  // namespace

bool DecimalText::readLeadingNumber(const std::string& text, double& out) {
    const size_t at = skipSpaces(text, 0);
    const size_t length = numberLength(text, at, true);
    if (length == 0) return false;
    double value = 0.0;
    engine::scanReal(std::string_view(text).substr(at, length), value);
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

bool DecimalText::readLeadingInteger(const std::string& text, int32_t& out) {
    const size_t at = skipSpaces(text, 0);
    const size_t length = numberLength(text, at, false);
    if (length == 0) return false;
    // More than ten digits cannot fit in 32 bits; refuse them before reading.
    if (length > 11) return false;
    // At most 11 characters arrive here, which 64 bits hold with room to spare, so the range test
    // sees the true value: 2147483648 is read whole and then refused.
    int64_t value = 0;
    engine::scanInteger(std::string_view(text).substr(at, length), value);
    if (value < INT32_MIN || value > INT32_MAX) return false;
    out = static_cast<int32_t>(value);
    return true;
}

int32_t DecimalText::toInteger(const std::string& text, int32_t fallback) {
    const size_t at = skipSpaces(text, 0);
    const size_t length = numberLength(text, at, false);
    int32_t value = 0;
    // " 42 " passes because the spaces after the two digits reach the end of the text; "42px" and
    // "3.5" stop short of it and give the fallback.
    if (length == 0 || skipSpaces(text, at + length) != text.size() || !readLeadingInteger(text, value))
        return fallback;
    return value;
}

double DecimalText::toNumber(const std::string& text, double fallback) {
    const size_t at = skipSpaces(text, 0);
    const size_t length = numberLength(text, at, true);
    double value = 0.0;
    if (length == 0 || skipSpaces(text, at + length) != text.size() || !readLeadingNumber(text, value)) return fallback;
    return value;
}
