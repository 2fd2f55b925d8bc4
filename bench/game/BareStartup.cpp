// The floor for the program's start-up: a bare SDL program doing what the headless program must
// do before its first title frame is drawn, and nothing else. It starts SDL_ttf, makes the same
// off-screen software renderer (an RGB888 surface of 640 × 1136), reads, decodes and uploads each
// picture named on its command line (PNG through SDL_image; a ".pvr.ccz" inflated with zlib, its
// RGBA8888 pixels taken as they are), draws each once, presents and exits.
//
//   game_bare_startup PICTURE...
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 1136;
// Bytes before the zlib stream in a ".pvr.ccz" file, and the fixed part of the header at the front
// of the inflated data.
constexpr size_t CCZ_HEADER = 16;
constexpr size_t PVR_HEADER = 52;

// Reads a whole file, finding its size by seeking to the end. An empty file counts as a failure,
// as does a short read, so on success bytes holds at least one byte.
bool readFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    const bool ok = size > 0 && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return ok;
}

// The CCZ header stores its numbers high byte first: 00 01 00 00 gives 65,536.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// The PVR header is read low byte first: 80 02 00 00 gives 640.
uint32_t littleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// pitch is the length of one row in bytes. SDL copies the pixels, so the caller may free its
// buffer straight afterwards. The result is null if the texture can't be made.
SDL_Texture* uploadRgba(SDL_Renderer* renderer, int width, int height, const void* pixels, int pitch) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture) SDL_UpdateTexture(texture, nullptr, pixels, pitch);
    return texture;
}

SDL_Texture* loadCcz(SDL_Renderer* renderer, const std::vector<uint8_t>& bytes) {
    if (bytes.size() < CCZ_HEADER || std::memcmp(bytes.data(), "CCZ!", 4) != 0) return nullptr;
    // The inflated size stands in the last four bytes of the header. uncompress takes length as
    // the room available and changes it to the bytes really written, so the checks below use the
    // true size.
    uLongf length = bigEndian32(bytes.data() + 12);
    std::vector<uint8_t> pvr(length);
    if (uncompress(pvr.data(), &length, bytes.data() + CCZ_HEADER, static_cast<uLong>(bytes.size() - CCZ_HEADER)) !=
            Z_OK ||
        length < PVR_HEADER)
        return nullptr;
    const int height = static_cast<int>(littleEndian32(pvr.data() + 24));
    const int width = static_cast<int>(littleEndian32(pvr.data() + 28));
    // The value at byte 48 is the number of extra header bytes lying between the fixed header and
    // the first pixel.
    const size_t offset = PVR_HEADER + littleEndian32(pvr.data() + 48);
    // Only the first width × height × 4 bytes are used. A 640 × 1136 picture needs 2,908,160 bytes
    // after the offset, and data that ends sooner is refused.
    if (offset + static_cast<size_t>(width) * static_cast<size_t>(height) * 4 > length) return nullptr;
    return uploadRgba(renderer, width, height, pvr.data() + offset, width * 4);
}

SDL_Texture* loadPng(SDL_Renderer* renderer, const std::vector<uint8_t>& bytes) {
    // The stream reads directly from bytes without copying them, and the argument 1 makes
    // SDL_image close it, whether or not the decoding succeeds.
    SDL_Surface* surface = IMG_LoadTyped_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, "PNG");
    if (!surface) return nullptr;
    SDL_Texture* texture = nullptr;
    // A picture already in RGBA order is uploaded as decoded; others, such as palette or plain RGB
    // ones, are converted first. If the conversion fails, texture stays null, and the decoded
    // surface is still freed below.
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) {
        texture = uploadRgba(renderer, surface->w, surface->h, surface->pixels, surface->pitch);
    } else if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
        texture = uploadRgba(renderer, rgba->w, rgba->h, rgba->pixels, rgba->pitch);
        SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(surface);
    return texture;
}

}  // namespace

// The software renderer draws into a plain surface, so no window is opened. A step that fails ends
// the program with 1, which keeps an incomplete start-up from passing as a measured one.
int main(int argc, char** argv) {
    if (TTF_Init() != 0) return 1;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, FRAME_WIDTH, FRAME_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!renderer) return 1;
    std::vector<SDL_Texture*> textures;
    for (int i = 1; i < argc; ++i) {
        std::vector<uint8_t> bytes;
        if (!readFile(argv[i], bytes)) return 1;
        const size_t length = std::strlen(argv[i]);
        // The suffix is eight characters long, and the name must be longer than that. Every other
        // name is treated as a PNG.
        const bool ccz = length > 8 && std::strcmp(argv[i] + length - 8, ".pvr.ccz") == 0;
        SDL_Texture* texture = ccz ? loadCcz(renderer, bytes) : loadPng(renderer, bytes);
        if (!texture) {
            std::fprintf(stderr, "bare start-up: %s: cannot load\n", argv[i]);
            return 1;
        }
        textures.push_back(texture);
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // Without rectangles each picture is stretched over the whole frame, in command-line order, so
    // later ones are drawn over earlier ones.
    for (SDL_Texture* texture : textures) SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    // SDL may hold draw calls back in a queue; presenting makes it carry them out.
    SDL_RenderPresent(renderer);
    // Textures belong to the renderer and the renderer draws into target, so they are released in
    // that order.
    for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
