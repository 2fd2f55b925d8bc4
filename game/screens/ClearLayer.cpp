#include "screens/ClearLayer.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/ParticleSystem.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>

#include <algorithm>
#include <cstdio>

#include "host/platform_bridge.h"
#include "navigation/Navigation.h"
#include "screens/TitleLayer.h"
#include "services/BestScores.h"
#include "services/PrivateUserDefault.h"
#include "services/SoundManager.h"
#include "ui/FontFiles.h"
#include "ui/GameViewHelper.h"
#include "ui/MenuItemSpriteFrame.h"
#include "ui/VisibleRect.h"

namespace {

// Screens of this class alive now (they share one sheet).
int liveCount = 0;

using engine::Vec2;

constexpr engine::Color3B SELECTED_GREY(166, 166, 166);
constexpr float MENU_SPACING = 10.0f;
constexpr const char* REVIEW_KEY = "callReviewPopup";
constexpr float SLOW_LABEL_SIZE = 20.0f;
constexpr float SLOW_LABEL_DROP = 40.0f;

// "どこまでいける？" with its two voiced syllables decomposed: と and て each followed by the
// combining voiced mark U+3099 (10 code points, 30 bytes), sent exactly as stored.
constexpr const char* HOW_FAR_TEXT =
    "\xE3\x81\xA8\xE3\x82\x99"  // と + U+3099
    "\xE3\x81\x93"              // こ
    "\xE3\x81\xBE"              // ま
    "\xE3\x81\xA6\xE3\x82\x99"  // て + U+3099
    "\xE3\x81\x84"              // い
    "\xE3\x81\x91"              // け
    "\xE3\x82\x8B"              // る
    "\xEF\xBC\x9F";             // ？

// The lost layout asks this before it makes a picture, because it uses the sprite without a null
// check; the won layout checks the sprite instead.
bool hasFrame(const char* name) { return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }

// A picture scaled like the backgrounds; null when its frame is missing.
engine::Sprite* backgroundScaled(const char* frame, const Vec2& bgScale) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setScaleX(bgScale.x);
    sprite->setScaleY(bgScale.y);
    return sprite;
}

// The scale of the two titles. The background scale rate stretches a picture by the screen's
// own proportions (1.18 times as tall as wide on the reference screen, 1.45 on a 19.5:9 one);
// the titles keep the proportions they have on the reference screen, at the backgrounds' width.
Vec2 titleScale(const Vec2& bgScale) {
    // With a background scale of (2.0, 2.9) and a reference ratio of 1.18 the result is (2.0,
    // 2.36): the same width, but less tall than the backgrounds.
    const Vec2 reference = GameViewHelper::getReferenceBGScaleRate();
    return Vec2(bgScale.x, bgScale.x * (reference.y / reference.x));
}

MenuItemSpriteFrame* makeButton(const char* frame, const engine::MenuCallback& callback) {
    // Both states use the same picture, so the grey tint is the only sign of a press.
    MenuItemSpriteFrame* item = MenuItemSpriteFrame::create(frame, frame, callback);
    if (item) item->setSelectedColor(SELECTED_GREY);
    return item;
}

}  // namespace

// The frames must be in the cache before initWithResult runs, since the layout creates its sprites
// by frame name.
ClearLayer::ClearLayer() {
    ++liveCount;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(SHEET);
}

ClearLayer::~ClearLayer() {
    // A screen built while the previous one was still fading out shares its sheet: the sheet
    // goes with the last of them.
    if (--liveCount > 0) return;
    // The frames and the texture sit in separate caches; removing only the frames would leave the
    // picture in memory.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(SHEET);
    engine::TextureCache::getInstance()->removeTextureForKey(SHEET_TEXTURE);
}

engine::Scene* ClearLayer::sceneWithResult(GameMode mode, int64_t scorePoint, int stageNumber, bool isWin) {
    ClearLayer* layer = createWithResult(mode, scorePoint, stageNumber, isWin);
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    if (scene) scene->addChild(layer, 1, 1);
    return scene;
}

