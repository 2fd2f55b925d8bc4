// Loading a section: the map file, its background pictures, its invisible ground and deadly
// rectangles; and the look-up of the start and goal points.
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/SpriteFrameCache.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/GamePlayer.h"
#include "stage/GameMapLayer.h"
#include "stage/MapObjectValues.h"

namespace {

float contentScaleFactor() { return engine::Director::getInstance()->getContentScaleFactor(); }

// Stage 2 and section 3 give "map2_3.tmx". The buffer holds the longest result two ints can
// produce, so nothing is cut off.
std::string sectionFileName(int stage, int section) {
    char fileName[64];
    std::snprintf(fileName, sizeof fileName, "map%d_%d.tmx", stage, section);
    return fileName;
}

}  // namespace

// Reads the files straight from disk, with no map built. A section that is absent or can't be read
// leaves the hash untouched, and a stage with none of its sections returns the starting value.
uint32_t GameMapLayer::courseDigest(int stage) {
    // FNV-1a over each present section's number and bytes.
    uint32_t hash = 2166136261u;
    // XOR comes before the multiplication, as FNV-1a requires; swapping them gives another digest.
    // The product wraps modulo 2^32, which is well defined for unsigned values.
    const auto mix = [&hash](uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (int section = 1; section <= TILEDMAP_COUNT; ++section) {
        const std::string path = files->fullPathForFilename(sectionFileName(stage, section), true);
        std::vector<uint8_t> bytes;
        if (path.empty() ||
            !engine::FileUtils::readFileAtPath(path, bytes, nullptr, engine::FileUtils::MAX_DOCUMENT_BYTES))
            continue;
        // The number goes in only after a successful read, and ahead of the bytes, so the same
        // file stored under another section number changes the digest.
        mix(static_cast<uint8_t>(section));
        for (uint8_t byte : bytes) mix(byte);
    }
    return hash;
}

engine::TMXTiledMap* GameMapLayer::createTiledMap(int stage, int section) {
    const std::string fileName = sectionFileName(stage, section);
    // A stage may leave sections out: a missing file is skipped without a message.
    if (engine::FileUtils::getInstance()->fullPathForFilename(fileName, true).empty()) return nullptr;
    engine::TMXTiledMap* map = engine::TMXTiledMap::create(fileName);
    // A file that exists but yields no map also ends in null, so callers must check the result in
    // both cases.
    if (!map) return nullptr;
    initTiledMapObjectBackGround(map);
    initTiledMapObjectEnemy(map);
    initTiledMapObjectTriger(map);
    initTiledMapObjectCollision(map);
    initTiledMapObjectNG(map);
    return map;
}

void GameMapLayer::initTiledMapObjectBackGround(engine::TMXTiledMap* map) {
    if (!map) return;
    engine::TMXObjectGroup* group = map->getObjectGroup("background");
    if (!group) return;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const engine::ValueMap& object : group->getObjects()) {
        if (!MapObjectValues::has(object, "name")) continue;
        const std::string name = MapObjectValues::text(object, "name");
        // The object's name doubles as the sprite frame name; objects named otherwise are not
        // pictures and are passed over.
        if (name.find(".png") == std::string::npos) continue;
        const int type = MapObjectValues::integer(object, "type");
        const engine::Rect r = MapObjectValues::rect(object);
        // Anchor and position change together, so the picture covers the object's rectangle
        // whatever its type. For a rectangle at (100, 50) sized 40 by 20, type 1 pins the top left
        // corner at (100, 70), type 2 the top right at (140, 70), and other types the bottom left
        // at (100, 50).
        engine::Vec2 anchor(0.0f, 0.0f);
        engine::Vec2 position(r.getMinX(), r.getMinY());
        if (type == 1) {
            anchor = engine::Vec2(0.0f, 1.0f);
            position = engine::Vec2(r.getMinX(), r.getMaxY());
        } else if (type == 2) {
            anchor = engine::Vec2(1.0f, 1.0f);
            position = engine::Vec2(r.getMaxX(), r.getMaxY());
        }
        // A missing flip property counts as 0, meaning not flipped.
        const bool flipX = MapObjectValues::has(object, "flipX") && MapObjectValues::integer(object, "flipX") != 0;
        const bool flipY = MapObjectValues::has(object, "flipY") && MapObjectValues::integer(object, "flipY") != 0;
        engine::SpriteFrame* frame = frames->getSpriteFrameByName(name);
        if (!frame) {
            ENGINE_LOG_ERROR("MAP", "%s: background picture '%s' is not in the loaded sheets; left out",
                             MapObjectValues::mapFileName(map).c_str(), name.c_str());
            continue;
        }
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(frame);
        if (!picture) continue;
        // The picture is stretched to the size drawn in the map, whatever the size of its frame.
        picture->setContentSize(r.size);
        picture->setPosition(position);
        picture->setAnchorPoint(anchor);
        picture->setFlippedX(flipX);
        picture->setFlippedY(flipY);
        map->addChild(picture, type == 1 ? ZBackgroundFar : ZBackground);
    }
}

