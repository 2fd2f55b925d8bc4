// The audio engine on SDL2_mixer.
//
// Effect ids: every play takes a fresh id and bumps the generation of the channel it lands on,
// so an id is live only while its channel still carries the generation it was given. No mixer
// callbacks are registered: the end of a sound is seen by asking Mix_Playing on the game thread,
// and no Mix_* call ever runs on the audio thread.
#include <engine/AudioEngine.h>

#include <engine/FileUtils.h>
#include <engine/Log.h>

#include "audio/AudioDeviceProbe.h"
#include "audio/EffectDecoder.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Plays short effects and one streamed music track through SDL_mixer, behind a single engine
// object that opens the device when it is first asked for. An effect goes from file name to full
// path, to a cached decoded chunk, to a free channel, and the caller gets an id that later calls
// turn back into that channel. Music has its own slot in the mixer and bypasses ids and channels.
// When no device opens, or none is wanted, the engine is silent: calls make no sound but still
// look files up and keep volumes and a pretended music state.
constexpr int INITIAL_CHANNELS = 32;
constexpr int MAX_CHANNELS = 256;
constexpr int SAMPLE_RATE = 44100;
constexpr int BUFFER_FRAMES = 1024;

AudioEngine* instance = nullptr;
bool deviceDisabled = false;

// Clamps before scaling, so the result stays within 0 to MIX_MAX_VOLUME (128): 0.5 gives 64, and
// 1.7 gives 128.
int toMixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct AudioEngine::Impl {
    // One started effect. `gain` is kept apart from the effects volume so that a later volume
    // change can be worked out afresh, and `path` lets unloading find the plays of a file.
    struct Playback {
        int channel = -1;
        uint32_t generation = 0;
        float gain = 1.0f;
        std::string path;
    };
    enum class MusicState { Stopped, Playing, Paused };

    bool silent = true;
    std::string driver;
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // by full path
    std::set<std::string> badFiles;                      // names and paths already reported once
    std::set<std::string> badMusicFiles;                 // the same for music, decoded apart from effects
    std::unordered_map<unsigned, Playback> playbacks;
    // Chunks over the end of a loaded chunk's samples (an effect played from a point inside
    // it), each freed once its channel no longer plays it.
    struct Tail {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
        Mix_Chunk* whole = nullptr;
    };
    std::vector<Tail> tails;
    std::vector<uint32_t> channelGeneration;
    std::vector<unsigned> channelOwner;  // id of the latest play on each channel, 0 none
    unsigned nextId = 1;
    float effectsVolume = 1.0f;

    Mix_Music* music = nullptr;
    std::string musicPath;
    float musicVolume = 1.0f;
    MusicState silentMusicState = MusicState::Stopped;  // what silent mode pretends

    bool open();
    void close();
    std::string findFile(const std::string& file, const char* what);
    Mix_Chunk* loadChunk(const std::string& file, std::string* fullPath);
    // The live playback of an id, or null when the id is unknown or its channel moved on.
    Playback* live(unsigned id);
    int takeFreeChannel();
    void forget(unsigned id) { playbacks.erase(id); }
    // Starts a loaded chunk on a free channel; the new id, or INVALID_ID.
    unsigned start(const std::string& file, const std::string& fullPath, Mix_Chunk* chunk, bool loop, float pan,
                   float gain);
    // Frees the tails whose channels have finished with them, or all of those of `whole`
    // (halted first) when it is given.
    void freeTails(Mix_Chunk* whole = nullptr);
    // The open device's sample frames a second and bytes a frame; false when none is open.
    static bool deviceFormat(int& rate, int& frameBytes);
};

