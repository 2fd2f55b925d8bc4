// Decoding of texture files from bytes: PNG only (through SDL2_image) and the ".pvr.ccz" form (a zlib
// stream of a PVR v3 texture behind a 16-byte "CCZ!" header). Pure functions, safe to fuzz.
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

// Writes a ".pvr.ccz" file of the given pixels (tests and tools make fixtures with it).
std::vector<uint8_t> encodePvrCcz(const ImageRGBA& image);

}  // namespace engine
