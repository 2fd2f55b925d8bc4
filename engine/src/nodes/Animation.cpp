/*
 * Holds a retained list of sprite frames with its timing, and plays that list on a sprite as an
 * interval action. The action retains the animation, stretches its own duration over all loops,
 * and on each update turns the progress t into a frame index. Starting remembers the sprite's
 * current frame, and stopping may put it back.
 */
#include <engine/Animation.h>

#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>

#include <algorithm>
#include <cassert>
#include <cmath>

namespace engine {

Animation* Animation::create() {
    Animation* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* animation = new Animation();
    if (!animation->initWithSpriteFrames(frames, delayPerUnit, loops)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

// Null frames are skipped while adding, so a list of nothing but nulls fails just like an empty
// one.
bool Animation::initWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    return !frames_.empty();
}

Animation::~Animation() {
    for (SpriteFrame* frame : frames_) frame->release();
}

// Each stored frame holds one reference, which the destructor gives back.
void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    frames_.push_back(frame);
}

bool Animation::addSpriteFrameWithName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) return false;
    addSpriteFrame(frame);
    return true;
}

Animate* Animate::create(Animation* animation) {
    Animate* animate = new Animate();
    if (!animate->initWithAnimation(animation)) {
        delete animate;
        return nullptr;
    }
    animate->autorelease();
    return animate;
}

// Refusing an empty animation here matters later, because update() divides by the frame count.
bool Animate::initWithAnimation(Animation* animation) {
    if (!animation || animation->getFrames().empty()) return false;
    // Retained before the old one is released, so passing the same animation again cannot destroy
    // it.
    animation->retain();
    if (animation_) animation_->release();
    animation_ = animation;
    // A loop count of 0 plays once; update() applies the same minimum, and the two must agree.
    const unsigned loops = std::max(1u, animation->getLoops());
    return initWithDuration(animation->getDuration() * static_cast<float>(loops));
}

Animate::~Animate() {
    if (originalFrame_) originalFrame_->release();
    if (animation_) animation_->release();
}

void Animate::startWithTarget(Node* target) {
    assert(dynamic_cast<Sprite*>(target) && "a frame animation runs on a sprite");
    ActionInterval::startWithTarget(target);
    // A restart without stop() still holds the earlier frame, so it is released first.
    if (originalFrame_) originalFrame_->release();
    originalFrame_ = nullptr;
    if (Sprite* sprite = dynamic_cast<Sprite*>(target)) {
        originalFrame_ = sprite->getSpriteFrame();
        if (originalFrame_) originalFrame_->retain();
    }
    // No real index equals -1, so the first update always sets a frame.
    currentFrameIndex_ = -1;
}

void Animate::stop() {
    Sprite* sprite = dynamic_cast<Sprite*>(target_);
    // The sprite takes the frame back before this action drops its own reference to it.
    if (sprite && animation_->getRestoreOriginalFrame() && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    if (originalFrame_) originalFrame_->release();
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    Sprite* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) return;
    const std::vector<SpriteFrame*>& frames = animation_->getFrames();
    const int frameCount = static_cast<int>(frames.size());
    const int loops = static_cast<int>(std::max(1u, animation_->getLoops()));
    // With 4 frames and 2 loops the last slot is 7. At t = 0.5 the position is 4, which is frame 0
    // of the second loop; at t = 1 slot 7 shows frame 3.
    const int lastSlot = frameCount * loops - 1;
    int slot = lastSlot;
    if (t < 1.0f) {
        // Slots are frames over all loops. The small bias keeps a frame change that falls on a
        // step boundary (dt sums like 6 × 1/60 = 0.1) from slipping a frame late by rounding.
        const double position = static_cast<double>(t) * (lastSlot + 1);
        slot = std::min(lastSlot, static_cast<int>(std::floor(position + 1e-4)));
        slot = std::max(slot, 0);
    }
    const int index = slot % frameCount;
    // The sprite is touched only when the index changes, not on every tick.
    if (index != currentFrameIndex_) {
        currentFrameIndex_ = index;
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)]);
    }
}

}  // namespace engine
