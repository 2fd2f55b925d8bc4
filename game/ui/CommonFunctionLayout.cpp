/*
 * Forwards layout queries to GameViewHelper and swaps the picture of sprites and menu items. The
 * swap runs as an action on the node, so it takes effect when the engine steps that action and not
 * inside the call. The menu item overload applies the node overload to its three images.
 */
#include "ui/CommonFunction.h"

#include <engine/Animation.h>
#include <engine/Log.h>
#include <engine/MenuItem.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>

#include "ui/GameViewHelper.h"

engine::Size CommonFunction::getBGScaleRate() {
    const engine::Vec2 rate = GameViewHelper::getBGScaleRate();
    return {rate.x, rate.y};
}

float CommonFunction::getAdHeight() { return GameViewHelper::getAdHeight(); }

bool CommonFunction::isOrientationPortrait() { return GameViewHelper::isOrientationPortrait(); }

void CommonFunction::setNodeFrameName(engine::Node* node, const char* frameName) {
    if (!node || !frameName) return;
    // Frame animations play on sprites only.
    if (!dynamic_cast<engine::Sprite*>(node)) return;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        ENGINE_LOG_ERROR("UI", "%s: no such sprite frame", frameName);
        return;
    }
    engine::Animation* animation = engine::Animation::createWithSpriteFrames({frame}, 1.0f / 60.0f, 1);
    if (!animation) return;
    // Without this the sprite would return to its earlier frame when the one-frame animation ends.
    animation->setRestoreOriginalFrame(false);
    node->runAction(engine::Animate::create(animation));
}

void CommonFunction::setNodeFrameName(engine::MenuItemSprite* menuItem, const char* frameName) {
    if (!menuItem || !frameName) return;
    // The images are handled separately, so a name missing from the cache is logged once for each
    // image that is a sprite.
    setNodeFrameName(menuItem->getNormalImage(), frameName);
    setNodeFrameName(menuItem->getSelectedImage(), frameName);
    setNodeFrameName(menuItem->getDisabledImage(), frameName);
}
