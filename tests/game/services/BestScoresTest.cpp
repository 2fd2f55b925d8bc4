// The stage's three best scores: where a new score goes, that the shift is one transaction
// committed by one flush (and no flush when nothing changes), the mode routing, and that a
// process killed at any moment of an insertion leaves either the old list or the new one.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "TestSupport.h"
#include "play/GameScene.h"
#include "services/BestScores.h"
#include "services/PrivateUserDefault.h"

namespace {

using Bests = std::array<int64_t, 3>;
constexpr int STAGE = 2;

// A store of its own in a temporary folder, closed and removed again at the end.
class StoreScope {
public:
    StoreScope() : folder_(testsupport::makeTempDir("bests")) { open(); }
    ~StoreScope() {
        engine::UserDefault::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string path() const { return folder_ + "/store.sqlite"; }
    void open() { engine::UserDefault::getInstance()->open(path()); }
    // What a restarted process finds: writes that were not flushed are gone.
    void reopen() {
        engine::UserDefault::destroyInstance();
        open();
    }

private:
    std::string folder_;
};

Bests stored(GameMode mode, int stage) {
    return {GameScene::getBestPoint(mode, stage, 1), GameScene::getBestPoint(mode, stage, 2),
            GameScene::getBestPoint(mode, stage, 3)};
}

void store(GameMode mode, int stage, const Bests& bests) {
    for (int rank = 1; rank <= 3; ++rank) GameScene::setBestPoint(mode, stage, rank, bests[rank - 1]);
}

TEST(BestScores, ANewScoreGoesAtTheFirstRankItBeatsAndOnlyThenIsFlushed) {
    struct Case {
        int64_t score;
        Bests after;
        int rank;
    };
    const Case cases[] = {
        {600, {600, 500, 300}, 1}, {501, {501, 500, 300}, 1},
        {500, {500, 500, 300}, 2},  // an equal score goes below the stored one
        {300, {500, 300, 300}, 3}, {101, {500, 300, 101}, 3},
        {100, {500, 300, 100}, 0},  // beats nothing: nothing written, nothing flushed
        {50, {500, 300, 100}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "score " << c.score);
        StoreScope scope;
        store(GAME_MODE_NORMAL, STAGE, {500, 300, 100});
        store(GAME_MODE_PREMIUM, STAGE, {7, 6, 5});
        // An unflushed write shows whether the insertion flushed the store.
        engine::UserDefault::getInstance()->setIntegerForKey("unflushed", 1);
        EXPECT_EQ(GameScene::insertBestScore(GAME_MODE_NORMAL, STAGE, c.score), c.rank);
        EXPECT_EQ(stored(GAME_MODE_NORMAL, STAGE), c.after);
        scope.reopen();
        EXPECT_EQ(engine::UserDefault::getInstance()->hasKey("unflushed"), c.rank != 0);
        if (c.rank != 0) {
            EXPECT_EQ(stored(GAME_MODE_NORMAL, STAGE), c.after);  // durable
        }
        EXPECT_EQ(stored(GAME_MODE_PREMIUM, STAGE), (Bests{7, 6, 5}));
    }
}

TEST(BestScores, EachModeHasItsOwnListAndOtherModesHaveNone) {
    struct Case {
        GameMode mode;
        const char* rankOneKey;  // null for a mode that keeps no bests
    };
    const Case cases[] = {
        {GAME_MODE_NORMAL, "Vornack_BestScore_StageNumber_2_1"},
        {GAME_MODE_PREMIUM, "Vornack_BestScore_StageNumber_Premium_2_1"},
        {GAME_MODE_SLOW, "Vornack_BestScore_StageNumber_Slow_2_1"},
        {GAME_MODE_PRACTICE, nullptr},
        {static_cast<GameMode>(4), nullptr},
    };
    StoreScope scope;
    // Each mode inserts its own score; every list must hold only its own mode's.
    int64_t score = 1000;
    for (const Case& c : cases) GameScene::insertBestScore(c.mode, STAGE, score += 100);
    score = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode));
        score += 100;
        EXPECT_EQ(BestScores::keepsBests(c.mode), c.rankOneKey != nullptr);
        if (c.rankOneKey) {
            EXPECT_EQ(stored(c.mode, STAGE), (Bests{score, 0, 0}));
            EXPECT_TRUE(engine::UserDefault::getInstance()->hasKey(c.rankOneKey));
        } else {
            GameScene::setBestPoint(c.mode, STAGE, 1, 99);
            EXPECT_EQ(GameScene::insertBestScore(c.mode, STAGE, 99), 0);
            EXPECT_EQ(stored(c.mode, STAGE), (Bests{0, 0, 0}));
        }
    }
    EXPECT_EQ(PrivateUserDefault::getSlowStageBestScore(STAGE, 1), 1300);
}

// A child process inserts ever higher scores (each one shifts the whole list) until it is killed
// at a random moment; the list it leaves must be a whole one, (n, n − 1, n − 2).
TEST(BestScores, AProcessKilledDuringInsertionsNeverLeavesAHalfShiftedList) {
    StoreScope scope;
    store(GAME_MODE_NORMAL, STAGE, {3, 2, 1});
    engine::UserDefault::destroyInstance();

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(100, 8000);  // microseconds from the child's start to the kill
    int64_t previousBest = 3;
    for (int kill = 0; kill < 30; ++kill) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            engine::UserDefault::getInstance()->open(scope.path());
            // Tell the parent once the first insertion is through, so the kill lands among the
            // insertions even on a slow or emulated machine.
            int64_t next = GameScene::getBestPoint(GAME_MODE_NORMAL, STAGE, 1) + 1;
            GameScene::insertBestScore(GAME_MODE_NORMAL, STAGE, next++);
            const char go = 1;
            if (write(ready[1], &go, 1) != 1) _exit(1);
            for (;; ++next) GameScene::insertBestScore(GAME_MODE_NORMAL, STAGE, next);
        }
        close(ready[1]);
        char go = 0;
        ASSERT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(pause(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        scope.open();
        const Bests after = stored(GAME_MODE_NORMAL, STAGE);
        engine::UserDefault::destroyInstance();
        ASSERT_EQ(after[1], after[0] - 1) << "after kill " << kill;
        ASSERT_EQ(after[2], after[0] - 2) << "after kill " << kill;
        ASSERT_GE(after[0], previousBest);
        previousBest = after[0];
    }
    // Every child got at least its first insertion through before its kill.
    EXPECT_GE(previousBest, 3 + 30);
}

}  // namespace
