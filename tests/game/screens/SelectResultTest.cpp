// The stage select and the result screen: best percentages on the stage buttons, the way through
// the loading screen into a run, the new-record mark and the review prompt, the clear particles,
// the play count, the share text byte for byte, and the retry, title and back-key paths.
#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/ParticleSystem.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>
#include <gtest/gtest.h>

#include "AppWorld.h"
#include "host/platform_bridge.h"
#include "play/GameScene.h"
#include "play/PauseLayer.h"
#include "play/PracticeRecord.h"
#include "play/RandomSource.h"
#include "screens/ClearLayer.h"
#include "screens/SelectStageLayer.h"
#include "screens/TitleLayer.h"
#include "services/PlayRecords.h"
#include "services/PrivateUserDefault.h"
#include "ui/VisibleRect.h"

using apptest::AppWorld;
using engine::Vec2;

namespace {

// Goes through two tag lookups, so null means that either the stage menu or the button is missing,
// or that the child is not a MenuItemSprite. The select pointer itself must not be null.
engine::MenuItemSprite* stageItem(SelectStageLayer* select, int stage) {
    engine::Node* menu = select->getChildByTag(SelectStageLayer::TAG_STAGE_MENU);
    return menu ? dynamic_cast<engine::MenuItemSprite*>(
                      menu->getChildByTag(SelectStageLayer::STAGE_ITEM_TAG_BASE + stage))
                : nullptr;
}

// The text of the label on an image of a stage button, or null when it has none.
const engine::Label* labelOn(const engine::Node* image) {
    // Looks at direct children only and returns the first label, so a label nested deeper counts
    // as none.
    for (const engine::Node* child : image->getChildren())
        if (auto* label = dynamic_cast<const engine::Label*>(child)) return label;
    return nullptr;
}

// Finds the overlay by its type, not by a tag, so null means that no loading overlay is open on
// the select screen.
PauseLayer* loadingOverlay(SelectStageLayer* select) {
    for (engine::Node* child : select->getChildren())
        if (auto* overlay = dynamic_cast<PauseLayer*>(child)) return overlay;
    return nullptr;
}

// UTF-8 of a list of code points, so the expected share texts below are spelled independently
// of how the screen stores them.
std::string utf8(std::initializer_list<char32_t> codePoints) {
    // Covers one to three byte sequences, so the input must stay at or below U+FFFF. U+3068, for
    // example, takes the last branch: 0xE0 | 3 gives E3, the middle six bits (1) give 81 and the
    // low six (0x28) give A8.
    std::string out;
    for (char32_t c : codePoints) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// "どこまでいける？" with ど and で as base kana plus the combining voiced mark U+3099.
const std::string HOW_FAR = utf8({0x3068, 0x3099, 0x3053, 0x307E, 0x3066, 0x3099, 0x3044, 0x3051, 0x308B, 0xFF1F});

// Returns null when the screen on show is not a ClearLayer, which is why the tests assert the
// result before using it.
ClearLayer* showResult(AppWorld& world, GameMode mode, int64_t score, int stage, bool win) {
    world.show(ClearLayer::sceneWithResult(mode, score, stage, win));
    return world.screen<ClearLayer>();
}

// Returns the first child of the menu, whatever its own tag, so it suits menus whose wanted button
// comes first. A missing menu and an empty one both give null.
engine::Node* menuItem(engine::Node* layer, int menuTag) {
    engine::Node* menu = layer->getChildByTag(menuTag);
    return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
}

}  // namespace

// --- stage select ------------------------------------------------------------------------------

class SelectTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on a
    // launched world.
    void SetUp() override { ASSERT_TRUE(world.launched()); }
    SelectStageLayer* showSelect() {
        world.show(SelectStageLayer::scene());
        return world.screen<SelectStageLayer>();
    }
    // googletest builds a new fixture object for each test, so each one starts with its own
    // AppWorld.
    AppWorld world;
};

