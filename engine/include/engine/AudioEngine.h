// Sound effects with ids and one background music track, on SDL2_mixer.
#pragma once

#include <memory>
#include <string>

namespace engine {

// Effect ids are never reused: a mixer channel that is freed and taken by a newer sound makes the
// old id stale, and calls with a stale id do nothing. Id 0 means "no sound".
//
// Without a sound device the engine says so in one line and falls back to SDL's dummy driver,
// and failing that to a silent mode; with the device disabled (headless runs, tools) it is silent
// from the start and opens nothing. Every call keeps working and plays nothing then.
// Files are found through FileUtils. Everything runs on the game thread.
class AudioEngine {
public:
    static constexpr unsigned INVALID_ID = 0;

    // The one engine; opens the audio device on first use.
    static AudioEngine* getInstance();
    // Stops everything, frees every loaded sound and closes the device.
    static void destroyInstance();

    // Before the first getInstance: true keeps the engine silent without opening any device
    // (a mute option, tools). Returns the previous setting.
    static bool setDeviceDisabled(bool disabled);

    // True when no mixer could be opened at all: calls succeed and nothing is heard.
    bool isSilent() const;
    // The SDL audio driver in use ("dummy" in headless runs), or "" when silent.
    std::string getDriverName() const;

    // --- effects -----------------------------------------------------------------------------
    // Plays an effect (loaded and kept on first use). pitch is ignored; pan is −1 (left) to 1
    // (right); gain 0 to 1 multiplies the effects volume. Returns the new id, or 0 (one error
    // line naming the file) when the file is missing or not a sound, or no channel could be had.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    // Plays an effect once from `seconds` into it, as a playback started that long ago would
    // sound now; 0 when the effect is shorter than that, or as playEffect fails.
    unsigned playEffectFrom(const std::string& file, float seconds, float gain = 1.0f);
    // The length of an effect in seconds (it is loaded and kept); 0 when it cannot be loaded or
    // nothing sounds (silent mode).
    float getEffectSeconds(const std::string& file);
    // Stop, pause or resume one playback; stale or unknown ids are ignored.
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    // True while the playback of `id` is still sounding (paused counts); false for stale ids.
    bool isEffectPlaying(unsigned id) const;
    bool isEffectPaused(unsigned id) const;
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // Loads an effect so its first play does not stall; false (one error line) when it cannot.
    bool preloadEffect(const std::string& file);
    // Stops the playbacks of that file and frees it.
    void unloadEffect(const std::string& file);
    void unloadAllEffects();
    // 0 to 1; applies to sounding effects at once.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;
    // Mixer channels currently allocated (grows when every channel is busy).
    int getChannelCount() const;

    // --- music -------------------------------------------------------------------------------
    // Loads a music file (kept until another file is played or the engine is destroyed); false
    // with one error line when it cannot.
    bool preloadBackgroundMusic(const std::string& file);
    // Plays the music from the start, looping if asked; replaces the current track.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    // Stops the music; the track stays loaded unless releaseData.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    // Resumes paused music; does nothing after a stop.
    void resumeBackgroundMusic();
    // Starts the current track again from the beginning.
    void rewindBackgroundMusic();
    // True while music plays and is not paused.
    bool isBackgroundMusicPlaying() const;
    // 0 to 1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

private:
    AudioEngine();
    ~AudioEngine();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
