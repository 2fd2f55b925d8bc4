// A horizontal progress meter: the "empty" picture with the "full" picture over it, revealed
// from the left edge by a percentage.
#pragma once

#include <engine/ProgressTimer.h>
#include <engine/Sprite.h>

class MeterSprite : public engine::Sprite {
public:
    static constexpr int PROGRESS_TAG = 1;

    // A new meter showing 100 percent, or null when either frame is missing.
    static MeterSprite* create(const char* emptyFrame, const char* fullFrame);
    // Builds the meter from the two sprite frames; false when a name is null or a frame is missing.
    using engine::Sprite::init;
    bool init(const char* emptyFrame, const char* fullFrame);
    ~MeterSprite() override;

    // Sets the revealed share, clamped to [0, 100]; a value that is not a number counts as 100.
    void setPercentage(float percent);
    // The bar's percentage, or 0 without a bar.
    float getPercentage() const;
    // The bar child (tag 1), for callers that animate it directly; null without one.
    engine::ProgressTimer* getProgress() const;

protected:
    MeterSprite() = default;
};
