// Decoding a sound effect whole, within a cap (private to the engine's sources).
#pragma once

#include <string>

struct Mix_Chunk;

namespace engine {

// Longest effect decoded, and most bytes its decoded samples may take; the smaller wins.
constexpr double MAX_EFFECT_SECONDS = 10.0;
constexpr size_t MAX_EFFECT_BYTES = 8u * 1024 * 1024;

// Reads the file through the checked reader (regular files only), tells its length without
// decoding it, and decodes it in the open device's format only when it fits both caps. Null with
// *error set otherwise. Needs an opened mixer.
Mix_Chunk* decodeEffect(const std::string& fullPath, std::string* error);

}  // namespace engine
