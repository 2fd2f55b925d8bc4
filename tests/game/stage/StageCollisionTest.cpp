// The collision pass and the landing test, on hand-placed geometry. The view is 320 × 384, so the
// stage scale is 1, and the first section is moved to the origin: stage-layer, section and world
// units are the same and every box below can be read off directly. The player is 40 × 60.
#include <engine/Layer.h>
#include <engine/SpriteBatchNode.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TMXTiledMap.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StageWorld.h"
#include "actors/GameEnemy.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "stage/GameMapLayer.h"

namespace {

using engine::Rect;
using engine::Vec2;
using stagetest::StageWorld;
using testsupport::StageMap;
using Hit = GameMapLayer::HitTest;

class CollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        StageMap map;  // no ground of its own: every test places what it needs
        map.trigger("Player", 100, 200, 16, 16);
        map.trigger("Goal", 100000, 0);
        world.writeSection(1, 1, map);
        stage = world.createStage(1);
        ASSERT_NE(stage, nullptr);
        ASSERT_FLOAT_EQ(stage->getScale(), 1.0f);
        section = world.section(1);
        section->setPosition(0, 0);
        player = world.player();
        ASSERT_NE(player, nullptr);
        batch = section->getChildByName("BatchNodeForEnemy");
        ASSERT_NE(batch, nullptr);
    }
    engine::Node* block(const char* name, const Rect& r) {
        engine::LayerColor* node = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), r.size.width, r.size.height);
        node->setPosition(r.origin);
        node->setName(name);
        section->addChild(node, GameMapLayer::ZCollision);
        return node;
    }
    GameEnemy* enemy(const char* frame, int type, const Vec2& centre) {
        GameEnemy* e = GameEnemy::createGameEnemyWithName(frame);
        e->setEnemyType(type);
        e->setPosition(centre);
        e->setName("enemy");
        batch->addChild(e, GameMapLayer::ZEnemy);
        return e;
    }
    // Puts the player's box with its lower-left corner at (x, y).
    void putPlayer(float x, float y, GamePlayer::Status status = GamePlayer::Run) {
        player->setPosition(x + 20, y + 30);
        if (player->getStatus() != status) {
            player->setStatus(GamePlayer::Stay);
            player->setStatus(status);
        }
    }
    float playerBottom() const { return player->getBoundingBox().getMinY(); }

    StageWorld world{"", 384.0f};
    GameMapLayer* stage = nullptr;
    engine::TMXTiledMap* section = nullptr;
    GamePlayer* player = nullptr;
    engine::Node* batch = nullptr;
};

// --- ground -------------------------------------------------------------------------------------

TEST_F(CollisionTest, LandingCorrectionLeavesThePlayerThreeDeep) {
    // Ground with its top at 100; the player's feet `depth` below it.
    const struct {
        float depth;
        GamePlayer::Status status;
        Hit hit;
        float lifted;
        GamePlayer::Status after;
    } cases[] = {
        {7, GamePlayer::Fall, GameMapLayer::Land, 4, GamePlayer::Run},
        {7, GamePlayer::Jump, GameMapLayer::Land, 4, GamePlayer::Run},
        {7, GamePlayer::Run, GameMapLayer::Land, 4, GamePlayer::Run},
        {3, GamePlayer::Fall, GameMapLayer::Land, 0, GamePlayer::Fall},
        {2, GamePlayer::Fall, GameMapLayer::Land, 0, GamePlayer::Fall},
        {0.5f, GamePlayer::Fall, GameMapLayer::Land, 0, GamePlayer::Fall},
        {0, GamePlayer::Fall, GameMapLayer::NoHit, 0, GamePlayer::Fall},  // on the edge there is no ground
        {-1, GamePlayer::Fall, GameMapLayer::NoHit, 0, GamePlayer::Fall},
        {25, GamePlayer::Fall, GameMapLayer::Land, 22, GamePlayer::Run},
    };
    block("collision", Rect(0, 0, 400, 100));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        putPlayer(100, 100 - c.depth, c.status);
        EXPECT_EQ(stage->collision(player), c.hit);
        EXPECT_FLOAT_EQ(playerBottom(), 100 - c.depth + c.lifted);
        EXPECT_EQ(player->getStatus(), c.after);
    }
}

