// Building a stage: sections, scale, background pictures, rectangles, start and goal points, and
// what the "enemy" and "trigger" groups become.
#include <engine/Layer.h>
#include <engine/Log.h>
#include <engine/Sprite.h>
#include <engine/SpriteBatchNode.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TMXTiledMap.h>
#include <engine/TextureCache.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StageWorld.h"
#include "actors/GameEnemy.h"
#include "actors/GamePlayer.h"
#include "stage/GameMapLayer.h"

namespace {

using engine::Rect;
using engine::Vec2;
using stagetest::flatSection;
using stagetest::StageWorld;
using testsupport::MapObject;
using testsupport::StageMap;

// Looks at direct children only and keeps the order of getChildren(). A null parent gives an empty
// list, so the result of getChildByName can be passed in unchecked; a caller that then uses at(0)
// gets an out_of_range exception rather than a null pointer.
std::vector<engine::Node*> childrenNamed(engine::Node* parent, const std::string& name) {
    std::vector<engine::Node*> found;
    if (!parent) return found;
    for (engine::Node* child : parent->getChildren())
        if (child->getName() == name) found.push_back(child);
    return found;
}

// Sprites are matched to names by frame pointer: the cache is walked until one entry is the very
// object the sprite holds. When none is, the result is "?", so a comparison fails with readable
// text. If two names shared one frame object, the first in the cache's order would win.
std::string frameNameOf(const engine::Sprite* sprite) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (const std::string& name : cache->getSpriteFrameNames())
        if (cache->getSpriteFrameByName(name) == sprite->getSpriteFrame()) return name;
    return "?";
}

// The frames a sprite shows at the middle of each `delay` step of its animation.
std::vector<std::string> shownFrames(StageWorld& world, engine::Sprite* sprite, float delay, int count) {
    std::vector<std::string> shown;
    // Adding 0.5 before the cast rounds to the nearest frame, since a float delay times 60 can
    // land just under a whole number: 0.3 gives 18 and 0.1 gives 6.
    const int framesPerStep = static_cast<int>(delay * 60.0f + 0.5f);
    // Moves into the middle of the first step, so that each later sample stays clear of a frame
    // change. With a delay of 0.3 the samples fall at frames 10, 28 and 46, while the picture
    // changes near 18 and 36. This counts on the animation having just started, so call it before
    // anything else steps the world.
    world.step(framesPerStep / 2 + 1);
    for (int i = 0; i < count; ++i) {
        shown.push_back(frameNameOf(sprite));
        // The whole world advances here, also after the last sample. Three samples at 0.3 leave it
        // 10 + 3 · 18 = 64 frames further on, which matters to checks made afterwards.
        world.step(framesPerStep);
    }
    return shown;
}

// A 32-pixel tile is 16 points, so 24 rows are 384 points and 480 / 384 = 1.25. Tiles of 64 pixels
// double that to 768 points, and 480 / 768 = 0.625. The middle case has a visible height of
// exactly 384 and needs no scaling.
TEST(StageLoading, ScaleFitsTwentyFourTileRowsInTheVisibleHeight) {
    const struct {
        float visibleHeight;
        int tilePixels;
        float scale;
    } cases[] = {{480, 32, 1.25f}, {384, 32, 1.0f}, {480, 64, 0.625f}};
    for (const auto& c : cases) {
        // The visible height is a constructor argument, so every case needs a world of its own.
        StageWorld world("", c.visibleHeight);
        StageMap map = flatSection();
        map.tilePixels = c.tilePixels;
        world.writeSection(1, 1, map);
        GameMapLayer* stage = world.createStage(1);
        ASSERT_NE(stage, nullptr);
        EXPECT_FLOAT_EQ(stage->getScale(), c.scale) << c.visibleHeight << " " << c.tilePixels;
    }
}