TEST_F(SelectTest, StageButtonsCarryTheStoredBestPercentage) {
    // Scores count hundredths of a percent: 10000 reads as 100%, and 50 is half a percent, which
    // must read as 0% because the fraction is dropped and not rounded up. Both are stored before
    // the screen is shown. Stage 3 gets no score, which separates "no record" from a record of 0%.
    PrivateUserDefault::setNormalStageBestScore(1, 1, 10000);
    PrivateUserDefault::setNormalStageBestScore(2, 1, 50);
    SelectStageLayer* select = showSelect();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(world.screenCodes().back(), SCREEN_STAGE_SELECT);
    EXPECT_EQ(select->getGameMode(), GAME_MODE_NORMAL);

    struct Case {
        int stage;
        const char* text;  // null: no label
    };
    for (const Case& c : {Case{1, "100%"}, Case{2, "0%"}, Case{3, nullptr}}) {
        SCOPED_TRACE(c.stage);
        engine::MenuItemSprite* item = stageItem(select, c.stage);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isEnabled());
        // Each of the three images must carry its own label, or lack one, so the percentage does
        // not vanish when the button changes state.
        for (engine::Node* image : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()}) {
            ASSERT_NE(image, nullptr);
            const engine::Label* label = labelOn(image);
            if (!c.text) {
                EXPECT_EQ(label, nullptr);
                continue;
            }
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), c.text);
            EXPECT_EQ(label->getColor(), image->getColor()) << "the label takes its image's tint";
            // Bottom-right corner of the image.
            EXPECT_FLOAT_EQ(label->getPositionX(), image->getContentSize().width - 7.5f);
            EXPECT_FLOAT_EQ(label->getPositionY(), 7.5f);
        }
    }
    // Pins the selected image to a grey that is not white. If all the images had the same colour,
    // the tint comparison above could hold without the label following its image.
    EXPECT_EQ(stageItem(select, 1)->getSelectedImage()->getColor(), engine::Color3B(166, 166, 166));
}

TEST_F(SelectTest, AStageGoesThroughTheLoadingScreenIntoItsRun) {
    // Fixes the random source before any run exists, so the run started at the end draws the same
    // values each time the test is executed.
    RandomSource::setSeed(3);
    SelectStageLayer* select = showSelect();
    ASSERT_NE(select, nullptr);
    // Drops the code reported by the select screen itself, so the exact comparisons below see only
    // what the taps cause.
    world.clearCalls();
    world.tapNode(stageItem(select, 3));
    EXPECT_EQ(select->getStageNumber(), 3);
    EXPECT_EQ(select->getGameMode(), GAME_MODE_NORMAL);
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_OVERLAY});
    EXPECT_TRUE(world.sounds.empty()) << "choosing a stage plays nothing";
    PauseLayer* overlay = loadingOverlay(select);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getLocalZOrder(), SelectStageLayer::Z_LOADING);
    // The cast makes both sides the same base-class pointer. The overlay has to hand its events
    // back to this very select layer.
    EXPECT_EQ(overlay->getPauseDelegate(), static_cast<PauseDelegate*>(select));

    // The overlay is modal: the stage buttons under it do not answer.
    world.tapNode(stageItem(select, 1));
    // The number is still 3; had the tap reached the button for stage 1, it would be 1.
    EXPECT_EQ(select->getStageNumber(), 3);

    engine::Node* startMenu = overlay->getChildByTag(PauseLayer::TAG_START_MENU);
    ASSERT_NE(startMenu, nullptr);
    engine::Node* start = startMenu->getChildByTag(PauseLayer::TAG_START_ITEM);
    // Sixty frames must be less than the gauge needs to fill, or the early tap would be a valid
    // one. The single step after the tap gives a wrongly started scene change the chance to show.
    world.step(60);
    world.tapNode(start);
    world.step();
    EXPECT_EQ(world.screen<SelectStageLayer>(), select) << "start is not usable before the gauge is full";

    // Takes the waiting time from the overlay's own timeline, so the test follows a change of its
    // length. The two extra frames cover rounding at the end of the gauge.
    world.stepSeconds(overlay->getGaugeTimeline().total);
    world.step(2);
    world.tapNode(start);
    // The sounds were last cleared before the stage was chosen, so a single entry also shows that
    // the early tap on start was silent.
    EXPECT_EQ(world.sounds, std::vector<std::string>{"SE_Button.mp3"});
    // The wait has to outlast the change of scene, because the game scene is looked up right after
    // it.
    world.stepSeconds(0.85f);
    GameScene* play = world.screen<GameScene>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getStageNumber(), 3);
    EXPECT_EQ(play->getGameMode(), GAME_MODE_NORMAL);
    // The list has grown since the clear at the top, so it shows the order of the screens and that
    // neither code was reported twice.
    EXPECT_EQ(world.screenCodes(), (std::vector<int>{SCREEN_OVERLAY, SCREEN_PLAY}));
}

