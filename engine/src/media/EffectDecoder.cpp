#include "EffectDecoder.h"

#include <engine/FileUtils.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace engine {
namespace {

Mix_Chunk* fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return nullptr;
}

std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

}  // namespace

Mix_Chunk* decodeEffect(const std::string& fullPath, std::string* error) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return fail(error, "the audio device is not open");
    const double bytesPerSecond = double(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    const double limit = std::min(MAX_EFFECT_SECONDS, double(MAX_EFFECT_BYTES) / std::max(bytesPerSecond, 1.0));

    // No compressed effect within the caps comes near this size; a larger file is refused unread.
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!FileUtils::readFileAtPath(fullPath, bytes, &readError, MAX_EFFECT_BYTES)) return fail(error, readError);
    if (bytes.empty()) return fail(error, "the file is empty");

    // Mix_LoadWAV decodes the whole file before anyone can see its length (an hour of silence
    // compresses to a few megabytes), so the streaming decoder tells the length first.
    Mix_Music* probe = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!probe) return fail(error, std::string("not a sound: ") + Mix_GetError());
    const double length = Mix_MusicDuration(probe);
    Mix_FreeMusic(probe);
    if (length < 0) return fail(error, "its length cannot be told, so it is not decoded whole");
    if (length > limit)
        return fail(error, "an effect of " + seconds(length) + " is longer than the " + seconds(limit) +
                               " limit for effects (" + std::to_string(MAX_EFFECT_BYTES >> 20) + " MiB decoded)");

    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!chunk) return fail(error, std::string("not a sound: ") + Mix_GetError());
    if (chunk->alen > MAX_EFFECT_BYTES) {
        // A length header that lied: the samples are here, but they are not kept.
        Mix_FreeChunk(chunk);
        return fail(error, "decodes to more than " + std::to_string(MAX_EFFECT_BYTES >> 20) + " MiB");
    }
    return chunk;
}

}  // namespace engine