// The layer is handed to the autorelease pool only after a successful init. A failed one is
// deleted here, and the destructor then takes back its count and, if it was the last, the sheet.
ClearLayer* ClearLayer::createWithResult(GameMode mode, int64_t scorePoint, int stageNumber, bool isWin) {
    auto* layer = new ClearLayer();
    if (layer->initWithResult(mode, scorePoint, stageNumber, isWin)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ClearLayer::initWithResult(GameMode mode, int64_t score, int stage, bool win) {
    if (!engine::Layer::init()) return false;
    // The result and the sizes are stored before the layout, which reads them to choose the
    // pictures, the text and the positions.
    gameMode = mode;
    scorePoint = score;
    stageNumber = stage;
    isWin = win;
    winSize = engine::Director::getInstance()->getWinSize();
    halfWinSize = Vec2(winSize.width * 0.5f, winSize.height * 0.5f);
    isPortrait = GameViewHelper::isOrientationPortrait();
    if (isPortrait) initPortraitLayout();
    setKeyboardEnabled(true);
    return true;
}

void ClearLayer::initPortraitLayout() {
    const Vec2 c = VisibleRect::center();
    const Vec2 bgScale = GameViewHelper::getBGScaleRate();

    if (isWin) {
        float backHeight = 0.0f;
        for (const char* frame : {"ending_back_1_1.png", "ending_back_1_2.png", "ending_back_1_3.png"}) {
            engine::Sprite* back = backgroundScaled(frame, bgScale);
            if (!back) continue;
            back->setPosition(c);
            addChild(back, TAG_BACKGROUND, TAG_BACKGROUND);
            backHeight = back->getBoundingBox().size.height;  // the last one, "ending_back_1_3.png"
        }
        if (engine::Sprite* clear = backgroundScaled("ending_gameclear.png", titleScale(bgScale))) {
            clear->setPosition(c.x, backHeight * 670.0f / 1136.0f);
            addChild(clear, TAG_BACKGROUND, TAG_BACKGROUND);
        }
    } else {
        float backHeight = 0.0f;
        if (hasFrame("ending_back_2_1.png")) {
            engine::Sprite* back = backgroundScaled("ending_back_2_1.png", bgScale);
            back->setPosition(c);
            addChild(back, TAG_BACKGROUND, TAG_BACKGROUND);
        }
        if (hasFrame("ending_back_2_2.png")) {
            engine::Sprite* back = backgroundScaled("ending_back_2_2.png", bgScale);
            back->setPosition(c.x, c.y + 40.0f);
            addChild(back, TAG_BACKGROUND, TAG_BACKGROUND);
            backHeight = back->getBoundingBox().size.height;
        }
        if (hasFrame("ending_gameover.png")) {
            engine::Sprite* over = backgroundScaled("ending_gameover.png", titleScale(bgScale));
            over->setAnchorPoint(Vec2(0.5f, 0.0f));
            over->setPosition(c.x, backHeight * 680.0f / 1136.0f);
            addChild(over, TAG_BACKGROUND, TAG_BACKGROUND);
        }
        char text[48];
        std::snprintf(text, sizeof text, "%lld %s", static_cast<long long>(scorePoint / 100), "s");
        if (engine::Label* progress =
                engine::Label::createWithBMFont(fontFiles[2], text, engine::TextHAlignment::Left)) {
            progress->setPosition(c.x, backHeight * 600.0f / 1136.0f);
            addChild(progress, TAG_PROGRESS_LABEL, TAG_PROGRESS_LABEL);
        }
    }

    // The hidden panel is the reference the mark and the menus are placed by.
    engine::Rect panel(c.x, c.y + 20.0f, 0, 0);
    if (engine::Sprite* detail = engine::Sprite::createWithSpriteFrameName("ending_detailback.png")) {
        detail->setPosition(c.x, c.y + 20.0f);
        detail->setScale(std::min(bgScale.x, bgScale.y));
        panel = detail->getBoundingBox();
        addChild(detail, TAG_DETAIL_PANEL, TAG_DETAIL_PANEL);
        detail->setVisible(false);
    }

    if (engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("ending_newrecord.png")) {
        const engine::Size markSize = mark->getBoundingBox().size;
        Vec2 position(panel.getMaxX() - markSize.width, panel.getMaxY() - 0.3f * markSize.height);
        if (auto* progress = dynamic_cast<engine::Label*>(getChildByTag(TAG_PROGRESS_LABEL)))
            position.y = progress->getBoundingBox().getMidY();
        mark->setPosition(position);
        mark->setScale(0.9f);
        addChild(mark, TAG_NEW_RECORD, TAG_NEW_RECORD);
        mark->setVisible(false);
    }

    if (engine::Sprite* small = engine::Sprite::createWithSpriteFrameName("ending_detailsmallback.png")) {
        small->setAnchorPoint(Vec2(0.5f, 0.0f));
        small->setPosition(halfWinSize.x, panel.getMinY() + 40.0f);
        addChild(small, TAG_SMALL_PANEL, TAG_SMALL_PANEL);
        small->setVisible(false);
    }

    setBasicMenuPortrait(2);
    if (gameMode == GAME_MODE_SLOW) addSlowLabel();

    engine::Node* retryMenu = getChildByTag(TAG_RETRY_MENU);
    engine::Node* retry = retryMenu ? retryMenu->getChildByName("retry") : nullptr;
    MenuItemSpriteFrame* twitter = makeButton("ending_icon_twitter.png", [this](engine::Ref* s) { twitterTouched(s); });
    if (twitter && retry) {
        twitter->setAnchorPoint(Vec2(0.5f, 0.5f));
        twitter->setPosition(0, 0);
        if (engine::Menu* twitterMenu = engine::Menu::create(twitter)) {
            // Level with the retry button; this layer sits at the scene's origin unscaled.
            const float retryMiddle = retryMenu->getPositionY() + retry->getBoundingBox().getMidY();
            twitterMenu->setPosition(VisibleRect::right().x - (twitter->getBoundingBox().size.width / 2 + 10.0f),
                                     retryMiddle);
            addChild(twitterMenu, TAG_TWITTER_MENU, TAG_TWITTER_MENU);
        }
    }
}

void ClearLayer::addSlowLabel() {
    // A slow run's record is its own: the label says which list the new mark and best belong to.
    // The play scene stored this run's score before the screen opened, so the best includes it.
    char text[48];
    std::snprintf(text, sizeof text, "SLOW SPEED  BEST %lld%s",
                  static_cast<long long>(BestScores::get(GAME_MODE_SLOW, stageNumber, 1) / 100), "%");
    engine::Label* label = engine::Label::createWithTTF(text, fontFiles[3], SLOW_LABEL_SIZE);
    if (!label) return;
    label->enableOutline(engine::Color4B::BLACK, 1);
    label->setPosition(VisibleRect::top() + Vec2(0, -SLOW_LABEL_DROP));
    addChild(label, TAG_SLOW_LABEL, TAG_SLOW_LABEL);
}

void ClearLayer::setBasicMenuPortrait(int count) {
    // The layout has two buttons, retry and title; other counts have no layout of their own.
    if (count != 2) return;
    const Vec2 c = VisibleRect::center();
    engine::Node* detail = getChildByTag(TAG_DETAIL_PANEL);
    const engine::Rect panel = detail ? detail->getBoundingBox() : engine::Rect(c.x, c.y + 20.0f, 0, 0);

    // The more-apps button is not shown; its height spaces the retry button from the panel.
    MenuItemSpriteFrame* moreApps = makeButton("ending_btn_moreapps.png", nullptr);
    const float moreAppsHeight = moreApps ? moreApps->getBoundingBox().size.height : 0.0f;

    if (MenuItemSpriteFrame* retry = makeButton("ending_btn_retry.png", [this](engine::Ref* s) { retryTouched(s); })) {
        // The name lets the portrait layout find the button again inside its menu.
        retry->setName("retry");
        if (engine::Menu* menu = engine::Menu::create(retry)) {
            // Retry sits above the panel's bottom edge and title below it. With that edge at 100
            // and both measured heights 40, their centres are at 125 and 75, which leaves a gap of
            // 10 between two buttons of that height.
            menu->setPosition(c.x, panel.getMinY() + moreAppsHeight / 2 + 5.0f);
            menu->alignItemsHorizontallyWithPadding(MENU_SPACING);
            addChild(menu, TAG_RETRY_MENU, TAG_RETRY_MENU);
        }
    }
    if (MenuItemSpriteFrame* title = makeButton("ending_btn_title.png", [this](engine::Ref* s) { titleTouched(s); })) {
        title->setName("title");
        if (engine::Menu* menu = engine::Menu::create(title)) {
            menu->setPosition(c.x, panel.getMinY() - (title->getBoundingBox().size.height / 2 + 5.0f));
            menu->alignItemsHorizontallyWithPadding(MENU_SPACING);
            addChild(menu, TAG_TITLE_MENU, TAG_TITLE_MENU);
        }
    }
}

// Decides the mark first, because the review prompt depends on it: the prompt is scheduled after a
// win or a visible new record, and a lost run without a record gets none. A score of 0 does not
// count as a record, even when the stored best is also 0.
void ClearLayer::onEnter() {
    engine::Layer::onEnter();
    onSceneEnter(SCREEN_RESULT);
    engine::Node* mark = getChildByTag(TAG_NEW_RECORD);
    if (!isWin && mark) {
        // The play scene stored this run's score before opening the screen, so a new best
        // compares equal.
        mark->setVisible(scorePoint >= 1 && scorePoint >= BestScores::get(gameMode, stageNumber, 1));
    }
    if (isWin || (mark && mark->isVisible())) {
        if (isWin) particleEnding();
        scheduleOnce([this](float dt) { callReviewPopup(dt); }, REVIEW_DELAY, REVIEW_KEY);
    }
}

// Waits for the transition to end before starting the music. The raised play count is stored first
// and then passed on, so with 4 stored, the report and the ad call both receive 5.
void ClearLayer::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    SoundManager::getInstance()->playBackgroundMusic(MUSIC, true);
    const int count = PrivateUserDefault::getPlayCount() + 1;
    PrivateUserDefault::setPlayCount(count);
    reportFlurryWithGameCount(count);
    showInterstitialAdWithCount(count);
}

void ClearLayer::onExitTransitionDidStart() {
    // The prompt belongs to this screen: once leaving has begun it must not show over the next.
    unschedule(REVIEW_KEY);
    // The sheets unloaded for this screen come back on workers while the fade hides the next one.
    engine::TextureCache::getInstance()->preloadUnloadedTextures();
    engine::Layer::onExitTransitionDidStart();
}

// Cancelling the prompt again makes this cleanup independent of whether onExitTransitionDidStart
// ran before it.
void ClearLayer::onExit() {
    unschedule(REVIEW_KEY);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    engine::Layer::onExit();
}

void ClearLayer::onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key == engine::KeyCode::Back) showExitAd();
}

