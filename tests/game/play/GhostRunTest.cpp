// The best-run ghost inside real play scenes of stage 1: a run that sets the best stores its
// touches; a later run with the switch on replays them on a hidden stage beside its own, step for
// step where the recorded player was, whenever the later run is started, and the ghost ends at
// the stored score; the figure follows the hidden player and goes when its run ends; the player's
// own run is the same with the ghost as without; practice races the best again at every attempt;
// and the recorder keeps no record of a run it could not repeat.
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "PlayWorld.h"
#include "TestSupport.h"
#include "actors/GamePlayer.h"
#include "play/GameLayer.h"
#include "play/GameScene.h"
#include "play/GhostRecorder.h"
#include "play/GhostRun.h"
#include "services/BestScores.h"
#include "services/GhostStore.h"
#include "services/PlayOptions.h"
#include "services/PlayRecords.h"
#include "stage/GameMapLayer.h"

using engine::Vec2;

namespace {

constexpr int STAGE = 1;
const Vec2 TAP_AT(160, 200);

// A run's player, step by step from the first step after the start tap.
struct Sample {
    Vec2 position;
    int status = 0;
    bool operator==(const Sample& other) const { return position == other.position && status == other.status; }
};

struct Played {
    std::vector<Sample> player;
    std::vector<Sample> ghost;  // while the ghost's run lasts
    int64_t score = 0;
    int64_t ghostScore = -1;
    bool figureFollowed = true;
    bool figureGoneAtEnd = false;
};

// Plays stage 1: `wait` frames on the tap-to-start screen, the start tap, then a tap `taps[i]`
// steps after the start, until the run and the ghost (if any) have ended.
Played play(playtest::PlayWorld& world, int wait, const std::vector<int>& taps, GameMode mode = GAME_MODE_NORMAL) {
    Played run;
    GameScene* scene = world.runGameScene(STAGE, mode);
    EXPECT_NE(scene, nullptr);
    if (!scene) return run;
    GameLayer* layer = scene->getGameLayer();
    GameMapLayer* stage = layer->getGameMapLayer();
    world.step(wait);
    world.tap(TAP_AT);
    size_t next = 0;
    GhostRun* ghost = layer->getGhostRun();
    for (int step = 0; step < 4000; ++step) {
        if (next < taps.size() && taps[next] == step) {
            world.tap(TAP_AT);
            ++next;
        }
        world.step();
        const GamePlayer* player = stage->getPlayer();
        run.player.push_back(Sample{player->getPosition(), player->getStatus()});
        if (ghost && !ghost->hasEnded()) {
            const GamePlayer* hidden = ghost->getPlayer();
            run.ghost.push_back(Sample{hidden->getPosition(), hidden->getStatus()});
            run.figureFollowed &=
                ghost->getFigure()->getPosition() == hidden->getPosition() && ghost->getFigure()->isVisible();
        }
        if (!scene->getIsGameOver()) continue;
        if (!ghost || ghost->hasEnded()) break;
        // The scene stays on after the run, so the ghost's may end too.
        scene->stopAllActions();
    }
    run.score = scene->getScore();
    if (ghost) {
        run.ghostScore = ghost->hasEnded() ? ghost->getScore() : -1;
        run.figureGoneAtEnd = ghost->hasEnded() && !ghost->getFigure()->isVisible() && !ghost->getPlayer();
    }
    return run;
}

// The first taps of the stage's clearing script, as steps after the start.
const std::vector<int> BEST_TAPS = {129, 187, 340, 408, 489, 596, 657};

// The ghost's samples against the recorded run's: the step that ended the best run is its last
// sample, and the hidden stage is gone after it.
void expectReplayed(const Played& later, const Played& best) {
    ASSERT_EQ(later.ghost.size() + 1, best.player.size());
    for (size_t i = 0; i < later.ghost.size(); ++i) {
        ASSERT_EQ(later.ghost[i].position, best.player[i].position) << "step " << i;
        ASSERT_EQ(later.ghost[i].status, best.player[i].status) << "step " << i;
    }
}

TEST(GhostRun, ReplaysTheStoredBestStepForStepAndEndsAtItsScore) {
    // Slow runs keep bests of their own, recorded and replayed at their own step.
    for (GameMode mode : {GAME_MODE_NORMAL, GAME_MODE_SLOW}) {
        SCOPED_TRACE(mode);
        playtest::PlayWorld world;
        // At three quarters of the speed the same jumps come a third more steps apart.
        std::vector<int> taps = BEST_TAPS;
        if (mode == GAME_MODE_SLOW)
            for (int& tap : taps) tap = tap * 4 / 3;
        const Played best = play(world, 20, taps, mode);
        ASSERT_GT(best.score, 0);
        ASSERT_EQ(BestScores::get(mode, STAGE, 1), best.score);
        const std::optional<GhostRecord> stored = GhostStore::load(mode, STAGE, GameMapLayer::courseDigest(STAGE));
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->score, best.score);

        PlayRecords::setGhostSwitch(true);
        // Started sooner and later than the best was: the ghost waits at its start for the
        // player's, or catches up to it, and leaves with the player either way.
        for (int wait : {3, 90}) {
            SCOPED_TRACE(wait);
            const Played later = play(world, wait, {50}, mode);
            EXPECT_LT(later.score, best.score);  // one early jump beats nothing: nothing is replaced
            EXPECT_EQ(later.ghostScore, best.score);
            expectReplayed(later, best);
            EXPECT_TRUE(later.figureFollowed);
            EXPECT_TRUE(later.figureGoneAtEnd);
        }
    }
}

