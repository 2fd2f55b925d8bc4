#include "base/Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace engine {
namespace {

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

constexpr uint64_t MAX_DEFLATE_RATIO = 1032;

enum class InflateResult { Done, Truncated, TooLarge, Corrupt };

// Runs inflate over `data`, growing `out` up to `limit` bytes.
InflateResult runInflate(z_stream& stream, const uint8_t* data, size_t size, uint64_t limit, std::vector<uint8_t>& out,
                         size_t initialReserve) {
    constexpr size_t CHUNK = 1u << 30;  // zlib counts in uInt
    out.assign(static_cast<size_t>(std::min<uint64_t>(std::max<size_t>(initialReserve, 1), limit)), 0);
    size_t produced = 0;
    size_t consumed = 0;
    uint8_t probe = 0;
    while (true) {
        if (stream.avail_in == 0 && consumed < size) {
            size_t take = std::min(CHUNK, size - consumed);
            stream.next_in = const_cast<Bytef*>(data + consumed);
            stream.avail_in = static_cast<uInt>(take);
            consumed += take;
        }
        bool probing = false;
        if (produced == out.size()) {
            if (out.size() >= limit) {
                // Full at the limit: the stream may still end here, but one more byte is too many.
                probing = true;
            } else {
                out.resize(static_cast<size_t>(std::min<uint64_t>(limit, std::max<uint64_t>(out.size() * 2, 4096))));
            }
        }
        size_t room = probing ? 1 : std::min(CHUNK, out.size() - produced);
        stream.next_out = probing ? &probe : out.data() + produced;
        stream.avail_out = static_cast<uInt>(room);
        int status = inflate(&stream, Z_NO_FLUSH);
        size_t written = room - stream.avail_out;
        if (probing && written > 0) return InflateResult::TooLarge;
        produced += written;
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) return InflateResult::Corrupt;
        // Room for output left and no input left: the stream stopped before its end.
        if (stream.avail_in == 0 && consumed == size && stream.avail_out != 0) return InflateResult::Truncated;
    }
    out.resize(produced);
    return InflateResult::Done;
}

bool inflateWith(int windowBits, const uint8_t* data, size_t size, uint64_t limit, std::vector<uint8_t>& out,
                 std::string* error, size_t initialReserve) {
    out.clear();
    if (!data || size == 0) return fail(error, "no compressed data");
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) return fail(error, "zlib cannot start inflating");
    InflateResult result = runInflate(stream, data, size, limit, out, initialReserve);
    std::string message = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    if (result == InflateResult::Done) return true;
    out.clear();
    if (result == InflateResult::TooLarge)
        return fail(error, "decompresses to more than " + std::to_string(limit) + " bytes");
    if (result == InflateResult::Truncated) return fail(error, "compressed data is truncated");
    return fail(error, "compressed data is corrupt" + (message.empty() ? std::string() : ": " + message));
}

}  // namespace

bool inflateCapped(const uint8_t* data, size_t size, uint64_t maxOutput, std::vector<uint8_t>& out,
                   std::string* error) {
    // 15 + 32: accept both zlib and gzip headers.
    return inflateWith(15 + 32, data, size, maxOutput, out, error, std::min<size_t>(size * 4, 1 << 20));
}

bool inflateExact(const uint8_t* data, size_t size, uint64_t expectedSize, std::vector<uint8_t>& out,
                  std::string* error) {
    // A header may claim any size: start with what this much deflate data can possibly produce
    // (deflate expands at most about 1032 to 1) and let the buffer grow from there.
    const uint64_t fillable = uint64_t(size) * MAX_DEFLATE_RATIO + 1024;
    const size_t initial = static_cast<size_t>(std::min<uint64_t>(expectedSize, fillable));
    if (!inflateWith(15, data, size, expectedSize, out, error, initial)) return false;
    if (out.size() != expectedSize) {
        std::string got = std::to_string(out.size());
        out.clear();
        return fail(error, "decompresses to " + got + " bytes, expected " + std::to_string(expectedSize));
    }
    return true;
}

}  // namespace engine