void ClearLayer::particleEnding() {
    engine::ParticleSystem* particles = engine::ParticleSystem::create(PARTICLE);
    if (!particles) return;
    // Starts 150 above the top edge, so the particles' source is out of view.
    particles->setPosition(VisibleRect::top() + Vec2(0, 150.0f));
    addChild(particles, TAG_PARTICLE, TAG_PARTICLE);
}

void ClearLayer::callReviewPopup(float) { showReviewPopup(); }

void ClearLayer::twitterTouched(engine::Ref*) {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    reportFlurryWithEvent("E_TWITTER");
    // The temporary string lives until the end of this statement, so the pointer is valid during
    // the call but must not be kept after it.
    launchTwitterWithMessage(shareMessage(isWin, scorePoint, stageNumber).c_str());
}

void ClearLayer::titleTouched(engine::Ref*) {
    SoundManager* sound = SoundManager::getInstance();
    // The music stops before the button sound is played, so the sound is started after the stop.
    sound->stopBackgroundMusic();
    sound->playSound(BUTTON_SOUND);
    reportFlurryWithEvent("E_TITLE_BUTTON");
    showInterstitialAdEveryTime();
    if (engine::Scene* next = TitleLayer::scene())
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.8f, next));
}

void ClearLayer::retryTouched(engine::Ref*) {
    engine::Director* director = engine::Director::getInstance();
    // The new play scene registers its own listeners when it is built, after this.
    director->getEventDispatcher()->removeAllEventListeners();
    SoundManager* sound = SoundManager::getInstance();
    sound->stopBackgroundMusic();
    sound->playSound(BUTTON_SOUND);
    reportFlurryWithEvent("E_RETRY_BUTTON");
    // A retry is a normal-mode run whatever the finished run's mode, except that a slow run's
    // retry is slow again.
    const GameMode retryMode = gameMode == GAME_MODE_SLOW ? GAME_MODE_SLOW : GAME_MODE_NORMAL;
    if (engine::Scene* next = Navigation::play(retryMode, stageNumber))
        director->replaceScene(engine::TransitionFade::create(0.8f, next));
}

