/*
 * Runs the title screen, which is itself the scene: it loads its sprite sheet, lays out the logo,
 * the menus and the best score, and sends button taps on to other screens, the host or the sound
 * settings. The constructor loads the sheet before init builds sprites from it, and a count of
 * live instances decides when the sheet is released. Layout happens once in init, while the best
 * score, the music and the badge are handled on entering. Children are found again by tag, and the
 * lookups tolerate a missing child, since the layout is built only in portrait and parts that
 * cannot be made are left out.
 */
#include "screens/TitleLayer.h"

#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "host/platform_bridge.h"
#include "screens/HelpLayer.h"
#include "screens/SelectStageLayer.h"
#include "screens/SettingsLayer.h"
#include "services/PrivateUserDefault.h"
#include "services/SoundManager.h"
#include "ui/CommonFunction.h"
#include "ui/FontFiles.h"
#include "ui/GameViewHelper.h"
#include "ui/MenuItemSpriteFrame.h"

namespace {

// Screens of this class alive now (they share one sheet).
int liveCount = 0;

using engine::Vec2;

constexpr engine::Color3B SELECTED_GREY(166, 166, 166);
constexpr float MENU_SPACING = 20.0f;
constexpr float ICON_SPACING = 10.0f;
constexpr float ICON_MARGIN_LEFT = 10.0f;
// Used both to place the icon row and in keepLogoBelowIcons to work out the row's place on the
// reference screen, so the two stay in step.
constexpr float ICON_MARGIN_TOP = 60.0f;
constexpr float BEST_LABEL_SIZE = 17.0f;
constexpr const char* MORE_APPS_PAGE = "tamsel_appinfo";
constexpr const char* NEW_MARK_FRAME = "title_new.png";

// The y of the logo's centre: 875 / 1136 of the screen's height.
float logoHeightFor(float screenHeight) { return screenHeight * 875.0f / 1136.0f; }

// A button of this screen: the same frame pressed and not, tinted grey while pressed.
MenuItemSpriteFrame* makeButton(const char* frame, const engine::MenuCallback& callback, int tag) {
    MenuItemSpriteFrame* item = MenuItemSpriteFrame::create(frame, frame, callback);
    if (!item) return nullptr;
    item->setSelectedColor(SELECTED_GREY);
    item->setScale(1.0f);
    item->setTag(tag);
    return item;
}

// A menu of the items that could be made (missing ones are skipped).
engine::Menu* makeMenu(const std::vector<engine::MenuItem*>& items) { return engine::Menu::createWithArray(items); }

// Seconds on the same clock that setNewBadge reads, since the stored value is later subtracted
// from that time.
int32_t nowSeconds() { return static_cast<int32_t>(std::time(nullptr)); }

}  // namespace

// The frames must be in the cache before init runs, because the layout looks them up by name.
// Counting here also keeps the balance when init fails: create deletes the object and the
// destructor counts it down again.
TitleLayer::TitleLayer() {
    ++liveCount;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(SHEET);
}

TitleLayer::~TitleLayer() {
    // A screen built while the previous one was still fading out shares its sheet: the sheet
    // goes with the last of them.
    if (--liveCount > 0) return;
    // Reached only at a count of 0. When a second title is built during a fade the count is 2; the
    // old one's destructor brings it to 1 and leaves the sheet, and the second one's brings it to
    // 0 and gets here.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(SHEET);
    engine::TextureCache::getInstance()->removeTextureForKey(SHEET_TEXTURE);
}

