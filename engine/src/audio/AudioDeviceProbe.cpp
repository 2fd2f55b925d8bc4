#include "audio/AudioDeviceProbe.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <optional>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

namespace engine {

namespace {

// Mutes alsa-lib's error printer for its lifetime. The library is reached at run time because
// SDL may load it that way too, and it is absent on systems without ALSA (then nothing happens).
class AlsaErrorsMuted {
public:
#if defined(__linux__) && !defined(__ANDROID__)
    AlsaErrorsMuted() {
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (library_) setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (setHandler_) setHandler_(&ignore);
    }
    ~AlsaErrorsMuted() {
        if (setHandler_) setHandler_(nullptr);  // null restores alsa-lib's own printer
        if (library_) dlclose(library_);
    }

private:
    // alsa-lib's snd_lib_error_handler_t.
    using Handler = void (*)(const char* file, int line, const char* function, int err, const char* format, ...);
    using SetHandler = int (*)(Handler);
    static void ignore(const char*, int, const char*, int, const char*, ...) {}

    void* library_ = nullptr;
    SetHandler setHandler_ = nullptr;
#endif
};

// Sets a hint over any other setting (the environment's too) for its lifetime, then puts back
// what was in force before.
class ScopedHint {
public:
    ScopedHint(const char* name, const char* value) : name_(name) {
        const char* previous = SDL_GetHint(name);
        if (previous) previous_ = previous;
        SDL_SetHintWithPriority(name, value, SDL_HINT_OVERRIDE);
    }
    ~ScopedHint() {
        SDL_ResetHint(name_);  // back to the environment's value, if any
        const char* now = SDL_GetHint(name_);
        if (previous_ && (!now || *previous_ != now))
            SDL_SetHintWithPriority(name_, previous_->c_str(), SDL_HINT_OVERRIDE);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

}  // namespace

bool openAudioDevice(int sampleRate, int bufferFrames, const char* driver, std::string& reason) {
    AlsaErrorsMuted quiet;
    {
        std::optional<ScopedHint> forcedDriver;
        if (driver) forcedDriver.emplace(SDL_HINT_AUDIODRIVER, driver);
        // Starting the audio subsystem starts the events one too, and with it the signal handlers
        // (a window platform that started the events first keeps the ones it has).
        std::optional<ScopedHint> noSignals;
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0) noSignals.emplace(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            reason = SDL_GetError();
            return false;
        }
    }
    if (Mix_OpenAudio(sampleRate, MIX_DEFAULT_FORMAT, 2, bufferFrames) != 0) {
        reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace engine
