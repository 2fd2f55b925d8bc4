/*
 * Builds the overlay shown over a paused run or while a stage loads, and passes its button touches
 * on to a PauseDelegate. init chooses between two sets of children, and later code finds them
 * again by tag, so a lookup for the other set's child gives null. The loading form runs a timed,
 * randomly shaped animation: startMeterAnim moves a hidden node, meterUpdate copies its height to
 * the gauge, and prepareDone finally unlocks the start button. Nothing here measures real loading
 * progress.
 */
#include "play/PauseLayer.h"

#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>

#include "host/platform_bridge.h"
#include "play/RandomSource.h"
#include "ui/MenuItemSpriteFrame.h"
#include "ui/MeterSprite.h"
#include "ui/VisibleRect.h"

namespace {

// Alpha out of 255: the pause menu darkens the scene by about half, the loading screen by about
// three quarters.
constexpr uint8_t PAUSE_DIM_ALPHA = 128;
constexpr uint8_t LOADING_DIM_ALPHA = 192;
constexpr float MAIN_MENU_PADDING = 15.0f;
constexpr float MORE_APPS_GAP = 10.0f;

}  // namespace

// Splits the total time among the six steps in proportion to their weights. The result is in
// playing order, wait and climb in turn (d, a, e, b, f, c), which is the order startMeterAnim
// indexes it in. With a unit of 0.1 s and b at 20, the second climb lasts 2 s.
std::array<float, 6> PauseLayer::GaugeTimeline::durations() const {
    const int sum = weightSum();
    // The weights are at least 5 each, so the sum is never 0 for a timeline made from numbers;
    // a default timeline has no time at all.
    const float unit = sum > 0 ? total / static_cast<float>(sum) : 0.0f;
    return {unit * static_cast<float>(d), unit * static_cast<float>(a), unit * static_cast<float>(e),
            unit * static_cast<float>(b), unit * static_cast<float>(f), unit * static_cast<float>(c)};
}

// Turns ten raw random numbers into a timeline, each number feeding one value, so the same input
// gives the same timeline. The total is 4.0 to 5.0 s; a, c, d and e are 5 to 20, b and f 20 to 40.
PauseLayer::GaugeTimeline PauseLayer::makeGaugeTimeline(const std::array<uint32_t, 10>& r) {
    GaugeTimeline t;
    t.total = static_cast<float>(r[0] % 11 + 40) * 0.1f;
    t.a = static_cast<int>(r[1] % 16) + 5;
    t.b = static_cast<int>(r[2] % 21) + 20;
    t.c = static_cast<int>(r[3] % 16) + 5;
    t.d = static_cast<int>(r[4] % 16) + 5;
    t.e = static_cast<int>(r[5] % 16) + 5;
    t.f = static_cast<int>(r[6] % 21) + 20;
    // Each of u, v and z builds on the one before, which keeps 0 < level1 < level2 < 100 so the
    // gauge never runs backwards. With r[7], r[8] and r[9] all 0 they are 40, 80 and 100, giving
    // stops at 40% and 80%.
    const int u = static_cast<int>(r[7] % 21) + 40;
    const int v = static_cast<int>(r[8] % 21) + u + 40;
    const int z = static_cast<int>(r[9] % 11) + v + 20;
    t.level1 = static_cast<float>(u) * 100.0f / static_cast<float>(z);
    t.level2 = static_cast<float>(v) * 100.0f / static_cast<float>(z);
    return t;
}

PauseLayer::PauseLayer() {
    // The more-apps button's frame lives in the title's sheet; loading it again is harmless.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(MORE_APPS_SHEET);
}

