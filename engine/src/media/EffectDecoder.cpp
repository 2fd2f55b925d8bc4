#include "EffectDecoder.h"

#include <engine/FileUtils.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// Seconds of MPEG audio in the data, counted frame by frame as a decoder finds them (skipping
// an ID3v2 tag and resynchronising past anything that is not a frame), so that a Xing header
// announcing fewer frames than the file holds cannot hide its length. -1 when a frame's bit rate
// is "free" (its length is not in its header).
double mpegAudioSeconds(const std::vector<uint8_t>& bytes) {
    static const int BITRATES[2][3][16] = {  // kbit/s: [MPEG-1, MPEG-2/2.5][layer I, II, III][index]
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
    static const int RATES[3] = {44100, 48000, 32000};
    size_t at = 0;
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "ID3", 3) == 0) {
        const size_t tag = (size_t(bytes[6] & 0x7f) << 21) | (size_t(bytes[7] & 0x7f) << 14) |
                           (size_t(bytes[8] & 0x7f) << 7) | size_t(bytes[9] & 0x7f);
        at = 10 + tag + ((bytes[5] & 0x10) ? 10 : 0);
    }
    double seconds = 0;
    while (at + 4 <= bytes.size()) {
        const uint8_t* h = bytes.data() + at;
        const int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
        const int layer = 4 - ((h[1] >> 1) & 3);
        const int bitrateIndex = h[2] >> 4;
        const int rateIndex = (h[2] >> 2) & 3;
        if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0 || version == 1 || layer == 4 || bitrateIndex == 15 ||
            rateIndex == 3) {
            ++at;  // not a frame here: look for the next one, as a decoder does
            continue;
        }
        if (bitrateIndex == 0) return -1;
        const bool mpeg1 = version == 3;
        const int rate = RATES[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
        const int bitrate = BITRATES[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
        const int padding = (h[2] >> 1) & 1;
        const int samples = layer == 1 ? 384 : (layer == 3 && !mpeg1) ? 576 : 1152;
        const size_t length = layer == 1 ? size_t((12 * bitrate / rate + padding) * 4)
                                         : size_t(samples / 8 * bitrate / rate + padding);
        seconds += double(samples) / rate;
        at += std::max<size_t>(length, 4);
    }
    return seconds;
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
    // Formats whose decoded length the probe tells from the data: WAV's data chunk is what both
    // decoders read, MP3's frames are counted here. Others (FLAC's stream header, for one) may
    // announce a length their data does not keep to, so they are not decoded whole.
    const Mix_MusicType type = Mix_GetMusicType(probe);
    if (type != MUS_WAV && type != MUS_MP3 && type != MUS_OGG) {
        Mix_FreeMusic(probe);
        return fail(error, "effects are MP3, Ogg Vorbis or WAV files, not this format");
    }
    double length = Mix_MusicDuration(probe);
    if (type == MUS_MP3) {
        // The decoder may take the length from a Xing header, which can announce a few frames
        // of an hour; the frames themselves are what Mix_LoadWAV decodes.
        const double counted = mpegAudioSeconds(bytes);
        length = counted < 0 ? -1 : std::max(length, counted);
    }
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