// Tries the real device, then the dummy driver, and returns false only when neither opens or no
// device is wanted. A false return leaves the channel tables empty.
bool AudioEngine::Impl::open() {
    if (deviceDisabled) {
        ENGINE_LOG_DEBUG("AUDIO", "no audio device wanted: effects and music are silent");
        return false;
    }
    std::string reason;
    if (!openAudioDevice(SAMPLE_RATE, BUFFER_FRAMES, nullptr, reason)) {
        ENGINE_LOG_WARNING("AUDIO", "no sound device (%s): the game plays silently", reason.c_str());
        // SDL's dummy driver mixes into nothing, so every call still behaves as with real sound.
        if (!openAudioDevice(SAMPLE_RATE, BUFFER_FRAMES, "dummy", reason)) {
            ENGINE_LOG_ERROR("AUDIO", "not even SDL's dummy audio driver opens (%s): effects and music are silent",
                             reason.c_str());
            return false;
        }
    }
    // A missing decoder is only a warning, since files in other formats can still play.
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    const int got = Mix_Init(wanted);
    if ((got & MIX_INIT_MP3) == 0) ENGINE_LOG_WARNING("AUDIO", "MP3 decoding unavailable: %s", Mix_GetError());
    if ((got & MIX_INIT_OGG) == 0) ENGINE_LOG_WARNING("AUDIO", "Ogg decoding unavailable: %s", Mix_GetError());
    const int channels = Mix_AllocateChannels(INITIAL_CHANNELS);
    channelGeneration.assign(static_cast<size_t>(std::max(channels, 0)), 0);
    channelOwner.assign(channelGeneration.size(), 0);
    const char* name = SDL_GetCurrentAudioDriver();
    driver = name ? name : "";
    return true;
}

void AudioEngine::Impl::close() {
    if (silent) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    freeTails();
    for (auto& entry : chunks) Mix_FreeChunk(entry.second);
    chunks.clear();
    if (music) Mix_FreeMusic(music);
    music = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string AudioEngine::Impl::findFile(const std::string& file, const char* what) {
    std::string reason;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file, true, &reason);
    // insert() reports true only for a new name, so a missing file is logged once, whether it was
    // first wanted as sound or as music. The lookup itself runs on every call.
    if (fullPath.empty() && badFiles.insert(file).second)
        ENGINE_LOG_ERROR("AUDIO", "%s: %s file %s", file.c_str(), what, reason.c_str());
    return fullPath;
}