TEST(StageLoading, MissingSectionFilesAreSkippedQuietly) {
    StageWorld world;
    // Number 3 is left out on purpose. Loading has to go on past the hole, and file 4 then becomes
    // the third map of the stage.
    for (int file : {1, 2, 4}) {
        StageMap map = flatSection();
        map.widthTiles = 10 * file;  // tells the sections apart
        world.writeSection(1, file, map);
    }
    std::vector<std::string> lines;
    // The sink captures the local vector by reference, so it may stay installed only while that
    // vector is alive.
    engine::LogSink previous =
        engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    GameMapLayer* stage = world.createStage(1);
    // The old sink goes back before the first ASSERT. A failing ASSERT returns from the test at
    // once and would otherwise leave the logger writing into a destroyed vector.
    engine::setLogSink(previous);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->getTiledMapCount(), 3);
    EXPECT_FLOAT_EQ(stage->getTiledMapAt(3)->getContentSize().width, 640);  // file 4: 40 tiles of 16
    // Maps are counted from 1 without holes, so three maps end at index 3 and the next index gives
    // null, even though a file numbered 4 exists.
    EXPECT_EQ(stage->getTiledMapAt(4), nullptr);
    // Other log lines are allowed; only a line containing "TMX" counts as a complaint about the
    // section that is not there.
    for (const std::string& line : lines) EXPECT_EQ(line.find("TMX"), std::string::npos) << line;
}

TEST(StageLoading, FirstSectionIsLaidOutBelowTheOrigin) {
    StageWorld world;
    world.writeSection(1, 1, flatSection());
    world.writeSection(1, 2, flatSection());
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    engine::TMXTiledMap* first = world.section(1);
    EXPECT_EQ(first->getParent(), stage);
    EXPECT_EQ(first->getPosition(), Vec2(0, -80));  // 5 rows of 16 points
    EXPECT_EQ(first->getTag(), 1);
    EXPECT_EQ(first->getLocalZOrder(), 1);
    // The second section is already loaded but has no parent: only the first one is attached when
    // the stage is created.
    EXPECT_EQ(world.section(2)->getParent(), nullptr);
    EXPECT_EQ(stage->getStagePre(), 1);
    EXPECT_EQ(stage->getStageCurrent(), -1);
    EXPECT_EQ(stage->getStageOld(), -1);
    EXPECT_TRUE(stage->getFlagStageScroll());
    // The four flags share one check, so a failure says that one of them was set but not which.
    EXPECT_FALSE(stage->getFlagWaitScroll() || stage->getFlagGoal() || stage->getFlagBest() ||
                 stage->getFlagGameOver());
    EXPECT_FLOAT_EQ(stage->getScrollSpeed(), 200);
    EXPECT_EQ(stage->getStageNumber(), 1);
    GamePlayer* player = world.player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->getLocalZOrder(), GameMapLayer::ZPlayer);
    EXPECT_EQ(player->getStatus(), GamePlayer::Stay);
}

TEST(StageLoading, StartPointIsTheCentredPlayerTriggerConvertedThroughTheScaledLayer) {
    StageWorld world;
    StageMap map = flatSection();
    // Empties the group first, so the trigger added next is the only possible start point.
    map.group("trigger").clear();
    map.trigger("Player", 100, 40, 16, 16);
    world.writeSection(1, 1, map);
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    // This is the centre of the object in the section's own coordinates: 100 + 16 / 2 = 108 and 40
    // + 16 / 2 = 48. Neither the section's offset nor the stage scale is in it yet.
    EXPECT_EQ(stage->getPlayerPositionFromTiledMap(world.section(1)), Vec2(108, 48));
    // 1.25 · (108, 48 − 80) + (1 − 1.25) · (160, 240)
    const Vec2 expected(1.25f * 108 - 40, 1.25f * (48 - 80) - 60);
    // The 80 is the section's height, by which it hangs below the origin, and (160, 240) is the
    // point the layer is scaled around. The result is (135 − 40, −40 − 60) = (95, −100). The
    // conversion runs in floats, hence the tolerance.
    EXPECT_NEAR(stage->getStartPos().x, expected.x, 1e-3);
    EXPECT_NEAR(stage->getStartPos().y, expected.y, 1e-3);
    EXPECT_EQ(world.player()->getPosition(), stage->getStartPos());
}