// With PRACTICE on, the cells of the tenths a practice run has got into are marked: those are
// the ones a press starts practice from. The switch shows and hides the marks.
TEST_F(SelectTest, PracticeMarksTheDeathCellsItCanStartFrom) {
    // Builds a two second run of 120 frames at 1/60 s. The checkpoint goes in before frame 100 is
    // added, so exactly 100 frames stand in front of it.
    PracticeLog log;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame == 100) log.addCheckpoint(2, 1500);
        log.addFrame(1.0f / 60.0f);
    }
    // Progress is in hundredths of a percent and a tenth spans 1000, so 2500 lies in cell 2 (2500
    // / 1000 = 2) and cells 0 to 2 have been entered. The log must be saved before the select
    // screen is shown.
    log.noteProgress(2500);
    PracticeRecord::save(2, log);
    SelectStageLayer* select = showSelect();
    ASSERT_NE(select, nullptr);
    // A missing strip, cell or mark reads as "not marked", just like a hidden mark. The check that
    // finds cells 0, 1 and 2 is what shows that the tags lead to real nodes.
    auto marked = [select](int stage, int cell) {
        const engine::Node* strip = select->getChildByTag(SelectStageLayer::TAG_DEATH_STRIP_BASE + stage);
        const engine::Node* item = strip ? strip->getChildByTag(cell) : nullptr;
        const engine::Node* mark = item ? item->getChildByName(SelectStageLayer::REACHED_MARK) : nullptr;
        return mark && mark->isVisible();
    };
    auto markedCells = [&](int stage) {
        std::vector<int> cells;
        // Scans the whole strip, so the comparisons fail on a mark too many as well as on one too
        // few.
        for (int cell = 0; cell < PlayRecords::DEATH_CELLS; ++cell)
            if (marked(stage, cell)) cells.push_back(cell);
        return cells;
    };
    EXPECT_TRUE(markedCells(2).empty()) << "shown only with practice on";
    engine::Node* switchMenu = select->getChildByTag(SelectStageLayer::TAG_PRACTICE_MENU);
    ASSERT_NE(switchMenu, nullptr);
    world.tapNode(switchMenu->getChildByTag(SelectStageLayer::TAG_PRACTICE_ITEM));
    // Fatal, because the marks expected below make sense only once the tap has really switched the
    // mode.
    ASSERT_EQ(select->getGameMode(), GAME_MODE_PRACTICE);
    // Progress 2500: the first three tenths; the other stages have no record.
    EXPECT_EQ(markedCells(2), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(markedCells(1).empty());
    EXPECT_TRUE(markedCells(3).empty());
    world.tapNode(switchMenu->getChildByTag(SelectStageLayer::TAG_PRACTICE_ITEM));
    EXPECT_TRUE(markedCells(2).empty());
}