// Caches by resolved path, so two names that lead to the same file share one chunk. The chunk
// stays owned by `chunks`; callers must not free it.
Mix_Chunk* AudioEngine::Impl::loadChunk(const std::string& file, std::string* fullPathOut) {
    const std::string fullPath = findFile(file, "sound");
    if (fullPath.empty()) return nullptr;
    if (fullPathOut) *fullPathOut = fullPath;
    auto found = chunks.find(fullPath);
    if (found != chunks.end()) return found->second;
    if (badFiles.count(fullPath)) return nullptr;
    std::string reason;
    Mix_Chunk* chunk = decodeEffect(fullPath, &reason);
    if (!chunk) {
        // Reported once: a game that plays a broken effect every frame must not flood the log.
        badFiles.insert(fullPath);
        ENGINE_LOG_ERROR("AUDIO", "%s: %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    chunks.emplace(fullPath, chunk);
    return chunk;
}

AudioEngine::Impl::Playback* AudioEngine::Impl::live(unsigned id) {
    auto found = playbacks.find(id);
    if (found == playbacks.end()) return nullptr;
    Playback& playback = found->second;
    const size_t channel = static_cast<size_t>(playback.channel);
    // A negative channel turns into a huge size_t and fails the bounds check too. The stale entry
    // is dropped here, so any pointer to it taken earlier is invalid.
    if (channel >= channelGeneration.size() || channelGeneration[channel] != playback.generation) {
        playbacks.erase(found);
        return nullptr;
    }
    return &playback;
}

// Returns the lowest idle channel, doubling the pool when all are busy: 32, 64, 128, 256. After
// growing it scans again and finds the first new channel. Returns -1 at the cap.
int AudioEngine::Impl::takeFreeChannel() {
    for (;;) {
        const int count = static_cast<int>(channelGeneration.size());
        for (int channel = 0; channel < count; ++channel) {
            // Paused channels count as playing, so a paused sound keeps its channel.
            if (Mix_Playing(channel) == 0) return channel;
        }
        if (count >= MAX_CHANNELS) return -1;
        const int grown = Mix_AllocateChannels(std::min(MAX_CHANNELS, std::max(count * 2, INITIAL_CHANNELS)));
        // Without this exit, a mixer that refuses to grow would keep the loop running for ever.
        if (grown <= count) return -1;
        channelGeneration.resize(static_cast<size_t>(grown), 0);
        channelOwner.resize(static_cast<size_t>(grown), 0);
    }
}

AudioEngine::AudioEngine() : impl_(std::make_unique<Impl>()) { impl_->silent = !impl_->open(); }

AudioEngine::~AudioEngine() { impl_->close(); }

AudioEngine* AudioEngine::getInstance() {
    if (!instance) instance = new AudioEngine();
    return instance;
}

void AudioEngine::destroyInstance() {
    delete instance;
    instance = nullptr;
}

// Read only by open(), so a change has no effect on an engine that already exists. The returned
// value lets a caller put the old setting back.
bool AudioEngine::setDeviceDisabled(bool disabled) {
    const bool previous = deviceDisabled;
    deviceDisabled = disabled;
    return previous;
}

bool AudioEngine::isSilent() const { return impl_->silent; }

std::string AudioEngine::getDriverName() const { return impl_->silent ? std::string() : impl_->driver; }

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;  // SDL_mixer plays at the recorded rate
    Impl& d = *impl_;
    if (d.silent) {
        // Nothing sounds, but callers still get an id they can stop.
        return d.findFile(file, "sound").empty() ? INVALID_ID : d.nextId++;
    }
    std::string fullPath;
    Mix_Chunk* chunk = d.loadChunk(file, &fullPath);
    if (!chunk) return INVALID_ID;
    return d.start(file, fullPath, chunk, loop, pan, gain);
}

unsigned AudioEngine::playEffectFrom(const std::string& file, float seconds, float gain) {
    Impl& d = *impl_;
    if (!(seconds > 0.0f)) return playEffect(file, false, 1.0f, 0.0f, gain);
    if (d.silent) return INVALID_ID;
    std::string fullPath;
    Mix_Chunk* whole = d.loadChunk(file, &fullPath);
    if (!whole) return INVALID_ID;
    int rate = 0;
    int frame = 0;
    if (!Impl::deviceFormat(rate, frame)) return INVALID_ID;
    const double skip = std::floor(static_cast<double>(seconds) * rate) * frame;
    if (skip >= static_cast<double>(whole->alen)) return INVALID_ID;
    const auto offset = static_cast<Uint32>(skip);
    Mix_Chunk* tail = Mix_QuickLoad_RAW(whole->abuf + offset, whole->alen - offset);
    if (!tail) {
        ENGINE_LOG_ERROR("AUDIO", "%s: cannot be played from %.2f s: %s", file.c_str(), seconds, Mix_GetError());
        return INVALID_ID;
    }
    tail->volume = whole->volume;
    const unsigned id = d.start(file, fullPath, tail, false, 0.0f, gain);
    if (id == INVALID_ID) {
        Mix_FreeChunk(tail);
        return INVALID_ID;
    }
    d.tails.push_back({d.playbacks[id].channel, tail, whole});
    return id;
}

float AudioEngine::getEffectSeconds(const std::string& file) {
    Impl& d = *impl_;
    if (d.silent) return 0.0f;
    Mix_Chunk* chunk = d.loadChunk(file, nullptr);
    int rate = 0;
    int frame = 0;
    if (!chunk || !Impl::deviceFormat(rate, frame)) return 0.0f;
    return static_cast<float>(static_cast<double>(chunk->alen) / frame / rate);
}

bool AudioEngine::Impl::deviceFormat(int& rate, int& frameBytes) {
    int channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels)) return false;
    frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8;
    return rate > 0 && frameBytes > 0;
}

void AudioEngine::Impl::freeTails(Mix_Chunk* whole) {
    for (auto it = tails.begin(); it != tails.end();) {
        if (whole && it->whole == whole && Mix_GetChunk(it->channel) == it->chunk) Mix_HaltChannel(it->channel);
        const bool done = Mix_Playing(it->channel) == 0 || Mix_GetChunk(it->channel) != it->chunk;
        if (done) {
            // A chunk made over another's samples frees only itself.
            Mix_FreeChunk(it->chunk);
            it = tails.erase(it);
        } else {
            ++it;
        }
    }
}

