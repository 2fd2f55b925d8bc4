/*
 * Builds the stage select screen: three stage buttons with their best percentages, a strip of
 * death cells and a run count under each, the PRACTICE and GHOST switches, and the way back to the
 * title. The layout is made once in init, and later parts are placed from the boxes of earlier
 * ones, so the order there matters. A press on a stage or a cell stores the stage and section in
 * fields and calls openLoading; playTouched later reads those fields to choose the next scene.
 * gameMode is shared by the switch, the cells and the start of a run.
 */
#include "screens/SelectStageLayer.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>

#include <algorithm>
#include <cstdio>

#include "host/platform_bridge.h"
#include "navigation/Navigation.h"
#include "play/PauseLayer.h"
#include "play/PracticeLog.h"
#include "play/PracticeRecord.h"
#include "screens/TitleLayer.h"
#include "services/BestScores.h"
#include "services/PlayOptions.h"
#include "services/PlayRecords.h"
#include "services/SoundManager.h"
#include "ui/FontFiles.h"
#include "ui/GameViewHelper.h"

namespace {

using engine::Vec2;

constexpr engine::Color3B SELECTED_GREY(166, 166, 166);
constexpr float STAGE_SPACING = 10.0f;
constexpr float BEST_LABEL_SIZE = 20.0f;
constexpr float BEST_LABEL_INSET = 7.5f;
constexpr int BEST_LABEL_OUTLINE = 2;
// Indexed by stage - 1, so the order here must stay that of stages 1 to 3.
constexpr const char* STAGE_FRAMES[] = {"main_select_easy.png", "main_select_normal.png", "main_select_hard.png"};
constexpr const char* LOCK_FRAME = "main_select_lock.png";
constexpr const char* BACK_FRAME = "main_select_titleback.png";

// A sprite of the frame, tinted; null when the frame is missing.
engine::Sprite* tintedSprite(const char* frame, const engine::Color3B& color) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (sprite) sprite->setColor(color);
    return sprite;
}

// The best percentage in the bottom-right corner of a stage button's image, in its colour.
void addBestLabel(engine::Sprite* image, const char* text) {
    if (!image) return;
    engine::Label* label = engine::Label::createWithTTF(text, fontFiles[3], BEST_LABEL_SIZE, engine::Size(0, 0),
                                                        engine::TextHAlignment::Left);
    if (!label) return;
    label->setColor(image->getColor());
    label->enableOutline(engine::Color4B::BLACK, BEST_LABEL_OUTLINE);
    label->setAnchorPoint(Vec2(1.0f, 0.0f));
    // The position is in the image's own unscaled units, and the label is its child, so the inset
    // shrinks and grows with the button when init scales the item.
    label->setPosition(image->getContentSize().width - BEST_LABEL_INSET, BEST_LABEL_INSET);
    image->addChild(label);
}

constexpr float SWITCH_LABEL_SIZE = 16.0f;
constexpr const char* PRACTICE_OFF_TEXT = "PRACTICE  OFF";
constexpr const char* PRACTICE_ON_TEXT = "PRACTICE  ON";
constexpr const char* SLOW_TEXT = "SLOW SPEED 75%";
constexpr float SLOW_LABEL_GAP = 4.0f;
constexpr const char* GHOST_OFF_TEXT = "GHOST  OFF";
constexpr const char* GHOST_ON_TEXT = "GHOST  ON";
constexpr float SWITCH_GAP = 12.0f;

constexpr float STRIP_HEIGHT = 7.0f;
constexpr float STRIP_GAP = 1.5f;
constexpr float STRIP_SHARE = 0.6f;  // of the button's width
// Also a share of the button's width: it insets the strip from the left edge and the run count
// from the right edge.
constexpr float STRIP_INSET = 0.05f;
constexpr float RUNS_LABEL_SIZE = 8.0f;
constexpr float REACHED_HEIGHT = 1.5f;
// Progress is counted in hundredths of a percent, 10000 for a whole stage, so this is the stretch
// of progress one cell stands for. DEATH_CELLS should divide 10000 evenly, or the last cell would
// end short of the full stage.
constexpr int TENTH = 10000 / PlayRecords::DEATH_CELLS;