// A trigger may give its type as a custom property instead of the attribute.
TEST(StageLoading, APlayerTriggerTypedByAPropertyIsTheStartPoint) {
    StageWorld world;
    StageMap map = flatSection();
    map.group("trigger").clear();
    // The first two fields, name and type attribute, are empty, so nothing but the property can
    // mark this object as the player's.
    map.group("trigger").push_back({"", "", 100, 40, 16, 16, {{"type", "Player"}}});
    world.writeSection(1, 1, map);
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getPlayerPositionFromTiledMap(world.section(1)), Vec2(108, 48));
}

TEST(StageLoading, GoalPointAddsTheWidthsOfTheSectionsBeforeIt) {
    StageWorld world;
    StageMap narrow = flatSection();
    narrow.widthTiles = 30;  // 480 points
    StageMap wide;
    wide.widthTiles = 60;          // 960 points
    wide.trigger("goal", 10, 96);  // lower case: not a goal
    StageMap third;
    third.trigger("Goal", 123, 96);
    StageMap fourth;
    fourth.trigger("Goal", 5, 5);
    world.writeSection(1, 1, narrow);
    world.writeSection(1, 2, wide);
    world.writeSection(1, 3, third);
    world.writeSection(1, 4, fourth);
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    // The first section with a goal decides the position: 480 + 960 points of sections before it
    // plus the object's own x of 123 gives 1563. The object's corner is used as it stands, neither
    // centred nor scaled, and the goal in the fourth section does not change it.
    EXPECT_EQ(stage->getGoalPos(), Vec2(1440 + 123, 96));
    EXPECT_EQ(childrenNamed(world.section(2), "god").size(), 0u);
    // The node does not follow the same rule as the position: every section with a goal gets its
    // own, and getGod() returns the one from the last such section, here the fourth.
    EXPECT_EQ(stage->getGod(), childrenNamed(world.section(4), "god").at(0));
}

TEST(StageLoading, NoGoalAnywhereLeavesTheGoalAtTheOrigin) {
    StageWorld world;
    world.writeSection(1, 1, flatSection());
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    // A zero position alone could also be a goal placed at the origin; the null from getGod() is
    // what shows that there is none.
    EXPECT_EQ(stage->getGoalPos(), Vec2(0, 0));
    EXPECT_EQ(stage->getGod(), nullptr);
}

TEST(StageLoading, BackgroundPicturesArePinnedByType) {
    StageWorld world;
    StageMap map = flatSection();
    auto& backgrounds = map.group("background");
    backgrounds.push_back({"bg_hill.png", "", 10, 100, 64, 32, {}});
    // Type 1 is held by its top left corner, so its y is the object's top edge: 100 + 32 = 132. A
    // flip value of "0" means not flipped.
    backgrounds.push_back({"bg_hill.png", "1", 10, 100, 64, 32, {{"flipX", "0"}}});
    // Type 2 is held by its top right corner: x is 10 + 64 = 74 and y is 132. Any non-zero number
    // switches a flip on, so "3" works like "1".
    backgrounds.push_back({"bg_hill.png", "2", 10, 100, 64, 32, {{"flipX", "3"}, {"flipY", "1"}}});
    // An unknown type is treated like an empty one and held by its bottom left corner, and a flip
    // value that is not a number counts as off.
    backgrounds.push_back({"bg_hill.png", "7", 10, 100, 64, 32, {{"flipY", "x"}}});
    backgrounds.push_back({"bg_hill", "1", 0, 0, 10, 10, {}});      // no ".png": ignored
    backgrounds.push_back({"missing.png", "1", 0, 0, 10, 10, {}});  // no such frame: skipped
    world.writeSection(1, 1, map);
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    std::vector<engine::Sprite*> pictures;
    // Background pictures are told from the section's other children by being sprites with a
    // negative z-order. A background layer moved to zero or above would drop out of this list.
    for (engine::Node* child : world.section(1)->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child); sprite && child->getLocalZOrder() < 0)
            pictures.push_back(sprite);
    // Six objects went in; the one without the extension and the one without a frame leave nothing
    // behind.
    ASSERT_EQ(pictures.size(), 4u);
    // Children are kept in z-order: the far picture (type 1) first, then the rest in file order.
    const struct {
        Vec2 anchor, position;
        int z;
        bool flipX, flipY;
    } expected[] = {
        {{0, 1}, {10, 132}, GameMapLayer::ZBackgroundFar, false, false},
        {{0, 0}, {10, 100}, GameMapLayer::ZBackground, false, false},
        {{1, 1}, {74, 132}, GameMapLayer::ZBackground, true, true},
        {{0, 0}, {10, 100}, GameMapLayer::ZBackground, false, false},
    };
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictures[i]->getAnchorPoint(), expected[i].anchor);
        EXPECT_EQ(pictures[i]->getPosition(), expected[i].position);
        EXPECT_EQ(pictures[i]->getLocalZOrder(), expected[i].z);
        EXPECT_EQ(pictures[i]->isFlippedX(), expected[i].flipX);
        EXPECT_EQ(pictures[i]->isFlippedY(), expected[i].flipY);
        EXPECT_EQ(pictures[i]->getContentSize(), engine::Size(64, 32));  // stretched to its object
    }
}