unsigned AudioEngine::Impl::start(const std::string& file, const std::string& fullPath, Mix_Chunk* chunk, bool loop,
                                  float pan, float gain) {
    const int channel = takeFreeChannel();
    if (channel < 0) {
        ENGINE_LOG_WARNING("AUDIO", "%s: every one of %d channels is busy; not played", file.c_str(), MAX_CHANNELS);
        return INVALID_ID;
    }
    // The channel is free: a tail it played last is finished with.
    freeTails();
    // Volume and panning are set before the sound starts so its first samples already have them.
    Mix_Volume(channel, toMixerVolume(gain * effectsVolume));
    pan = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    const Uint8 left = static_cast<Uint8>(std::lround(255.0f * (pan > 0.0f ? 1.0f - pan : 1.0f)));
    const Uint8 right = static_cast<Uint8>(std::lround(255.0f * (pan < 0.0f ? 1.0f + pan : 1.0f)));
    Mix_SetPanning(channel, left, right);  // 255, 255 removes an earlier panning from the channel
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        ENGINE_LOG_ERROR("AUDIO", "%s: cannot be played: %s", file.c_str(), Mix_GetError());
        return INVALID_ID;
    }
    const size_t index = static_cast<size_t>(channel);
    forget(channelOwner[index]);
    ++channelGeneration[index];
    const unsigned id = nextId++;
    if (nextId == INVALID_ID) nextId = 1;
    channelOwner[index] = id;
    Playback playback;
    playback.channel = channel;
    playback.generation = channelGeneration[index];
    playback.gain = std::clamp(gain, 0.0f, 1.0f);
    playback.path = fullPath;
    playbacks[id] = playback;
    return id;
}

// In silent mode no playback is ever stored, so live() gives null and this and the other calls by
// id do nothing.
void AudioEngine::stopEffect(unsigned id) {
    if (Impl::Playback* playback = impl_->live(id)) {
        Mix_HaltChannel(playback->channel);
        impl_->forget(id);
    }
}

void AudioEngine::pauseEffect(unsigned id) {
    if (Impl::Playback* playback = impl_->live(id)) Mix_Pause(playback->channel);
}

void AudioEngine::resumeEffect(unsigned id) {
    if (Impl::Playback* playback = impl_->live(id)) Mix_Resume(playback->channel);
}

// A sound that ended by itself keeps its entry until its channel is reused, so the mixer must be
// asked as well. A paused sound still counts as playing.
bool AudioEngine::isEffectPlaying(unsigned id) const {
    Impl::Playback* playback = impl_->live(id);
    return playback && Mix_Playing(playback->channel) != 0;
}

bool AudioEngine::isEffectPaused(unsigned id) const {
    Impl::Playback* playback = impl_->live(id);
    // Mix_Paused alone may still be set for a channel halted while paused, hence the Mix_Playing
    // test.
    return playback && Mix_Playing(playback->channel) != 0 && Mix_Paused(playback->channel) != 0;
}

void AudioEngine::pauseAllEffects() {
    if (!impl_->silent) Mix_Pause(-1);
}

// Also resumes effects that were paused one by one through pauseEffect().
void AudioEngine::resumeAllEffects() {
    if (!impl_->silent) Mix_Resume(-1);
}

void AudioEngine::stopAllEffects() {
    if (!impl_->silent) Mix_HaltChannel(-1);
    impl_->playbacks.clear();
}

// In silent mode true means only that the file was found; nothing is decoded.
bool AudioEngine::preloadEffect(const std::string& file) {
    if (impl_->silent) return !impl_->findFile(file, "sound").empty();
    return impl_->loadChunk(file, nullptr) != nullptr;
}

void AudioEngine::unloadEffect(const std::string& file) {
    Impl& d = *impl_;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(file, true);
    auto found = d.chunks.find(fullPath);
    if (found == d.chunks.end()) return;
    // A chunk must not be freed while a channel still plays it.
    for (auto it = d.playbacks.begin(); it != d.playbacks.end();) {
        if (it->second.path == fullPath) {
            Mix_HaltChannel(it->second.channel);
            it = d.playbacks.erase(it);
        } else {
            ++it;
        }
    }
    const int channels = static_cast<int>(d.channelGeneration.size());
    for (int channel = 0; channel < channels; ++channel) {
        if (Mix_GetChunk(channel) == found->second) Mix_HaltChannel(channel);
    }
    d.freeTails(found->second);
    Mix_FreeChunk(found->second);
    d.chunks.erase(found);
}

void AudioEngine::unloadAllEffects() {
    Impl& d = *impl_;
    if (d.silent) return;
    Mix_HaltChannel(-1);
    d.playbacks.clear();
    d.freeTails();
    for (auto& entry : d.chunks) Mix_FreeChunk(entry.second);
    d.chunks.clear();
}

void AudioEngine::setEffectsVolume(float volume) {
    Impl& d = *impl_;
    d.effectsVolume = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    if (d.silent) return;
    // Recomputed from each sound's own gain, so repeated changes do not add up: gain 0.5 at volume
    // 0.5 gives 32 of 128.
    for (auto& entry : d.playbacks)
        Mix_Volume(entry.second.channel, toMixerVolume(entry.second.gain * d.effectsVolume));
}