// A cell's colour: dark where nobody died, bright orange where most deaths are.
engine::Color4B cellColor(int deaths, int most, bool pressed) {
    // Colours are relative to the stage's own worst cell, not to a fixed count. With 1 death where
    // the most is 4 the share is 0.25, which gives red 86, green 55 and blue 50 after truncation.
    // A stage with no deaths has most 0; the test avoids dividing by zero and leaves every cell
    // dark.
    const float share = most > 0 ? static_cast<float>(deaths) / static_cast<float>(most) : 0.0f;
    auto mix = [share](int from, int to) { return static_cast<uint8_t>(from + (to - from) * share); };
    engine::Color4B color(mix(30, 255), mix(34, 120), mix(60, 20), 230);
    if (pressed) color = engine::Color4B(166, 166, 166, 230);
    return color;
}

// A text button: the label, and the same label grey while pressed; null when the font fails.
engine::MenuItem* textItem(const char* text, const engine::Color3B& color) {
    engine::Label* normal = engine::Label::createWithTTF(text, fontFiles[3], SWITCH_LABEL_SIZE);
    engine::Label* pressed = engine::Label::createWithTTF(text, fontFiles[3], SWITCH_LABEL_SIZE);
    // Both labels are needed, since the item swaps one for the other on a press; if either fails
    // there is no button at all.
    if (!normal || !pressed) return nullptr;
    for (engine::Label* label : {normal, pressed}) label->enableOutline(engine::Color4B::BLACK, BEST_LABEL_OUTLINE);
    normal->setColor(color);
    pressed->setColor(SELECTED_GREY);
    return engine::MenuItemSprite::create(normal, pressed, nullptr);
}

}  // namespace