TitleLayer* TitleLayer::create() {
    auto* object = new TitleLayer();
    if (object->init()) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

engine::Scene* TitleLayer::scene() { return create(); }

bool TitleLayer::init() {
    if (!engine::Scene::init()) return false;
    bestLabelPosition = Vec2(0, 0);
    // The sizes must be set before initPortraitLayout, which places everything from winSize.
    winSize = engine::Director::getInstance()->getWinSize();
    halfWinSize = Vec2(winSize.width * 0.5f, winSize.height * 0.5f);
    isPortrait = GameViewHelper::isOrientationPortrait();
    if (isPortrait) initPortraitLayout();

    // The handlers capture a bare this, so the listener must not outlive the screen; onExit
    // removes it.
    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) { keyPressed(key, event); };
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { keyReleased(key, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

// The order of the blocks matters: the logo must exist before the icon row calls
// keepLogoBelowIcons, and the icon row sets bestLabelPosition before the best label uses it. Tags
// double as z-orders here, so changing a tag also changes what is drawn on top.
void TitleLayer::initPortraitLayout() {
    const float W = winSize.width;
    const float H = winSize.height;
    const Vec2 bgScale = GameViewHelper::getBGScaleRate();
    const Vec2 middle(W * 0.5f, H * 500.0f / 1136.0f);

    if (engine::Sprite* back1 = engine::Sprite::createWithSpriteFrameName("title_back_1.png")) {
        back1->setScaleX(bgScale.x);
        back1->setScaleY(bgScale.y);
        back1->setPosition(W / 2, H / 2);
        addChild(back1, TAG_BACK_1, TAG_BACK_1);
    }
    if (engine::Sprite* back2 = engine::Sprite::createWithSpriteFrameName("title_back_2.png")) {
        back2->setPosition(middle);
        addChild(back2, TAG_BACK_2, TAG_BACK_2);
    }
    if (engine::Sprite* back3 = engine::Sprite::createWithSpriteFrameName("title_back_3.png")) {
        back3->setAnchorPoint(Vec2(0.5f, 0.5f));
        back3->setPosition(middle);
        addChild(back3, TAG_BACK_3, TAG_BACK_3);
    }
    if (engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("title_title.png")) {
        title->setPosition(W * 0.5f, logoHeightFor(H));
        addChild(title, TAG_TITLE, TAG_TITLE);
        // Read before the action starts, as the size to come back to. The logo shrinks to 95% of
        // its width and 90% of its height in 0.8 seconds and returns in another 0.8; both targets
        // are absolute, so the pulse does not drift as it repeats.
        const float scale = title->getScale();
        title->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::ScaleTo::create(0.8f, title->getScaleX() * 0.95f, title->getScaleY() * 0.9f),
             engine::ScaleTo::create(0.8f, scale)})));
    }

    MenuItemSpriteFrame* start = makeButton(
        "title_btn_start.png", [this](engine::Ref* s) { startTouched(s); }, TAG_START_ITEM);
    MenuItemSpriteFrame* ranking = makeButton(
        "title_btn_worldranking.png", [this](engine::Ref* s) { rankingTouched(s); }, TAG_RANKING_ITEM);
    if (engine::Menu* mainMenu = makeMenu({start, ranking})) {
        mainMenu->alignItemsHorizontallyWithPadding(MENU_SPACING);
        mainMenu->setPosition(W * 0.5f, H * 0.3f);
        addChild(mainMenu, TAG_MAIN_MENU, TAG_MAIN_MENU);
    }

    MenuItemSpriteFrame* moreApps = makeButton(
        "title_btn_tamsel.png", [this](engine::Ref* s) { tamselMoreAppsTouched(s); }, TAG_MORE_APPS_ITEM);
    if (engine::Menu* moreAppsMenu = makeMenu({moreApps})) {
        moreAppsMenu->alignItemsHorizontallyWithPadding(MENU_SPACING);
        moreAppsMenu->setPosition(W * 0.5f, H * 0.17f);
        addChild(moreAppsMenu, TAG_MORE_APPS_MENU, TAG_MORE_APPS_MENU);
    }

    engine::MenuItemToggle* sound = nullptr;
    MenuItemSpriteFrame* speakerOn = MenuItemSpriteFrame::create("title_icon_speaker_on.png", "", "");
    MenuItemSpriteFrame* speakerOff = MenuItemSpriteFrame::create("title_icon_speaker_off.png", "", "");
    // A toggle needs both icons. Without one of them sound stays null, and the row is laid out
    // without the speaker.
    if (speakerOn && speakerOff) {
        sound = engine::MenuItemToggle::createWithCallback([this](engine::Ref* s) { soundTouched(s); },
                                                           std::vector<engine::MenuItem*>{speakerOn, speakerOff});
    }
    if (sound) {
        sound->setTag(TAG_SOUND_ITEM);
        SoundManager* manager = SoundManager::getInstance();
        // Index 0 shows the speaker on, 1 the speaker off, as soundTouched expects. One switch
        // stands for two settings: with the effects on but the music off it shows off, and the
        // next tap turns both on.
        sound->setSelectedIndex(manager->isSoundOff() || manager->isMusicOff() ? 1 : 0);
    }
    MenuItemSpriteFrame* help = makeButton(
        "title_icon_help.png", [this](engine::Ref* s) { helpTouched(s); }, TAG_HELP_ITEM);
    MenuItemSpriteFrame* settings = makeButton(
        "title_icon_settings.png", [this](engine::Ref* s) { settingsTouched(s); }, TAG_SETTINGS_ITEM);
    if (engine::Menu* iconMenu = makeMenu({sound, help, settings})) {
        iconMenu->alignItemsHorizontallyWithPadding(ICON_SPACING);
        const float count = static_cast<float>(iconMenu->getChildrenCount());
        const float helpWidth = help ? help->getBoundingBox().size.width : 0.0f;
        const float toggleHeight = sound ? sound->getBoundingBox().size.height : 0.0f;
        // Centres the row so that its left edge lies at the margin, taking the help icon's width
        // for every icon. Three icons 40 wide make a row of (40 + 10) * 3 - 10 = 140, so x is 70 +
        // 10 = 80 and the row runs from 10 to 150. The y puts the top of the speaker icon 60 below
        // the top of the screen.
        iconMenu->setPosition(((helpWidth + ICON_SPACING) * count - ICON_SPACING) / 2.0f + ICON_MARGIN_LEFT,
                              H - toggleHeight / 2.0f - ICON_MARGIN_TOP);
        addChild(iconMenu, TAG_ICON_MENU, TAG_ICON_MENU);
        // The label is anchored at the middle of its right edge, so it ends 10 short of the
        // screen's edge and grows to the left as the number gets longer.
        bestLabelPosition = Vec2(W - 10.0f, iconMenu->getPositionY() + 10.0f);
        keepLogoBelowIcons(H - toggleHeight - ICON_MARGIN_TOP, toggleHeight);
    }

    char text[32];
    // A placeholder: onEnter replaces it with the stored best, or with nothing.
    std::snprintf(text, sizeof text, "best 0%s", "%");
    if (engine::Label* best = engine::Label::createWithTTF(text, fontFiles[0], BEST_LABEL_SIZE, engine::Size(0, 0),
                                                           engine::TextHAlignment::Left)) {
        best->setTextColor(engine::Color4B::BLACK);
        best->setAnchorPoint(Vec2(1.0f, 0.5f));
        best->setPosition(bestLabelPosition);
        addChild(best, TAG_BEST_LABEL, TAG_BEST_LABEL);
    }
}

