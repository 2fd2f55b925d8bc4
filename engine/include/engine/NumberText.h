// The one reader of numbers in outside input (maps, sheets, fonts, property lists, the store,
// scripts, typed text). It never follows the process locale: "." is always the decimal point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

struct NumberScan {
    size_t length = 0;        // characters read, leading spaces included; 0 when no number is there
    bool outOfRange = false;  // the number does not fit; the value is then saturated
    bool found() const { return length > 0; }
};

/// Reads a base-10 integer at the start of `text` the way strtoll does in the "C" locale
/// (leading spaces, an optional sign, digits). Out of range saturates to INT64_MIN / INT64_MAX;
/// `out` is left alone when no number is found.
NumberScan scanInteger(std::string_view text, int64_t& out);

/// Reads a decimal real at the start of `text` the way strtod does in the "C" locale, without its
/// hexadecimal forms: leading spaces, an optional sign, digits with an optional point and
/// exponent, or "inf", "infinity", "nan". Out of range gives ±infinity for a magnitude too large
/// and ±0 for one too small; `out` is left alone when no number is found.
NumberScan scanReal(std::string_view text, double& out);

}  // namespace engine