// The object is handed to the autorelease pool after init has succeeded; a failed one is still
// owned here and is deleted directly. The caller must add the result to a parent or retain it to
// keep it.
SelectStageLayer* SelectStageLayer::create() {
    auto* object = new SelectStageLayer();
    if (object->init()) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The scene takes the layer as its child, which keeps it alive. Null comes back when either of the
// two cannot be made.
engine::Scene* SelectStageLayer::scene() {
    SelectStageLayer* layer = create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

bool SelectStageLayer::init() {
    if (!engine::Layer::init()) return false;
    // The PRACTICE switch is remembered between visits: practiceTouched stores it and this line
    // restores it. It has to come before the switches and strips are built, because both read
    // gameMode.
    gameMode = PlayRecords::getPracticeSwitch() ? GAME_MODE_PRACTICE : GAME_MODE_NORMAL;

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float W = win.width;
    const float H = win.height;
    const Vec2 bgScale = GameViewHelper::getBGScaleRate();
    // The smaller of the two scale rates keeps buttons and heading in proportion and within the
    // screen; the background alone is stretched by both rates.
    const float m = std::min(bgScale.x, bgScale.y);

    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("main_select_back.png")) {
        back->setScaleX(bgScale.x);
        back->setScaleY(bgScale.y);
        back->setPosition(W / 2, H / 2);
        addChild(back, TAG_BACKGROUND, TAG_BACKGROUND);
    }
    if (engine::Sprite* heading = engine::Sprite::createWithSpriteFrameName("main_select_title.png")) {
        heading->setScale(m);
        // Devices taller than 1136:640 keep the heading clear of the status bar.
        const float margin = GameViewHelper::getPortraitDeviceScale() > 1.05f ? 40.0f : 10.0f;
        // The bounding box already includes the scale set above, so the margin is measured from
        // the visible top edge. With H 568, a scaled height of 80 and a margin of 10 the centre
        // lies at 518.
        heading->setPosition(W / 2, H - heading->getBoundingBox().size.height / 2 - margin);
        addChild(heading, TAG_HEADING, TAG_HEADING);
    }
    // With the slow speed on, runs from here are slow runs and the buttons show their bests.
    const GameMode bestMode = PlayOptions::modeForRun(GAME_MODE_NORMAL);
    // The label hangs under the heading and looks it up by tag, so the heading must have been
    // added before this call.
    if (bestMode == GAME_MODE_SLOW) addSlowLabel();

    std::vector<engine::MenuItem*> stages;
    for (int stage = 1; stage <= 3; ++stage) {
        const char* frame = STAGE_FRAMES[stage - 1];
        engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(frame);
        engine::Sprite* selected = tintedSprite(frame, SELECTED_GREY);
        engine::Sprite* disabled = engine::Sprite::createWithSpriteFrameName(LOCK_FRAME);
        // The best is kept in hundredths of a percent: 4567 is shown as 45%, and anything from 1
        // to 99 as 0%. A value below 1 leaves the button without a label. PRACTICE has no effect
        // on these numbers, as bestMode is worked out from the normal mode.
        const int32_t best = static_cast<int32_t>(BestScores::get(bestMode, stage, 1));
        if (best >= 1) {
            char text[24];
            std::snprintf(text, sizeof text, "%d%s", best / 100, "%");
            // The menu item swaps whole sprites, so each of the three images carries its own copy
            // of the label.
            addBestLabel(normal, text);
            addBestLabel(selected, text);
            addBestLabel(disabled, text);
        }
        engine::MenuItemSprite* item = engine::MenuItemSprite::create(
            normal, selected, disabled, [this](engine::Ref* sender) { gameStart(sender); });
        if (!item) continue;
        item->setScale(m);
        // The tag is how gameStart and the strip loop below learn the stage. The position in the
        // vector would not do, because an item that cannot be made is skipped.
        item->setTag(STAGE_ITEM_TAG_BASE + stage);
        stages.push_back(item);
    }
    float stagesBottom = H / 2;
    if (engine::Menu* stageMenu = engine::Menu::createWithArray(stages)) {
        // Aligning moves the items, so it must come before their boxes are read for the strips.
        stageMenu->alignItemsVerticallyWithPadding(STAGE_SPACING);
        stageMenu->setPosition(W / 2, H / 2 + 10);
        addChild(stageMenu, TAG_STAGE_MENU, TAG_STAGE_MENU);
        for (const engine::MenuItem* item : stages) {
            engine::Rect box = item->getBoundingBox();
            // Item boxes are relative to the menu; adding the menu's position turns them into
            // layer coordinates, which the strips and the switch row use.
            box.origin = box.origin + stageMenu->getPosition();
            stagesBottom = std::min(stagesBottom, box.getMinY());
            addDeathStrip(item->getTag() - STAGE_ITEM_TAG_BASE, box);
        }
        // Runs after the strips exist, so that cells and marks start in the state that fits the
        // restored mode.
        enableDeathStrips();
    }

    engine::MenuItemSprite* backItem = engine::MenuItemSprite::create(
        engine::Sprite::createWithSpriteFrameName(BACK_FRAME), tintedSprite(BACK_FRAME, SELECTED_GREY),
        engine::Sprite::createWithSpriteFrameName(BACK_FRAME), [this](engine::Ref* sender) { tapTitle(sender); });
    if (backItem) {
        backItem->setScale(m);
        backItem->setTag(TAG_BACK_ITEM);
        if (engine::Menu* backMenu = engine::Menu::create(backItem)) {
            // The item is centred on the menu's position, so half its height is added to put its
            // lower edge at 75 * m. With m 1 and a height of 60 the centre is at 105.
            backMenu->setPosition(W / 2, 75 * m + backItem->getBoundingBox().size.height / 2);
            addChild(backMenu, TAG_BACK_MENU, TAG_BACK_MENU);
        }
    }
    const float backBottom = backItem ? 75 * m : 0.0f;
    // Without a back button both edges are 0, so the switches are centred between the stage
    // buttons and the bottom of the screen.
    const float backTop = backItem ? backBottom + backItem->getBoundingBox().size.height : 0.0f;
    addSwitches(W / 2, (stagesBottom + backTop) / 2);
    // On short screens (3:4, 2:3) the row would cover the last death strip and the back button:
    // it goes under the back button instead, where the ground leaves room.
    const float stripsBottom = stagesBottom - STRIP_GAP - STRIP_HEIGHT;
    // The limits start reversed, top under bottom, so a row with no switches ends with a negative
    // height and is not moved.
    float rowBottom = H;
    float rowTop = 0.0f;
    for (int tag : {TAG_PRACTICE_MENU, TAG_GHOST_MENU}) {
        const engine::Node* menu = getChildByTag(tag);
        if (!menu || menu->getChildren().empty()) continue;
        engine::Rect box = menu->getChildren().front()->getBoundingBox();
        box.origin = box.origin + menu->getPosition();
        rowBottom = std::min(rowBottom, box.getMinY());
        rowTop = std::max(rowTop, box.getMaxY());
    }
    const float rowHeight = rowTop - rowBottom;
    // The row moves when it reaches into the back button or the last strip, and then just if it
    // fits below the back button. Without a back button backBottom is 0, so the row stays where it
    // is.
    if (rowHeight > 0.0f && (rowBottom < backTop || rowTop > stripsBottom) && rowHeight <= backBottom) {
        // Centres the row in the space under the back button. With backBottom 75 and a row from 90
        // to 110 the shift is 37.5 - 100 = -62.5, applied equally to both menus so they stay
        // level.
        const float shift = backBottom / 2 - (rowBottom + rowTop) / 2;
        for (int tag : {TAG_PRACTICE_MENU, TAG_GHOST_MENU}) {
            if (engine::Node* menu = getChildByTag(tag)) menu->setPositionY(menu->getPositionY() + shift);
        }
    }
    return true;
}

void SelectStageLayer::addSlowLabel() {
    engine::Label* label = engine::Label::createWithTTF(SLOW_TEXT, fontFiles[3], SWITCH_LABEL_SIZE);
    if (!label) return;
    label->enableOutline(engine::Color4B::BLACK, BEST_LABEL_OUTLINE);
    const engine::Node* heading = getChildByTag(TAG_HEADING);
    // Without a heading the label is hung from near the top of the window instead.
    const float headingBottom = heading ? heading->getBoundingBox().getMinY()
                                        : engine::Director::getInstance()->getWinSize().height - SLOW_LABEL_GAP;
    label->setAnchorPoint(Vec2(0.5f, 1.0f));
    label->setPosition(engine::Director::getInstance()->getWinSize().width / 2, headingBottom - SLOW_LABEL_GAP);
    addChild(label, TAG_SLOW_LABEL, TAG_SLOW_LABEL);
}

void SelectStageLayer::addSwitches(float x, float y) {
    // Each switch is placed by the width of its longer, OFF, text.
    auto makeSwitch = [this](const char* offText, const char* onText, bool on, int tag,
                             void (SelectStageLayer::*touched)(engine::Ref*), float& width) -> engine::MenuItemToggle* {
        engine::MenuItem* off = textItem(offText, engine::Color3B::WHITE);
        engine::MenuItem* lit = textItem(onText, engine::Color3B(255, 230, 0));
        if (!off || !lit) return nullptr;
        // The width is written before the toggle is made, so it can be set even when null is
        // returned; the caller clears it in that case.
        width = off->getContentSize().width;
        engine::MenuItemToggle* toggle = engine::MenuItemToggle::createWithCallback(
            [this, touched](engine::Ref* sender) { (this->*touched)(sender); }, off, lit);
        if (!toggle) return nullptr;
        // Index 0 is the OFF item and 1 the ON item, following the order given to the toggle. Both
        // touch callbacks rely on this order.
        toggle->setSelectedIndex(on ? 1 : 0);
        toggle->setTag(tag);
        return toggle;
    };
    float practiceWidth = 0.0f;
    float ghostWidth = 0.0f;
    engine::MenuItemToggle* practice = makeSwitch(PRACTICE_OFF_TEXT, PRACTICE_ON_TEXT, gameMode == GAME_MODE_PRACTICE,
                                                  TAG_PRACTICE_ITEM, &SelectStageLayer::practiceTouched, practiceWidth);
    engine::MenuItemToggle* ghost = makeSwitch(GHOST_OFF_TEXT, GHOST_ON_TEXT, PlayRecords::getGhostSwitch(),
                                               TAG_GHOST_ITEM, &SelectStageLayer::ghostTouched, ghostWidth);
    // The pair is centred as one row; a switch that cannot be made leaves the other centred.
    if (!practice) practiceWidth = 0.0f;
    if (!ghost) ghostWidth = 0.0f;
    const float gap = practice && ghost ? SWITCH_GAP : 0.0f;
    // With widths 100 and 80, a gap of 12 and x 160, the row starts at 64; the centres are 114 and
    // 216 and it ends at 256, evenly around x.
    const float left = x - (practiceWidth + gap + ghostWidth) / 2;
    const struct {
        engine::MenuItemToggle* item;
        float centre;
        int tag;
    } placed[] = {{practice, left + practiceWidth / 2, TAG_PRACTICE_MENU},
                  {ghost, left + practiceWidth + gap + ghostWidth / 2, TAG_GHOST_MENU}};
    for (const auto& one : placed) {
        if (!one.item) continue;
        if (engine::Menu* menu = engine::Menu::create(one.item)) {
            menu->setPosition(one.centre, y);
            addChild(menu, one.tag, one.tag);
        }
    }
}

void SelectStageLayer::addDeathStrip(int stage, const engine::Rect& button) {
    // The checkpoints a cell press can start at are those of the stored record.
    PracticeRecord::load(stage, PracticeLog::forStage(stage));
    int deaths[PlayRecords::DEATH_CELLS] = {};
    int most = 0;
    for (int cell = 0; cell < PlayRecords::DEATH_CELLS; ++cell) {
        deaths[cell] = PlayRecords::getDeaths(stage, cell);
        // The highest count has to be known before any cell is coloured, hence a separate pass
        // over the cells.
        most = std::max(most, deaths[cell]);
    }
    const float left = button.getMinX() + button.size.width * STRIP_INSET;
    // For a button 300 wide the strip starts 15 in from the left and spans 180, shared equally by
    // the cells. The rest of the width is left to the run count.
    const float cellWidth = button.size.width * STRIP_SHARE / PlayRecords::DEATH_CELLS;
    const float bottom = button.getMinY() - STRIP_GAP - STRIP_HEIGHT;

    std::vector<engine::MenuItem*> cells;
    for (int cell = 0; cell < PlayRecords::DEATH_CELLS; ++cell) {
        // One point of each cell's width is the gap to the next.
        engine::LayerColor* normal =
            engine::LayerColor::create(cellColor(deaths[cell], most, false), cellWidth - 1, STRIP_HEIGHT);
        engine::LayerColor* pressed =
            engine::LayerColor::create(cellColor(deaths[cell], most, true), cellWidth - 1, STRIP_HEIGHT);
        if (!normal || !pressed) continue;
        engine::MenuItemSprite* item = engine::MenuItemSprite::create(
            normal, pressed, nullptr, [this, stage, cell](engine::Ref*) { deathCellTouched(stage, cell); });
        if (!item) continue;
        item->setAnchorPoint(Vec2(0.0f, 0.0f));
        // Placed by cell number, so a cell that could not be made leaves a hole and the others
        // keep their places.
        item->setPosition(left + cellWidth * static_cast<float>(cell), bottom);
        item->setTag(cell);
        // With PRACTICE on, a line under the tenths a kept practice run has got into: their
        // press starts practice there.
        const PracticeLog& log = PracticeLog::forStage(stage);
        // A log with a single checkpoint gets no marks. This count matters to the marks alone:
        // deathCellTouched asks just for a checkpoint within the cell's part.
        if (log.getCheckpoints().size() > 1 &&
            log.checkpointForPart(int64_t{cell} * TENTH, int64_t{cell + 1} * TENTH)) {
            if (engine::LayerColor* mark =
                    engine::LayerColor::create(engine::Color4B(255, 230, 0, 255), cellWidth - 1, REACHED_HEIGHT)) {
                // The name lets enableDeathStrips find the mark again and show or hide it with the
                // mode.
                mark->setName(REACHED_MARK);
                mark->setPosition(0.0f, 0.0f);
                item->addChild(mark, 1);
            }
        }
        cells.push_back(item);
    }
    if (engine::Menu* strip = engine::Menu::createWithArray(cells)) {
        // With the menu at the origin, the cells' positions are the layer coordinates worked out
        // above.
        strip->setPosition(0.0f, 0.0f);
        // The tag carries the stage number; enableDeathStrips finds the strip by it.
        addChild(strip, Z_DEATH_STRIP, TAG_DEATH_STRIP_BASE + stage);
    }

    char text[32];
    std::snprintf(text, sizeof text, "%d RUNS", PlayRecords::getRunCount(stage));
    if (engine::Label* runs = engine::Label::createWithTTF(text, fontFiles[3], RUNS_LABEL_SIZE)) {
        runs->setAnchorPoint(Vec2(1.0f, 0.5f));
        runs->enableOutline(engine::Color4B::BLACK, 1);
        runs->setPosition(button.getMaxX() - button.size.width * STRIP_INSET, bottom + STRIP_HEIGHT / 2);
        addChild(runs, Z_DEATH_STRIP);
    }
}

void SelectStageLayer::enableDeathStrips() {
    // Outside practice a cell is only a picture: its press belongs to nothing.
    for (int stage = 1; stage <= 3; ++stage) {
        auto* strip = dynamic_cast<engine::Menu*>(getChildByTag(TAG_DEATH_STRIP_BASE + stage));
        // A strip whose menu could not be made is passed over, and so is a cell without a mark.
        if (!strip) continue;
        strip->setEnabled(gameMode == GAME_MODE_PRACTICE);
        for (engine::Node* cell : strip->getChildren())
            if (engine::Node* mark = cell->getChildByName(REACHED_MARK))
                mark->setVisible(gameMode == GAME_MODE_PRACTICE);
    }
}

void SelectStageLayer::deathCellTouched(int stage, int cell) {
    if (gameMode != GAME_MODE_PRACTICE) return;
    // The same range as for the mark in addDeathStrip; the two must stay alike, or a line would
    // appear under a cell whose press does nothing. Cell 3 covers 3 * TENTH to 4 * TENTH.
    const PracticeLog::Checkpoint* start =
        PracticeLog::forStage(stage).checkpointForPart(int64_t{cell} * TENTH, int64_t{cell + 1} * TENTH);
    if (!start) return;
    stageNumber = stage;
    // Stage and section are stored before openLoading, because it may go straight on to
    // playTouched, which reads both.
    practiceSection = start->section;
    openLoading();
}

void SelectStageLayer::practiceTouched(engine::Ref* sender) {
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
    if (!toggle) return;
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    const bool on = toggle->getSelectedIndex() == 1;
    gameMode = on ? GAME_MODE_PRACTICE : GAME_MODE_NORMAL;
    PlayRecords::setPracticeSwitch(on);
    // Reads gameMode, so it has to follow the assignment above; otherwise the strips would show
    // the previous mode.
    enableDeathStrips();
}

void SelectStageLayer::ghostTouched(engine::Ref* sender) {
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(sender);
    if (!toggle) return;
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    // The stored switch is the sole place this choice is kept; the layer has no field for it.
    PlayRecords::setGhostSwitch(toggle->getSelectedIndex() == 1);
}

void SelectStageLayer::onEnter() {
    engine::Layer::onEnter();
    onSceneEnter(SCREEN_STAGE_SELECT);
}

void SelectStageLayer::gameStart(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    // Tags 7 to 10 are accepted; the menu only has 7 to 9.
    if (tag < STAGE_ITEM_TAG_BASE + 1 || tag > STAGE_ITEM_TAG_BASE + 4) return;
    stageNumber = tag - STAGE_ITEM_TAG_BASE;
    // A stage button starts practice from section 1, replacing a section an earlier cell press may
    // have left. Outside practice the value is not used.
    practiceSection = 1;
    openLoading();
}

// Starts a run without a button press. The mode holds for this layer alone: the stored PRACTICE
// switch, its toggle and the strips are left as they are, and practiceSection keeps its value.
void SelectStageLayer::gameStartWithModeAndStageNumber(GameMode mode, int stage) {
    gameMode = mode;
    stageNumber = stage;
    openLoading();
}

void SelectStageLayer::openLoading() {
    PauseLayer* loading = PauseLayer::create(this, true);
    // If the overlay cannot be made the run starts at once, so the press still leads to a game;
    // the overlay screen is then not reported to the host.
    if (!loading) {
        playTouched();
        return;
    }
    onSceneEnter(SCREEN_OVERLAY);
    addChild(loading, Z_LOADING);
}

void SelectStageLayer::playTouched() {
    engine::Director* director = engine::Director::getInstance();
    // The play scene registers its own listeners when it is built, after this.
    director->getEventDispatcher()->removeAllEventListeners();
    SoundManager* sound = SoundManager::getInstance();
    sound->stopBackgroundMusic();
    sound->playSound(BUTTON_SOUND);
    // Practice needs a section to start from and skips modeForRun. Other modes go through
    // modeForRun, which is where the slow speed option can turn a normal run into a slow one.
    engine::Scene* next = getGameMode() == GAME_MODE_PRACTICE
                              ? Navigation::practice(getStageNumber(), practiceSection)
                              : Navigation::play(PlayOptions::modeForRun(getGameMode()), getStageNumber());
    if (next) director->replaceScene(engine::TransitionFade::create(0.8f, next));
}

void SelectStageLayer::tapTitle(engine::Ref*) {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    // If the title scene cannot be built, this screen simply stays and the button can be pressed
    // again.
    if (engine::Scene* next = TitleLayer::scene())
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.8f, next));
}
