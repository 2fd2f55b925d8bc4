#include "nodes/TMXDataDecoder.h"

namespace engine {
namespace tmx {

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool parseCsvGids(const char* text, size_t maxCount, std::vector<uint32_t>& out, std::string* error) {
    // maxCount is the layer's tile count, which the caller has bounded already. The numbers are
    // written through a pointer into room made up front; `out` is cut to what was read on return.
    out.resize(maxCount);
    uint32_t* const first = out.data();
    uint32_t* const limit = first + maxCount;
    uint32_t* next = first;
    auto finish = [&](const char* reason) {
        out.resize(static_cast<size_t>(next - first));
        if (reason && error) *error = reason;
        return reason == nullptr;
    };
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    bool expectValue = true;  // a comma was just read (or nothing yet)
    while (true) {
        const unsigned c = *p;
        if (c - '0' < 10u) {
            if (!expectValue) return finish("CSV data holds something that is not a tile number");
            uint64_t value = c - '0';
            unsigned digit;
            while ((digit = static_cast<unsigned>(*++p) - '0') < 10u) {
                value = value * 10 + digit;
                if (value > 0xFFFFFFFFull) return finish("CSV data holds a tile number over 32 bits");
            }
            if (next == limit) return finish("CSV data holds more tiles than the layer");
            *next++ = static_cast<uint32_t>(value);
            // Nearly every number is followed by its comma: take it here rather than go round.
            if (*p == ',') {
                ++p;
            } else {
                expectValue = false;
            }
        } else if (c == ',') {
            if (expectValue) return finish("CSV data has an empty value");
            expectValue = true;
            ++p;
        } else if (isSpace(static_cast<unsigned char>(c))) {
            ++p;
        } else if (c == 0) {
            break;
        } else {
            return finish("CSV data holds something that is not a tile number");
        }
    }
    if (expectValue && next != first) return finish("CSV data ends with a comma");
    return finish(nullptr);
}

}  // namespace tmx
}  // namespace engine
