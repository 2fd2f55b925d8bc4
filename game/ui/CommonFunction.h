// Small static helpers shared by the screens: dates, and the sound shortcuts that forward to the
// sound manager or the audio engine. Each group of helpers lives in its own source file
// (CommonFunctionDate.cpp, CommonFunctionSound.cpp, CommonFunctionLayout.cpp); further groups
// add their declarations here and a file of their own.
#pragma once

#include <engine/Types.h>

#include <cstdint>

namespace engine {
class MenuItemSprite;
class Node;
}  // namespace engine

class CommonFunction {
public:
    // --- dates (CommonFunctionDate.cpp) ------------------------------------------------------
    // The release instant, local time 2013-09-09 00:00:00 with daylight saving decided by the
    // system, in seconds since 1970-01-01 UTC; −1 if the system cannot represent it.
    static int64_t getEntryReleaseDate();

    // --- sound (CommonFunctionSound.cpp) -----------------------------------------------------
    // SoundManager::playSound(file); returns its id.
    static int myEffectPlayWithFile(const char* file);
    // SoundManager::playSound(file, loop); returns its id.
    static int myEffectPlayWithFile(const char* file, bool loop);
    // The audio engine's effects volume, directly.
    static void myEffectSetVolume(float volume);
    // Stops one effect in the audio engine directly (the sound manager's table is not touched).
    static void stopEffect(unsigned int id);
    // SoundManager::playBackgroundMusic(file).
    static void myBackgroundMusicPlayWithFile(const char* file);
    // SoundManager::playBackgroundMusic(file, loop).
    static void myBackgroundMusicPlayWithFile(const char* file, bool loop);
    // The audio engine's music volume, directly.
    static void myBackgroundMusicSetVolume(float volume);
    // Stops the music in the audio engine directly, keeping its data.
    static void stopBackPlayMusic();
    // Stops every effect in the audio engine directly.
    static void stopAllMyEffects();

    // --- layout (CommonFunctionLayout.cpp) ---------------------------------------------------
    // GameViewHelper::getBGScaleRate() as a width / height size.
    static engine::Size getBGScaleRate();
    // GameViewHelper::getAdHeight().
    static float getAdHeight();
    // GameViewHelper::isOrientationPortrait().
    static bool isOrientationPortrait();
    // Makes a sprite show the frame `frameName` from the next frame on, through a one-frame
    // animation (scale, colour and other actions untouched). Nothing for a null node or name, a
    // node that is not a sprite, or a frame that is not in the cache (one "UI" error line).
    static void setNodeFrameName(engine::Node* node, const char* frameName);
    // The same for the item's normal, selected and disabled images (missing ones skipped).
    static void setNodeFrameName(engine::MenuItemSprite* menuItem, const char* frameName);
};
