/*
 * Builds a meter from an empty picture with a progress bar as its child, and looks that bar up by
 * tag on each use, so no pointer to it is kept.
 */
#include "ui/MeterSprite.h"

#include <algorithm>
#include <cmath>

MeterSprite* MeterSprite::create(const char* emptyFrame, const char* fullFrame) {
    MeterSprite* meter = new MeterSprite();
    if (meter->init(emptyFrame, fullFrame)) {
        meter->autorelease();
        return meter;
    }
    delete meter;
    return nullptr;
}

bool MeterSprite::init(const char* emptyFrame, const char* fullFrame) {
    if (!emptyFrame || !fullFrame) return false;
    if (!initWithSpriteFrameName(emptyFrame)) return false;
    // Child positions count from the parent's lower left corner, so half the size is the middle: a
    // 200 × 20 picture puts the bar at (100, 10).
    const engine::Rect box = getBoundingBox();
    const engine::Vec2 centre(box.size.width * 0.5f, box.size.height * 0.5f);
    engine::Sprite* full = engine::Sprite::createWithSpriteFrameName(fullFrame);
    if (!full) return false;
    engine::ProgressTimer* bar = engine::ProgressTimer::create(full);
    if (!bar) return false;
    bar->setPosition(centre);
    addChild(bar, 1, PROGRESS_TAG);
    // Grows from the left edge to the right and always keeps its full height.
    bar->setType(engine::ProgressTimer::Type::Bar);
    bar->setMidpoint(engine::Vec2(0.0f, 0.0f));
    bar->setBarChangeRate(engine::Vec2(1.0f, 0.0f));
    bar->setPercentage(100.0f);
    return true;
}

MeterSprite::~MeterSprite() = default;

void MeterSprite::setPercentage(float percent) {
    engine::ProgressTimer* bar = getProgress();
    if (!bar) return;
    // Clamping would let NaN through, since each comparison with it is false, so it is replaced
    // first.
    if (std::isnan(percent)) percent = 100.0f;
    bar->setPercentage(std::clamp(percent, 0.0f, 100.0f));
}

float MeterSprite::getPercentage() const {
    const engine::ProgressTimer* bar = getProgress();
    return bar ? bar->getPercentage() : 0.0f;
}

engine::ProgressTimer* MeterSprite::getProgress() const {
    // The cast also gives null when the tagged child is of another type.
    return dynamic_cast<engine::ProgressTimer*>(getChildByTag(PROGRESS_TAG));
}