// The layer comes back autoreleased, so the caller must add it to a parent to keep it. A failed
// init deletes it at once and returns null.
PauseLayer* PauseLayer::create(PauseDelegate* delegate, bool isLoading) {
    auto* layer = new PauseLayer();
    if (layer->init(delegate, isLoading)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PauseLayer::init(PauseDelegate* delegate, bool isLoading) {
    if (!ModalLayer::init()) return false;
    pauseDelegate = delegate;
    const float cx = VisibleRect::center().x;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    // Throughout this layer the tag doubles as the z-order, so changing a tag's value also changes
    // what is drawn in front.
    if (engine::LayerColor* dimmer = engine::LayerColor::create(
            engine::Color4B(0, 0, 0, isLoading ? LOADING_DIM_ALPHA : PAUSE_DIM_ALPHA), win.width, win.height))
        addChild(dimmer, TAG_DIMMER, TAG_DIMMER);

    // The invisible reference picture that the other elements are placed from.
    const engine::Vec2 reference(cx, win.height * 0.3f);
    if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName("main_pause.png")) {
        picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        picture->setPosition(reference);
        picture->setOpacity(0);
        addChild(picture, TAG_REFERENCE, TAG_REFERENCE);
    }

    if (isLoading)
        buildLoading(reference);
    else
        buildPauseMenu(reference);
    return true;
}

// Starts no action or scheduled update, so this form does not depend on the director running;
// GameScene::pauseGame pauses it right after adding the overlay.
void PauseLayer::buildPauseMenu(const engine::Vec2& reference) {
    auto button = [this](const char* frame, void (PauseLayer::*callback)(engine::Ref*), int tag) {
        MenuItemSpriteFrame* item = MenuItemSpriteFrame::create(
            frame, frame, [this, callback](engine::Ref* sender) { (this->*callback)(sender); });
        if (!item) return item;
        item->setSelectedColor(engine::Color3B::GRAY);
        item->setTag(tag);
        return item;
    };
    MenuItemSpriteFrame* backToGame =
        button("main_btn_backgame.png", &PauseLayer::restartTouched, TAG_BACK_TO_GAME_ITEM);
    MenuItemSpriteFrame* backToTitle =
        button("main_btn_backtitle.png", &PauseLayer::titleTouched, TAG_BACK_TO_TITLE_ITEM);
    MenuItemSpriteFrame* moreApps = button("title_btn_tamsel.png", &PauseLayer::moreAppsTouched, TAG_MORE_APPS_ITEM);

    engine::Menu* mainMenu = engine::Menu::createWithArray({backToGame, backToTitle});
    if (mainMenu) {
        mainMenu->alignItemsHorizontallyWithPadding(MAIN_MENU_PADDING);
        mainMenu->setPosition(reference);
        addChild(mainMenu, TAG_MAIN_MENU, TAG_MAIN_MENU);
    }
    if (engine::Menu* moreAppsMenu = engine::Menu::createWithArray({moreApps})) {
        const engine::Vec2 above = mainMenu ? mainMenu->getPosition() : reference;
        const float height = moreApps ? moreApps->getBoundingBox().size.height : 0.0f;
        // Measured centre to centre: a button 60 high puts this menu 70 below the main row.
        moreAppsMenu->setPosition(above.x, above.y - height - MORE_APPS_GAP);
        addChild(moreAppsMenu, TAG_MORE_APPS_MENU, TAG_MORE_APPS_MENU);
    }
}

void PauseLayer::buildLoading(const engine::Vec2& reference) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (MeterSprite* gauge = MeterSprite::create("loading_gage_empty.png", "loading_gage_full.png")) {
        gauge->setPercentage(0.0f);
        gauge->setPosition(reference);
        addChild(gauge, TAG_GAUGE, TAG_GAUGE);
    }

    const char* startFrame = "loading_btn_gamestart.png";
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(startFrame);
    // Each state needs a sprite of its own, because a node can have only one parent.
    engine::Sprite* selected = normal ? engine::Sprite::createWithSpriteFrameName(startFrame) : nullptr;
    engine::Sprite* disabled = normal ? engine::Sprite::createWithSpriteFrameName(startFrame) : nullptr;
    if (selected) selected->setColor(engine::Color3B::GRAY);
    if (disabled) disabled->setColor(engine::Color3B::GRAY);
    engine::MenuItemSprite* start =
        normal ? engine::MenuItemSprite::create(normal, selected, disabled,
                                                [this](engine::Ref* sender) { playTouched(sender); })
               : nullptr;
    engine::Size startSize;
    if (start) {
        // Stays disabled until prepareDone, so the loading screen cannot be left through it before
        // the gauge is full.
        start->setEnabled(false);
        start->setTag(TAG_START_ITEM);
        startSize = start->getBoundingBox().size;
    }
    // The row's centre lies 1.3 button heights below the gauge's. Across, a 480 wide window with a
    // button 100 wide puts the button's centre at 425 and the text's at 187.5.
    const float rowY = reference.y - 1.3f * startSize.height;
    if (engine::Menu* menu = engine::Menu::createWithArray({start})) {
        // The button's right edge sits 0.05 of its width in from the window's right edge.
        menu->setPosition(win.width - 0.55f * startSize.width, rowY);
        addChild(menu, TAG_START_MENU, TAG_START_MENU);
    }
    if (engine::Sprite* text = engine::Sprite::createWithSpriteFrameName("loading_text.png")) {
        // Centred in the room left of the start button.
        text->setPosition((win.width - 1.05f * startSize.width) * 0.5f, rowY);
        addChild(text, TAG_LOADING_TEXT, TAG_LOADING_TEXT);
    }

    // An interval of 0 runs the update every frame; the key is what prepareDone stops it by.
    schedule([this](float dt) { meterUpdate(dt); }, 0.0f, METER_UPDATE_KEY);
    startMeterAnim();
}

