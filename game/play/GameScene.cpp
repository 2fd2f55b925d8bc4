#include "play/GameScene.h"

#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/Scheduler.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>

#include <algorithm>

#include "events/GameEvents.h"
#include "host/platform_bridge.h"
#include "play/GameLayer.h"
#include "play/GhostRecorder.h"
#include "play/InputLayer.h"
#include "play/PracticeRun.h"
#include "services/BestScores.h"
#include "services/GhostStore.h"
#include "services/PlayOptions.h"
#include "services/PlayRecords.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"
#include "ui/AnimateCreator.h"
#include "ui/FontFiles.h"
#include "ui/GameViewHelper.h"
#include "ui/MenuItemSpriteFrame.h"
#include "ui/MeterSprite.h"
#include "ui/VisibleRect.h"

namespace {

// Does not own the scene. The scene initialised last takes it over, even while an older one still
// exists.
GameScene* currentGameScene = nullptr;

// Screens taller than 1136:640 keep a wider margin above the display.
constexpr float TALL_SCREEN_SCALE = 1.05f;
constexpr float TALL_TOP_MARGIN = 30.0f;
constexpr float TOP_MARGIN = 5.0f;
constexpr float SCORE_FRAME_RIGHT_MARGIN = 10.0f;
constexpr float SCORE_LABEL_GAP = 5.0f;
constexpr float SCORE_LABEL_SIZE = 16.0f;
constexpr float PAUSE_BUTTON_X = 30.0f;
constexpr uint8_t DIM_ALPHA = 128;
// Help pictures hang this far (times the stage's scale) below the top of the visible area.
constexpr float HELP_DROP = 150.0f;

}  // namespace

GameScene* GameScene::sharedGameScene() { return currentGameScene; }

