/*
 * Gives screens short static calls for sound along two routes. Starting an effect or music goes
 * through SoundManager, while volume changes and stops go straight to the audio engine. A
 * maintainer adding bookkeeping to SoundManager must therefore expect sounds to stop or change
 * volume without it being told by these calls. No state is kept here.
 */
#include <engine/AudioEngine.h>

#include "services/SoundManager.h"
#include "ui/CommonFunction.h"

int CommonFunction::myEffectPlayWithFile(const char* file) { return SoundManager::getInstance()->playSound(file); }

int CommonFunction::myEffectPlayWithFile(const char* file, bool loop) {
    return SoundManager::getInstance()->playSound(file, loop);
}

void CommonFunction::myEffectSetVolume(float volume) { engine::AudioEngine::getInstance()->setEffectsVolume(volume); }

void CommonFunction::stopEffect(unsigned int id) { engine::AudioEngine::getInstance()->stopEffect(id); }

void CommonFunction::myBackgroundMusicPlayWithFile(const char* file) {
    SoundManager::getInstance()->playBackgroundMusic(file);
}

void CommonFunction::myBackgroundMusicPlayWithFile(const char* file, bool loop) {
    SoundManager::getInstance()->playBackgroundMusic(file, loop);
}

void CommonFunction::myBackgroundMusicSetVolume(float volume) {
    engine::AudioEngine::getInstance()->setBackgroundMusicVolume(volume);
}

void CommonFunction::stopBackPlayMusic() { engine::AudioEngine::getInstance()->stopBackgroundMusic(false); }

void CommonFunction::stopAllMyEffects() { engine::AudioEngine::getInstance()->stopAllEffects(); }