TEST(StageLoading, FramesTheSheetsLackAreLeftOutWithOneLineNamingTheMap) {
    StageWorld world;
    StageMap map = flatSection();
    map.group("background").push_back({"missing.png", "1", 0, 0, 10, 10, {}});
    map.enemy("no_such_enemy.png", "0", 50, 32, 16, 16);
    world.writeSection(1, 1, map);
    std::vector<std::string> lines;
    engine::LogSink previous =
        engine::setLogSink([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    GameMapLayer* stage = world.createStage(1);
    engine::setLogSink(previous);
    ASSERT_NE(stage, nullptr);
    int background = 0, enemy = 0;
    for (const std::string& line : lines) {
        // Only lines that name the map file are counted, so a message without it fails the test as
        // surely as no message at all.
        if (line.find("map1_1.tmx") == std::string::npos) continue;
        // Each comparison adds 0 or 1. The totals must be exactly 1, which also catches the same
        // frame being reported twice.
        background += line.find("'missing.png'") != std::string::npos;
        enemy += line.find("'no_such_enemy.png'") != std::string::npos;
    }
    EXPECT_EQ(background, 1);
    EXPECT_EQ(enemy, 1);
}

TEST(StageLoading, GroundAndDeadlyRectanglesAreInvisibleGeometry) {
    StageWorld world;
    StageMap map = flatSection();
    map.deadly(200, 96, 16, 8);
    world.writeSection(1, 1, map);
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    const struct {
        const char* name;
        size_t count;
        Rect box;  // of the first
        int z;
    } cases[] = {{"collision", 4, {0, 0, 160, 96}, GameMapLayer::ZCollision},
                 {"ng", 1, {200, 96, 16, 8}, GameMapLayer::ZNg}};
    for (const auto& c : cases) {
        // The nodes come in child order, so the box checked below belongs to the first rectangle
        // and depends on rectangles being added in file order.
        const std::vector<engine::Node*> nodes = childrenNamed(world.section(1), c.name);
        ASSERT_EQ(nodes.size(), c.count) << c.name;
        EXPECT_EQ(nodes[0]->getBoundingBox(), c.box);
        EXPECT_EQ(nodes[0]->getLocalZOrder(), c.z);
        EXPECT_EQ(nodes[0]->getOpacity(), 0);
        EXPECT_NE(dynamic_cast<engine::LayerColor*>(nodes[0]), nullptr);
    }
}

TEST(StageLoading, TriggersBecomeGoalItemsAndLines) {
    StageWorld world;
    StageMap map = flatSection();
    map.trigger("Goal", 300, 96, 16, 16);
    map.trigger("JetTrigger", 100, 96, 32, 32);
    map.trigger("KickTrigger", 140, 96, 16, 16);
    map.trigger("DoubleJumpTrigger", 180, 96, 16, 16);
    map.trigger("JetTrigger_Line_On", 200, 96, 8, 200);
    map.trigger("JetTrigger_Line_Off", 210, 96, 8, 200);
    map.trigger("KickTrigger_Line_On", 220, 96, 8, 200);
    map.trigger("KickTrigger_Line_Off", 230, 96, 8, 200);
    // A type the loader does not know must not stop the stage from being built. No node is looked
    // for on its account.
    map.trigger("Unknown", 240, 96, 8, 8);
    world.writeSection(1, 1, map);
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    engine::TMXTiledMap* section = world.section(1);

    const std::vector<engine::Node*> goals = childrenNamed(section, "god");
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0]->getAnchorPoint(), Vec2(0.5f, 0));
    // The goal stands with its bottom centre on the object's left edge, x = 300, unlike the items
    // below, which are moved half a tile to the right.
    EXPECT_EQ(goals[0]->getPosition(), Vec2(300, 96));
    EXPECT_EQ(goals[0]->getLocalZOrder(), GameMapLayer::ZGoal);
    EXPECT_EQ(shownFrames(world, static_cast<engine::Sprite*>(goals[0]), 0.3f, 3),
              (std::vector<std::string>{"main_goal_1.png", "main_goal_2.png", "main_goal_1.png"}));

    const struct {
        const char* name;
        const char* frame;
        Vec2 position;
    } items[] = {{"item_jet", "main_item_jet.png", {108, 96}},  // centred on the object's first tile
                 {"item_kick", "main_item_kick.png", {148, 96}},
                 {"item_doubleJump", "main_jump_1.png", {188, 96}}};
    // The jet object is 32 points wide, yet its item stands at 100 + 8 = 108 and not at 116: half
    // a tile is added whatever the object's width.
    for (const auto& item : items) {
        const std::vector<engine::Node*> nodes = childrenNamed(section, item.name);
        ASSERT_EQ(nodes.size(), 1u) << item.name;
        auto* sprite = dynamic_cast<engine::Sprite*>(nodes[0]);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(frameNameOf(sprite), item.frame);
        EXPECT_EQ(sprite->getPosition(), item.position);
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0));
        EXPECT_EQ(sprite->getLocalZOrder(), GameMapLayer::ZItem);
    }

    const struct {
        const char* name;
        float x;
    } lines[] = {
        {"item_jet_line_on", 200}, {"item_jet_line_off", 210}, {"item_kick_line_on", 220}, {"item_kick_line_off", 230}};
    for (const auto& line : lines) {
        const std::vector<engine::Node*> nodes = childrenNamed(section, line.name);
        ASSERT_EQ(nodes.size(), 1u) << line.name;
        // Lines keep the full size of their object, 8 by 200, and are not reduced to a tile as
        // items are.
        EXPECT_EQ(nodes[0]->getBoundingBox(), Rect(line.x, 96, 8, 200));
        EXPECT_EQ(nodes[0]->getLocalZOrder(), GameMapLayer::ZItemLine);
        EXPECT_EQ(nodes[0]->getOpacity(), 0);
    }
}