// The pass remembers where it left the feet: a fall that went through a block's top between two
// passes, however fast, lands on it; one that passed beside it or rose through it does not.
TEST_F(CollisionTest, AFallOfAnySpeedLandsOnTheTopItCrossed) {
    block("collision", Rect(80, 180, 80, 10));  // a thin platform with its top at 190
    const struct {
        const char* what;
        float x, from, to;
        GamePlayer::Status status;
        Hit hit;
        float bottomAfter;
    } cases[] = {
        {"through the platform", 100, 210, 110, GamePlayer::Fall, GameMapLayer::Land, 187},
        {"from its resting depth", 100, 187, 100, GamePlayer::Fall, GameMapLayer::Land, 187},
        {"beside it", 200, 300, 100, GamePlayer::Fall, GameMapLayer::NoHit, 100},
        {"rising through it", 100, 100, 200, GamePlayer::Jump, GameMapLayer::NoHit, 200},
        {"a jet glide", 100, 400, 20, GamePlayer::Jet, GameMapLayer::Land, 187},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putPlayer(c.x, c.from, c.status);
        stage->collision(player);
        putPlayer(c.x, c.to, c.status);
        EXPECT_EQ(stage->collision(player), c.hit);
        EXPECT_FLOAT_EQ(playerBottom(), c.bottomAfter);
    }
}

// Jet mode has no terminal speed; a landing stops its fall as a landing on foot does.
TEST_F(CollisionTest, ALandingStopsAJetGlidesFall) {
    block("collision", Rect(0, 0, 400, 100));
    putPlayer(100, 300, GamePlayer::Jet);
    for (int i = 0; i < 240; ++i) player->update(1.0f / 60.0f);  // the forced climb, then 3.5 s of glide
    ASSERT_LT(player->getJetSpeedY(), -1000.0f);
    stage->collision(player);
    putPlayer(100, 90, GamePlayer::Jet);
    EXPECT_EQ(stage->collision(player), GameMapLayer::Land);
    EXPECT_FLOAT_EQ(playerBottom(), 97);
    EXPECT_EQ(player->getStatus(), GamePlayer::Jet);
    EXPECT_FLOAT_EQ(player->getJetSpeedY(), 0.0f);
    EXPECT_FLOAT_EQ(player->getLastJetSpeedY(), 0.0f);
}

TEST_F(CollisionTest, TwoBlocksUnderThePlayerGiveTheLargerCorrectionOnce) {
    block("collision", Rect(90, 0, 30, 100));  // 7 deep: wants 4
    block("collision", Rect(120, 0, 30, 98));  // 5 deep: wants 2
    putPlayer(100, 93, GamePlayer::Fall);
    EXPECT_EQ(stage->collision(player), GameMapLayer::Land);
    EXPECT_FLOAT_EQ(playerBottom(), 97);
}

TEST_F(CollisionTest, RunningIntoATallBlockLosesAt32UnitsNotAt33) {
    block("collision", Rect(0, 0, 600, 100));
    block("collision", Rect(300, 100, 50, 200));  // taller than the player
    const struct {
        float gap;  // from the player's left edge to the block's left side
        Hit hit;
    } cases[] = {
        {33, GameMapLayer::Land}, {32, GameMapLayer::Wall}, {25, GameMapLayer::Wall}, {20.5f, GameMapLayer::Wall}};
    for (const auto& c : cases) {
        putPlayer(300 - c.gap, 97);  // resting 3 deep
        EXPECT_EQ(stage->collision(player), c.hit) << c.gap;
    }
    // Once the player's centre is past the block's left side it is no wall any more.
    putPlayer(300 - 19.5f, 97);
    EXPECT_NE(stage->collision(player), GameMapLayer::Wall);
}

