#include "base/ZstdDecompress.h"

#include <zstd.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

// The decoder keeps a window this large at most, whatever a frame header asks for.
constexpr int MAX_WINDOW_LOG = 24;

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

struct ContextDeleter {
    void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
};

}  // namespace

bool decompressZstdCapped(const uint8_t* data, size_t size, uint64_t maxOutput, std::vector<uint8_t>& out,
                          std::string* error) {
    out.clear();
    if (!data || size == 0) return fail(error, "no compressed data");
    std::unique_ptr<ZSTD_DCtx, ContextDeleter> context(ZSTD_createDCtx());
    if (!context) return fail(error, "zstd cannot start decompressing");
    if (ZSTD_isError(ZSTD_DCtx_setParameter(context.get(), ZSTD_d_windowLogMax, MAX_WINDOW_LOG)))
        return fail(error, "zstd cannot limit its window");

    // The buffer grows as output arrives, up to the limit; one byte past it means too large.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(std::max<size_t>(size * 4, 4096), maxOutput)));
    uint8_t probe = 0;
    size_t produced = 0;
    ZSTD_inBuffer input{data, size, 0};
    size_t pending = 1;  // nonzero while a frame is unfinished
    while (input.pos < input.size || pending != 0) {
        const bool probing = produced == buffer.size() && buffer.size() >= maxOutput;
        if (!probing && produced == buffer.size())
            buffer.resize(
                static_cast<size_t>(std::min<uint64_t>(maxOutput, std::max<size_t>(buffer.size() * 2, 4096))));
        ZSTD_outBuffer output = probing ? ZSTD_outBuffer{&probe, 1, 0}
                                        : ZSTD_outBuffer{buffer.data() + produced, buffer.size() - produced, 0};
        const size_t consumedBefore = input.pos;
        pending = ZSTD_decompressStream(context.get(), &output, &input);
        if (ZSTD_isError(pending)) {
            out.clear();
            return fail(error, std::string("compressed data is corrupt: ") + ZSTD_getErrorName(pending));
        }
        if (probing && output.pos > 0)
            return fail(error, "decompresses to more than " + std::to_string(maxOutput) + " bytes");
        produced += output.pos;
        // An unfinished frame that neither reads nor writes any more has run out of input.
        if (pending != 0 && input.pos == consumedBefore && output.pos == 0) {
            out.clear();
            return fail(error, "compressed data is truncated");
        }
    }
    buffer.resize(produced);
    out = std::move(buffer);
    return true;
}

}  // namespace engine