TEST(StageLoading, PlacementHelpersRefuseWithoutAMapOrFrame) {
    StageWorld world;
    world.writeSection(1, 1, flatSection());
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    // Counted before the refused calls as well as the accepted one, so a call that returned false
    // but still added a child would make the total wrong.
    const size_t before = world.section(1)->getChildrenCount();
    EXPECT_FALSE(stage->initTiledeMapAddObjectItem(nullptr, "item_jet", "main_item_jet.png", Vec2(), Vec2(), 1));
    EXPECT_FALSE(stage->initTiledeMapAddObjectItem(world.section(1), "item_jet", "missing.png", Vec2(), Vec2(), 1));
    EXPECT_FALSE(stage->initTiledeMapAddObjectItemLine(nullptr, "item_jet_line_on", engine::ValueMap()));
    EXPECT_TRUE(stage->initTiledeMapAddObjectItem(world.section(1), "item_jet", "main_item_jet.png", Vec2(1, 2),
                                                  Vec2(0, 0), 2.0f));
    EXPECT_EQ(world.section(1)->getChildrenCount(), before + 1);
    EXPECT_FLOAT_EQ(childrenNamed(world.section(1), "item_jet").at(0)->getScale(), 2.0f);
    // The lookup has no separate failure value. A null map, an unknown group and a type in the
    // wrong case all give the zero vector.
    EXPECT_EQ(stage->getTypePositionFromTiledMap(nullptr, "trigger", "Player", true), Vec2());
    EXPECT_EQ(stage->getTypePositionFromTiledMap(world.section(1), "nothing", "Player", true), Vec2());
    EXPECT_EQ(stage->getTypePositionFromTiledMap(world.section(1), "trigger", "player", true), Vec2());
}