TEST_F(CollisionTest, ALowBlockIsSteppedOnto) {
    block("collision", Rect(0, 0, 600, 100));
    block("collision", Rect(300, 100, 50, 20));  // its top below the player's top
    putPlayer(300 - 30, 97);
    EXPECT_EQ(stage->collision(player), GameMapLayer::Land);
    EXPECT_FLOAT_EQ(playerBottom(), 117);  // lifted 20, again 3 deep
    EXPECT_EQ(player->getStatus(), GamePlayer::Run);
}

TEST_F(CollisionTest, FromBelowAJumpBumpsItsHeadRisingAndPassesFalling) {
    // B = (100, 50, 40, 60): B60 = (108, 62, 24, 36), top 98.
    block("collision", Rect(90, 95, 60, 50));
    putPlayer(100, 50, GamePlayer::Jump);
    ASSERT_GT(player->getJumpAccel(), 0);
    EXPECT_EQ(stage->collision(player), GameMapLayer::HeadBump);
    EXPECT_FLOAT_EQ(player->getBoundingBox().getMinY(), 47);  // B60's top brought to the block's bottom
    EXPECT_EQ(player->getStatus(), GamePlayer::Run);          // no vertical motion left: it will fall

    putPlayer(100, 50, GamePlayer::Jump);
    for (int i = 0; i < 20; ++i) player->update(1.0f / 60.0f);  // past the top of the jump
    ASSERT_LT(player->getJumpAccel(), 0);
    putPlayer(100, 50, GamePlayer::Jump);
    EXPECT_EQ(stage->collision(player), GameMapLayer::FallBelow);
    EXPECT_FLOAT_EQ(playerBottom(), 50);
    EXPECT_EQ(player->getStatus(), GamePlayer::Jump);

    // Not in a jump, the same block is a wall only if the player is still left of it.
    putPlayer(100, 50, GamePlayer::Fall);
    EXPECT_EQ(stage->collision(player), GameMapLayer::NoHit);
}

TEST_F(CollisionTest, InnerBoxCornerIsRoundedDown) {
    // B = (100.5, 50.7, 40, 60): B60's corner (108.5, 62.7) goes to (108, 62), right edge 132, top 98.
    const struct {
        Rect deadly;
        Hit hit;
    } cases[] = {
        {{132, 60, 10, 10}, GameMapLayer::Dead},      // touching B60's right edge
        {{132.5f, 60, 10, 10}, GameMapLayer::NoHit},  // would touch the unrounded box
        {{110, 98, 10, 5}, GameMapLayer::Dead},      {{110, 98.5f, 10, 5}, GameMapLayer::NoHit},
        {{101, 52, 6, 6}, GameMapLayer::NoHit},  // inside B, outside B60
    };
    for (const auto& c : cases) {
        engine::Node* deadly = block("ng", c.deadly);
        putPlayer(100.5f, 50.7f, GamePlayer::Fall);
        EXPECT_EQ(stage->collision(player), c.hit) << c.deadly.origin.x << ", " << c.deadly.origin.y;
        EXPECT_EQ(deadly->getName(), c.hit == GameMapLayer::Dead ? "collisioned" : "ng");
        section->removeChild(deadly);
    }
}

TEST_F(CollisionTest, ADeadlyRectangleKillsOnce) {
    block("ng", Rect(110, 60, 10, 10));
    putPlayer(100, 50, GamePlayer::Fall);
    EXPECT_EQ(stage->collision(player), GameMapLayer::Dead);
    EXPECT_EQ(stage->collision(player), GameMapLayer::NoHit);
}

// --- enemies ------------------------------------------------------------------------------------

