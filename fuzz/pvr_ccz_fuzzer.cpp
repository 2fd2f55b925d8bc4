// ".pvr.ccz" textures: the CCZ header, the capped zlib stream and the PVR v3 header and pixels
// behind it. The same bytes also go to the PVR decoder directly, since mutations rarely get a
// valid zlib checksum through to it.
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
    fuzzsupport::checkDecodedImage(engine::decodePvrCcz(data, size, image, &error), image, error);
    error.clear();
    fuzzsupport::checkDecodedImage(engine::decodePvrV3(data, size, image, &error), image, error);
    return 0;
}
