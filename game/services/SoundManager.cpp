/*
 * Passes sound requests to the audio engine after checking the stored switches and the temporary
 * held and muted states. A started effect enters effectIds under its file name, which is how
 * stopSound finds it later. While effects are held, playSound adds notes stamped with heldClock
 * instead; takeHeldEffects turns these into playback offsets, and playHeldEffects starts them. The
 * notes must be taken before another hold begins, and played only once the hold is released.
 */
#include "services/SoundManager.h"

#include <engine/AudioEngine.h>
#include <engine/UserDefault.h>

#include <algorithm>

namespace {

SoundManager* instance = nullptr;

engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

std::string nameOf(const char* file) { return file ? std::string(file) : std::string(); }

}  // namespace

SoundManager* SoundManager::getInstance() {
    if (!instance) instance = new SoundManager();
    return instance;
}

// Playbacks already running in the engine are not stopped here, and with the table gone they can
// no longer be stopped by file name. Pointers obtained earlier from getInstance become invalid.
void SoundManager::destroyInstance() {
    delete instance;
    instance = nullptr;
}

SoundManager::SoundManager() { readSwitches(); }

SoundManager::~SoundManager() = default;

bool SoundManager::init() {
    readSwitches();
    return true;
}

void SoundManager::readSwitches() {
    soundOff = store()->getBoolForKey(SOUND_STATE_KEY, false);
    musicOff = store()->getBoolForKey(MUSIC_STATE_KEY, false);
    vibrateOff = store()->getBoolForKey(VIBRATE_STATE_KEY, false);
}

// --- effects ---------------------------------------------------------------------------------

int SoundManager::playSound(const char* file) { return playSound(file, false); }

int SoundManager::playSound(const char* file, bool loop) {
    // These tests come before the hold, so a play refused by the switch or by muting leaves no
    // note either.
    if (soundOff || effectsMuted || !file) return 0;
    if (effectsHeld) {
        // Mirrors the live table, where a new play replaces the file's entry. After plays of a, b,
        // a, only b and the second a are latest, so stopSound on a removes the second note and the
        // first still counts as playing.
        for (NotedEffect& noted : heldEffects) noted.latest &= noted.effect.file != file;
        heldEffects.push_back(NotedEffect{HeldEffect{file, loop, 0.0f}, heldClock, true});
        return 0;
    }
    const int id = static_cast<int>(audio()->playEffect(file, loop, 1.0f, 0.0f, 1.0f));
    const std::string name(file);
    // Only the latest playback is remembered; the older ones play on to their end.
    effectIds.erase(name);
    // effectIds is a multimap, so without the erase above the old id would stay beside the new one
    // and stopSound would stop both.
    effectIds.emplace(name, id);
    if (effectObserver) effectObserver(name, id);
    return id;
}

void SoundManager::stopSound(const char* file) {
    if (soundOff || effectsMuted || !file) return;
    const std::string name(file);
    // Notes and live playbacks are both handled, because an effect started before the hold can
    // still be sounding in the engine.
    heldEffects.erase(
        std::remove_if(heldEffects.begin(), heldEffects.end(),
                       [&](const NotedEffect& noted) { return noted.latest && noted.effect.file == name; }),
        heldEffects.end());
    for (auto found = effectIds.find(name); found != effectIds.end(); found = effectIds.find(name)) {
        // The id is copied out first because the erase invalidates the iterator.
        const int id = found->second;
        effectIds.erase(name);
        audio()->stopEffect(static_cast<unsigned>(id));
    }
}

void SoundManager::stopSound(int id) {
    audio()->stopEffect(static_cast<unsigned>(id));
    // The table is keyed by file name, so finding an id takes a full scan; erase returns the next
    // valid iterator.
    for (auto entry = effectIds.begin(); entry != effectIds.end();) {
        if (entry->second == id)
            entry = effectIds.erase(entry);
        else
            ++entry;
    }
}

void SoundManager::pauseAllSound() { audio()->pauseAllEffects(); }

void SoundManager::resumeAllSound() {
    if (!soundOff) audio()->resumeAllEffects();
}

void SoundManager::stopAllSound() {
    audio()->stopAllEffects();
    // Without this, effects noted before the stop would still sound when the held ones are played
    // later.
    heldEffects.clear();
}

void SoundManager::setEffectsHeld(bool held) {
    // Only the change from released to held resets the notes and clock. Repeating true during a
    // hold loses nothing, and releasing keeps the notes for takeHeldEffects.
    if (held && !effectsHeld) {
        heldEffects.clear();
        heldClock = 0;
    }
    effectsHeld = held;
}