// --- enemies ------------------------------------------------------------------------------------

class EnemyPlacementTest : public ::testing::Test {
protected:
    // One enemy object in an otherwise flat first section; returns the enemy made of it, if any.
    GameEnemy* place(const MapObject& object) {
        StageMap map = flatSection();
        map.group("enemy").push_back(object);
        world.writeSection(1, 1, map);
        stage = world.createStage(1);
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded here and the early return keeps the lines below from using a null stage.
        EXPECT_NE(stage, nullptr);
        if (!stage) return nullptr;
        batch = world.section(1)->getChildByName("BatchNodeForEnemy");
        EXPECT_NE(batch, nullptr);
        const std::vector<engine::Node*> enemies = childrenNamed(batch, "enemy");
        // Null stands for no enemy as well as for a node of another class, so each test checks the
        // result before using it.
        return enemies.empty() ? nullptr : dynamic_cast<GameEnemy*>(enemies[0]);
    }
    // A new world is built for every test. The two pointers below are filled in by place() and not
    // owned by the fixture.
    StageWorld world;
    GameMapLayer* stage = nullptr;
    engine::Node* batch = nullptr;
};

TEST_F(EnemyPlacementTest, BatchNodeDrawsFromTheEnemyTexture) {
    GameEnemy* enemy = place({"main_enemy_walk_1.png", "", 64, 96, 16, 16, {}});
    ASSERT_NE(enemy, nullptr);
    auto* spriteBatch = dynamic_cast<engine::SpriteBatchNode*>(batch);
    ASSERT_NE(spriteBatch, nullptr);
    EXPECT_EQ(spriteBatch->getLocalZOrder(), GameMapLayer::ZEnemy);
    EXPECT_EQ(spriteBatch->getTexture(),
              engine::TextureCache::getInstance()->getTextureForKey("main_gameimage_1.pvr.ccz"));
    EXPECT_EQ(enemy->getLocalZOrder(), GameMapLayer::ZEnemy);
}

TEST_F(EnemyPlacementTest, WithoutAScriptTheEnemyKeepsItsDefaults) {
    GameEnemy* enemy = place({"main_enemy_walk_1.png",
                              "5",
                              64,
                              96,
                              16,
                              16,
                              {{"ActionType", "1"}, {"ActionFirstDelayTime", "2"}, {"ActionEndDelayTime", "1"}}});
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getPosition(), Vec2(72, 104));
    EXPECT_EQ(enemy->getEnemyType(), 5);
    // The map asks for type 1 and for delays, but without a stringActionInfo none of that is taken
    // over. Only the position, the centre of a tile at (64 + 8, 96 + 8), and the enemy type are.
    EXPECT_EQ(enemy->getActionType(), GameObject::None);
    EXPECT_FLOAT_EQ(enemy->getActionFirstDelayTime(), 0);
    EXPECT_FLOAT_EQ(enemy->getActionEndDelayTime(), 0);
    EXPECT_EQ(enemy->getStringActionInfo(), "");
    // The scripted movement is looked up by its tag because the walking animation runs on the same
    // node, as the next check shows.
    EXPECT_EQ(enemy->getActionByTag(GameObject::ACTION_TAG), nullptr);
    EXPECT_EQ(shownFrames(world, enemy, 0.3f, 3),
              (std::vector<std::string>{"main_enemy_walk_1.png", "main_enemy_walk_2.png", "main_enemy_walk_1.png"}));
}