void GameMapLayer::initTiledMapObjectCollisionArea(engine::TMXTiledMap* map, const char* groupName, ZOrder z,
                                                   const engine::Color4B& color) {
    if (!map || !groupName) return;
    engine::TMXObjectGroup* group = map->getObjectGroup(groupName);
    if (!group) return;
    // Fully transparent whatever the colour: the rectangles are geometry only.
    const engine::Color4B invisible(color.r, color.g, color.b, 0);
    for (const engine::ValueMap& object : group->getObjects()) {
        const engine::Rect r = MapObjectValues::rect(object);
        engine::LayerColor* area = engine::LayerColor::create(invisible, r.size.width, r.size.height);
        if (!area) continue;
        area->setPosition(r.origin);
        // The group name is what collision() and landingTest() recognise the rectangle by, so
        // renaming a group in the maps means changing those tests too.
        area->setName(groupName);
        map->addChild(area, z);
    }
}

void GameMapLayer::initTiledMapObjectCollision(engine::TMXTiledMap* map) {
    initTiledMapObjectCollisionArea(map, "collision", ZCollision, engine::Color4B(0, 0, 255, 128));
}

void GameMapLayer::initTiledMapObjectNG(engine::TMXTiledMap* map) {
    initTiledMapObjectCollisionArea(map, "ng", ZNg, engine::Color4B(255, 0, 0, 128));
}

// The first object of the wanted type wins. A null argument, a missing group or no match gives the
// zero vector, which computeGoalPosition() reads as "no goal in this section".
engine::Vec2 GameMapLayer::getTypePositionFromTiledMap(engine::TMXTiledMap* map, const char* group, const char* type,
                                                       bool centre) const {
    if (!map || !group || !type) return engine::Vec2();
    engine::TMXObjectGroup* objects = map->getObjectGroup(group);
    if (!objects) return engine::Vec2();
    for (const engine::ValueMap& object : objects->getObjects()) {
        if (MapObjectValues::text(object, "type") != type) continue;
        engine::Vec2 point(MapObjectValues::number(object, "x"), MapObjectValues::number(object, "y"));
        if (centre) {
            const engine::Size tile = map->getTileSize();
            const float scale = contentScaleFactor();
            // The tile size is divided by the content scale before halving: a 64 pixel tile at
            // scale 2 moves the point by 16 units.
            point += engine::Vec2(tile.width / scale * 0.5f, tile.height / scale * 0.5f);
        }
        return point;
    }
    return engine::Vec2();
}

engine::Vec2 GameMapLayer::getPlayerPositionFromTiledMap(engine::TMXTiledMap* map) const {
    return getTypePositionFromTiledMap(map, "trigger", "Player", true);
}

engine::Vec2 GameMapLayer::getGoalPositionFromTiledMap(engine::TMXTiledMap* map) const {
    return getTypePositionFromTiledMap(map, "trigger", "Goal", false);
}

// The first section with a goal decides; if none has one, goalPos keeps its earlier value. At
// scale 1, sections 1000 and 1200 wide before a goal at x 300 give 2500. Entries of tiledMaps must
// not be null, since each is dereferenced here. Scrolling and progress both measure against this
// x.
void GameMapLayer::computeGoalPosition() {
    // The goal's x once the sections are laid end to end from 0: its object's x plus the widths
    // of the sections before it.
    float offset = 0.0f;
    for (const engine::RefPtr<engine::TMXTiledMap>& section : tiledMaps) {
        const engine::Vec2 goal = getGoalPositionFromTiledMap(section.get());
        if (goal != engine::Vec2()) {
            // The object's coordinates are in the section's own space, so they are scaled here;
            // the bounding box widths summed in offset already include the scale.
            goalPos = engine::Vec2(offset + goal.x * section->getScaleX(), goal.y * section->getScaleY());
            return;
        }
        offset += section->getBoundingBox().size.width;
    }
}

// A null child gives false, because the cast of a null pointer is null.
bool GameMapLayer::isTileLayer(const engine::Node* child) { return dynamic_cast<const engine::TMXLayer*>(child); }

// Searches direct children only, so an enemy inside "BatchNodeForEnemy" is not found. Tile layers
// are excluded because one may share its name with an object. Objects renamed after a hit or
// pick-up no longer match their old name.
engine::Node* GameMapLayer::sectionObjectNamed(const engine::Node* section, const std::string& name) {
    if (!section) return nullptr;
    for (engine::Node* child : section->getChildren())
        if (child->getName() == name && !isTileLayer(child)) return child;
    return nullptr;
}

// Looked up by name at each call instead of being stored, so the result is null whenever no such
// player is on the layer; callers must test it.
GamePlayer* GameMapLayer::getPlayer() const { return dynamic_cast<GamePlayer*>(getChildByName("player")); }

// Only the last loaded section is searched. An absent child, or one that is not a sprite, gives
// null.
engine::Sprite* GameMapLayer::getGod() const {
    if (tiledMaps.empty()) return nullptr;
    return dynamic_cast<engine::Sprite*>(sectionObjectNamed(tiledMaps.back().get(), "god"));
}

// Draws a snapshot of the box just above the player: it does not follow later movement, and each
// call adds another rectangle.
void GameMapLayer::debugShowPlayerArea(GamePlayer* player, const engine::Color4B& color) {
    if (!player) return;
    const engine::Rect box = player->getBoundingBox();
    engine::LayerColor* area = engine::LayerColor::create(color, box.size.width, box.size.height);
    if (!area) return;
    area->setPosition(box.origin);
    addChild(area, player->getLocalZOrder() + 1);
}
