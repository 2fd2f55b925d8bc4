#include <engine/NumberText.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace engine {
namespace {

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the number proper starts: past C-locale spaces and a '+', which from_chars does not take.
// Null when the '+' is followed by another sign (strtod reads nothing from "+-1").
const char* numberStart(const char* first, const char* last) {
    while (first != last && isCSpace(*first)) ++first;
    if (first != last && *first == '+') {
        ++first;
        if (first != last && (*first == '-' || *first == '+')) return nullptr;
    }
    return first;
}

// For a real that from_chars found out of range: whether its magnitude is too large (rather than
// too small), from the position of its first significant digit and its exponent.
bool magnitudeTooLarge(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    long long scale = 0;  // decimal exponent of the first significant digit, plus one
    bool significant = false;
    for (; p != last && isDigit(*p); ++p) {
        if (*p != '0') significant = true;
        if (significant) ++scale;
    }
    if (p != last && *p == '.') {
        for (++p; p != last && isDigit(*p); ++p) {
            if (significant) continue;
            if (*p != '0')
                significant = true;
            else
                --scale;
        }
    }
    long long exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+')) ++p;
        for (; p != last && isDigit(*p); ++p) {
            if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
        }
        if (negative) exponent = -exponent;
    }
    return scale + exponent > 0;
}

// Reads past the spaces and the '+' that strtod and strtoll allow with `read` (a from_chars
// call); a number out of range takes the value `saturated` gives for its text.
template <typename T, typename Read, typename Saturated>
NumberScan scanNumber(std::string_view text, T& out, Read read, Saturated saturated) {
    const char* first = text.data();
    const char* last = first + text.size();
    NumberScan scan;
    const char* start = numberStart(first, last);
    if (!start) return scan;
    T value{};
    const std::from_chars_result result = read(start, last, value);
    if (result.ec == std::errc::invalid_argument) return scan;
    scan.length = static_cast<size_t>(result.ptr - first);
    if (result.ec == std::errc::result_out_of_range) {
        scan.outOfRange = true;
        value = saturated(start, result.ptr);
    }
    out = value;
    return scan;
}

}  // namespace

NumberScan scanInteger(std::string_view text, int64_t& out) {
    return scanNumber(
        text, out,
        [](const char* first, const char* last, int64_t& value) { return std::from_chars(first, last, value, 10); },
        [](const char* start, const char*) {
            return *start == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        });
}

NumberScan scanReal(std::string_view text, double& out) {
    return scanNumber(
        text, out,
        [](const char* first, const char* last, double& value) {
            return std::from_chars(first, last, value, std::chars_format::general);
        },
        [](const char* start, const char* end) {
            const double magnitude = magnitudeTooLarge(start, end) ? std::numeric_limits<double>::infinity() : 0.0;
            return *start == '-' ? -magnitude : magnitude;
        });
}

}  // namespace engine
