/*
 * Turns PNG, PVR v3 and CCZ-wrapped PVR bytes into straight-alpha RGBA rows, and packs an RGBA
 * image back into the CCZ form. Decoding takes two steps: an open call checks the headers and
 * records the size and where the data lies, then readRows writes the pixels into the caller's
 * buffer, once per open. PNG and plain PVR data is borrowed, not copied, so it must stay alive and
 * unchanged until readRows returns; for CCZ the reader keeps the inflated bytes itself. The decode
 * functions near the end run both steps on a local reader. Failures return false and put a reason
 * in the optional error string.
 */
#include <engine/ImageDecoder.h>

#include "base/Inflate.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// Magic (4 bytes), compression type (2), version (2), reserved (4) and inflated length (4), with
// the numbers big-endian, unlike the little-endian PVR header that follows once inflated.
constexpr size_t CCZ_HEADER_SIZE = 16;
// Thirteen 32-bit words; encodePvrCcz writes them in order and openPvrV3 reads them by byte
// offset, so the two must change together.
constexpr size_t PVR3_HEADER_SIZE = 52;
constexpr uint32_t PVR3_VERSION = 0x03525650;  // "PVR\3" read little-endian
constexpr uint16_t CCZ_COMPRESSION_ZLIB = 0;
constexpr uint32_t PVR3_FLAG_PREMULTIPLIED = 0x02;
constexpr uint32_t PVR3_CHANNEL_UNSIGNED_BYTE_NORM = 0;
constexpr uint32_t PVR3_CHANNEL_UNSIGNED_BYTE = 2;
// Pixel format as channel names 'r','g','b','a' and bit counts 8,8,8,8, little-endian.
constexpr uint64_t PVR3_FORMAT_RGBA8888 = 0x0808080861626772ull;

// Gives back false so that a check can report and leave in one return statement. With a null error
// the reason is dropped.
bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// Building the value byte by byte works at any alignment and on any host byte order. The widening
// comes before the shift because a byte of 0x80 or more, promoted to int, would overflow when
// shifted by 24.
uint32_t readBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t readBigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t readLittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Appends the highest byte first: 0x01020304 becomes 01 02 03 04.
void writeBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
// Appends the lowest byte first: 0x01020304 becomes 04 03 02 01.
void writeLittleEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift <= 24; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Zero sides are refused too, so the code after an open can count on at least one row of one
// pixel.
bool checkSide(uint64_t width, uint64_t height, std::string* error) {
    if (width == 0 || height == 0 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE)
        return fail(error, "image size " + std::to_string(width) + " x " + std::to_string(height) + " is outside 1.." +
                               std::to_string(MAX_TEXTURE_SIDE));
    return true;
}

// Side limits, then the decoded size (RGBA), both before anything of that size is allocated.
bool checkPixels(uint64_t width, uint64_t height, std::string* error) {
    if (!checkSide(width, height, error)) return false;
    // The side check has to come first: two raw 32-bit sides times 4 can exceed 64 bits, and a
    // wrapped product could slip under this limit.
    if (width * height * 4 > MAX_DECODED_IMAGE_BYTES)
        return fail(error, "image of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels decodes to more than " + std::to_string(MAX_DECODED_IMAGE_BYTES >> 20) +
                               " MiB");
    return true;
}

