// Reading decimal numbers out of text that comes from map files. Only plain decimal notation is
// accepted (no hexadecimal, no "inf" or "nan"), and every result is finite, so numbers from data
// can never turn into infinities, NaNs or out-of-range integers further on.
#pragma once

#include <cstdint>
#include <string>

class DecimalText {
public:
    // Reads the number at the start of `text` after leading white space: [+-] digits [. digits]
    // [e [+-] digits]; whatever follows it is ignored. False when no number starts there or it is
    // not finite.
    static bool readLeadingNumber(const std::string& text, double& out);
    // Reads the integer at the start of `text` after leading white space ([+-] digits, trailing
    // characters ignored); false when none starts there or it does not fit 32 bits.
    static bool readLeadingInteger(const std::string& text, int32_t& out);
    // The whole text (white space around it allowed) as a 32-bit decimal integer, or `fallback`.
    static int32_t toInteger(const std::string& text, int32_t fallback = 0);
    // The whole text (white space around it allowed) as a finite decimal number, or `fallback`.
    static double toNumber(const std::string& text, double fallback = 0.0);
};
