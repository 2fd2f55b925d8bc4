#include "audio/EffectDecoder.h"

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
    static const int BITRATES[2][3][16] = {// kbit/s: [MPEG-1, MPEG-2/2.5][layer I, II, III][index]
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
        const size_t length =
            layer == 1 ? size_t((12 * bitrate / rate + padding) * 4) : size_t(samples / 8 * bitrate / rate + padding);
        seconds += double(samples) / rate;
        at += std::max<size_t>(length, 4);
    }
    return seconds;
}

// Most seconds the Ogg Vorbis stream in the data can decode to, found from its pages rather than
// from the length the stream announces: a Vorbis packet yields at most half its long block size
// of samples, so the packets counted and the identification header's block size and rate bound
// what the decoder produces. -1 when the data is not one plain Vorbis stream.
double oggVorbisSecondsBound(const std::vector<uint8_t>& bytes) {
    constexpr size_t PAGE_HEADER = 27;
    size_t at = 0;
    size_t packets = 0;
    bool first = true;
    const uint8_t* ident = nullptr;
    while (at + PAGE_HEADER <= bytes.size()) {
        const uint8_t* page = bytes.data() + at;
        if (std::memcmp(page, "OggS", 4) != 0) return -1;
        const bool beginsStream = (page[5] & 2) != 0;
        if (beginsStream != first) return -1;  // a chained or multiplexed stream
        const size_t segments = page[26];
        if (at + PAGE_HEADER + segments > bytes.size()) return -1;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            const uint8_t lacing = page[PAGE_HEADER + i];
            body += lacing;
            if (lacing < 255) ++packets;
        }
        const size_t data = at + PAGE_HEADER + segments;
        if (data + body > bytes.size()) return -1;
        if (first) {
            if (body < 30 || bytes[data] != 1 || std::memcmp(bytes.data() + data + 1, "vorbis", 6) != 0) return -1;
            ident = bytes.data() + data;
            first = false;
        }
        at = data + body;
    }
    if (!ident) return -1;
    const uint32_t rate =
        uint32_t(ident[12]) | uint32_t(ident[13]) << 8 | uint32_t(ident[14]) << 16 | uint32_t(ident[15]) << 24;
    const int longBlockExponent = ident[28] >> 4;
    if (rate == 0 || longBlockExponent < 6 || longBlockExponent > 13) return -1;
    const size_t audioPackets = packets > 3 ? packets - 3 : 0;  // identification, comment, set-up
    return double(audioPackets) * double(size_t(1) << (longBlockExponent - 1)) / rate;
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
    // decoders read, MP3's frames are counted here and Ogg Vorbis is bounded by its packets. Others (FLAC's stream
    // header, for one) may announce a length their data does not keep to, so they are not decoded whole.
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
    } else if (type == MUS_OGG) {
        // The announced length comes from the last page's sample position, which a file can set
        // to anything; the pages themselves bound what Mix_LoadWAV decodes.
        const double bound = oggVorbisSecondsBound(bytes);
        length = bound < 0 ? -1 : std::max(length, bound);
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