TEST(GhostRun, PracticeRacesTheNormalBestAgainAfterEveryRestart) {
    playtest::PlayWorld world;
    const Played best = play(world, 20, BEST_TAPS);
    PlayRecords::setGhostSwitch(true);
    GameScene* scene = GameScene::sceneForPractice(STAGE, 1);
    ASSERT_NE(scene, nullptr);
    world.runScene(scene);
    world.step();
    world.tap(TAP_AT);
    // No jump: the first attempt dies early and the run is rebuilt at the start.
    const GameLayer* first = scene->getGameLayer();
    for (int step = 0; step < 600 && scene->getGameLayer() == first; ++step) world.step();
    GameLayer* again = scene->getGameLayer();
    ASSERT_NE(again, first);
    GhostRun* ghost = again->getGhostRun();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getSteps(), 0u);
    world.step(30);
    world.tap(TAP_AT);
    Played later;
    for (int step = 0; step < 4000 && !ghost->hasEnded(); ++step) {
        world.step();
        if (const GamePlayer* hidden = ghost->getPlayer())
            later.ghost.push_back(Sample{hidden->getPosition(), hidden->getStatus()});
        // The player's second attempt ends before the ghost's: hold the scene on the screen.
        scene->stopAllActions();
    }
    EXPECT_EQ(ghost->getScore(), best.score);
    expectReplayed(later, best);
}

TEST(GhostRun, SteersAsTheRecordedPlayerDidWhateverTheJetOptionIsNow) {
    // Stage 3's clearing script, which holds the screen in jet mode, with the one-switch jet off;
    // the later run has it on, and the ghost must still fly as the held presses flew.
    std::ifstream script(testsupport::fixturePath("../playtest/stage3.script"));
    struct Press {
        int step;
        std::string kind;
    };
    std::vector<Press> presses;
    std::string line;
    int first = -1;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        int frame = 0;
        std::string kind;
        if (line.empty() || line[0] == '#' || !(words >> frame >> kind) || kind == "quit") continue;
        if (first < 0) {
            first = frame;
            continue;  // the start
        }
        presses.push_back({frame - first - 1, kind});
    }
    ASSERT_FALSE(presses.empty());

    playtest::PlayWorld world;
    const int stage = 3;
    auto run = [&](bool pressing, GhostRun** ghostOut, std::vector<Sample>& player, std::vector<Sample>& ghost) {
        GameScene* scene = world.runGameScene(stage);
        ASSERT_NE(scene, nullptr);
        GameMapLayer* map = scene->getGameLayer()->getGameMapLayer();
        GhostRun* replay = scene->getGameLayer()->getGhostRun();
        if (ghostOut) *ghostOut = replay;
        world.step(20);
        world.tap(TAP_AT);
        size_t next = 0;
        for (int step = 0; step < 4000; ++step) {
            for (; pressing && next < presses.size() && presses[next].step == step; ++next) {
                if (presses[next].kind == "down") world.touchDown(TAP_AT);
                if (presses[next].kind == "up") world.touchUp(TAP_AT);
                if (presses[next].kind == "tap") world.tap(TAP_AT);
            }
            world.step();
            player.push_back(Sample{map->getPlayer()->getPosition(), map->getPlayer()->getStatus()});
            if (replay && !replay->hasEnded())
                ghost.push_back(Sample{replay->getPlayer()->getPosition(), replay->getPlayer()->getStatus()});
            if (!scene->getIsGameOver()) continue;
            if (!replay || replay->hasEnded()) break;
            scene->stopAllActions();
        }
    };
    std::vector<Sample> best, unused;
    run(true, nullptr, best, unused);
    ASSERT_TRUE(std::any_of(best.begin(), best.end(), [](const Sample& s) { return s.status == GamePlayer::Jet; }));
    ASSERT_TRUE(GhostStore::load(GAME_MODE_NORMAL, stage, GameMapLayer::courseDigest(stage)).has_value());

    PlayOptions::setOneSwitchJet(true);
    PlayRecords::setGhostSwitch(true);
    GhostRun* ghost = nullptr;
    std::vector<Sample> player, replayed;
    run(false, &ghost, player, replayed);
    ASSERT_NE(ghost, nullptr);
    ASSERT_EQ(replayed.size() + 1, best.size());
    for (size_t i = 0; i < replayed.size(); ++i) ASSERT_EQ(replayed[i], best[i]) << "step " << i;
}

