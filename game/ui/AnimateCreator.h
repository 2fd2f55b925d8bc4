// Frame animations built from sprite-frame names: every character, enemy and effect animation of
// the game comes from here. Frames are looked up in the engine's sprite-frame cache; names with no
// frame are skipped. An animation plays once and leaves the sprite on its last frame.
#pragma once

#include <engine/Animation.h>

#include <string>
#include <vector>

class AnimateCreator {
public:
    // The frames `format` with i = from … to (stepping by −1 when from > to) put in for its "%d",
    // `delay` seconds each; null when none of the frames exists.
    static engine::Animation* createAnimation(const char* format, int from, int to, float delay);
    // The frames named in order (a name may repeat), `delay` seconds each; null when none exists.
    static engine::Animation* createAnimation(const std::vector<std::string>& frameNames, float delay);
    // An action playing createAnimation(format, from, to, delay); null when that is null.
    static engine::Animate* createAnimate(const char* format, int from, int to, float delay);
    // An action playing createAnimation(frameNames, delay); null when that is null.
    static engine::Animate* createAnimate(const std::vector<std::string>& frameNames, float delay);

    // `format` with its first "%d" replaced by `index` in decimal; the rest is taken literally, so
    // names that come from map data cannot make the formatting misbehave.
    static std::string frameName(const std::string& format, int index);
    // The frame names of `format` for every index in the list, in order.
    static std::vector<std::string> frameNames(const std::string& format, const std::vector<int>& indices);
};
