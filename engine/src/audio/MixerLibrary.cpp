// SDL2_mixer reached at run time. The library and the codec libraries it needs (a MIDI
// synthesiser with its sound-font and audio-server stack, tracker, FLAC, Opus and Vorbis
// decoders) map several MiB of pages into every process that links it. Only an open sound device
// uses them, so the library is loaded by the first call into it: headless runs, the tools and
// tests without sound never map any of it. The functions keep SDL_mixer's own names and
// signatures (checked against its header), so the audio code calls them as if linked.
#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

namespace {

constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";

void* mixerLibrary() {
    static void* handle = dlopen(MIXER_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    return handle;
}

// The library's own function of that name, or null with SDL's error text saying why (so callers
// that report Mix_GetError name the cause).
template <typename Function>
Function resolve(const char* name) {
    void* library = mixerLibrary();
    if (!library) {
        SDL_SetError("cannot load %s", MIXER_LIBRARY);
        return nullptr;
    }
    auto function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) SDL_SetError("%s has no %s", MIXER_LIBRARY, name);
    return function;
}

}  // namespace

// Each forwarder keeps its function once found; when the library is missing it fails the way SDL_mixer
// fails without an open device (-1, 0 or null), leaving a void function without effect.
#define VORNACK_MIXER_FORWARD(Result, name, parameters, arguments, failed) \
    extern "C" Result SDLCALL name parameters {                            \
        static auto real = decltype(&name){nullptr};                       \
        if (!real) real = resolve<decltype(&name)>(#name);                 \
        if (!real) return failed;                                          \
        return real arguments;                                             \
    }
#define VORNACK_MIXER_FORWARD_VOID(name, parameters, arguments) \
    extern "C" void SDLCALL name parameters {                   \
        static auto real = decltype(&name){nullptr};            \
        if (!real) real = resolve<decltype(&name)>(#name);      \
        if (real) real arguments;                               \
    }

VORNACK_MIXER_FORWARD(int, Mix_Init, (int flags), (flags), 0)
VORNACK_MIXER_FORWARD_VOID(Mix_Quit, (void), ())
VORNACK_MIXER_FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
                      (frequency, format, channels, chunksize), -1)
VORNACK_MIXER_FORWARD_VOID(Mix_CloseAudio, (void), ())
VORNACK_MIXER_FORWARD(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels),
                      (frequency, format, channels), 0)
VORNACK_MIXER_FORWARD(int, Mix_AllocateChannels, (int numchans), (numchans), 0)

VORNACK_MIXER_FORWARD(Mix_Chunk*, Mix_LoadWAV, (const char* file), (file), nullptr)
VORNACK_MIXER_FORWARD(Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
VORNACK_MIXER_FORWARD(Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), nullptr)
VORNACK_MIXER_FORWARD_VOID(Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
VORNACK_MIXER_FORWARD(Mix_Chunk*, Mix_GetChunk, (int channel), (channel), nullptr)
VORNACK_MIXER_FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops), -1)
VORNACK_MIXER_FORWARD(int, Mix_HaltChannel, (int channel), (channel), 0)
VORNACK_MIXER_FORWARD_VOID(Mix_Pause, (int channel), (channel))
VORNACK_MIXER_FORWARD_VOID(Mix_Resume, (int channel), (channel))
VORNACK_MIXER_FORWARD(int, Mix_Paused, (int channel), (channel), 0)
VORNACK_MIXER_FORWARD(int, Mix_Playing, (int channel), (channel), 0)
VORNACK_MIXER_FORWARD(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
VORNACK_MIXER_FORWARD(int, Mix_SetPanning, (int channel, Uint8 left, Uint8 right), (channel, left, right), 0)

VORNACK_MIXER_FORWARD(Mix_Music*, Mix_LoadMUS, (const char* file), (file), nullptr)
VORNACK_MIXER_FORWARD(Mix_Music*, Mix_LoadMUS_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
VORNACK_MIXER_FORWARD_VOID(Mix_FreeMusic, (Mix_Music * music), (music))
VORNACK_MIXER_FORWARD(Mix_MusicType, Mix_GetMusicType, (const Mix_Music* music), (music), MUS_NONE)
VORNACK_MIXER_FORWARD(double, Mix_MusicDuration, (Mix_Music * music), (music), -1.0)
VORNACK_MIXER_FORWARD(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)
VORNACK_MIXER_FORWARD(int, Mix_HaltMusic, (void), (), 0)
VORNACK_MIXER_FORWARD_VOID(Mix_PauseMusic, (void), ())
VORNACK_MIXER_FORWARD_VOID(Mix_ResumeMusic, (void), ())
VORNACK_MIXER_FORWARD_VOID(Mix_RewindMusic, (void), ())
VORNACK_MIXER_FORWARD(int, Mix_PausedMusic, (void), (), 0)
VORNACK_MIXER_FORWARD(int, Mix_PlayingMusic, (void), (), 0)
VORNACK_MIXER_FORWARD(int, Mix_VolumeMusic, (int volume), (volume), 0)