// Returns an empty string for an unknown stage, not null, so the result can go straight into a %s.
const char* ClearLayer::stageTitle(int stage) {
    switch (stage) {
        case 1:
            return "天才";
        case 2:
            return "神";
        case 3:
            return "絶対神";
        default:
            return "";
    }
}

// Puts the stage's title, the outcome and a closing line into one sentence. A lost run of stage 1
// with a score of 4567 gives the title 天才 and the outcome 45%クリア！！; a win leaves the score out and
// uses the title a second time in the closing line.
std::string ClearLayer::shareMessage(bool win, int64_t score, int stage) {
    const char* title = stageTitle(stage);
    // snprintf cuts at the buffer size, which could split a multi-byte character. The present
    // texts stay well below these sizes; a longer title or phrase has to be checked against them.
    char outcome[96];
    char closing[96];
    if (win) {
        std::snprintf(outcome, sizeof outcome, "%s", "ステージクリア！！");
        std::snprintf(closing, sizeof closing, "おれを%sと呼べ！", title);
    } else {
        // The percent sign is passed as an argument, so it is not read as the start of a format
        // directive.
        std::snprintf(outcome, sizeof outcome, "%lld%sクリア！！", static_cast<long long>(score / 100), "%");
        std::snprintf(closing, sizeof closing, "%s", HOW_FAR_TEXT);
    }
    char message[320];
    std::snprintf(message, sizeof message, "今回の結果[ゴールできたら%s : %s] %s", title, outcome, closing);
    return message;
}
