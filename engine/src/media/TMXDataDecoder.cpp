#include "media/TMXDataDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace engine {
namespace tmx {

namespace {

int base64Digit(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool decodeBase64(const char* text, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(length / 4 * 3);
    uint32_t quad = 0;
    int filled = 0;   // digits in the current quad
    int padding = 0;  // '=' seen; only whitespace may follow the padded quad
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (isSpace(c)) continue;
        if (c == '=') {
            // Padding completes a quad that already holds two or three digits.
            if (filled + padding < 2) return false;
            ++padding;
            if (filled + padding > 4) return false;
            continue;
        }
        if (padding > 0) return false;
        const int digit = base64Digit(c);
        if (digit < 0) return false;
        quad = (quad << 6) | static_cast<uint32_t>(digit);
        if (++filled == 4) {
            out.push_back(static_cast<uint8_t>(quad >> 16));
            out.push_back(static_cast<uint8_t>(quad >> 8));
            out.push_back(static_cast<uint8_t>(quad));
            quad = 0;
            filled = 0;
        }
    }
    if (padding > 0) {
        if (filled + padding != 4) return false;
        if (filled == 2) {
            out.push_back(static_cast<uint8_t>(quad >> 4));
        } else {  // filled == 3
            out.push_back(static_cast<uint8_t>(quad >> 10));
            out.push_back(static_cast<uint8_t>(quad >> 2));
        }
        return true;
    }
    // Unpadded input is accepted when the leftover digits still form whole bytes.
    if (filled == 1) return false;
    if (filled == 2) out.push_back(static_cast<uint8_t>(quad >> 4));
    if (filled == 3) {
        out.push_back(static_cast<uint8_t>(quad >> 10));
        out.push_back(static_cast<uint8_t>(quad >> 2));
    }
    return true;
}

bool inflateCapped(const uint8_t* data, size_t size, size_t maxOutput, std::vector<uint8_t>& out,
                   std::string* error) {
    out.clear();
    z_stream stream{};
    // 15 + 32: a zlib or a gzip header, whichever the stream starts with.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        if (error) *error = std::string("cannot start inflating: ") + (stream.msg ? stream.msg : "zlib error");
        return false;
    }
    // One byte beyond the cap tells "exactly full" from "would overflow".
    const size_t limit = maxOutput + 1;
    out.resize(std::min<size_t>(limit, std::max<size_t>(size * 4, 4096)));
    size_t produced = 0;
    size_t consumed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (produced == out.size()) {
            if (out.size() >= limit) break;
            out.resize(std::min<size_t>(limit, out.size() * 2));
        }
        const size_t inChunk = std::min<size_t>(size - consumed, UINT_MAX);
        const size_t outChunk = std::min<size_t>(out.size() - produced, UINT_MAX);
        stream.next_in = const_cast<Bytef*>(data + consumed);
        stream.avail_in = static_cast<uInt>(inChunk);
        stream.next_out = out.data() + produced;
        stream.avail_out = static_cast<uInt>(outChunk);
        status = inflate(&stream, Z_NO_FLUSH);
        consumed += inChunk - stream.avail_in;
        produced += outChunk - stream.avail_out;
        if (status == Z_STREAM_END) break;
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == size) {
            status = Z_DATA_ERROR;
            if (error) *error = "compressed data is truncated";
            break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
            if (error) *error = std::string("compressed data is corrupt: ") + (stream.msg ? stream.msg : "zlib error");
            break;
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        if (produced > maxOutput && error) {
            char text[96];
            std::snprintf(text, sizeof text, "compressed data inflates to more than %zu bytes", maxOutput);
            *error = text;
        } else if (status == Z_OK && error) {
            *error = "compressed data is truncated";
        }
        out.clear();
        return false;
    }
    if (produced > maxOutput) {
        char text[96];
        std::snprintf(text, sizeof text, "compressed data inflates to more than %zu bytes", maxOutput);
        if (error) *error = text;
        out.clear();
        return false;
    }
    out.resize(produced);
    return true;
}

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
        if (c < '0' || c > '9' || !expectValue) {
            if (error) *error = "CSV data holds something that is not a tile number";
            return false;
        }
        uint64_t value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<uint64_t>(*p - '0');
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
    if (expectValue && !out.empty()) {
        if (error) *error = "CSV data ends with a comma";
        return false;
    }
    return true;
}

}  // namespace tmx
}  // namespace engine
