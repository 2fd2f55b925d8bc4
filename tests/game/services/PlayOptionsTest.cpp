// The player's options: off when never stored, kept under their own keys across a restart, and
// the mode and speed a run gets from them.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <string>

#include "TempStoreTest.h"
#include "TestSupport.h"
#include "services/PlayOptions.h"

namespace {

class PlayOptionsTest : public testsupport::TempStoreTest {
protected:
    PlayOptionsTest() : TempStoreTest("options") {}
};

TEST_F(PlayOptionsTest, OffUntilSetThenKeptUnderTheirOwnKeysAcrossARestart) {
    EXPECT_FALSE(PlayOptions::getOneSwitchJet());
    EXPECT_FALSE(PlayOptions::getSlowSpeed());
    PlayOptions::setOneSwitchJet(true);
    reopen();
    EXPECT_TRUE(PlayOptions::getOneSwitchJet());
    EXPECT_FALSE(PlayOptions::getSlowSpeed());  // one option never sets the other
    PlayOptions::setSlowSpeed(true);
    PlayOptions::setOneSwitchJet(false);
    reopen();
    EXPECT_FALSE(PlayOptions::getOneSwitchJet());
    EXPECT_TRUE(PlayOptions::getSlowSpeed());
    engine::UserDefault* store = engine::UserDefault::getInstance();
    EXPECT_TRUE(store->getBoolForKey("Vornack_SlowSpeed"));
    EXPECT_TRUE(store->hasKey("Vornack_OneSwitchJet"));
    EXPECT_FALSE(store->getBoolForKey("Vornack_OneSwitchJet", true));
}

TEST_F(PlayOptionsTest, TheSlowSpeedTurnsNormalRunsIntoSlowOnesAndSlowsPracticeOnly) {
    struct Case {
        GameMode chosen;
        bool slowOn;
        GameMode played;
        float speed;  // of a run in the played mode
    };
    const float SLOW = PlayOptions::SLOW_SPEED;
    const Case cases[] = {
        {GAME_MODE_NORMAL, false, GAME_MODE_NORMAL, 1.0f},
        {GAME_MODE_NORMAL, true, GAME_MODE_SLOW, SLOW},
        {GAME_MODE_PRACTICE, false, GAME_MODE_PRACTICE, 1.0f},
        {GAME_MODE_PRACTICE, true, GAME_MODE_PRACTICE, SLOW},  // practice keeps its mode and rules
        {GAME_MODE_PREMIUM, true, GAME_MODE_PREMIUM, 1.0f},
        {GAME_MODE_SLOW, false, GAME_MODE_SLOW, SLOW},  // a slow run is slow whatever the switch says
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.chosen) << ", slow " << c.slowOn);
        PlayOptions::setSlowSpeed(c.slowOn);
        EXPECT_EQ(PlayOptions::modeForRun(c.chosen), c.played);
        EXPECT_EQ(PlayOptions::speedForRun(c.played), c.speed);
    }
}

}  // namespace