void TitleLayer::keepLogoBelowIcons(float iconRowBottom, float iconHeight) {
    // The logo hangs at a share of the height, the icon row at a fixed distance from the top, so
    // below the reference height the row would cover the logo. It keeps at least the distance
    // below the row that it has on the reference screen.
    engine::Node* logo = getChildByTag(TAG_TITLE);
    if (!logo) return;
    const float referenceHeight = GameViewHelper::getReferenceVisibleSize().height;
    // Suppose the reference height is 568 and the icons are 40 high: the row ends at 468, the
    // logo's centre is at 437.5, and the distance is 30.5. On a screen 480 high the row ends at
    // 380, so the lowest allowed centre is 349.5; the logo hangs at about 369.7 and is moved down
    // to it. On one 640 high the limit is 509.5, the logo is already lower at about 493, and it
    // stays.
    const float referenceDistance = (referenceHeight - iconHeight - ICON_MARGIN_TOP) - logoHeightFor(referenceHeight);
    const float lowest = iconRowBottom - referenceDistance;
    if (lowest < logo->getPositionY()) logo->setPositionY(lowest);
}

void TitleLayer::onEnter() {
    engine::Scene::onEnter();
    onSceneEnter(SCREEN_TITLE);
    if (auto* best = dynamic_cast<engine::Label*>(getBestLabel())) {
        const long long bestScore = PrivateUserDefault::getNormalBestScore(1);
        // Starts empty so that a best below 1 clears the placeholder: 0 shows nothing, 37 shows
        // "37%". The buffer has room for the longest long long and the percent sign.
        char text[40] = "";
        if (bestScore >= 1) std::snprintf(text, sizeof text, "%lld%s", bestScore, "%");
        best->setString(text);
    }
    allUpperIconMenuVisible(getIsNeedToDisplay());
    SoundManager::getInstance()->playBackgroundMusic(MUSIC, true);
}

void TitleLayer::onEnterTransitionDidFinish() {
    engine::Scene::onEnterTransitionDidFinish();
    // The stage select is one tap away: its pixels, unread or given up during a run, come back on a
    // worker now rather than on its first frame (nothing happens when they are loaded).
    engine::TextureCache::getInstance()->preloadImage(SelectStageLayer::SHEET_TEXTURE);
    setNewBadge();
    allUpperIconMenuVisible(getIsNeedToDisplay());
}

void TitleLayer::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    engine::Scene::onExit();
}

// The press is ignored on purpose of the pairing below: the back key takes effect on its release,
// as it does on the settings page.
void TitleLayer::keyPressed(engine::KeyCode, engine::Event*) {}

void TitleLayer::keyReleased(engine::KeyCode key, engine::Event*) {
    if (key == engine::KeyCode::Back) showExitAd();
}