TEST_F(CollisionTest, EnemyHitBoxesByType) {
    // Centred at (200, 200). A fire line (type 32) 16 × 64 hits within 8 × 48, any other type
    // within 8 × 32; a type-32 enemy wider than tall (32 × 16) within 16 × 8.
    const struct {
        const char* frame;
        int type;
        float halfHeight;
    } cases[] = {{"main_fireline_4_1.png", 32, 24}, {"main_fireline_4_1.png", 0, 16}, {"main_log_1.png", 32, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame + std::to_string(c.type));
        GameEnemy* e = enemy(c.frame, c.type, Vec2(200, 200));
        // B60 starts 12 above the box's bottom: put it one unit above the hit box's top edge, then
        // on it.
        putPlayer(200 - 20, 200 + c.halfHeight - 12 + 1, GamePlayer::Jump);
        EXPECT_EQ(stage->collisionWithEnemy(player), GameMapLayer::NoHit);
        putPlayer(200 - 20, 200 + c.halfHeight - 12, GamePlayer::Jump);
        EXPECT_EQ(stage->collisionWithEnemy(player), GameMapLayer::Dead);
        EXPECT_EQ(e->getName(), "collisioned");
        EXPECT_EQ(stage->collisionWithEnemy(player), GameMapLayer::NoHit);  // it kills only once
    }
    // Sideways the hit box is half the width: from 196 to 204 for the fire line.
    GameEnemy* line = enemy("main_fireline_4_1.png", 32, Vec2(200, 200));
    putPlayer(204 + 0.5f - 8, 190, GamePlayer::Jump);  // B60's left edge at 204.5 → 204 after rounding
    EXPECT_EQ(stage->collisionWithEnemy(player), GameMapLayer::Dead);
    EXPECT_EQ(line->getName(), "collisioned");
    enemy("main_fireline_4_1.png", 32, Vec2(200, 200));
    putPlayer(205 - 8, 190, GamePlayer::Jump);
    EXPECT_EQ(stage->collisionWithEnemy(player), GameMapLayer::NoHit);
}

TEST_F(CollisionTest, OfTwoOverlappingEnemiesOnlyTheFirstIsMarked) {
    GameEnemy* first = enemy("main_enemy_walk_1.png", 0, Vec2(200, 200));
    GameEnemy* second = enemy("main_enemy_walk_1.png", 0, Vec2(202, 200));
    putPlayer(180, 170, GamePlayer::Fall);
    world.startRun();
    world.step(1);
    EXPECT_EQ(first->getName(), "collisioned");
    EXPECT_EQ(second->getName(), "enemy");
    EXPECT_EQ(world.gameEnds, std::vector<bool>{false});
    EXPECT_EQ(player->getStatus(), GamePlayer::Die);
    world.step(5);
    EXPECT_EQ(world.gameEnds.size(), 1u);  // the stage stopped its step
}

TEST_F(CollisionTest, AnEnemyEndsThePassBeforeTheGroundIsLookedAt) {
    block("collision", Rect(0, 0, 400, 100));
    enemy("main_enemy_walk_1.png", 0, Vec2(120, 100));
    putPlayer(100, 90, GamePlayer::Fall);  // 10 deep
    stage->updateForCollision(0);
    EXPECT_FLOAT_EQ(playerBottom(), 90);  // not lifted
    EXPECT_EQ(world.gameEnds, std::vector<bool>{false});
}

TEST_F(CollisionTest, ThePassDropsARunnerWithNothingBelowAndEndsOnAWall) {
    putPlayer(100, 200, GamePlayer::Run);
    stage->updateForCollision(0);
    EXPECT_EQ(player->getStatus(), GamePlayer::Fall);
    EXPECT_TRUE(world.gameEnds.empty());

    block("collision", Rect(0, 0, 600, 100));
    block("collision", Rect(300, 100, 50, 200));
    putPlayer(300 - 30, 97, GamePlayer::Run);
    stage->updateForCollision(0);
    EXPECT_EQ(world.gameEnds, std::vector<bool>{false});
    EXPECT_EQ(player->getStatus(), GamePlayer::Die);
}

// --- the landing test and jump requests --------------------------------------------------------

