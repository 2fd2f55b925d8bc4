// Decoding of texture files from bytes: PNG only (8-bit RGBA through libpng, the rest through
// SDL2_image) and the ".pvr.ccz" form (a zlib stream of a PVR v3 texture behind a 16-byte "CCZ!"
// header). Pure functions, safe to fuzz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Straight-alpha RGBA pixels, top row first, tightly packed.
struct ImageRGBA {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Largest texture side we accept and largest decoded image (RGBA bytes, and the decompressed
// ".pvr.ccz" payload), checked from the headers before allocating.
constexpr int MAX_TEXTURE_SIDE = 8192;
constexpr uint64_t MAX_DECODED_IMAGE_BYTES = 64ull * 1024 * 1024;

// Decodes a ".pvr.ccz" file. False with *error set on a bad header, a wrong compression type,
// a length over the cap, a truncated or oversized zlib stream, or a PVR that is not RGBA8888.
bool decodePvrCcz(const uint8_t* data, size_t size, ImageRGBA& out, std::string* error);
// Decodes an uncompressed PVR v3 texture with RGBA8888 pixels (mip level 0 only).
bool decodePvrV3(const uint8_t* data, size_t size, ImageRGBA& out, std::string* error);
// Decodes a PNG into RGBA. Anything without the PNG signature and an IHDR header within the
// limits is refused before decoding. False with *error set on failure.
bool decodePng(const uint8_t* data, size_t size, ImageRGBA& out, std::string* error);
// Picks the decoder from the content: "CCZ!" magic, PVR v3 magic, else PNG.
bool decodeImage(const uint8_t* data, size_t size, ImageRGBA& out, std::string* error);

// A texture file decoded in two steps: open() reads its size from the header, then readRows()
// writes its pixels (straight-alpha RGBA, top row first) into rows the caller owns, such as a
// texture's own memory, so that a large sheet is never held twice while it is decoded. The
// bytes given to open() must outlive the readRows() call. Errors are as for the functions above.
class ImageReader {
public:
    // By content, as decodeImage picks; or one format only.
    bool open(const uint8_t* data, size_t size, std::string* error);
    bool openPng(const uint8_t* data, size_t size, std::string* error);
    bool openPvrV3(const uint8_t* data, size_t size, std::string* error);
    bool openPvrCcz(const uint8_t* data, size_t size, std::string* error);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // Rows are `pitch` bytes apart (at least width × 4); once per open.
    bool readRows(uint8_t* rows, size_t pitch, std::string* error);

private:
    enum class Kind { None, Png, Pvr };
    Kind kind_ = Kind::None;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool pngRgba8_ = false;          // an 8-bit RGBA PNG, which decodes with no conversion
    bool premultiplied_ = false;     // PVR pixels to turn back into straight alpha
    std::vector<uint8_t> inflated_;  // a ".pvr.ccz" file's PVR
};

// Writes a ".pvr.ccz" file of the given pixels (tests and tools make fixtures with it).
std::vector<uint8_t> encodePvrCcz(const ImageRGBA& image);

}  // namespace engine
