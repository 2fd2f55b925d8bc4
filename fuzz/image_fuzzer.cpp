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
    fuzzsupport::checkDecodedImage(engine::decodeImage(data, size, image, &error), image, error);
    return 0;
}