TEST_F(CollisionTest, LandingTestLooksInTheFootBox) {
    // The foot box reaches 9 below the feet and 24 above them, over the left 24 of the player.
    block("collision", Rect(0, 0, 400, 100));
    const struct {
        float feet;  // the player's bottom
        float x;     // its left edge
        GamePlayer::Status status;
        Hit hit;
    } cases[] = {
        {109, 100, GamePlayer::Fall, GameMapLayer::Land},
        {109.5f, 100, GamePlayer::Fall, GameMapLayer::NoHit},
        {76.5f, 100, GamePlayer::Fall, GameMapLayer::Land},  // the box's top still above the ground's
        {76, 100, GamePlayer::Fall, GameMapLayer::NoHit},
        {97, 376, GamePlayer::Run, GameMapLayer::Land},  // the foot box's left part still on the block
        {97, 400, GamePlayer::Run, GameMapLayer::Land},  // touching its right side counts
        {97, 400.5f, GamePlayer::Run, GameMapLayer::NoHit},
        {97, 100, GamePlayer::Stay, GameMapLayer::Land},
    };
    for (const auto& c : cases) {
        putPlayer(c.x, c.feet, c.status);
        EXPECT_EQ(stage->landingTest(player), c.hit) << c.feet << " " << c.x;
    }
    // Right of the foot box (beyond the player's left 60 %) ground does not count.
    block("collision", Rect(500, 0, 100, 100));
    putPlayer(500 - 24.5f, 97, GamePlayer::Run);
    EXPECT_EQ(stage->landingTest(player), GameMapLayer::NoHit);
    putPlayer(500 - 24, 97, GamePlayer::Run);
    EXPECT_EQ(stage->landingTest(player), GameMapLayer::Land);
}

TEST_F(CollisionTest, AJumpRequestIsRefusedWhileRisingAndRestartsTheJumpWhenFalling) {
    block("collision", Rect(0, 0, 400, 100));
    putPlayer(100, 105, GamePlayer::Jump);
    for (int i = 0; i < 3; ++i) player->update(1.0f / 60.0f);
    putPlayer(100, 105, GamePlayer::Jump);
    const float rising = player->getJumpAccel();
    ASSERT_GT(rising, 0);
    EXPECT_EQ(stage->landingTest(player), GameMapLayer::NoHit);
    world.touchBegan();
    EXPECT_EQ(world.jumpJudges, 1);
    EXPECT_FLOAT_EQ(player->getJumpAccel(), rising);  // refused

    for (int i = 0; i < 20; ++i) player->update(1.0f / 60.0f);
    ASSERT_LT(player->getJumpAccel(), 0);
    putPlayer(100, 105, GamePlayer::Jump);
    world.sounds.clear();
    world.touchBegan();
    EXPECT_EQ(player->getStatus(), GamePlayer::Jump);
    EXPECT_FLOAT_EQ(player->getJumpAccel(), 100);  // restarted through Stay
    world.step(1);
    EXPECT_EQ(world.soundCount("SE_Jump.mp3"), 1);

    // Running on the ground: a plain jump. In the air with no ground near: nothing.
    putPlayer(100, 97, GamePlayer::Run);
    world.touchBegan();
    EXPECT_EQ(player->getStatus(), GamePlayer::Jump);
    putPlayer(100, 200, GamePlayer::Fall);
    world.touchBegan();
    EXPECT_EQ(player->getStatus(), GamePlayer::Fall);
}

// --- pick-ups -----------------------------------------------------------------------------------