TEST_F(SelectTest, TheBackButtonReturnsToTheTitleWithTheMusicPlaying) {
    SelectStageLayer* select = showSelect();
    ASSERT_NE(select, nullptr);
    // The frame loop below is about music that goes on, so it must be playing before the button is
    // pressed.
    ASSERT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    world.clearCalls();
    world.tapNode(menuItem(select, SelectStageLayer::TAG_BACK_MENU));
    EXPECT_EQ(world.sounds, std::vector<std::string>{"SE_Button.mp3"});
    // Checks after every frame, because a stop and restart during the transition would go
    // unnoticed by a single check at the end.
    for (int i = 0; i < 48; ++i) {
        world.step();
        ASSERT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying()) << "frame " << i;
    }
    // A few more frames let the transition finish before the title is looked up as the current
    // screen.
    world.step(3);
    EXPECT_NE(world.screen<TitleLayer>(), nullptr);
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_TITLE});
}

// --- result ------------------------------------------------------------------------------------

class ResultTest : public ::testing::Test {
protected:
    // Forgets the calls made during launch, so the tests can compare whole call lists.
    void SetUp() override {
        ASSERT_TRUE(world.launched());
        world.clearCalls();
    }
    AppWorld world;
};

TEST_F(ResultTest, ALostRunShowsTheNewRecordMarkAndAsksForAReviewOnlyAtTheStoredBest) {
    struct Case {
        const char* what;
        int64_t score;
        int64_t storedBest;
        bool mark;
    };
    // A lost run gets the mark when its score is above 0 and not below the stored best. Equality
    // counts, since a new best is already stored when the result appears: 4599 against 4599 is
    // marked, against 5000 it is not. Score 0 against best 0 would also be equal, hence its own
    // row.
    const Case cases[] = {
        {"score 0", 0, 0, false},
        {"a new best (stored just before)", 4599, 4599, true},
        {"above the stored best", 4599, 4000, true},
        {"below the stored best", 4599, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one world and one store, so the best is set again each time; otherwise
        // the value of the previous case would decide the mark.
        GameScene::setBestPoint(GAME_MODE_NORMAL, 2, 1, c.storedBest);
        // Without this the screen codes and review prompts of the previous case would be counted
        // again.
        world.clearCalls();
        ClearLayer* result = showResult(world, GAME_MODE_NORMAL, c.score, 2, false);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_RESULT});
        engine::Node* mark = result->getChildByTag(ClearLayer::TAG_NEW_RECORD);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->isVisible(), c.mark);
        EXPECT_EQ(result->getChildByTag(ClearLayer::TAG_PARTICLE), nullptr);
        // The two waits bracket the prompt's delay of one second: nothing after 0.9 s, one call by
        // 1.05 s. The further 2 s below would reveal a repeated prompt.
        world.stepSeconds(0.9f);
        EXPECT_TRUE(world.calls("showReviewPopup").empty());
        world.stepSeconds(0.15f);
        EXPECT_EQ(world.calls("showReviewPopup").size(), c.mark ? 1u : 0u);
        world.stepSeconds(2.0f);
        EXPECT_EQ(world.calls("showReviewPopup").size(), c.mark ? 1u : 0u) << "asked once";
    }
}

TEST_F(ResultTest, AClearedRunReleasesParticlesAndAsksForAReviewWithoutTheMark) {
    // The best equals the score, which on a lost run would show the mark. Here the win has to keep
    // it hidden.
    GameScene::setBestPoint(GAME_MODE_NORMAL, 1, 1, 10000);
    ClearLayer* result = showResult(world, GAME_MODE_NORMAL, 10000, 1, true);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->getChildByTag(ClearLayer::TAG_NEW_RECORD)->isVisible());
    EXPECT_EQ(result->getChildByTag(ClearLayer::TAG_PROGRESS_LABEL), nullptr);
    auto* particles = dynamic_cast<engine::ParticleSystem*>(result->getChildByTag(ClearLayer::TAG_PARTICLE));
    ASSERT_NE(particles, nullptr);
    // The one constant serves as both the tag and the z order, so changing it also moves the
    // particles in the drawing order.
    EXPECT_EQ(particles->getLocalZOrder(), ClearLayer::TAG_PARTICLE);
    // The emitter sits 150 above the top edge of the visible area, so its own position is out of
    // view.
    EXPECT_EQ(particles->getPosition(), VisibleRect::top() + Vec2(0, 150));
    world.stepSeconds(1.05f);
    EXPECT_EQ(world.calls("showReviewPopup").size(), 1u);
}