// Straight alpha is what the renderer blends with.
void unpremultiply(uint8_t* rgba, size_t bytes) {
    // Works in place on whole pixels; a tail shorter than 4 bytes is left alone.
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        unsigned a = rgba[i + 3];
        // Zero alpha would divide by zero and has no colour to recover; at 255 the colour is
        // already straight.
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to the nearest value: a stored 64 at alpha 128 gives (16320 +
            // 64) / 128 = 128.
            unsigned v = (rgba[i + c] * 255u + a / 2) / a;
            // A colour larger than its alpha is possible in bad data: 200 at alpha 100 gives 510,
            // which would wrap in a byte, so it is capped at 255.
            rgba[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

bool isPng(const uint8_t* data, size_t size) {
    static const uint8_t MAGIC[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= 8 && std::memcmp(data, MAGIC, 8) == 0;
}

// SDL_image's PNG reader ignores short reads, so libpng, given a file that ends inside or
// before its chunks, re-reads the last bytes for ever. Every chunk must therefore lie wholly in
// the data, up to an IEND chunk; then no read goes past the end.
bool checkPngChunks(const uint8_t* data, size_t size, std::string* error) {
    constexpr uint32_t MAX_CHUNK_LENGTH = 0x7fffffff;  // the PNG format's own limit
    // Starts after the signature. The caller has made sure of at least 33 bytes, and each step
    // skips a chunk that was found to fit, so at never passes size and size - at cannot wrap.
    size_t at = 8;
    while (true) {
        // A chunk has 12 bytes besides its data: length, type and checksum, 4 each.
        if (size - at < 12) return fail(error, "PNG is truncated: it ends inside a chunk, before IEND");
        const uint32_t length = readBigEndian32(data + at);
        if (length > MAX_CHUNK_LENGTH) return fail(error, "PNG chunk length " + std::to_string(length) + " is invalid");
        // Subtracting from what is left, instead of adding to at, avoids overflow where size_t has
        // 32 bits.
        if (size - at - 12 < length) return fail(error, "PNG is truncated: it ends inside a chunk, before IEND");
        // Bytes after IEND are not looked at, so trailing data does not make a file fail.
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        // Even an empty chunk moves on by 12 bytes, so the loop ends. An IHDR of 13 bytes moves at
        // from 8 to 33.
        at += 12 + size_t(length);
    }
}

}  // namespace

namespace {

// Read position over borrowed memory. It must outlive the libpng calls, which reach it through the
// io pointer.
struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// png_error does not return: it jumps out through onPngError, so a short read never gets to the
// copy.
void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->size - source->at < count) png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

// The 160 has to match the message array in readPngRgba8; longer texts are cut. libpng needs this
// handler not to return, hence the jump back to setjmp.
void onPngError(png_structp png, png_const_charp message) {
    std::snprintf(static_cast<char*>(png_get_error_ptr(png)), 160, "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints to stderr; decoding goes on after a warning.
void onPngWarning(png_structp, png_const_charp) {}

// An 8-bit RGBA PNG needs no conversion, so libpng writes its rows where they are wanted; the
// steps are SDL_image's for such a file (interlace handling, the end chunks read), so the pixels
// and the files refused are the same. Only trivially destructible locals live across setjmp.
bool readPngRgba8(const uint8_t* data, size_t size, int width, int height, png_bytep* rowPointers, std::string* error) {
    char message[160] = "";
    // The message array is passed as the error pointer, which is where onPngError writes its text.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, onPngError, onPngWarning);
    if (!png) return fail(error, "cannot start libpng");
    png_infop info = png_create_info_struct(png);
    PngSource source{data, size, 0};
    // setjmp yields 0 when first called and 1 when onPngError jumps back, so this one branch
    // cleans up after an error in any libpng call below. A null info skips setjmp.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return fail(error, std::string("cannot decode the image: ") + message);
    }
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    // The caller's rows were sized from the header openPng parsed. If libpng saw a larger image or
    // another pixel layout, it would write past them.
    if (png_get_image_width(png, info) != static_cast<png_uint_32>(width) ||
        png_get_image_height(png, info) != static_cast<png_uint_32>(height) || png_get_bit_depth(png, info) != 8 ||
        png_get_color_type(png, info) != PNG_COLOR_TYPE_RGBA)
        png_error(png, "the header changed while reading");
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Makes all the passes of an interlaced image itself, so the pass count from
    // png_set_interlace_handling is not needed.
    png_read_image(png, rowPointers);
    // An error here still fails the call although the pixels are already written, so after a
    // failure the caller must not use the rows.
    png_read_end(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

// Chooses by the first four bytes. Anything unrecognised, including null or very short data, goes
// to openPng, which supplies the error message.
bool ImageReader::open(const uint8_t* data, size_t size, std::string* error) {
    if (data && size >= 4 && std::memcmp(data, "CCZ!", 4) == 0) return openPvrCcz(data, size, error);
    if (data && size >= 4 && readLittleEndian32(data) == PVR3_VERSION) return openPvrV3(data, size, error);
    return openPng(data, size, error);
}

// Starts from a fresh reader, so nothing of an earlier open is left over, and sets the fields
// after the last check has passed.
bool ImageReader::openPvrV3(const uint8_t* data, size_t size, std::string* error) {
    *this = ImageReader();
    if (!data || size < PVR3_HEADER_SIZE) return fail(error, "PVR header is truncated");
    if (readLittleEndian32(data) != PVR3_VERSION) return fail(error, "not a PVR v3 texture");
    uint32_t flags = readLittleEndian32(data + 4);
    // The low word names the channels and the high word holds their bit counts.
    uint64_t format = uint64_t(readLittleEndian32(data + 8)) | (uint64_t(readLittleEndian32(data + 12)) << 32);
    uint32_t channelType = readLittleEndian32(data + 20);
    uint32_t height = readLittleEndian32(data + 24);
    uint32_t width = readLittleEndian32(data + 28);
    uint32_t depth = readLittleEndian32(data + 32);
    uint32_t metadataSize = readLittleEndian32(data + 48);
    if (format != PVR3_FORMAT_RGBA8888) return fail(error, "PVR pixel format is not RGBA8888");
    if (channelType != PVR3_CHANNEL_UNSIGNED_BYTE_NORM && channelType != PVR3_CHANNEL_UNSIGNED_BYTE)
        return fail(error, "PVR channel type " + std::to_string(channelType) + " is not unsigned bytes");
    // A depth of 0 is let through and treated like 1.
    if (depth > 1) return fail(error, "PVR is a volume texture");
    if (!checkPixels(width, height, error)) return false;
    // Only the first surface, face and mip level is used; it comes first in the data.
    uint64_t pixelBytes = uint64_t(width) * height * 4;
    // Summed in 64 bits, since the metadata size alone can be close to 4 GiB. A 2 x 2 texture
    // without metadata needs 52 + 16 = 68 bytes; extra bytes after that are allowed and ignored.
    uint64_t needed = PVR3_HEADER_SIZE + uint64_t(metadataSize) + pixelBytes;
    if (needed > size)
        return fail(error, "PVR data is truncated: " + std::to_string(size) + " bytes, need " + std::to_string(needed));
    kind_ = Kind::Pvr;
    data_ = data + PVR3_HEADER_SIZE + metadataSize;
    size_ = static_cast<size_t>(pixelBytes);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    // Just noted here: the source bytes are const, so readRows converts the copied rows.
    premultiplied_ = (flags & PVR3_FLAG_PREMULTIPLIED) != 0;
    return true;
}

bool ImageReader::openPvrCcz(const uint8_t* data, size_t size, std::string* error) {
    *this = ImageReader();
    if (!data || size < CCZ_HEADER_SIZE) return fail(error, "CCZ header is truncated");
    if (std::memcmp(data, "CCZ!", 4) != 0) return fail(error, "no \"CCZ!\" magic");
    uint16_t compression = readBigEndian16(data + 4);
    // The inflated size according to the header. It is checked from both sides before inflateExact
    // is asked for that many bytes.
    uint32_t length = readBigEndian32(data + 12);
    if (compression != CCZ_COMPRESSION_ZLIB)
        return fail(error, "CCZ compression type " + std::to_string(compression) + " is not zlib (0)");
    if (length < PVR3_HEADER_SIZE) return fail(error, "CCZ length " + std::to_string(length) + " is too small");
    // The limit covers the PVR header and metadata as well as the pixels, so it is slightly
    // tighter here than for a plain PVR.
    if (length > MAX_DECODED_IMAGE_BYTES)
        return fail(error, "CCZ length " + std::to_string(length) + " is over the " +
                               std::to_string(MAX_DECODED_IMAGE_BYTES) + "-byte limit");
    std::vector<uint8_t> pvr;
    std::string inflateError;
    if (!inflateExact(data + CCZ_HEADER_SIZE, size - CCZ_HEADER_SIZE, length, pvr, &inflateError))
        return fail(error, "CCZ: " + inflateError);
    // openPvrV3 resets the whole reader, so the buffer can be stored only after it has run;
    // storing it earlier would lose the pixels data_ points to.
    if (!openPvrV3(pvr.data(), pvr.size(), error)) return false;
    inflated_ = std::move(pvr);  // the pixels stay where openPvrV3 found them: a moved vector keeps its buffer
    return true;
}

bool ImageReader::openPng(const uint8_t* data, size_t size, std::string* error) {
    *this = ImageReader();
    if (!data || size == 0) return fail(error, "empty file");
    // readRows hands the size to SDL as an int.
    if (size > static_cast<size_t>(INT32_MAX)) return fail(error, "file is too large");
    // SDL_image would pick a decoder by content (SVG, XCF, GIF, BMP...) and allocate whatever
    // size that format's header claims. Only a PNG whose header size passes our limits gets past.
    if (!isPng(data, size)) return fail(error, "not a PNG (no PNG signature)");
    // 33 bytes are the signature (8) and a complete IHDR chunk (12 + 13). This makes the fixed
    // offsets below readable: width at 16, height at 20, bit depth at 24, colour type at 25.
    if (size < 33 || readBigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return fail(error, "PNG header is truncated or does not start with IHDR");
    if (!checkPixels(readBigEndian32(data + 16), readBigEndian32(data + 20), error)) return false;
    if (!checkPngChunks(data, size, error)) return false;
    kind_ = Kind::Png;
    data_ = data;
    size_ = size;
    width_ = static_cast<int>(readBigEndian32(data + 16));
    height_ = static_cast<int>(readBigEndian32(data + 20));
    // Decides how readRows decodes: straight through libpng if true, otherwise through SDL_image
    // and a conversion.
    pngRgba8_ = data[24] == 8 && data[25] == PNG_COLOR_TYPE_RGBA;
    return true;
}

// Writes height_ rows of width_ * 4 bytes, each starting pitch bytes after the one before. A
// larger pitch is fine, and the gap between rows is not touched.
bool ImageReader::readRows(uint8_t* rows, size_t pitch, std::string* error) {
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    const Kind kind = kind_;
    // Cleared before anything can fail, so an open serves one call, successful or not; a second
    // call reports that no image is opened.
    kind_ = Kind::None;
    if (kind == Kind::None || !rows || pitch < rowBytes) return fail(error, "no image opened to read");
    if (kind == Kind::Pvr) {
        for (int y = 0; y < height_; ++y) {
            uint8_t* row = rows + pitch * static_cast<size_t>(y);
            std::memcpy(row, data_ + rowBytes * static_cast<size_t>(y), rowBytes);
            if (premultiplied_) unpremultiply(row, rowBytes);
        }
        return true;
    }
    if (pngRgba8_) {
        // The vector lives in this frame because a longjmp inside readPngRgba8 would skip its
        // destructor there.
        std::vector<png_bytep> rowPointers(static_cast<size_t>(height_));
        for (int y = 0; y < height_; ++y) rowPointers[static_cast<size_t>(y)] = rows + pitch * static_cast<size_t>(y);
        return readPngRgba8(data_, size_, width_, height_, rowPointers.data(), error);
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data_, static_cast<int>(size_));
    if (!stream) return fail(error, std::string("SDL_RWFromConstMem: ") + SDL_GetError());
    // The 1 makes SDL_image close the stream on failure as well as success, so it must not be
    // closed here.
    SDL_Surface* loaded = IMG_LoadTyped_RW(stream, 1, "PNG");
    if (!loaded) return fail(error, std::string("cannot decode the image: ") + IMG_GetError());
    // The copy below uses the header's size for both source and destination, so a surface of
    // another size would be read out of bounds.
    if (loaded->w != width_ || loaded->h != height_) {
        SDL_FreeSurface(loaded);
        return fail(error, "cannot decode the image: its size differs from its header's");
    }
    SDL_Surface* rgba = loaded;
    // RGBA32 means the bytes r, g, b, a in memory order on any host, which is the layout the rows
    // need.
    if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        // The conversion makes a new surface, so the loaded one is released whether or not it
        // worked.
        SDL_FreeSurface(loaded);
        if (!rgba) return fail(error, std::string("SDL_ConvertSurfaceFormat: ") + SDL_GetError());
    }
    if (SDL_LockSurface(rgba) != 0) {
        std::string reason = std::string("SDL_LockSurface: ") + SDL_GetError();
        SDL_FreeSurface(rgba);
        return fail(error, reason);
    }
    const uint8_t* source = static_cast<const uint8_t*>(rgba->pixels);
    // SDL may pad its rows, so source and destination each advance by their own pitch.
    for (int y = 0; y < height_; ++y)
        std::memcpy(rows + pitch * static_cast<size_t>(y),
                    source + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y), rowBytes);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

namespace {

// Takes the result of the open call as opened, so each decode function stays a single expression.
// Since out is cleared first and filled last, a failure leaves an empty image, not half-decoded
// pixels.
bool readWhole(ImageReader& reader, bool opened, ImageRGBA& out, std::string* error) {
    out = ImageRGBA();
    if (!opened) return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(reader.getWidth()) * static_cast<size_t>(reader.getHeight()) * 4);
    if (!reader.readRows(pixels.data(), static_cast<size_t>(reader.getWidth()) * 4, error)) return false;
    out.width = reader.getWidth();
    out.height = reader.getHeight();
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace

// This function and the next two accept just their own format, while decodeImage goes by content.
bool decodePvrV3(const uint8_t* data, size_t size, ImageRGBA& out, std::string* error) {
    ImageReader reader;
    return readWhole(reader, reader.openPvrV3(data, size, error), out, error);
}

bool decodePvrCcz(const uint8_t* data, size_t size, ImageRGBA& out, std::string* error) {
    ImageReader reader;
    return readWhole(reader, reader.openPvrCcz(data, size, error), out, error);
}

bool decodePng(const uint8_t* data, size_t size, ImageRGBA& out, std::string* error) {
    ImageReader reader;
    return readWhole(reader, reader.openPng(data, size, error), out, error);
}

bool decodeImage(const uint8_t* data, size_t size, ImageRGBA& out, std::string* error) {
    ImageReader reader;
    return readWhole(reader, reader.open(data, size, error), out, error);
}

// Expects width * height * 4 bytes of straight-alpha pixels, because the header takes the sides
// and the data takes the vector as it is. Returns an empty vector if zlib fails.
std::vector<uint8_t> encodePvrCcz(const ImageRGBA& image) {
    std::vector<uint8_t> pvr;
    pvr.reserve(PVR3_HEADER_SIZE + image.pixels.size());
    writeLittleEndian32(pvr, PVR3_VERSION);
    writeLittleEndian32(pvr, 0);  // flags: straight alpha
    writeLittleEndian32(pvr, static_cast<uint32_t>(PVR3_FORMAT_RGBA8888));
    writeLittleEndian32(pvr, static_cast<uint32_t>(PVR3_FORMAT_RGBA8888 >> 32));
    writeLittleEndian32(pvr, 0);  // colour space: linear
    writeLittleEndian32(pvr, PVR3_CHANNEL_UNSIGNED_BYTE_NORM);
    writeLittleEndian32(pvr, static_cast<uint32_t>(image.height));
    writeLittleEndian32(pvr, static_cast<uint32_t>(image.width));
    for (uint32_t one : {1u, 1u, 1u, 1u}) writeLittleEndian32(pvr, one);  // depth, surfaces, faces, mips
    writeLittleEndian32(pvr, 0);                                          // metadata size
    pvr.insert(pvr.end(), image.pixels.begin(), image.pixels.end());

    // The worst-case size for this input, so compress2 cannot run out of room. It goes in as the
    // capacity and comes back as the real length, to which out is then cut.
    uLongf compressedSize = compressBound(static_cast<uLong>(pvr.size()));
    std::vector<uint8_t> out(CCZ_HEADER_SIZE + compressedSize);
    if (compress2(out.data() + CCZ_HEADER_SIZE, &compressedSize, pvr.data(), static_cast<uLong>(pvr.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(CCZ_HEADER_SIZE + compressedSize);
    std::vector<uint8_t> header;
    header.insert(header.end(), {'C', 'C', 'Z', '!', 0, 0, 0, 2});  // zlib, version 2
    writeBigEndian32(header, 0);                                    // reserved
    // The inflated length that openPvrCcz checks: 68 for a 2 x 2 image.
    writeBigEndian32(header, static_cast<uint32_t>(pvr.size()));
    std::copy(header.begin(), header.end(), out.begin());
    return out;
}

}  // namespace engine