float AudioEngine::getEffectsVolume() const { return impl_->effectsVolume; }

// Zero in silent mode; otherwise starts at what the mixer granted and only grows.
int AudioEngine::getChannelCount() const { return static_cast<int>(impl_->channelGeneration.size()); }

// Only one track is held. The new one is loaded before the old is released, so a failure leaves
// the current music playing, while success with a different file stops it, even for a mere
// preload.
bool AudioEngine::preloadBackgroundMusic(const std::string& file) {
    Impl& d = *impl_;
    const std::string fullPath = d.findFile(file, "music");
    if (fullPath.empty()) return false;
    if (d.silent) return true;
    if (d.music && d.musicPath == fullPath) return true;
    if (d.badMusicFiles.count(fullPath)) return false;
    // Streamed from the file: only a regular one, so that opening it cannot block.
    std::string notRegular;
    Mix_Music* music = FileUtils::checkRegularFile(fullPath, &notRegular) ? Mix_LoadMUS(fullPath.c_str()) : nullptr;
    // A refused file never reaches Mix_LoadMUS, so its reason is put where the log line below
    // reads it.
    if (!notRegular.empty()) Mix_SetError("%s", notRegular.c_str());
    if (!music) {
        d.badMusicFiles.insert(fullPath);
        ENGINE_LOG_ERROR("AUDIO", "%s: not a music file: %s", file.c_str(), Mix_GetError());
        return false;
    }
    if (d.music) {
        Mix_HaltMusic();
        Mix_FreeMusic(d.music);
    }
    d.music = music;
    d.musicPath = fullPath;
    return true;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Impl& d = *impl_;
    if (!preloadBackgroundMusic(file)) return;
    if (d.silent) {
        d.silentMusicState = Impl::MusicState::Playing;
        return;
    }
    Mix_VolumeMusic(toMixerVolume(d.musicVolume));
    // Mix_PlayMusic counts plays while Mix_PlayChannel counts repeats, so 1 here means once, as 0
    // does for effects.
    if (Mix_PlayMusic(d.music, loop ? -1 : 1) != 0)
        ENGINE_LOG_ERROR("AUDIO", "%s: cannot be played: %s", file.c_str(), Mix_GetError());
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    Impl& d = *impl_;
    d.silentMusicState = Impl::MusicState::Stopped;
    if (d.silent) return;
    Mix_HaltMusic();
    // Without `releaseData` the track stays loaded, and playing the same file again skips the
    // loading.
    if (releaseData && d.music) {
        Mix_FreeMusic(d.music);
        d.music = nullptr;
        d.musicPath.clear();
    }
}

void AudioEngine::pauseBackgroundMusic() {
    Impl& d = *impl_;
    if (d.silent) {
        // Only playing music can become paused, so a pause and resume after a stop does not start
        // it again.
        if (d.silentMusicState == Impl::MusicState::Playing) d.silentMusicState = Impl::MusicState::Paused;
        return;
    }
    if (Mix_PlayingMusic()) Mix_PauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    Impl& d = *impl_;
    if (d.silent) {
        if (d.silentMusicState == Impl::MusicState::Paused) d.silentMusicState = Impl::MusicState::Playing;
        return;
    }
    if (Mix_PlayingMusic() && Mix_PausedMusic()) Mix_ResumeMusic();
}

void AudioEngine::rewindBackgroundMusic() {
    Impl& d = *impl_;
    if (d.silent || !d.music || !Mix_PlayingMusic()) return;
    Mix_RewindMusic();
}

// Unlike isEffectPlaying(), paused music counts as not playing. In silent mode a track never ends
// by itself: it counts as playing until it is paused or stopped, even when not looped.
bool AudioEngine::isBackgroundMusicPlaying() const {
    const Impl& d = *impl_;
    if (d.silent) return d.silentMusicState == Impl::MusicState::Playing;
    return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    Impl& d = *impl_;
    // Kept in silent mode too, so the getter agrees. A value that is not finite becomes full
    // volume.
    d.musicVolume = std::clamp(std::isfinite(volume) ? volume : 1.0f, 0.0f, 1.0f);
    if (!d.silent) Mix_VolumeMusic(toMixerVolume(d.musicVolume));
}

float AudioEngine::getBackgroundMusicVolume() const { return impl_->musicVolume; }

}  // namespace engine