TEST_F(ResultTest, ALostRunShowsItsProgressInSeconds) {
    ClearLayer* result = showResult(world, GAME_MODE_NORMAL, 4599, 1, false);
    ASSERT_NE(result, nullptr);
    auto* progress = dynamic_cast<engine::Label*>(result->getChildByTag(ClearLayer::TAG_PROGRESS_LABEL));
    ASSERT_NE(progress, nullptr);
    // A hundred units of progress make one second and the rest is dropped: 4599 gives 45, not 46.
    EXPECT_EQ(progress->getString(), "45 s");
    // The new-record mark lines up with the progress label.
    EXPECT_FLOAT_EQ(result->getChildByTag(ClearLayer::TAG_NEW_RECORD)->getPositionY(),
                    progress->getBoundingBox().getMidY());
}

TEST_F(ResultTest, ButtonsSitAroundTheHiddenPanel) {
    ClearLayer* result = showResult(world, GAME_MODE_NORMAL, 100, 1, false);
    ASSERT_NE(result, nullptr);
    engine::Node* panel = result->getChildByTag(ClearLayer::TAG_DETAIL_PANEL);
    ASSERT_NE(panel, nullptr);
    // The panel is not drawn but must exist, because its box is the reference for the button
    // positions below.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(result->getChildByTag(ClearLayer::TAG_SMALL_PANEL)->isVisible());
    const engine::Rect box = panel->getBoundingBox();
    engine::Node* retry = menuItem(result, ClearLayer::TAG_RETRY_MENU);
    engine::Node* title = menuItem(result, ClearLayer::TAG_TITLE_MENU);
    engine::Node* twitter = menuItem(result, ClearLayer::TAG_TWITTER_MENU);
    ASSERT_TRUE(retry && title && twitter);
    // Button centres in world coordinates are compared with the panel's box directly, which works
    // as long as the result layer sits unscaled at the origin.
    const Vec2 r = apptest::worldCentre(retry);
    const Vec2 t = apptest::worldCentre(title);
    const Vec2 s = apptest::worldCentre(twitter);
    EXPECT_GT(r.y, box.getMinY()) << "retry just inside the panel's bottom edge";
    EXPECT_LT(t.y, box.getMinY()) << "title just below it";
    EXPECT_NEAR(s.y, r.y, 0.01f) << "share level with retry";
    // Centre plus half the width is the button's right edge, which must stay 10 short of the
    // visible right edge.
    EXPECT_NEAR(s.x + twitter->getContentSize().width / 2, VisibleRect::right().x - 10.0f, 0.01f);
}

