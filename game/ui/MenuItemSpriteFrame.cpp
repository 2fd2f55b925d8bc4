/*
 * Builds image menu items from sprite frame names and drives their press animation. Each create
 * overload ends in make, which builds the images and hands them to the initialiser passed in. A
 * fresh press stores the scale and colour the item has then; leaving or activating it restores
 * those stored values, so both count on an earlier press. Press and release animations share one
 * tag, so each can find and replace the other.
 */
#include "ui/MenuItemSpriteFrame.h"

#include <engine/Actions.h>
#include <engine/Sprite.h>

namespace {

// A sprite of the named frame, or null for an empty name (a missing frame logs its own line).
engine::Sprite* imageOf(const std::string& frameName) {
    if (frameName.empty()) return nullptr;
    return engine::Sprite::createWithSpriteFrameName(frameName);
}

}  // namespace

// The initialiser chooses between the callback and target forms, while ownership is settled once
// here: a good item goes to the autorelease pool, a failed one is deleted at once. C++ fixes no
// order for building the three images, so log lines for several missing frames may come in any
// order.
template <class Initialise>
MenuItemSpriteFrame* MenuItemSpriteFrame::make(const std::string& normalFrame, const std::string& selectedFrame,
                                               const std::string& disabledFrame, Initialise&& initialise) {
    auto* item = new MenuItemSpriteFrame();
    if (initialise(item, imageOf(normalFrame), imageOf(selectedFrame), imageOf(disabledFrame))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normalFrame, const std::string& selectedFrame,
                                                 const std::string& disabledFrame,
                                                 const engine::MenuCallback& callback) {
    // Capturing the callback by reference is enough, because make runs the lambda before it
    // returns.
    return make(
        normalFrame, selectedFrame, disabledFrame,
        [&callback](MenuItemSpriteFrame* item, engine::Node* normal, engine::Node* selected, engine::Node* disabled) {
            return item->initWithNormalSprite(normal, selected, disabled, callback);
        });
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normalFrame, const std::string& selectedFrame,
                                                 const std::string& disabledFrame) {
    return create(normalFrame, selectedFrame, disabledFrame, engine::MenuCallback());
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normalFrame, const std::string& selectedFrame,
                                                 const engine::MenuCallback& callback) {
    return create(normalFrame, selectedFrame, std::string(), callback);
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normalFrame, const std::string& selectedFrame,
                                                 const std::string& disabledFrame, engine::Ref* target,
                                                 engine::MenuHandler selector) {
    return make(normalFrame, selectedFrame, disabledFrame,
                [target, selector](MenuItemSpriteFrame* item, engine::Node* normal, engine::Node* selected,
                                   engine::Node* disabled) {
                    return item->initWithNormalSprite(normal, selected, disabled, target, selector);
                });
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normalFrame, const std::string& selectedFrame,
                                                 engine::Ref* target, engine::MenuHandler selector) {
    return create(normalFrame, selectedFrame, std::string(), target, selector);
}

void MenuItemSpriteFrame::selected() {
    engine::MenuItemSprite::selected();
    if (!isEnabled()) return;
    if (engine::Action* running = getActionByTag(PRESS_ACTION_TAG)) {
        // The previous press's animation is still on its way: the scale now is a half-way one,
        // so the stored normal look stays.
        stopAction(running);
    } else {
        normalScaleX = getScaleX();
        normalScaleY = getScaleY();
        normalColor = getColor();
    }
    // The target comes from the stored scale, not the current one: stored 0.8 with ratio 1.5 aims
    // at 1.2 even when a release is caught halfway at 1.0.
    engine::Action* press =
        engine::ScaleTo::create(PRESS_DURATION, normalScaleX * selectedScaleRatio, normalScaleY * selectedScaleRatio);
    press->setTag(PRESS_ACTION_TAG);
    runAction(press);
    setColor(selectedColor);
}

void MenuItemSpriteFrame::unselected() {
    engine::MenuItemSprite::unselected();
    if (!isEnabled()) return;
    // Two scale actions at once would both write the scale, so the press one ends first.
    stopActionByTag(PRESS_ACTION_TAG);
    engine::Action* release = engine::ScaleTo::create(PRESS_DURATION, normalScaleX, normalScaleY);
    release->setTag(PRESS_ACTION_TAG);
    runAction(release);
    setColor(normalColor);
}

void MenuItemSpriteFrame::activate() {
    if (!isEnabled()) return;
    // The animation has to stop before the scale is set, or its next step would overwrite it. The
    // base call comes last, so a callback that removes this item leaves nothing here still to run
    // on it.
    stopActionByTag(PRESS_ACTION_TAG);
    setScaleX(normalScaleX);
    setScaleY(normalScaleY);
    setColor(normalColor);
    engine::MenuItemSprite::activate();
}