void TitleLayer::setNewBadge() {
    const long long released = CommonFunction::getEntryReleaseDate();
    const long long lastView = PrivateUserDefault::getLastViewDateMoreApps();
    const long long now = std::time(nullptr);
    // Either reason is enough: an entry released after the last visit, or a visit longer ago than
    // the interval. A gap of exactly the interval does not count yet. The tag check below keeps a
    // repeated call from adding a second mark.
    const bool due = released > lastView || now - lastView > NEW_MARK_INTERVAL;
    if (!due || getChildByTag(TAG_NEW_MARK)) return;

    engine::Node* menu = getChildByTag(TAG_MORE_APPS_MENU);
    engine::Node* item = menu ? menu->getChildByTag(TAG_MORE_APPS_ITEM) : nullptr;
    if (!item) return;
    engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName(NEW_MARK_FRAME);
    if (!mark) return;
    const engine::Rect box = item->getBoundingBox();
    const float markWidth = mark->getBoundingBox().size.width;
    // The item's box is in the menu's space and the mark is a child of the scene, so the menu's
    // position is added. With the box ending at x 60, a mark 20 wide and the menu at 160, the
    // centre lands at 60 - 5 + 160 = 215: three quarters of the mark overlap the button and a
    // quarter sticks out. Its centre lies on the button's top edge.
    mark->setPosition(box.getMaxX() - 0.25f * markWidth + menu->getPositionX(), box.getMaxY() + menu->getPositionY());
    addChild(mark, TAG_NEW_MARK, TAG_NEW_MARK);
}

// Only ever shows icons: false leaves them as they are and does not hide them.
void TitleLayer::allUpperIconMenuVisible(bool visible) {
    if (!visible) return;
    engine::Node* menu = getChildByTag(TAG_ICON_MENU);
    if (!menu) return;
    for (engine::Node* item : menu->getChildren()) {
        if (!item->isVisible()) item->setVisible(true);
    }
}

engine::Node* TitleLayer::getBestLabel() const { return getChildByTag(TAG_BEST_LABEL); }

void TitleLayer::startTouched(engine::Ref*) {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    reportFlurryWithEvent("T_GAME_START");
    // If the next scene cannot be made, the title simply stays.
    if (engine::Scene* next = SelectStageLayer::scene())
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.8f, next));
}

void TitleLayer::rankingTouched(engine::Ref*) {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    rankingShowLeaderBoard(1);
    reportFlurryWithEvent("T_WORLD_RANKING");
    showInterstitialAdEveryTime();
}

void TitleLayer::tamselMoreAppsTouched(engine::Ref*) {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    launchWebView(MORE_APPS_PAGE);
    // Storing the visit restarts the interval in setNewBadge, so the mark removed below does not
    // come straight back the next time the title is entered, unless an entry's release date is
    // later than this visit.
    PrivateUserDefault::setLastViewDateMoreApps(nowSeconds());
    if (engine::Node* mark = getChildByTag(TAG_NEW_MARK)) mark->removeFromParent();
    reportFlurryWithEvent("T_TAMSEL_APPS");
}

void TitleLayer::soundTouched(engine::Ref*) {
    engine::Node* menu = getChildByTag(TAG_ICON_MENU);
    auto* toggle = menu ? dynamic_cast<engine::MenuItemToggle*>(menu->getChildByTag(TAG_SOUND_ITEM)) : nullptr;
    if (!toggle) return;
    SoundManager* sound = SoundManager::getInstance();
    // The index is taken as the state after the tap, so 1 means the player has just switched to
    // off. Effects and music are always set together, which brings them back into line if they
    // differed before.
    if (toggle->getSelectedIndex() == 1) {
        sound->setSoundEnable(false);
        sound->setBackgroundMusicEnable(false);
        sound->stopBackgroundMusic();
        reportFlurryWithEvent("T_SOUND_OFF");
    } else {
        sound->setSoundEnable(true);
        sound->setBackgroundMusicEnable(true);
        // Needed because the off branch stopped the music outright; enabling comes first, then the
        // start.
        sound->playBackgroundMusic(MUSIC, true);
        reportFlurryWithEvent("T_SOUND_ON");
    }
}

void TitleLayer::settingsTouched(engine::Ref*) {
    // The page removes itself when it closes, which frees the tag; until then a further tap
    // neither clicks nor stacks a second page.
    if (getChildByTag(TAG_SETTINGS)) return;
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    if (SettingsLayer* settings = SettingsLayer::create()) addChild(settings, TAG_SETTINGS, TAG_SETTINGS);
}

void TitleLayer::helpTouched(engine::Ref*) {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    reportFlurryWithEvent("T_HELP");
    // The tap has already been reported by now, so it is counted even when the help layer cannot
    // be made.
    if (HelpLayer* help = HelpLayer::create()) addChild(help, TAG_HELP, TAG_HELP);
    allUpperIconMenuVisible(getIsNeedToDisplay());
}
