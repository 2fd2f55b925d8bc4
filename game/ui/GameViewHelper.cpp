/*
 * Answers questions about screen size and scale from the director and its view. Two results, the
 * background rate and the native screen scale, are worked out once and kept in file-level
 * variables; the others are computed on each call. After the window or frame changes,
 * clearCachedMetrics must run before those two getters can give new values. The reference
 * functions use constants only and ignore the actual screen.
 */
#include "ui/GameViewHelper.h"

#include <engine/Director.h>
#include <engine/Label.h>
#include <engine/View.h>

#include <algorithm>

namespace {

// (0, 0) means "not worked out yet".
engine::Vec2 nativeScreenScale;
engine::Vec2 backgroundScaleRate;

// The reference screen: 640 × 1136 pixels in portrait.
constexpr float REFERENCE_WIDTH = 640.0f;
constexpr float REFERENCE_HEIGHT = 1136.0f;

// Callers divide by the frame size, so a missing view or an empty frame has to be ruled out first.
bool usableFrame(const engine::View* view) {
    if (!view) return false;
    const engine::Size frame = view->getFrameSize();
    return frame.width > 0.0f && frame.height > 0.0f;
}

}  // namespace

engine::Vec2 GameViewHelper::getBGScaleRate() {
    if (backgroundScaleRate != engine::Vec2()) return backgroundScaleRate;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // A square window counts as landscape. A 320 × 568 window takes the portrait base and gives a
    // rate of 1 by about 1.18.
    const engine::Size base = win.width < win.height ? engine::Size(320, 480) : engine::Size(480, 320);
    backgroundScaleRate = engine::Vec2(win.width / base.width, win.height / base.height);
    return backgroundScaleRate;
}

bool GameViewHelper::isOrientationPortrait() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    return visible.width < visible.height;
}

float GameViewHelper::getPortraitDeviceScale() {
    const engine::View* view = engine::Director::getInstance()->getOpenGLView();
    if (!usableFrame(view)) return 1.0f;
    // A 640 × 960 frame gives about 0.845: below 1 means squatter than the reference, above 1
    // means taller.
    const engine::Size frame = view->getFrameSize();
    // fh / (fw × 1136 / 640), ordered so the reference frame gives exactly 1.
    return (frame.height * REFERENCE_WIDTH) / (frame.width * REFERENCE_HEIGHT);
}

engine::Size GameViewHelper::getReferenceVisibleSize() {
    constexpr float DESIGN_WIDTH = 320.0f;
    // 320 × 1136 / 640 gives a height of 568.
    return engine::Size(DESIGN_WIDTH, DESIGN_WIDTH * REFERENCE_HEIGHT / REFERENCE_WIDTH);
}

engine::Vec2 GameViewHelper::getReferenceBGScaleRate() {
    const engine::Size reference = getReferenceVisibleSize();
    return engine::Vec2(reference.width / 320.0f, reference.height / 480.0f);
}

engine::Size GameViewHelper::getShownVisibleSize() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::View* view = engine::Director::getInstance()->getOpenGLView();
    if (!usableFrame(view)) return visible;
    const engine::Size frame = view->getFrameSize();
    // Converts the frame height to design units through the width ratio. A 640 × 960 frame with a
    // visible area of 320 × 568 gives 480, so 320 × 480 is returned.
    return engine::Size(visible.width, std::min(visible.height, frame.height * visible.width / frame.width));
}

engine::Vec2 GameViewHelper::getNativeScreenScale() {
    if (nativeScreenScale != engine::Vec2()) return nativeScreenScale;
    const engine::View* view = engine::Director::getInstance()->getOpenGLView();
    // The zero result is not a finished value: a later call tries again once the view has a usable
    // frame.
    if (!usableFrame(view)) return engine::Vec2();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Size frame = view->getFrameSize();
    nativeScreenScale = engine::Vec2(visible.width / frame.width, visible.height / frame.height);
    return nativeScreenScale;
}

void GameViewHelper::changeLabelTTFFontSize(engine::Label* label, float size) {
    if (!label) return;
    // The current configuration is read first so that the other font settings survive the size
    // change.
    engine::TTFConfig config = label->getTTFConfig();
    config.fontSize = size;
    label->setTTFConfig(config);
}

void GameViewHelper::clearCachedMetrics() {
    nativeScreenScale = engine::Vec2();
    backgroundScaleRate = engine::Vec2();
}