TEST_F(ResultTest, EachVisitCountsOnePlayWhenItsTransitionEnds) {
    // Goes to the director directly with a fade of 0.3 s, because the test has to look at the
    // screen while the transition is still running.
    engine::Director::getInstance()->replaceScene(
        engine::TransitionFade::create(0.3f, ClearLayer::sceneWithResult(GAME_MODE_NORMAL, 100, 1, false)));
    // Five frames are enough for the result to enter and report its code, but fall within the
    // fade, so nothing may be counted yet.
    world.step(5);
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_RESULT});
    EXPECT_TRUE(world.calls("reportFlurryWithGameCount").empty());
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 0);
    // Together with the five frames already run, this passes the end of the fade.
    world.stepSeconds(0.3f);
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 1);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());

    showResult(world, GAME_MODE_NORMAL, 100, 1, false);
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 2);
    std::vector<std::string> bookkeeping;
    std::vector<int> counts;
    // Reads the raw call log, because the order between the two functions matters. Nothing was
    // cleared since SetUp, so the log holds both visits; calls with other names are skipped.
    for (const HostCall& call : world.host.calls) {
        const std::string name = call.nativeName;
        if (name == "reportFlurryWithGameCount" || name == "showInterstitialAdWithCount") {
            bookkeeping.push_back(name);
            counts.push_back(apptest::intArg(call));
        }
    }
    EXPECT_EQ(bookkeeping, (std::vector<std::string>{"reportFlurryWithGameCount", "showInterstitialAdWithCount",
                                                     "reportFlurryWithGameCount", "showInterstitialAdWithCount"}));
    // Both functions receive the count after it was raised: 1 and 1 on the first visit, 2 and 2 on
    // the second.
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2}));
}

TEST(ShareMessageTest, TheShareTextIsExactForEveryOutcomeAndStage) {
    // Ten code points of three bytes each make 30 bytes. The check on the end of the text further
    // down relies on this length.
    EXPECT_EQ(HOW_FAR.size(), 30u);
    struct Case {
        bool win;
        int64_t score;
        int stage;
        std::string text;
    };
    // The stage picks the title word, and the win flag alone picks the wording: the last row is a
    // lost run with 10000 and still gets the question, with 100%. Percentages drop the fraction,
    // so 4599 gives 45% and 99 gives 0%.
    const Case cases[] = {
        {true, 10000, 1, "今回の結果[ゴールできたら天才 : ステージクリア！！] おれを天才と呼べ！"},
        {true, 10000, 2, "今回の結果[ゴールできたら神 : ステージクリア！！] おれを神と呼べ！"},
        {true, 10000, 3, "今回の結果[ゴールできたら絶対神 : ステージクリア！！] おれを絶対神と呼べ！"},
        {false, 4599, 1, "今回の結果[ゴールできたら天才 : 45%クリア！！] " + HOW_FAR},
        {false, 99, 2, "今回の結果[ゴールできたら神 : 0%クリア！！] " + HOW_FAR},
        {false, 10000, 3, "今回の結果[ゴールできたら絶対神 : 100%クリア！！] " + HOW_FAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ClearLayer::shareMessage(c.win, c.score, c.stage), c.text);
    }
    // The decomposed form is what is sent, not the composed ど (E3 81 A9) or で (E3 81 A7).
    const std::string lost = ClearLayer::shareMessage(false, 0, 1);
    EXPECT_EQ(lost.find("\xE3\x81\xA9"), std::string::npos);
    // Compares the last 30 bytes, so the question must close the text with nothing after it.
    EXPECT_EQ(lost.substr(lost.size() - 30), HOW_FAR);
}

TEST_F(ResultTest, TheShareButtonSendsTheMessageEachTimeAndTheScreenStays) {
    ClearLayer* result = showResult(world, GAME_MODE_NORMAL, 4599, 1, false);
    ASSERT_NE(result, nullptr);
    world.clearCalls();
    engine::Node* share = menuItem(result, ClearLayer::TAG_TWITTER_MENU);
    world.tapNode(share);
    // A frame between the taps keeps them two separate presses.
    world.step();
    world.tapNode(share);
    // Waits 60 frames so that a screen change set off by either press would have shown before the
    // layer is compared at the end.
    world.step(60);
    const auto sent = world.calls("launchTwitterWithMessage");
    // Fatal, because both entries are indexed below.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(apptest::textArg(sent[0]), "今回の結果[ゴールできたら天才 : 45%クリア！！] " + HOW_FAR);
    EXPECT_EQ(apptest::textArg(sent[1]), apptest::textArg(sent[0]));
    EXPECT_EQ(world.analytics(), (std::vector<std::string>{"E_TWITTER", "E_TWITTER"}));
    EXPECT_EQ(world.sounds, (std::vector<std::string>{"SE_Button.mp3", "SE_Button.mp3"}));
    EXPECT_EQ(world.screen<ClearLayer>(), result);
}