TEST_F(CollisionTest, DoubleJumpItemIsTakenThroughItsLowerHalf) {
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("main_jump_1.png");
    ASSERT_TRUE(stage->initTiledeMapAddObjectItem(section, "item_doubleJump", "main_jump_1.png", Vec2(200, 100),
                                                  Vec2(0.5f, 0), 1.0f));
    engine::Node* item = section->getChildByName("item_doubleJump");  // box (192, 100, 16, 16)
    // A small player (8 × 12) whose box lies over the item's upper half only, while its inner box
    // overlaps the item: not taken, because the first check uses the lower half.
    player->setScale(0.2f);
    player->setPosition(200, 109 + 6);  // box from y = 109
    player->setStatus(GamePlayer::Fall);
    EXPECT_EQ(stage->collision(player), GameMapLayer::NoHit);
    EXPECT_EQ(item->getName(), "item_doubleJump");
    // Down into the lower half: taken.
    player->setPosition(200, 107 + 6);
    world.sounds.clear();
    EXPECT_EQ(stage->collision(player), GameMapLayer::DoubleJumpItem);
    EXPECT_EQ(item->getName(), "got_item");
    EXPECT_EQ(player->getStatus(), GamePlayer::Jump);
    EXPECT_FLOAT_EQ(player->getJumpAccel(), 150);
    EXPECT_FALSE(stage->getFlagWaitScroll());  // no freeze, no smoke
    world.step(1);
    EXPECT_EQ(world.soundCount("SE_Superjump.mp3"), 1);
    world.step(15);
    auto* sprite = dynamic_cast<engine::Sprite*>(item);
    EXPECT_EQ(sprite->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("main_jump_2.png"));
    EXPECT_NE(sprite->getSpriteFrame(), frame);
    EXPECT_EQ(stage->collision(player), GameMapLayer::NoHit);  // taken once
}

TEST_F(CollisionTest, AnItemNeedsTheInnerBoxOnItsWholeBox) {
    ASSERT_TRUE(stage->initTiledeMapAddObjectItem(section, "item_doubleJump", "main_jump_1.png", Vec2(200, 100),
                                                  Vec2(0.5f, 0), 1.0f));
    // The item's box is (192, 100, 16, 16). With the player's box from x = 159.5, B reaches into
    // the item's lower half but B60 (from floor(167.5) = 167, 24 wide) ends at 191, short of it.
    putPlayer(192 - 32.5f, 90, GamePlayer::Fall);
    EXPECT_EQ(stage->collision(player), GameMapLayer::NoHit);
    putPlayer(192 - 32, 90, GamePlayer::Fall);
    EXPECT_EQ(stage->collision(player), GameMapLayer::DoubleJumpItem);
}

}  // namespace

namespace {

// The pick-up lies before the ground in the section's children, as the stage adds them.
engine::Node* lineBeforeTheGround(engine::TMXTiledMap* section, const char* name, const Rect& r) {
    engine::LayerColor* line = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), r.size.width, r.size.height);
    line->setPosition(r.origin);
    line->setName(name);
    section->addChild(line, GameMapLayer::ZItemLine);
    return line;
}

}  // namespace

// The frame of a pick-up still lands the player, and the landing cannot undo what the pick-up
// hands out: a trigger line's smoke starts with the player at rest on the ground, and a
// double jump taken while landing stays a double jump.
TEST_F(CollisionTest, TheGroundIsExaminedOnTheFrameOfAPickUp) {
    lineBeforeTheGround(section, "item_kick_line_off", Rect(110, 90, 8, 300));
    block("collision", Rect(0, 0, 400, 100));
    putPlayer(100, 89.5f, GamePlayer::Fall);  // 10.5 deep
    EXPECT_EQ(stage->collision(player), GameMapLayer::KickLineOff);
    EXPECT_FLOAT_EQ(playerBottom(), 97);
    EXPECT_EQ(player->getStatus(), GamePlayer::Stay);  // waiting for the smoke
    EXPECT_TRUE(stage->getFlagWaitScroll());
}

TEST_F(CollisionTest, ADoubleJumpTakenWhileLandingStaysADoubleJump) {
    ASSERT_TRUE(stage->initTiledeMapAddObjectItem(section, "item_doubleJump", "main_jump_1.png", Vec2(120, 95),
                                                  Vec2(0.5f, 0), 1.0f));
    block("collision", Rect(0, 0, 400, 100));
    putPlayer(100, 93, GamePlayer::Fall);  // 7 deep
    EXPECT_EQ(stage->collision(player), GameMapLayer::DoubleJumpItem);
    EXPECT_FLOAT_EQ(playerBottom(), 97);
    EXPECT_EQ(player->getStatus(), GamePlayer::Jump);
    EXPECT_FLOAT_EQ(player->getJumpAccel(), 150);
}