TEST(EnemyPlacement, ActionTypesAndDelaysFromTheMap) {
    // Types 1, 2, 4 and 8 are separate values and not bits to combine, so 3 gives None. Delays
    // that are negative, empty or not a number become 0, while an exponent and surrounding spaces
    // are accepted. The two columns do not affect each other: a type of None still keeps its
    // delay.
    const struct {
        const char* actionType;
        GameObject::ActionType mapped;
        const char* delay;
        float seconds;
    } cases[] = {
        {"1", GameObject::BackAndForth, "1.5", 1.5f},
        {"2", GameObject::MoveOnce, "-2.5", 0},
        {"4", GameObject::Rolling, "", 0},
        {"8", GameObject::MoveLoop, "x", 0},
        {"3", GameObject::None, "0.25", 0.25f},
        {"9", GameObject::None, "3", 3},
        {"", GameObject::None, "1e1", 10},
        {"abc", GameObject::None, " 2 ", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actionType);
        StageWorld world;
        StageMap map = flatSection();
        map.enemy("main_enemy_walk_1.png", "", 64, 96, 16, 16,
                  {{"stringActionInfo", "1s0s10,10"},
                   {"ActionType", c.actionType},
                   {"ActionFirstDelayTime", c.delay},
                   {"ActionWait2DelayTime", c.delay},
                   {"ActionEndDelayTime", c.delay}});
        world.writeSection(1, 1, map);
        ASSERT_NE(world.createStage(1), nullptr);
        auto* enemy = dynamic_cast<GameEnemy*>(
            childrenNamed(world.section(1)->getChildByName("BatchNodeForEnemy"), "enemy").at(0));
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->getActionType(), c.mapped);
        EXPECT_FLOAT_EQ(enemy->getActionFirstDelayTime(), c.seconds);
        EXPECT_FLOAT_EQ(enemy->getActionWait2DelayTime(), c.seconds);
        EXPECT_FLOAT_EQ(enemy->getActionEndDelayTime(), c.seconds);
        EXPECT_EQ(enemy->getStringActionInfo(), "1s0s10,10");
    }
}

TEST(EnemyPlacement, AnimationFollowsTheFrameFamily) {
    // Where the list is long enough, it runs past the end of the cycle to show that it repeats.
    // The spiked ball takes eight steps, 1 2 3 3 2 1 1 1, and the ninth and tenth samples are the
    // start of its second round.
    const struct {
        const char* frame;
        float delay;
        std::vector<std::string> shown;
    } cases[] = {
        {"main_fire_1.png", 0.1f, {"main_fire_1.png", "main_fire_2.png", "main_fire_1.png"}},
        {"main_enemy_walk_1.png", 0.3f, {"main_enemy_walk_1.png", "main_enemy_walk_2.png"}},
        {"main_rock_1.png", 0.1f, {"main_rock_1.png", "main_rock_2.png", "main_rock_3.png", "main_rock_1.png"}},
        {"main_toge_ball_1.png",
         0.1f,
         {"main_toge_ball_1.png", "main_toge_ball_2.png", "main_toge_ball_3.png", "main_toge_ball_3.png",
          "main_toge_ball_2.png", "main_toge_ball_1.png", "main_toge_ball_1.png", "main_toge_ball_1.png",
          "main_toge_ball_1.png", "main_toge_ball_2.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        StageWorld world;
        StageMap map = flatSection();
        map.enemy(c.frame, "0", 64, 96, 16, 16);
        world.writeSection(1, 1, map);
        ASSERT_NE(world.createStage(1), nullptr);
        auto* enemy = dynamic_cast<GameEnemy*>(
            childrenNamed(world.section(1)->getChildByName("BatchNodeForEnemy"), "enemy").at(0));
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(shownFrames(world, enemy, c.delay, static_cast<int>(c.shown.size())), c.shown);
    }
}

TEST_F(EnemyPlacementTest, FireLineIsSizedByItsObjectAndNamedByItsLength) {
    // 72 ÷ 16 = 4.5: the frames of a line four widths long.
    // The map names the two-widths frame, but the length comes from the object.
    GameEnemy* enemy = place({"main_fireline_2_1.png", "32", 64, 96, 16, 72, {}});
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getPosition(), Vec2(72, 132));  // centred on its object
    EXPECT_EQ(shownFrames(world, enemy, 0.1f, 3),
              (std::vector<std::string>{"main_fireline_4_1.png", "main_fireline_4_2.png", "main_fireline_4_1.png"}));
}

// The length comes from height divided by width, here 72 by 0. The enemy is still created, but it
// runs no action at all.
TEST_F(EnemyPlacementTest, FireLineWithoutWidthGetsNoAnimation) {
    GameEnemy* enemy = place({"main_fireline_4_1.png", "32", 64, 96, 0, 72, {}});
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getNumberOfRunningActions(), 0u);
}

