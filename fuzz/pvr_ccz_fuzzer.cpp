// ".pvr.ccz" textures: the CCZ header, the capped zlib stream and the PVR v3 header and pixels
// behind it. The same bytes also go to the PVR decoder directly, since mutations rarely get a
// valid zlib checksum through to it.
#include <engine/ImageDecoder.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void checkDecoded(bool decoded, const engine::ImageRGBA& image, const std::string& error) {
    if (!decoded) {
        if (error.empty() || !image.pixels.empty()) __builtin_trap();  // a refusal says why and keeps nothing
        return;
    }
    if (image.width < 1 || image.height < 1 || image.width > engine::MAX_TEXTURE_SIDE ||
        image.height > engine::MAX_TEXTURE_SIDE ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ImageRGBA image;
    std::string error;
    checkDecoded(engine::decodePvrCcz(data, size, image, &error), image, error);
    error.clear();
    checkDecoded(engine::decodePvrV3(data, size, image, &error), image, error);
    return 0;
}
