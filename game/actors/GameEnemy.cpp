#include "actors/GameEnemy.h"

#include <engine/SpriteFrameCache.h>

GameEnemy* GameEnemy::createGameEnemyWithName(const char* frameName) {
    // A missing frame is map data the stage skips quietly, so look before asking the sprite
    // (which would log it).
    if (!frameName || !engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) return nullptr;
    GameEnemy* enemy = new GameEnemy();
    if (enemy->initWithSpriteFrameName(frameName)) {
        enemy->autorelease();
        return enemy;
    }
    delete enemy;
    return nullptr;
}