TEST(GhostRun, LeavesThePlayersRunAsItIsWithoutIt) {
    playtest::PlayWorld world;
    play(world, 20, BEST_TAPS);
    const std::vector<int> taps = {60, 129, 190};
    const Played without = play(world, 10, taps);
    PlayRecords::setGhostSwitch(true);
    const Played with = play(world, 10, taps);
    ASSERT_FALSE(with.ghost.empty());
    EXPECT_EQ(with.score, without.score);
    // The run with the ghost goes on until the ghost has ended too: compare what both have.
    ASSERT_GE(with.player.size(), without.player.size());
    for (size_t i = 0; i < without.player.size(); ++i) ASSERT_EQ(with.player[i], without.player[i]) << "step " << i;
}

TEST(GhostRun, TheCourseDigestChangesWithAnyEditOfTheStagesMaps) {
    playtest::PlayWorld world;
    const uint32_t stage1 = GameMapLayer::courseDigest(1);
    EXPECT_EQ(GameMapLayer::courseDigest(1), stage1);
    EXPECT_NE(GameMapLayer::courseDigest(2), stage1);

    // One byte of the third section changed, in a root searched before the built-in one.
    testsupport::TempDir root("course");
    std::filesystem::create_directories(root / "data");
    std::ifstream in(testsupport::assetPath("data/map1_3.tmx"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    text[text.size() / 2] ^= 1;
    std::ofstream(root / "data/map1_3.tmx", std::ios::binary) << text;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> roots = files->getAssetRoots();
    roots.insert(roots.begin(), root.path());
    files->setAssetRoots(roots);
    EXPECT_NE(GameMapLayer::courseDigest(1), stage1);
    roots.erase(roots.begin());
    files->setAssetRoots(roots);
    EXPECT_EQ(GameMapLayer::courseDigest(1), stage1);
}

TEST(GhostRun, NoGhostWithTheSwitchOffOrWithoutARecord) {
    playtest::PlayWorld world;
    PlayRecords::setGhostSwitch(true);
    GameScene* scene = world.runGameScene(STAGE);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGhostRecord(), nullptr);
    EXPECT_EQ(scene->getGameLayer()->getGhostRun(), nullptr);

    play(world, 20, BEST_TAPS);
    PlayRecords::setGhostSwitch(false);
    scene = world.runGameScene(STAGE);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getGameLayer()->getGhostRun(), nullptr);
    EXPECT_EQ(scene->getGameLayer()->getGameMapLayer()->getChildByName(GhostRun::FIGURE_NAME), nullptr);
}

}  // namespace

namespace {

TEST(GhostRecorder, KeepsNoRecordOfARunItCouldNotRepeat) {
    const float step = 1.0f / 60.0f;
    const struct {
        const char* what;
        std::function<void(GhostRecorder&)> play;
        int64_t score;
        bool kept;
    } cases[] = {
        {"a steady run", [&](GhostRecorder& r) { r.addStep(step, 1.0f), r.markStart(false), r.addTouch(false); }, 500,
         true},
        {"never started", [&](GhostRecorder& r) { r.addStep(step, 1.0f); }, 500, false},
        {"no progress", [&](GhostRecorder& r) { r.addStep(step, 1.0f), r.markStart(false); }, 0, false},
        {"the frame time changed",
         [&](GhostRecorder& r) { r.addStep(step, 1.0f), r.markStart(false), r.addStep(step * 2, 1.0f); }, 500, false},
        {"the speed changed",
         [&](GhostRecorder& r) { r.addStep(step, 1.0f), r.markStart(false), r.addStep(step, 0.75f); }, 500, false},
        {"too many touches",
         [&](GhostRecorder& r) {
             r.addStep(step, 1.0f), r.markStart(false);
             for (size_t i = 0; i <= GhostRecord::MAX_TOUCHES; ++i) r.addTouch(i % 2 == 1);
         },
         500, false},
    };
    for (const auto& c : cases) {
        GhostRecorder recorder;
        c.play(recorder);
        const std::optional<GhostRecord> record = recorder.finish(c.score);
        EXPECT_EQ(record.has_value(), c.kept) << c.what;
        if (record) {
            EXPECT_EQ(record->score, c.score);
            EXPECT_EQ(record->startStep, 1u) << c.what;
            EXPECT_EQ(record->touches, (std::vector<GhostRecord::Touch>{{1, false}})) << c.what;
        }
    }
}

}  // namespace