GameScene* GameScene::sceneWithGameMode(GameMode mode, int stage) {
    auto* scene = new GameScene();
    if (scene->initWithGameMode(mode, stage)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

GameScene* GameScene::sceneForPractice(int stage, int section) {
    auto* scene = new GameScene();
    // Must be set before initialisation, which hands it to the PracticeRun; any later and the run
    // would get the default section 1.
    scene->practiceStartSection = section;
    if (scene->initWithGameMode(GAME_MODE_PRACTICE, stage)) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

GameScene::GameScene() = default;

GameScene::~GameScene() {
    // A following scene may be initialised before this one is destroyed. The pointer then already
    // names the new scene and must be left alone.
    if (currentGameScene == this) currentGameScene = nullptr;
}

bool GameScene::initWithGameMode(GameMode mode, int stage) {
    if (!engine::Scene::init()) return false;
    // Set before the play layer is built: it asks the shared scene for the stage number.
    currentGameScene = this;
    gameMode = mode;
    score = 0;
    isGameStart = false;
    isGameOver = false;
    stageNumber = stage;
    playSpeed = PlayOptions::speedForRun(mode);

    addScoreDisplay();
    // Before the play layer, which reports its frames and inputs to it.
    if (mode == GAME_MODE_PRACTICE) {
        practice = std::make_unique<PracticeRun>(*this, practiceStartSection);
        practice->addDisplay();
    }
    if (BestScores::keepsBests(mode)) ghostRecorder = std::make_unique<GhostRecorder>();
    // Practice races the best of the runs at its speed.
    const GameMode ghostMode = mode != GAME_MODE_PRACTICE ? mode : playSpeed < 1.0f ? GAME_MODE_SLOW : GAME_MODE_NORMAL;
    if (PlayRecords::getGhostSwitch() && BestScores::keepsBests(ghostMode))
        ghostRecord = GhostStore::load(ghostMode, stage, GameMapLayer::courseDigest(stage));

    if (GameLayer* play = GameLayer::create()) addChild(play, TAG_GAME_LAYER, TAG_GAME_LAYER);

    // Built on the first action step after the scene starts running.
    runAction(engine::Sequence::create({engine::CallFunc::create([this]() { gameTapStart(); })}));
    registerListeners();
    return true;
}

void GameScene::addScoreDisplay() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The y axis points up, so the margin is subtracted from the window height below.
    const float topMargin = GameViewHelper::getPortraitDeviceScale() > TALL_SCREEN_SCALE ? TALL_TOP_MARGIN : TOP_MARGIN;

    // The score frame is never shown: it only places the meter and the pause button. Parts that
    // cannot be made leave empty rectangles behind, so the rest is still placed.
    engine::Rect frameBox;
    if (engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName("main_frame_score.png")) {
        frame->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
        frame->setPosition(win.width - SCORE_FRAME_RIGHT_MARGIN, win.height - topMargin);
        addChild(frame, TAG_SCORE_FRAME, TAG_SCORE_FRAME);
        // Read after positioning, since the meter and the pause button are placed from this box.
        frameBox = frame->getBoundingBox();
        frame->setVisible(false);
    }

    engine::Rect meterBox;
    if (MeterSprite* meter = MeterSprite::create("main_frame_distance_1.png", "main_frame_distance_2.png")) {
        meter->setPercentage(0.0f);
        meter->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
        // Anchored at its top right corner, the meter shares that corner with the hidden frame.
        meter->setPosition(frameBox.getMaxX(), frameBox.getMaxY());
        addChild(meter, TAG_SCORE_METER, TAG_SCORE_METER);
        meterBox = meter->getBoundingBox();
    }

    if (engine::Label* label =
            engine::Label::createWithTTF("0%", fontFiles[3], SCORE_LABEL_SIZE, engine::Size(0, 0),
                                         engine::TextHAlignment::Left, engine::TextVAlignment::Top)) {
        label->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        label->setTextColor(engine::Color4B::WHITE);
        label->enableOutline(engine::Color4B::BLACK, 1);
        // Above the meter's bottom, but never past the top of the screen: with the small top
        // margin the text would stick out of it.
        const float top = VisibleRect::getVisibleRect().getMinY() + GameViewHelper::getShownVisibleSize().height;
        const float height = label->getContentSize().height;
        // The label is anchored at its bottom edge, so its top lies at y plus height. With the
        // meter's bottom at 610 and the screen's top at 640, a label 20 high goes to min(615, 620)
        // = 615, and one 30 high to min(615, 610) = 610.
        label->setPosition(meterBox.getMidX(), std::min(meterBox.getMinY() + SCORE_LABEL_GAP, top - height));
        addChild(label, TAG_SCORE_LABEL, TAG_SCORE_LABEL);
    }

    addPauseButton(frameBox);
}

void GameScene::addPauseButton(const engine::Rect& scoreFrame) {
    MenuItemSpriteFrame* item = MenuItemSpriteFrame::create("main_frame_pause.png", "main_frame_pause.png",
                                                            [this](engine::Ref* sender) { pauseTouched(sender); });
    // Both states use the same picture, so the grey tint is what shows a press.
    if (item) item->setSelectedColor(engine::Color3B::GRAY);
    engine::Menu* menu = engine::Menu::createWithArray({item});
    if (!menu) return;
    menu->setPosition(PAUSE_BUTTON_X, scoreFrame.getMidY());
    // Usable only while a run is in progress.
    menu->setEnabled(false);
    addChild(menu, TAG_PAUSE_MENU, TAG_PAUSE_MENU);
}

// Help pictures 2 and 3 are shown on request by events, while picture 1 belongs to gameStart. The
// listeners are attached to the scene, not to the play layer, so rebuildPlayLayer does not have to
// register them again.
void GameScene::registerListeners() {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::HELP_KICK, [this](engine::EventCustom*) { showPlayHelp(2); }),
        this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::HELP_JET, [this](engine::EventCustom*) { showPlayHelp(3); }),
        this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::SCORE,
                                            [this](engine::EventCustom* event) { onScoreEvent(event); }),
        this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::GAME_END,
                                            [this](engine::EventCustom* event) { onGameEndEvent(event); }),
        this);
}

void GameScene::onScoreEvent(engine::EventCustom* event) {
    // The score is final at "gameEnd": the label, the display, the saved best, the leaderboard
    // and the result screen all show that one.
    if (isGameOver) return;
    int value = 0;
    // An event whose payload cannot be read as an int leaves the score unchanged.
    if (GameEvents::readInt(event, value)) updateScore(value);
}

void GameScene::onGameEndEvent(engine::EventCustom* event) {
    bool cleared = false;
    // Without a readable bool the outcome is unknown, and the event does not end the run.
    if (GameEvents::readBool(event, cleared)) gameEnd(cleared);
}

