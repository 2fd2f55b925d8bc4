/*
 * Plays the default stage for up to 300 frames after the start and prints score, status and height
 * every tenth frame. Just the scene and its map are asserted; the course of the run is there to be
 * read in the output.
 */
#include <gtest/gtest.h>
#include <engine/Director.h>
#include "PlayWorld.h"
#include "play/GameScene.h"
#include "play/GameLayer.h"
#include "stage/GameMapLayer.h"
#include "actors/GamePlayer.h"
#include <cstdio>

TEST(Smoke, Run) {
    playtest::PlayWorld world;
    GameScene* scene = world.runGameScene();
    ASSERT_NE(scene, nullptr);
    GameMapLayer* stage = scene->getGameLayer()->getGameMapLayer();
    ASSERT_NE(stage, nullptr);
    std::printf("sections %d scale %f children %zu\n", stage->getTiledMapCount(), stage->getScale(), scene->getChildrenCount());
    world.tap({160, 240});
    world.stepSeconds(0.2f);
    std::printf("started %d\n", scene->getIsGameStart());
    // The frame limit ends the loop even if the run is not over.
    for (int i = 0; i < 300 && !scene->getIsGameOver(); ++i) {
        world.step();
        if (i % 10 == 0) std::printf("f%d score %lld status %d y %f\n", i, (long long)scene->getScore(), stage->getPlayer()->getStatus(), stage->getPlayer()->getPositionY());
    }
    std::printf("over %d score %lld\n", scene->getIsGameOver(), (long long)scene->getScore());
}
