/*
 * Starts stage 1 from the "run" folder, checks its section count, scale and player position, then
 * steps until a game end is recorded or 300 frames pass.
 */
#include <gtest/gtest.h>

#include "StageWorld.h"
#include "actors/GamePlayer.h"
#include "stage/GameMapLayer.h"

using namespace stagetest;

TEST(StageRun, Smoke) {
    StageWorld world("run");
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getTiledMapCount(), 2);
    EXPECT_FLOAT_EQ(stage->getScale(), 1.25f);
    ASSERT_NE(world.player(), nullptr);
    EXPECT_FLOAT_EQ(world.player()->getPositionX(), 40.0f);
    EXPECT_FLOAT_EQ(world.player()->getPositionY(), 40.0f);
    world.startRun();
    for (int i = 0; i < 300 && world.gameEnds.empty(); ++i) {
        world.step();
        // Score prints as -1 until the first score event has been recorded.
        printf("%d x=%.3f y=%.3f st=%d score=%d\n", i + 1, world.player()->getPositionX(), world.player()->getPositionY(),
               world.player()->getStatus(), world.scores.empty() ? -1 : world.scores.back());
    }
}
