/*
 * Builds frame animations in stages: a format and an index range become a list of names, the names
 * become cached sprite frames, and the frames become an animation. The format overloads feed the
 * list overloads, so skipping missing frames happens in one place. The createAnimate pair wraps
 * the result in an action and passes a null animation on as null.
 */
#include "ui/AnimateCreator.h"

#include <engine/SpriteFrameCache.h>

#include <cstdint>

engine::Animation* AnimateCreator::createAnimation(const char* format, int from, int to, float delay) {
    if (!format) return nullptr;
    std::vector<std::string> names;
    // Both ends are included: 3 to 1 gives 3, 2, 1, and equal ends give one name, because the end
    // test follows the push.
    const int direction = from <= to ? 1 : -1;
    // 64-bit so that a range ending at INT_MAX or INT_MIN stops instead of wrapping.
    for (int64_t i = from;; i += direction) {
        names.push_back(frameName(format, static_cast<int>(i)));
        if (i == to) break;
    }
    return createAnimation(names, delay);
}

engine::Animation* AnimateCreator::createAnimation(const std::vector<std::string>& frameNames, float delay) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> frames;
    frames.reserve(frameNames.size());
    for (const std::string& name : frameNames) {
        // A skipped name also shortens the playing time: five names with two missing, at 0.1
        // seconds each, play for 0.3 seconds.
        if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.push_back(frame);
    }
    if (frames.empty()) return nullptr;
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, delay, 1);
    if (animation) animation->setRestoreOriginalFrame(false);
    return animation;
}

engine::Animate* AnimateCreator::createAnimate(const char* format, int from, int to, float delay) {
    engine::Animation* animation = createAnimation(format, from, to, delay);
    return animation ? engine::Animate::create(animation) : nullptr;
}

engine::Animate* AnimateCreator::createAnimate(const std::vector<std::string>& frameNames, float delay) {
    engine::Animation* animation = createAnimation(frameNames, delay);
    return animation ? engine::Animate::create(animation) : nullptr;
}

std::string AnimateCreator::frameName(const std::string& format, int index) {
    std::string name = format;
    const size_t at = name.find("%d");
    // "run_%d.png" with 3 gives "run_3.png". A padded form such as "%02d" is not matched, so the
    // name stays unchanged for every index.
    if (at != std::string::npos) name.replace(at, 2, std::to_string(index));
    return name;
}

std::vector<std::string> AnimateCreator::frameNames(const std::string& format, const std::vector<int>& indices) {
    std::vector<std::string> names;
    names.reserve(indices.size());
    for (int index : indices) names.push_back(frameName(format, index));
    return names;
}