void PauseLayer::restartTouched(engine::Ref*) {
    onSceneEnter(SCREEN_PLAY);
    // The delegate may act on the scene; keep this overlay alive until it is closed below.
    engine::RefPtr<PauseLayer> keepAlive(this);
    // The delegate goes first: GameScene resumes the director and turns input back on before the
    // overlay is removed.
    if (pauseDelegate) pauseDelegate->restartTouched();
    menuCloseCallBack(this);
}

// Same order as restartTouched, with the ad requested between the delegate's scene change and the
// closing of the overlay.
void PauseLayer::titleTouched(engine::Ref*) {
    onSceneEnter(SCREEN_TITLE);
    engine::RefPtr<PauseLayer> keepAlive(this);
    if (pauseDelegate) pauseDelegate->titleTouched();
    showInterstitialAdEveryTime();
    menuCloseCallBack(this);
}

// The overlay stays open, so the player comes back to the pause menu.
void PauseLayer::moreAppsTouched(engine::Ref*) {
    if (pauseDelegate) pauseDelegate->moreAppsTouched();
}

// Does not close the overlay; what happens next is up to the delegate.
void PauseLayer::playTouched(engine::Ref*) {
    if (pauseDelegate) pauseDelegate->playTouched();
}

// Uses an empty layer as an animated number: its y position is the gauge's percentage, so plain
// move actions can drive the meter. Only y is read, and x has no effect on the gauge.
void PauseLayer::startMeterAnim() {
    engine::Layer* driver = engine::Layer::create();
    if (!driver) return;
    driver->setPosition(0.0f, 0.0f);
    addChild(driver, TAG_GAUGE_DRIVER, TAG_GAUGE_DRIVER);

    std::array<uint32_t, 10> numbers{};
    for (uint32_t& number : numbers) number = RandomSource::next();
    gaugeTimeline = makeGaugeTimeline(numbers);
    const std::array<float, 6> span = gaugeTimeline.durations();

    driver->runAction(engine::Sequence::create({
        engine::DelayTime::create(span[0]),
        engine::MoveTo::create(span[1], engine::Vec2(0.0f, gaugeTimeline.level1)),
        engine::DelayTime::create(span[2]),
        engine::MoveTo::create(span[3], engine::Vec2(0.0f, gaugeTimeline.level2)),
        engine::DelayTime::create(span[4]),
        engine::MoveTo::create(span[5], engine::Vec2(0.7f, 100.0f)),
        engine::CallFunc::create([this]() { prepareDone(); }),
    }));
}

// Does nothing if the gauge or the driver could not be made.
void PauseLayer::meterUpdate(float) {
    MeterSprite* gauge = getGauge();
    engine::Node* driver = getChildByTag(TAG_GAUGE_DRIVER);
    if (gauge && driver) gauge->setPercentage(driver->getPositionY());
}

// Runs as the last step of the driver's sequence.
void PauseLayer::prepareDone() {
    unschedule(METER_UPDATE_KEY);
    // Set directly, since with the copying stopped the gauge would otherwise keep the last height
    // it was given.
    if (MeterSprite* gauge = getGauge()) gauge->setPercentage(100.0f);
    if (engine::Node* menu = getChildByTag(TAG_START_MENU)) {
        if (auto* start = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(TAG_START_ITEM))) start->setEnabled(true);
    }
    if (engine::Node* text = getChildByTag(TAG_LOADING_TEXT)) text->setVisible(false);
}

// Null on the loading overlay, which has no main menu.
engine::Menu* PauseLayer::getMenu() const { return dynamic_cast<engine::Menu*>(getChildByTag(TAG_MAIN_MENU)); }

// Null on the pause menu, so callers must check it.
MeterSprite* PauseLayer::getGauge() const { return dynamic_cast<MeterSprite*>(getChildByTag(TAG_GAUGE)); }