void GameScene::onEnter() {
    engine::Scene::onEnter();
    applyPlaySpeed();
    onSceneEnter(SCREEN_PLAY);
    SoundManager::getInstance()->playBackgroundMusic(MUSIC, true);
    if (practice) practice->connect();
}

void GameScene::onExitTransitionDidStart() {
    restoreFullSpeed();
    engine::Scene::onExitTransitionDidStart();
}

void GameScene::onExit() {
    restoreFullSpeed();
    if (practice) practice->disconnect();
    engine::Scene::onExit();
}

void GameScene::applyPlaySpeed() {
    // The whole game slows, actions and timers too, with the same fixed step every frame: the
    // motion stays smooth and a script replays to the same trace. Set on entering, so that a
    // practice replay during the fade in already runs at the speed it was recorded at.
    engine::Director::getInstance()->getScheduler()->setTimeScale(playSpeed);
}

void GameScene::restoreFullSpeed() {
    // A play scene made after this one (a retry) has set its own speed already.
    if (sharedGameScene() != this) return;
    engine::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
}

GameLayer* GameScene::rebuildPlayLayer() {
    // Cancels what the old run still has scheduled on the scene, such as the delayed start in
    // gameStart, which would otherwise start the new run by itself. The tap-to-start screen is not
    // shown again here; that is left to the caller.
    stopAllActions();
    for (int tag : {TAG_GAME_LAYER, TAG_GAME_OVER_LABEL, TAG_DIMMER, TAG_TAP_TO_START, TAG_HELP})
        removeChildIfPresent(tag);
    score = 0;
    isGameStart = false;
    isGameOver = false;
    setPauseButtonEnabled(false);
    // The meter and label survive the rebuild, so they have to be set back to 0% explicitly.
    showScore();
    // Created only after the old layer is removed, so TAG_GAME_LAYER never names two children.
    GameLayer* play = GameLayer::create();
    if (play) addChild(play, TAG_GAME_LAYER, TAG_GAME_LAYER);
    return play;
}

void GameScene::gameTapStart() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(win.width * 0.5f, win.height * 0.5f);
    const float pictureScale = 1.0f;

    if (engine::LayerColor* dimmer =
            engine::LayerColor::create(engine::Color4B(0, 0, 0, DIM_ALPHA), win.width, win.height))
        addChild(dimmer, TAG_DIMMER, TAG_DIMMER);

    engine::Rect helpBox;
    if (engine::Sprite* help = engine::Sprite::createWithSpriteFrameName("help_help.png")) {
        help->setPosition(centre);
        help->setScale(pictureScale);
        addChild(help, TAG_HELP, TAG_HELP);
        helpBox = help->getBoundingBox();
    }

    if (engine::Sprite* prompt = engine::Sprite::createWithSpriteFrameName("main_taptostart.png")) {
        prompt->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        // Stands on the top edge of the help picture. If that picture is missing, the box is empty
        // and the prompt lands at the bottom of the screen.
        prompt->setPosition(centre.x, helpBox.getMaxY());
        prompt->setScale(pictureScale);
        addChild(prompt, TAG_TAP_TO_START, TAG_TAP_TO_START);
        // One blink takes 0.5 + 1 + 0.5 + 1 = 3 seconds and repeats until the prompt is removed.
        prompt->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::FadeIn::create(0.5f),
            engine::DelayTime::create(1.0f),
            engine::FadeOut::create(0.5f),
            engine::DelayTime::create(1.0f),
        })));
    }
}

void GameScene::removeChildIfPresent(int tag) {
    if (engine::Node* child = getChildByTag(tag)) child->removeFromParentAndCleanup(true);
}

void GameScene::gameStart() {
    if (practice) practice->recordInput(PracticeLog::Input::Start, engine::Vec2());
    if (GameLayer* play = getGameLayer()) play->runStarted();
    removeChildIfPresent(TAG_TAP_TO_START);
    removeChildIfPresent(TAG_HELP);
    removeChildIfPresent(TAG_DIMMER);
    showPlayHelp(1);
    // Sheets a run does not draw from (the stage select's, when the run was chosen there) give up
    // their pixels until they are drawn again.
    engine::SpriteFrameCache::getInstance()->unloadUnusedSheetPixels();
    runAction(engine::Sequence::create({
        engine::DelayTime::create(START_DELAY),
        engine::CallFunc::create([this]() {
            // Every "gameStart" listener sees a started run with a usable pause button.
            setPauseButtonEnabled(true);
            isGameStart = true;
            GameEvents::dispatch(GameEvents::GAME_START);
        }),
    }));
}