TEST_F(ResultTest, RetryRestartsTheSameStageInTheNormalMode) {
    // The result comes from a premium run on purpose: finding the normal mode at the end shows
    // that retry keeps the stage but not the mode.
    ClearLayer* result = showResult(world, GAME_MODE_PREMIUM, 300, 2, false);
    ASSERT_NE(result, nullptr);
    world.clearCalls();
    world.tapNode(menuItem(result, ClearLayer::TAG_RETRY_MENU));
    EXPECT_EQ(world.analytics(), std::vector<std::string>{"E_RETRY_BUTTON"});
    // Checked before any further waiting: the music stops with the press itself, not when the new
    // run appears.
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    world.stepSeconds(0.85f);
    GameScene* play = world.screen<GameScene>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getStageNumber(), 2);
    EXPECT_EQ(play->getGameMode(), GAME_MODE_NORMAL);
}

// Leaving before the review prompt's second is up cancels it: it never shows over the next
// screen, whichever button left.
TEST_F(ResultTest, LeavingCancelsTheReviewPromptThatWasNotShownYet) {
    for (int tag : {ClearLayer::TAG_RETRY_MENU, ClearLayer::TAG_TITLE_MENU}) {
        SCOPED_TRACE(tag);
        // A cleared run is used because it asks for a review; if no prompt were pending, its
        // absence would show nothing.
        ClearLayer* result = showResult(world, GAME_MODE_NORMAL, 10000, 1, true);
        ASSERT_NE(result, nullptr);
        world.clearCalls();
        // Leaves at 0.3 s, well before the prompt is due at 1 s. The 3 s that follow run past that
        // moment, with the next screen already up.
        world.stepSeconds(0.3f);
        world.tapNode(menuItem(result, tag));
        world.stepSeconds(3.0f);
        EXPECT_TRUE(world.calls("showReviewPopup").empty());
    }
}

TEST_F(ResultTest, TitleReturnsWithAnInterstitialAndTheBackKeyOnlyAsksToExit) {
    ClearLayer* result = showResult(world, GAME_MODE_NORMAL, 300, 1, false);
    ASSERT_NE(result, nullptr);
    world.clearCalls();
    // The whole call list is compared, so the key may cause the exit prompt and nothing else, and
    // the result must still be on show.
    world.platform().pressBack();
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"showExitAd"});
    EXPECT_EQ(world.screen<ClearLayer>(), result);

    world.clearCalls();
    world.tapNode(menuItem(result, ClearLayer::TAG_TITLE_MENU));
    // Order counts here: the event is reported before the advertisement is requested. The list is
    // read before the transition has run, as the title adds its own call on entering.
    EXPECT_EQ(world.host.names(), (std::vector<std::string>{"reportFlurryWithEvent", "showInterstitialAdEveryTime"}));
    EXPECT_EQ(world.analytics(), std::vector<std::string>{"E_TITLE_BUTTON"});
    world.stepSeconds(0.85f);
    EXPECT_NE(world.screen<TitleLayer>(), nullptr);
}

TEST(ResultLandscapeTest, ALandscapeResultBuildsNothingButStillAnswersTheBackKey) {
    // Builds its own world, wider than high, which is why this test does not use the fixture and
    // its default size.
    AppWorld world({1136, 640});
    world.show(ClearLayer::sceneWithResult(GAME_MODE_NORMAL, 4599, 1, false));
    ClearLayer* result = world.screen<ClearLayer>();
    ASSERT_NE(result, nullptr);
    // With no children there is no menu to find, so the helper functions above would return null
    // here.
    EXPECT_TRUE(result->getChildren().empty());
    world.clearCalls();
    // The key has to be answered by the layer without relying on any button or other child node.
    world.platform().pressBack();
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"showExitAd"});
}
