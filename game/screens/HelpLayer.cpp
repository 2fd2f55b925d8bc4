#include "screens/HelpLayer.h"

#include <engine/Actions.h>
#include <engine/Menu.h>
#include <engine/Sprite.h>

#include <algorithm>

#include "host/platform_bridge.h"
#include "ui/GameViewHelper.h"
#include "ui/MenuItemSpriteFrame.h"
#include "ui/VisibleRect.h"

HelpLayer* HelpLayer::create() {
    auto* object = new HelpLayer();
    if (object->init()) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

bool HelpLayer::init() {
    if (!ModalLayer::init()) return false;
    const engine::Vec2 c = VisibleRect::center();
    const engine::Vec2 bgScale = GameViewHelper::getBGScaleRate();

    // The backing keeps the default white selected colour, so a press shows no tint.
    if (MenuItemSpriteFrame* backing =
            MenuItemSpriteFrame::create("help_back.png", "help_back.png", [this](engine::Ref* s) { closeHelp(s); })) {
        backing->setScaleX(bgScale.x);
        backing->setScaleY(bgScale.y);
        if (engine::Menu* menu = engine::Menu::create(backing)) {
            menu->setPosition(c);
            addChild(menu, TAG_BACK_MENU, TAG_BACK_MENU);
        }
    }
    // The picture takes no touches: a tap on it reaches the backing under it.
    if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName("help_help.png")) {
        picture->setPosition(c);
        picture->setScale(std::min(bgScale.x, bgScale.y));
        addChild(picture, TAG_PICTURE, TAG_PICTURE);
    }
    onSceneEnter(SCREEN_HELP);
    return true;
}

void HelpLayer::closeHelp(engine::Ref*) {
    // Whichever fade ends first removes the overlay; removing it with clean-up stops the others,
    // so the removal and its report happen once however often the backing is tapped.
    const struct {
        int tag;
        float seconds;
    } fades[] = {{TAG_BACK_MENU, 0.3f}, {TAG_PICTURE, 0.2f}, {3, 0.2f}};
    for (const auto& fade : fades) {
        engine::Node* part = getChildByTag(fade.tag);
        if (!part) continue;
        part->runAction(engine::Sequence::create(
            {engine::FadeOut::create(fade.seconds), engine::CallFunc::create([this]() { removeHelp(); })}));
    }
}

void HelpLayer::removeHelp() {
    // Kept alive to the end of the frame: this runs inside an action of one of its children.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
    onSceneEnter(SCREEN_TITLE);
}
