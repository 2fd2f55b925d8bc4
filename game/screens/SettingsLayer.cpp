/*
 * Builds a modal page of two option switches and a back button, styled from the small helpers at
 * the top. The switches take their starting state from PlayOptions, and a press writes the new
 * state straight back, so closing the page has nothing to save. The toggle index carries the
 * meaning throughout: item 0 is off, item 1 is on. Opening and closing are reported to the host as
 * a pair, the settings screen at the end of init and the title screen in closeSettings. The back
 * button and the back key both leave through closeSettings.
 */
#include "screens/SettingsLayer.h"

#include <engine/Events.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Sprite.h>

#include <algorithm>
#include <vector>

#include "host/platform_bridge.h"
#include "services/PlayOptions.h"
#include "services/SoundManager.h"
#include "ui/FontFiles.h"
#include "ui/GameViewHelper.h"
#include "ui/VisibleRect.h"

namespace {

using engine::Vec2;

constexpr engine::Color4B BACKING_COLOR(26, 28, 44, 225);  // the palette's ink, nearly opaque
constexpr engine::Color3B OFF_COLOR(244, 244, 244);
constexpr engine::Color3B ON_COLOR(255, 205, 117);
constexpr engine::Color3B NOTE_COLOR(148, 176, 194);
constexpr engine::Color3B SELECTED_GREY(166, 166, 166);
constexpr float HEADING_SIZE = 32.0f;
constexpr float SWITCH_SIZE = 20.0f;
constexpr float NOTE_SIZE = 10.0f;
constexpr float NOTE_GAP = 4.0f;
constexpr float ROW_SPACING = 26.0f;
constexpr const char* BACK_FRAME = "main_select_titleback.png";

// The note is shared by both states of a switch, so only the headline and its colour change when
// it flips.
struct SwitchText {
    const char* off;
    const char* on;
    const char* note;
};
constexpr SwitchText ONE_SWITCH_TEXT = {"ONE-SWITCH JET  OFF", "ONE-SWITCH JET  ON",
                                        "JET: TAP TO START, TAP AGAIN TO STOP"};
constexpr SwitchText SLOW_TEXT = {"SLOW SPEED  OFF", "SLOW SPEED  ON", "THE GAME AT 75% SPEED, WITH BESTS OF ITS OWN"};

engine::Label* outlinedLabel(const char* text, float size, const engine::Color3B& color) {
    engine::Label* label = engine::Label::createWithTTF(text, fontFiles[3], size);
    if (!label) return nullptr;
    label->enableOutline(engine::Color4B::BLACK, 1);
    label->setColor(color);
    return label;
}

// One state of a switch: its words over a note saying what the option does, grey while pressed.
engine::MenuItem* switchState(const char* text, const char* note, const engine::Color3B& color) {
    // Index 0 is the image at rest, index 1 the one shown while pressed. Both use the same words
    // and sizes, so the item keeps its size under the finger.
    engine::Node* images[2] = {};
    for (int pressed = 0; pressed < 2; ++pressed) {
        engine::Label* words = outlinedLabel(text, SWITCH_SIZE, pressed ? SELECTED_GREY : color);
        engine::Label* detail = outlinedLabel(note, NOTE_SIZE, pressed ? SELECTED_GREY : NOTE_COLOR);
        if (!words || !detail) return nullptr;
        const engine::Size top = words->getContentSize();
        const engine::Size bottom = detail->getContentSize();
        engine::Node* image = engine::Node::create();
        if (!image) return nullptr;
        const float width = std::max(top.width, bottom.width);
        // The note sits at the bottom and the words above it, both centred on the wider of the
        // two. With words 24 high and a note 12 high, the image is 24 + 4 + 12 = 40 high, the
        // note's centre is at 6 and the words' centre at 12 + 4 + 12 = 28.
        image->setContentSize(engine::Size(width, top.height + NOTE_GAP + bottom.height));
        words->setPosition(width / 2, bottom.height + NOTE_GAP + top.height / 2);
        detail->setPosition(width / 2, bottom.height / 2);
        image->addChild(words);
        image->addChild(detail);
        images[pressed] = image;
    }
    return engine::MenuItemSprite::create(images[0], images[1], nullptr);
}

engine::MenuItemToggle* makeSwitch(const SwitchText& text, bool on, const engine::MenuCallback& callback, int tag) {
    engine::MenuItem* off = switchState(text.off, text.note, OFF_COLOR);
    engine::MenuItem* onItem = switchState(text.on, text.note, ON_COLOR);
    if (!off || !onItem) return nullptr;
    // The order of the items matters: off must come first and on second, because the index set
    // below and the one isOn reads are both 0 for off and 1 for on.
    engine::MenuItemToggle* toggle = engine::MenuItemToggle::createWithCallback(callback, off, onItem);
    if (!toggle) return nullptr;
    toggle->setSelectedIndex(on ? 1 : 0);
    toggle->setTag(tag);
    return toggle;
}

// The touch handlers store this result as the new option, so it relies on the toggle having moved
// to its new item before the callback runs. A null sender, or one that is not a toggle, reads as
// off.
bool isOn(engine::Ref* sender) {
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
    return toggle && toggle->getSelectedIndex() == 1;
}

}  // namespace