void GameScene::showPlayHelp(int number) {
    // The old picture goes even when the new one turns out to have no frame, in which case no help
    // is left on screen.
    if (auto* shown = dynamic_cast<engine::Sprite*>(getChildByTag(TAG_HELP))) shown->removeFromParentAndCleanup(true);
    engine::Sprite* help =
        engine::Sprite::createWithSpriteFrameName(AnimateCreator::frameName("main_help_%d.png", number));
    if (!help) return;

    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    // Used unscaled when there is no stage to ask. Otherwise the distance follows the course's
    // drawn size: a stage scale of 0.5 and a view factor of 1.5 give 150 × 0.5 × 1.5 = 112.5.
    float drop = HELP_DROP;
    if (const GameLayer* play = getGameLayer()) {
        // The scale the course is drawn at: the stage's own times its view's.
        if (const GameMapLayer* stage = play->getGameMapLayer())
            drop = HELP_DROP * stage->getScale() * stage->getViewTransform().a;
    }
    help->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height - drop);
    // With the anchor at the bottom centre, it is the picture's lower edge that hangs `drop` below
    // the top.
    help->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    addChild(help, TAG_HELP, TAG_HELP);
    // Starts invisible, so the picture does not flash at full opacity before the fade-in takes its
    // first step.
    help->setOpacity(0);
    // The picture lasts 0.2 + 2.0 + 0.5 = 2.7 seconds and then removes itself, which frees
    // TAG_HELP.
    help->runAction(engine::Sequence::create({
        engine::FadeIn::create(0.2f),
        engine::DelayTime::create(2.0f),
        engine::FadeOut::create(0.5f),
        engine::RemoveSelf::create(),
    }));
}

// Applies the amount as given, so a negative one lowers the score, unlike updateScore.
void GameScene::addScore(int64_t amount) {
    score += amount;
    showScore();
}

void GameScene::updateScore(int64_t value) {
    // An equal value returns too, so repeated reports of the same score do not redraw the display.
    if (score >= value) return;
    score = value;
    showScore();
}

void GameScene::showScore() {
    // Integer division drops the remainder: 9999 shows 99% and only 10000 shows 100%. Nothing is
    // capped here, so 12300 would put "123%" on the label.
    const auto percent = static_cast<int32_t>(score / 100);
    if (MeterSprite* meter = getScoreMeter()) meter->setPercentage(static_cast<float>(percent));
    if (engine::Label* label = getScoreLabel()) label->setString(std::to_string(percent) + "%");
}

void GameScene::nodeRemoveFromParent(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

GameLayer* GameScene::getGameLayer() const { return dynamic_cast<GameLayer*>(getChildByTag(TAG_GAME_LAYER)); }

// Goes through the current play layer on each call, so after a rebuild it finds the new layer's
// input and not the removed one.
InputLayer* GameScene::getInputLayer() const {
    const GameLayer* play = getGameLayer();
    return play ? play->getInputLayer() : nullptr;
}

MeterSprite* GameScene::getScoreMeter() const { return dynamic_cast<MeterSprite*>(getChildByTag(TAG_SCORE_METER)); }

engine::Label* GameScene::getScoreLabel() const { return dynamic_cast<engine::Label*>(getChildByTag(TAG_SCORE_LABEL)); }

engine::Menu* GameScene::getPauseMenu() const { return dynamic_cast<engine::Menu*>(getChildByTag(TAG_PAUSE_MENU)); }

void GameScene::setPauseButtonEnabled(bool enabled) {
    // Does nothing when the menu could not be created, so callers need not check for it.
    if (engine::Menu* menu = getPauseMenu()) menu->setEnabled(enabled);
}

// Affects only the present input layer. A layer made by rebuildPlayLayer starts with touches
// enabled, so a switched-off state does not carry over.
void GameScene::setInputEnabled(bool enabled) {
    if (InputLayer* input = getInputLayer()) input->setTouchEnabled(enabled);
}