TEST_F(EnemyPlacementTest, OtherTypesAreSizedAsOneTile) {
    GameEnemy* enemy = place({"main_enemy_walk_1.png", "3", 64, 96, 100, 20, {}});
    ASSERT_NE(enemy, nullptr);
    // Centring on the whole object would give (64 + 50, 96 + 10) = (114, 106). Half a tile is
    // added instead, so the object's size has no effect.
    EXPECT_EQ(enemy->getPosition(), Vec2(72, 104));
}

TEST_F(EnemyPlacementTest, ObjectsWithoutAUsableFrameAreSkipped) {
    // Three objects are needed, so the map is built here and not by place(); the fixture's stage
    // and batch therefore stay null in this test.
    StageMap map = flatSection();
    map.enemy("", "0", 64, 96, 16, 16);
    map.enemy("missing_1.png", "0", 64, 96, 16, 16);
    map.enemy("main_rock_1.png", "0", 64, 96, 16, 16);
    world.writeSection(1, 1, map);
    ASSERT_NE(world.createStage(1), nullptr);
    EXPECT_EQ(childrenNamed(world.section(1)->getChildByName("BatchNodeForEnemy"), "enemy").size(), 1u);
}

TEST(EnemyPlacement, ScriptedEnemiesOfEverySectionStartWhenTheirSectionIsPlaced) {
    StageWorld world;
    StageMap map = flatSection();
    map.enemy("main_enemy_walk_1.png", "0", 64, 96, 16, 16, {{"stringActionInfo", "1s0s20,0"}, {"ActionType", "1"}});
    // This script stops after the two times and has no movement, so it cannot be parsed. The enemy
    // is still placed and merely stands still, and its neighbour's script is not affected.
    map.enemy("main_enemy_walk_1.png", "0", 64, 96, 16, 16, {{"stringActionInfo", "1s0s"}, {"ActionType", "1"}});
    world.writeSection(1, 1, map);
    world.writeSection(1, 2, map);
    ASSERT_NE(world.createStage(1), nullptr);
    const std::vector<engine::Node*> first =
        childrenNamed(world.section(1)->getChildByName("BatchNodeForEnemy"), "enemy");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0]->getActionByTag(GameObject::ACTION_TAG), nullptr);
    EXPECT_EQ(first[1]->getActionByTag(GameObject::ACTION_TAG), nullptr);  // its script did not parse
    // The second section waits until it is attached.
    const std::vector<engine::Node*> second =
        childrenNamed(world.section(2)->getChildByName("BatchNodeForEnemy"), "enemy");
    EXPECT_EQ(second.at(0)->getActionByTag(GameObject::ACTION_TAG), nullptr);
    world.step(30);
    // The script moves 20 pixels, 10 points, in one second, and 30 frames are half of that: 72 + 5
    // = 77. One frame is about 0.17 points, so the tolerance forgives roughly three frames of
    // difference in when the action starts.
    EXPECT_NEAR(first[0]->getPositionX(), 72 + 5, 0.5f);  // half its 10-point move after half a second
}

}  // namespace
