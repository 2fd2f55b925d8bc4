// The one facade for sound effects and background music, over the engine's audio engine.
//
// It keeps the user's switches for effects, music and vibration in the persistent store under
// "sound_state", "music_state" and "vibrate_state" (true = switched off; absent = on), remembers
// the id of the latest playback of each effect file so an effect can be stopped by its name, and
// pauses, resumes and stops everything together for the application's lifecycle.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class SoundManager {
public:
    static constexpr const char* SOUND_STATE_KEY = "sound_state";
    static constexpr const char* MUSIC_STATE_KEY = "music_state";
    static constexpr const char* VIBRATE_STATE_KEY = "vibrate_state";

    // The instance; the first call creates it and reads the three switches from the store.
    static SoundManager* getInstance();
    // Deletes the instance and its effect table; the next getInstance creates a fresh one.
    static void destroyInstance();

    virtual ~SoundManager();

    // Reads the three switches from the store again; returns true.
    bool init();

    // --- effects -----------------------------------------------------------------------------
    // Plays an effect once; see playSound(file, loop).
    int playSound(const char* file);
    // Plays an effect (pitch 1, pan 0, gain 1) and makes it the file's latest playback; returns
    // its id, or 0 without playing when effects are switched off (or the engine could not play it).
    int playSound(const char* file, bool loop);
    // Stops the latest playback of `file`; nothing when effects are switched off.
    void stopSound(const char* file);
    // Stops playback `id` whatever the switch says and forgets it in the table.
    void stopSound(int id);
    void pauseAllSound();
    // Resumes all effects unless effects are switched off.
    void resumeAllSound();
    // Stops all effects; the table is kept.
    void stopAllSound();
    void preLoadSound(const char* file);
    void setSoundVolume(float volume);

    // --- music -------------------------------------------------------------------------------
    void preLoadBackgroundMusic(const char* file);
    // Plays `file` as looping music unless music is switched off.
    void playBackgroundMusic(const char* file);
    void playBackgroundMusic(const char* file, bool loop);
    void pauseBackgroundMusic();
    // Resumes the music unless music is switched off.
    void resumeBackgroundMusic();
    // Stops the music, keeping its data loaded.
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);

    // --- both --------------------------------------------------------------------------------
    // Pauses the music, then all effects.
    void pauseAll();
    // Resumes all effects unless switched off, then the music unless switched off.
    void resumeAll();
    // Stops all effects, then the music (keeping its data).
    void stopAll();

    // --- switches ----------------------------------------------------------------------------
    // Switches effects on or off and stores it; switching off stops every effect at once.
    void setSoundEnable(bool on);
    void saveSoundState();
    // Switches music on (resuming it) or off (pausing it if it plays) and stores it.
    void setBackgroundMusicEnable(bool on);
    void saveBackgroundMusicState();
    // Switches vibration on or off, stores it and flushes the store.
    void setVibrateEnable(bool on);
    void saveVibrateState();
    // Produces no vibration: only the switch is kept.
    void vibrate();

    bool isSoundOff() const { return soundOff; }
    // While held, playSound plays nothing (a run being rebuilt out of sight stays silent); the
    // stored switch is not touched. The effects it would have played are noted, with the time
    // passed since each (passHeldTime), and forgotten as stopSound and stopAllSound would have
    // stopped them; holding again starts a new note.
    void setEffectsHeld(bool held);
    void passHeldTime(float seconds) { heldClock += seconds; }
    // An effect that would be sounding now had the held ones played: `seconds` into it.
    struct HeldEffect {
        std::string file;
        bool loop = false;
        float seconds = 0.0f;
    };
    // The held effects that would still sound, oldest first (a one-shot whose length has passed
    // is left out); the note is emptied.
    std::vector<HeldEffect> takeHeldEffects();
    // Plays effects as they would sound now: a one-shot from its point, a loop from its start.
    // Each becomes its file's latest playback, so stopSound(file) stops it.
    void playHeldEffects(const std::vector<HeldEffect>& effects);
    // While muted, playSound plays nothing and stopSound(file) stops nothing: a run replayed
    // beside the one on the screen leaves the screen's effects alone.
    void setEffectsMuted(bool muted) { effectsMuted = muted; }
    bool isMusicOff() const { return musicOff; }
    bool isVibrateOff() const { return vibrateOff; }

    // The id of the latest playback of `file` in the table, or 0 when there is none.
    int getEffectId(const char* file) const;
    // Called with the file name and the new id after every effect started by playSound (tests
    // and tools record the game's sounds with it); an empty function removes it.
    using EffectObserver = std::function<void(const std::string& file, int id)>;
    void setEffectObserver(EffectObserver observer) { effectObserver = std::move(observer); }

private:
    SoundManager();
    void readSwitches();

    bool musicOff = false;
    bool soundOff = false;
    bool effectsHeld = false;
    bool effectsMuted = false;
    struct NotedEffect {
        HeldEffect effect;
        double startedAt = 0;
        bool latest = true;  // the file's latest play, the one stopSound(file) stops
    };
    std::vector<NotedEffect> heldEffects;
    double heldClock = 0;
    bool vibrateOff = false;
    std::unordered_multimap<std::string, int> effectIds;
    EffectObserver effectObserver;
};