std::vector<SoundManager::HeldEffect> SoundManager::takeHeldEffects() {
    std::vector<HeldEffect> sounding;
    for (const NotedEffect& noted : heldEffects) {
        HeldEffect effect = noted.effect;
        effect.seconds = static_cast<float>(heldClock - noted.startedAt);
        // With the clock at 2.5 and a start at 1.0, the effect is 1.5 seconds in: a one-shot
        // lasting 1.2 seconds is dropped, one lasting 2 seconds is kept. Loops are kept whatever
        // their age.
        if (effect.loop || effect.seconds < audio()->getEffectSeconds(effect.file)) sounding.push_back(effect);
    }
    heldEffects.clear();
    return sounding;
}

void SoundManager::playHeldEffects(const std::vector<HeldEffect>& effects) {
    for (const HeldEffect& effect : effects) {
        // Tested for each effect, since the observer called in this loop may switch sound off or
        // begin a new hold.
        if (soundOff || effectsHeld) return;
        if (effect.loop) {
            // playSound does the table update and the observer call for loops; the one-shot path
            // below has to do both itself.
            playSound(effect.file.c_str(), true);
            continue;
        }
        const int id = static_cast<int>(audio()->playEffectFrom(effect.file, effect.seconds));
        // Nothing was started, so the file's earlier table entry stays and the observer is not
        // called.
        if (id == 0) continue;
        effectIds.erase(effect.file);
        effectIds.emplace(effect.file, id);
        if (effectObserver) effectObserver(effect.file, id);
    }
}

void SoundManager::preLoadSound(const char* file) {
    if (file) audio()->preloadEffect(file);
}

void SoundManager::setSoundVolume(float volume) { audio()->setEffectsVolume(volume); }

int SoundManager::getEffectId(const char* file) const {
    auto found = effectIds.find(nameOf(file));
    // Entries are not removed when a playback ends by itself, so a non-zero id does not prove that
    // the effect is still sounding.
    return found == effectIds.end() ? 0 : found->second;
}

// --- music -----------------------------------------------------------------------------------

void SoundManager::preLoadBackgroundMusic(const char* file) {
    if (file) audio()->preloadBackgroundMusic(file);
}

void SoundManager::playBackgroundMusic(const char* file) { playBackgroundMusic(file, true); }

void SoundManager::playBackgroundMusic(const char* file, bool loop) {
    // A refused request is not remembered: switching music on later resumes what the engine holds,
    // not this file.
    if (musicOff || !file) return;
    audio()->playBackgroundMusic(file, loop);
}

void SoundManager::pauseBackgroundMusic() { audio()->pauseBackgroundMusic(); }

void SoundManager::resumeBackgroundMusic() {
    if (!musicOff) audio()->resumeBackgroundMusic();
}

void SoundManager::stopBackgroundMusic() { audio()->stopBackgroundMusic(false); }

bool SoundManager::isBackgroundMusicPlaying() { return audio()->isBackgroundMusicPlaying(); }

void SoundManager::setBackgroundMusicVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }

// --- both ------------------------------------------------------------------------------------

void SoundManager::pauseAll() {
    pauseBackgroundMusic();
    pauseAllSound();
}

void SoundManager::resumeAll() {
    resumeAllSound();
    resumeBackgroundMusic();
}

void SoundManager::stopAll() {
    stopAllSound();
    stopBackgroundMusic();
}

// --- switches --------------------------------------------------------------------------------

void SoundManager::setSoundEnable(bool on) {
    // Switching on restarts nothing; effects stopped by an earlier switch-off stay stopped.
    soundOff = !on;
    saveSoundState();
    if (soundOff) stopAllSound();
}

// Our store rolls back whatever was not flushed when it closes, so the switches are flushed at
// once; otherwise a switch turned off would come back on after a restart.
void SoundManager::saveSoundState() {
    store()->setBoolForKey(SOUND_STATE_KEY, soundOff);
    store()->flush();
}

void SoundManager::setBackgroundMusicEnable(bool on) {
    // Must be set before the resume below, because resumeBackgroundMusic tests musicOff and would
    // return at once on the old value.
    musicOff = !on;
    saveBackgroundMusicState();
    if (!musicOff)
        resumeBackgroundMusic();
    else if (isBackgroundMusicPlaying())
        pauseBackgroundMusic();
}

void SoundManager::saveBackgroundMusicState() {
    store()->setBoolForKey(MUSIC_STATE_KEY, musicOff);
    store()->flush();
}

void SoundManager::setVibrateEnable(bool on) {
    vibrateOff = !on;
    saveVibrateState();
}

void SoundManager::saveVibrateState() {
    // Stored in the inverted sense, like the other two switches: setVibrateEnable(false) writes
    // true.
    store()->setBoolForKey(VIBRATE_STATE_KEY, vibrateOff);
    store()->flush();
}

void SoundManager::vibrate() {}
