// Object placement: what a section's "enemy" and "trigger" groups become (enemies with their
// frame animations, the goal sprite, items and invisible trigger lines).
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/SpriteBatchNode.h>
#include <engine/SpriteFrameCache.h>

#include <cmath>

#include "actors/GameEnemy.h"
#include "stage/GameMapLayer.h"
#include "stage/MapObjectValues.h"
#include "ui/AnimateCreator.h"

namespace {

// Populates a section with the nodes its map objects ask for. Enemies share one sprite batch,
// while the goal, the items and the trigger lines become direct children of the map. The node
// names assigned here are the link to the collision pass and the finders, so a name has to change
// on both sides together. An object whose picture or node cannot be made is skipped on its own and
// the rest still load. An enemy is configured first, then offered to the batch, and animated only
// once the batch has accepted it.
constexpr const char* ENEMY_TEXTURE = "main_gameimage_1.pvr.ccz";
constexpr size_t ENEMY_BATCH_CAPACITY = 29;

// Map data may hold any number, so only the four listed values are cast; the rest become None and
// no unknown value reaches the enemy.
GameObject::ActionType actionTypeFromMap(int32_t number) {
    switch (number) {
        case GameObject::BackAndForth:
        case GameObject::MoveOnce:
        case GameObject::Rolling:
        case GameObject::MoveLoop:
            return static_cast<GameObject::ActionType>(number);
        default:
            return GameObject::None;
    }
}

// Negative delays become 0, and so would a NaN, because the comparison is false for it.
float nonNegativeDelay(const engine::ValueMap& object, const char* key) {
    const float seconds = MapObjectValues::number(object, key);
    return seconds > 0.0f ? seconds : 0.0f;
}

engine::Size tileSizeInPoints(const engine::TMXTiledMap* map) {
    const engine::Size tile = map->getTileSize();
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    return engine::Size(tile.width / scale, tile.height / scale);
}

// Searching backwards from index 0 can match only at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// The batch is added before the "enemy" group is looked up, so a section without enemies still has
// an empty one. When the texture file is missing there is no batch at all, and the enemy test
// passes over that section.
void GameMapLayer::initTiledMapObjectEnemy(engine::TMXTiledMap* map) {
    if (!map) return;
    if (engine::FileUtils::getInstance()->fullPathForFilename(ENEMY_TEXTURE, true).empty()) return;
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::create(ENEMY_TEXTURE, ENEMY_BATCH_CAPACITY);
    if (!batch) return;
    batch->setName("BatchNodeForEnemy");
    map->addChild(batch, ZEnemy);

    engine::TMXObjectGroup* group = map->getObjectGroup("enemy");
    if (!group) return;
    const engine::Size tile = tileSizeInPoints(map);
    for (const engine::ValueMap& object : group->getObjects()) {
        const std::string name = MapObjectValues::text(object, "name");
        if (name.empty()) continue;
        const int32_t type = MapObjectValues::integer(object, "type");
        const std::string info = MapObjectValues::text(object, "stringActionInfo");
        const GameObject::ActionType actionType = actionTypeFromMap(MapObjectValues::integer(object, "ActionType"));
        const float firstDelay = nonNegativeDelay(object, "ActionFirstDelayTime");
        const float wait2Delay = nonNegativeDelay(object, "ActionWait2DelayTime");
        const float endDelay = nonNegativeDelay(object, "ActionEndDelayTime");
        // Only the type sized by its object keeps the drawn width and height, which the fire
        // line's frame choice needs. Other enemies take one tile, however large their object was
        // drawn.
        const engine::Size size =
            type == GameEnemy::TYPE_SIZED_BY_OBJECT
                ? engine::Size(MapObjectValues::number(object, "width"), MapObjectValues::number(object, "height"))
                : tile;
        const engine::Rect area(MapObjectValues::number(object, "x"), MapObjectValues::number(object, "y"), size.width,
                                size.height);

        GameEnemy* enemy = GameEnemy::createGameEnemyWithName(name.c_str());
        if (!enemy) {
            ENGINE_LOG_ERROR("MAP", "%s: enemy frame '%s' is not in the loaded sheets; left out",
                             MapObjectValues::mapFileName(map).c_str(), name.c_str());
            continue;
        }
        // Placed by its centre: an object at (100, 40) with a 32 x 32 tile puts the enemy at (116,
        // 56).
        enemy->setPosition(area.getMidX(), area.getMidY());
        enemy->setEnemyType(type);
        // Without a script the enemy keeps its defaults and never moves.
        if (!info.empty()) {
            enemy->setActionFirstDelayTime(firstDelay);
            enemy->setActionWait2DelayTime(wait2Delay);
            enemy->setActionEndDelayTime(endDelay);
            enemy->setActionType(actionType);
            enemy->setStringActionInfo(info);
        }
        // The enemy test looks for exactly this name, and renames the enemy it reports as hit.
        enemy->setName("enemy");
        batch->addChild(enemy, ZEnemy);
        // The batch refuses a sprite of another texture; such an enemy is left out.
        if (enemy->getParent() != batch) continue;
        addEnemyAnimation(enemy, name, area);
    }
}

// Chooses the looping frames from the pattern of the enemy's frame name. A name without ".png", or
// with nothing before it, gets no animation, and the enemy keeps its single picture.
void GameMapLayer::addEnemyAnimation(GameEnemy* enemy, const std::string& frameName, const engine::Rect& area) {
    const size_t png = frameName.find(".png");
    if (png == std::string::npos || png == 0) return;
    // The character before ".png" is the frame number: "main_fire_1.png" -> "main_fire_%d.png".
    const std::string format = frameName.substr(0, png - 1) + "%d.png" + frameName.substr(png + 4);

    std::vector<std::string> frames;
    float delay = 0.1f;
    // Runs up to frame 3 and back, then rests: in a loop of eight steps, frame 3 holds for two,
    // and frame 1 for four, counting the first step of the next round.
    if (format == "main_toge_ball_%d.png") {
        frames = AnimateCreator::frameNames(format, {1, 2, 3, 3, 2, 1, 1, 1});
    } else if (format == "main_fire_%d.png") {
        frames = AnimateCreator::frameNames(format, {1, 2});
    } else if (startsWith(format, "main_fireline_")) {
        // The frames of a fire line are drawn per length: n = how many widths tall it is.
        if (!(area.size.width > 0.0f)) return;  // a line without width has no length to show
        const double ratio = std::floor(static_cast<double>(area.size.height) / area.size.width);
        // The range is tested before the cast, because converting a double that does not fit into
        // an int32_t is undefined behaviour. Written this way round, the test rejects NaN as well.
        if (!(ratio >= INT32_MIN && ratio <= INT32_MAX)) return;
        const std::string lineFormat = "main_fireline_" + std::to_string(static_cast<int32_t>(ratio)) + "_%d.png";
        frames = AnimateCreator::frameNames(lineFormat, {1, 2});
    } else if (startsWith(format, "main_enemy_")) {
        frames = AnimateCreator::frameNames(format, {1, 2});
        delay = 0.3f;
    } else {
        // The fallback starts with the frame named in the map, whatever its number, and continues
        // with 2 and 3.
        frames = {frameName, AnimateCreator::frameName(format, 2), AnimateCreator::frameName(format, 3)};
    }
    if (engine::Animate* animation = AnimateCreator::createAnimate(frames, delay))
        enemy->runAction(engine::RepeatForever::create(animation));
}

// Types that match no branch create nothing. "Player" is one of them: it is a position only, read
// from the same group by getPlayerPositionFromTiledMap.
void GameMapLayer::initTiledMapObjectTriger(engine::TMXTiledMap* map) {
    if (!map) return;
    engine::TMXObjectGroup* group = map->getObjectGroup("trigger");
    if (!group) return;
    const engine::Size tile = tileSizeInPoints(map);
    const engine::Vec2 itemAnchor(0.5f, 0.0f);
    for (const engine::ValueMap& object : group->getObjects()) {
        const std::string type = MapObjectValues::text(object, "type");
        // One tile in size whatever the object's own size; the trigger lines ignore this rectangle
        // and read the full one from the object.
        const engine::Rect r(MapObjectValues::number(object, "x"), MapObjectValues::number(object, "y"), tile.width,
                             tile.height);
        // Items stand centred on the first tile of their object, bottom on its bottom edge.
        const engine::Vec2 itemPosition(r.getMidX(), r.getMinY());
        if (type == "Goal") {
            engine::SpriteFrame* frame =
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("main_goal_1.png");
            engine::Sprite* goal = frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
            if (!goal) continue;
            // Anchored at the middle of its bottom edge and placed on the object's corner, the
            // goal is centred on the object's left edge, whereas items are centred on the tile:
            // for x = 200 and a tile 32 wide, 200 against 216.
            goal->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            goal->setPosition(r.origin);
            // getGod searches for this name, and the collision pass uses it to leave the goal
            // sprite alone.
            goal->setName("god");
            map->addChild(goal, ZGoal);
            if (engine::Animate* animation = AnimateCreator::createAnimate("main_goal_%d.png", 1, 2, 0.3f))
                goal->runAction(engine::RepeatForever::create(animation));
        } else if (type == "JetTrigger") {
            // Only a picture, which the collision pass ignores. Touching the matching "on" line
            // grants the ability and sends the picture flying off, so both belong in the same
            // section.
            initTiledeMapAddObjectItem(map, "item_jet", "main_item_jet.png", itemPosition, itemAnchor, 1.0f);
        } else if (type == "KickTrigger") {
            initTiledeMapAddObjectItem(map, "item_kick", "main_item_kick.png", itemPosition, itemAnchor, 1.0f);
        } else if (type == "DoubleJumpTrigger") {
            // Unlike the two pictures above, this sprite is itself the pick-up and needs no line.
            initTiledeMapAddObjectItem(map, "item_doubleJump", "main_jump_1.png", itemPosition, itemAnchor, 1.0f);
        } else if (type == "JetTrigger_Line_On") {
            initTiledeMapAddObjectItemLine(map, "item_jet_line_on", object);
        } else if (type == "JetTrigger_Line_Off") {
            initTiledeMapAddObjectItemLine(map, "item_jet_line_off", object);
        } else if (type == "KickTrigger_Line_On") {
            initTiledeMapAddObjectItemLine(map, "item_kick_line_on", object);
        } else if (type == "KickTrigger_Line_Off") {
            initTiledeMapAddObjectItemLine(map, "item_kick_line_off", object);
        }
    }
}

// False means nothing was added, for instance when the frame is not loaded; the trigger loop
// ignores the result and carries on.
bool GameMapLayer::initTiledeMapAddObjectItem(engine::TMXTiledMap* map, const char* name, const char* frameName,
                                              const engine::Vec2& position, const engine::Vec2& anchor, float scale) {
    if (!map || !name || !frameName) return false;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    engine::Sprite* item = frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!item) return false;
    item->setPosition(position);
    item->setAnchorPoint(anchor);
    item->setScale(scale);
    item->setName(name);
    map->addChild(item, ZItem);
    return true;
}

// The line takes its object's full rectangle and is invisible through its alpha of 0; its box and
// name are what count. Once taken it is renamed "got_item", so it cannot fire twice.
bool GameMapLayer::initTiledeMapAddObjectItemLine(engine::TMXTiledMap* map, const char* name,
                                                  const engine::ValueMap& object) {
    if (!map || !name) return false;
    const engine::Rect r = MapObjectValues::rect(object);
    engine::LayerColor* line = engine::LayerColor::create(engine::Color4B(255, 255, 0, 0), r.size.width, r.size.height);
    if (!line) return false;
    line->setPosition(r.origin);
    line->setName(name);
    map->addChild(line, ZItemLine);
    return true;
}
