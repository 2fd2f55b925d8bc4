// The bytes a sheet texture can hold: content sniffing between ".pvr.ccz", PVR and PNG, the PNG
// signature and header checks, and SDL_image's PNG decoder behind them. Any other picture format
// must be refused before a decoder sees it.
#include <engine/ImageDecoder.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ImageRGBA image;
    std::string error;
    const bool decoded = engine::decodeImage(data, size, image, &error);
    if (!decoded) {
        if (error.empty() || !image.pixels.empty()) __builtin_trap();  // a refusal says why and keeps nothing
        return 0;
    }
    const uint64_t bytes = uint64_t(image.width) * uint64_t(image.height) * 4;
    if (image.width < 1 || image.height < 1 || image.width > engine::MAX_TEXTURE_SIDE ||
        image.height > engine::MAX_TEXTURE_SIDE || bytes > engine::MAX_DECODED_IMAGE_BYTES ||
        image.pixels.size() != bytes)
        __builtin_trap();
    return 0;
}
