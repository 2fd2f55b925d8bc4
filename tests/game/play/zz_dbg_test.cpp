/*
 * Runs a stage of ten sections, 6400 points of ground, and prints how the player and the section
 * maps move as the run passes from one section to the next. It asserts nothing; the trace is its
 * result.
 */
#include <gtest/gtest.h>
#include <engine/Director.h>
#include "PlayWorld.h"
#include "StageMapWriter.h"
#include "play/GameScene.h"
#include "play/GameLayer.h"
#include "stage/GameMapLayer.h"
#include "actors/GamePlayer.h"
#include <cstdio>
TEST(Dbg, Long) {
    playtest::PlayWorld world;
    // The files map7_1.tmx to map7_10.tmx must exist before the scene for stage 7 is made. The
    // first holds the player's start and the last the goal.
    for (int section = 1; section <= 10; ++section) {
        testsupport::StageMap map;
        map.ground(0, 0, 640, 96);
        if (section == 1) map.trigger("Player", 56, 152, 16, 16);
        if (section == 10) map.trigger("Goal", 600, 96, 16, 16);
        testsupport::writeStageMap(world.tempFolder(), "map7_" + std::to_string(section) + ".tmx", map);
    }
    GameScene* scene = world.runGameScene(7);
    auto* stage = scene->getGameLayer()->getGameMapLayer();
    std::printf("sections %d goal %f\n", stage->getTiledMapCount(), stage->getGoalPos().x);
    world.tap({100,100});
    for (int i = 0; i < 400 && !scene->getIsGameOver(); ++i) {
        world.step();
        // Section positions are printed every 20th frame up to 150 and then each frame; the
        // player's line comes every frame.
        if (i > 150 || i % 20 == 0) { auto* s2 = stage->getTiledMapAt(2); auto* s1 = stage->getTiledMapAt(1); std::printf("  s1 %f,%f par %d s2 %f,%f par %d size %f\n", s1->getPositionX(), s1->getPositionY(), s1->getParent()!=nullptr, s2->getPositionX(), s2->getPositionY(), s2->getParent()!=nullptr, s1->getContentSize().width);} std::printf("%d x %f y %f st %d pre %d cur %d score %lld\n", i, stage->getPlayer()->getPositionX(), stage->getPlayer()->getPositionY(), stage->getPlayer()->getStatus(), stage->getStagePre(), stage->getStageCurrent(), (long long)scene->getScore());
    }
    std::printf("over %d x %f y %f st %d\n", scene->getIsGameOver(), stage->getPlayer()->getPositionX(), stage->getPlayer()->getPositionY(), stage->getPlayer()->getStatus());
}
