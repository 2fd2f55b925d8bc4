// The scripted object the stage makes of every object of a map's "enemy" group.
#pragma once

#include <cstdint>

#include "actors/GameObject.h"

class GameEnemy : public GameObject {
public:
    // The number of the map object's "type"; 32 marks an enemy sized by its object (a fire line).
    using EnemyType = int32_t;
    static constexpr EnemyType TYPE_SIZED_BY_OBJECT = 32;

    // A new enemy of type 0 showing the sprite frame `frameName`, not yet attached to a parent;
    // null when the sprite-frame cache has no such frame.
    static GameEnemy* createGameEnemyWithName(const char* frameName);

    virtual EnemyType getEnemyType() const { return enemyType; }
    virtual void setEnemyType(EnemyType type) { enemyType = type; }

protected:
    GameEnemy() = default;

private:
    EnemyType enemyType = 0;
};
