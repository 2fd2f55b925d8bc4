// Trigger lines in a running stage: the help event, the freeze with its smoke, the speed change,
// the fly-away picture and the ability handed out when the smoke is over.
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TMXTiledMap.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StageWorld.h"
#include "actors/GamePlayer.h"
#include "stage/GameMapLayer.h"

namespace {

using stagetest::flatSection;
using stagetest::StageWorld;
using testsupport::StageMap;

// A long flat section with trigger lines from x = 100 on, 8 wide and 300 tall, and the ability
// pictures far ahead (the collision pass never touches them).
GameMapLayer* lineStage(StageWorld& world, const std::vector<std::string>& lines) {
    StageMap map = flatSection(200);
    map.trigger("Goal", 100000, 96);
    float x = 100;
    for (const std::string& line : lines) {
        map.trigger(line, x, 96, 8, 300);
        x += 150;
    }
    map.trigger("KickTrigger", 2000, 96, 16, 16);
    map.trigger("JetTrigger", 2100, 96, 16, 16);
    world.writeSection(1, 1, map);
    return world.createStage(1);
}

int childrenAtZ(engine::Node* parent, int z) {
    int count = 0;
    for (engine::Node* child : parent->getChildren()) count += child->getLocalZOrder() == z ? 1 : 0;
    return count;
}

// Steps until the stage freezes; returns the frames it took, or −1.
int stepUntilFrozen(StageWorld& world, int limit = 200) {
    for (int frame = 1; frame <= limit; ++frame) {
        world.step(1);
        if (world.stage()->getFlagWaitScroll()) return frame;
    }
    return -1;
}

TEST(TriggerLines, EachLineFreezesForItsSmokeAndHandsOutItsAbility) {
    const struct {
        const char* type;
        const char* picture;  // the ability picture that flies away, if any
        size_t kickHelp, jetHelp;
        float speed;
        GamePlayer::Status after;
        int tunnel;
    } cases[] = {
        {"KickTrigger_Line_On", "item_kick", 1, 0, 200, GamePlayer::Kick, 0},
        {"KickTrigger_Line_Off", nullptr, 0, 0, 200, GamePlayer::Jump, 1},
        {"JetTrigger_Line_On", "item_jet", 0, 1, 140, GamePlayer::Jet, 0},
        {"JetTrigger_Line_Off", nullptr, 0, 0, 200, GamePlayer::Jump, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        StageWorld world;
        GameMapLayer* stage = lineStage(world, {c.type});
        ASSERT_NE(stage, nullptr);
        engine::TMXTiledMap* section = world.section(1);
        world.startRun();
        // B60's right edge (the player's x + 12) meets the line at 100: x = 40 + 3.33 n ≥ 88.
        EXPECT_EQ(stepUntilFrozen(world), 15);
        GamePlayer* player = world.player();
        EXPECT_EQ(player->getStatus(), GamePlayer::Stay);
        EXPECT_EQ(world.help2.size(), c.kickHelp);
        EXPECT_EQ(world.help3.size(), c.jetHelp);
        if (c.jetHelp) {
            EXPECT_EQ(world.help3[0], 3);
        }
        if (c.kickHelp) {
            EXPECT_EQ(world.help2[0], 2);
        }
        EXPECT_FLOAT_EQ(stage->getScrollSpeed(), c.speed);
        EXPECT_EQ(world.soundCount("SE_Tunnel.mp3"), c.tunnel);
        EXPECT_EQ(world.soundCount("SE_Item.mp3"), c.picture ? 1 : 0);
        int taken = 0;
        for (engine::Node* child : section->getChildren()) taken += child->getName() == "got_item";
        EXPECT_EQ(taken, 1);
        ASSERT_EQ(childrenAtZ(stage, GameMapLayer::ZEffect), 1);

        // Frozen: no scrolling, no progress, for the half second of smoke. The smoke's end comes
        // in the actions of a frame, and that frame's step already scrolls again, at the line's
        // speed.
        const float layerX = stage->getPositionX();
        const size_t scores = world.scores.size();
        int frozen = 0;
        while (stage->getFlagWaitScroll() && frozen < 60) {
            EXPECT_FLOAT_EQ(stage->getPositionX(), layerX);
            EXPECT_EQ(world.scores.size(), scores);
            world.step(1);
            ++frozen;
        }
        EXPECT_NEAR(frozen, 30, 1);
        EXPECT_EQ(player->getStatus(), c.after);
        EXPECT_NEAR(stage->getPositionX() - layerX, -c.speed / 60.0f * 1.25f, 1e-3);
        EXPECT_EQ(world.scores.size(), scores + 1);

        // The smoke fades and goes; the picture has flown away and is gone too.
        world.step(15);
        EXPECT_EQ(childrenAtZ(stage, GameMapLayer::ZEffect), 0);
        if (c.picture) {
            EXPECT_EQ(section->getChildByName(c.picture), nullptr);
        }
    }
}

TEST(TriggerLines, JetOffRestoresTheSpeedAndEachLineObjectFiresOnce) {
    StageWorld world;
    GameMapLayer* stage = lineStage(world, {"KickTrigger_Line_On", "KickTrigger_Line_On"});
    ASSERT_NE(stage, nullptr);
    world.startRun();
    ASSERT_GT(stepUntilFrozen(world), 0);
    EXPECT_EQ(world.help2.size(), 1u);
    // While frozen and after it, the taken line is not taken again; the second object is.
    world.step(31);
    EXPECT_EQ(world.help2.size(), 1u);
    ASSERT_GT(stepUntilFrozen(world, 400), 0);
    EXPECT_EQ(world.help2.size(), 2u);
    // No second picture of that name in the section: nothing flies, the ability still comes.
    EXPECT_EQ(world.soundCount("SE_Item.mp3"), 1);
    world.step(31);
    EXPECT_EQ(world.player()->getStatus(), GamePlayer::Kick);
}

TEST(TriggerLines, JetOnSlowsTheScrollUntilJetOff) {
    StageWorld world;
    GameMapLayer* stage = lineStage(world, {"JetTrigger_Line_On", "JetTrigger_Line_Off"});
    ASSERT_NE(stage, nullptr);
    world.startRun();
    ASSERT_GT(stepUntilFrozen(world), 0);
    EXPECT_FLOAT_EQ(stage->getScrollSpeed(), 140);
    world.step(31);
    // Keep the jet low: the run would otherwise end with the player flying out of the view.
    world.player()->setPositionY(100);
    world.touchEnded();
    ASSERT_GT(stepUntilFrozen(world, 400), 0);
    EXPECT_FLOAT_EQ(stage->getScrollSpeed(), 200);
}

TEST(TriggerLines, WithoutSmokeFramesNothingFreezesAndNoAbilityComes) {
    StageWorld world;
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("main_effect_smoke_1.png");
    GameMapLayer* stage = lineStage(world, {"KickTrigger_Line_On"});
    ASSERT_NE(stage, nullptr);
    world.startRun();
    EXPECT_EQ(stepUntilFrozen(world, 40), -1);
    EXPECT_EQ(world.help2.size(), 1u);  // the line was still taken
    EXPECT_EQ(world.player()->getStatus(), GamePlayer::Run);
}

}  // namespace