SettingsLayer* SettingsLayer::create() {
    auto* object = new SettingsLayer();
    if (object->init()) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

bool SettingsLayer::init() {
    if (!ModalLayer::init()) return false;
    const Vec2 c = VisibleRect::center();
    // The smaller of the two background scales, so the back button is scaled evenly and keeps its
    // shape: scales of 1.2 and 0.9 give 0.9.
    const float m = [] {
        const Vec2 scale = GameViewHelper::getBGScaleRate();
        return std::min(scale.x, scale.y);
    }();

    if (engine::LayerColor* backing = engine::LayerColor::create(BACKING_COLOR))
        addChild(backing, TAG_BACKING, TAG_BACKING);
    if (engine::Label* heading = outlinedLabel("SETTINGS", HEADING_SIZE, OFF_COLOR)) {
        heading->setPosition(c.x, VisibleRect::top().y - VisibleRect::getVisibleRect().size.height * 0.2f);
        addChild(heading, TAG_HEADING, TAG_HEADING);
    }

    // Holds only the rows that could be made, so a missing font or frame costs its own row and not
    // the whole page.
    std::vector<engine::MenuItem*> items;
    if (engine::MenuItemToggle* oneSwitch = makeSwitch(
            ONE_SWITCH_TEXT, PlayOptions::getOneSwitchJet(), [this](engine::Ref* s) { oneSwitchTouched(s); },
            TAG_ONE_SWITCH_ITEM))
        items.push_back(oneSwitch);
    if (engine::MenuItemToggle* slow = makeSwitch(
            SLOW_TEXT, PlayOptions::getSlowSpeed(), [this](engine::Ref* s) { slowTouched(s); }, TAG_SLOW_ITEM))
        items.push_back(slow);
    engine::MenuItemSprite* back = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName(BACK_FRAME), engine::Sprite::createWithSpriteFrameName(BACK_FRAME),
        nullptr, [this](engine::Ref* s) { closeSettings(s); });
    if (back) {
        if (engine::Node* pressed = back->getSelectedImage()) pressed->setColor(SELECTED_GREY);
        back->setScale(m);
        back->setTag(TAG_BACK_ITEM);
        items.push_back(back);
    }
    if (engine::Menu* menu = engine::Menu::createWithArray(items)) {
        menu->alignItemsVerticallyWithPadding(ROW_SPACING);
        menu->setPosition(c.x, c.y - 20.0f);
        addChild(menu, TAG_MENU, TAG_MENU);
    }
    setKeyboardEnabled(true);
    // Reported last, so an initialisation that fails at the top tells the host nothing.
    onSceneEnter(SCREEN_SETTINGS);
    return true;
}

void SettingsLayer::oneSwitchTouched(engine::Ref* sender) {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    PlayOptions::setOneSwitchJet(isOn(sender));
}

void SettingsLayer::slowTouched(engine::Ref* sender) {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    PlayOptions::setSlowSpeed(isOn(sender));
}

void SettingsLayer::closeSettings(engine::Ref*) {
    // The page outlives its removal until the end of the frame, so a second close could still
    // arrive. The flag makes it do nothing, and the title is reported to the host only once.
    if (isClosed) return;
    isClosed = true;
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    // Kept alive to the end of the frame: this may run inside one of its own menu's callbacks.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
    onSceneEnter(SCREEN_TITLE);
}

void SettingsLayer::onKeyPressed(engine::KeyCode key, engine::Event* event) {
    if (key == engine::KeyCode::Back && event) event->stopPropagation();
}

void SettingsLayer::onKeyReleased(engine::KeyCode key, engine::Event* event) {
    if (key != engine::KeyCode::Back) return;
    // TitleLayer acts on the release of the back key, not on its press, so stopping this event is
    // what keeps its exit prompt from opening as the page closes.
    if (event) event->stopPropagation();
    closeSettings(nullptr);
}
