// The stage: the layer that holds the course of one stage, the player and everything the player
// can touch.
//
// A stage is built from up to TILEDMAP_COUNT sections, the tiled maps "map<stage>_<n>.tmx", laid
// end to end. Once "gameStart" arrives the layer scrolls left under the player every frame,
// attaches the next section before it comes into view, retires sections that have scrolled away,
// prunes what lies far behind, runs the collision pass and reports the progress with "score".
// The run ends with "gameEnd" (cleared after running out past the goal, lost on contact or when
// the player leaves the view).
//
// The work is split by concern:
//   GameMapLayer.cpp           creation, members, engine hooks
//   GameMapLayerLoading.cpp    sections, background pictures, ground and deadly rectangles, start and goal
//   GameMapLayerObjects.cpp    enemies, items, trigger lines and the goal sprite of a section
//   GameMapLayerScroll.cpp     the per-frame step, scrolling, chaining, pruning, progress, end of the run
//   GameMapLayerCollision.cpp  the collision pass, pick-ups and their smoke, the landing test
//
// Coordinates: stage-layer space is the space of this layer's children; section space that of a
// section's children. Sections are never scaled, so both use the same units. "World" in the
// stage's code is course space, the space of this layer's parent: the stage measures its view
// there, against its course window, whatever the screen (see ui/CourseView.h); the window is
// mapped onto the screen only when the layer is drawn.
#pragma once

#include <engine/Layer.h>
#include <engine/Ref.h>
#include <engine/Sprite.h>
#include <engine/TMXTiledMap.h>
#include <engine/Types.h>
#include <engine/Value.h>

#include <cstdint>
#include <vector>

class GameEnemy;
class GamePlayer;

class GameMapLayer : public engine::Layer {
public:
    static constexpr int TILEDMAP_COUNT = 10;
    static constexpr float SCROLL_SPEED = 200.0f;
    static constexpr int TILEDMAP_VISIBLE_HEIGHT = 24;
    static constexpr int TILEDMAP_OFFSET_Y = 5;

    enum ZOrder : int {
        ZBackgroundFar = -10000,
        ZBackground = -9999,
        ZEnemy = 10001,
        ZItem = 10002,
        ZItemLine = 10003,
        ZGoal = 10004,
        ZCollision = 10005,
        ZNg = 10006,
        ZBestLine = 10007,
        ZPlayer = 20000,
        ZEffect = 20001,
    };

    enum HitTest : int32_t {
        NoHit = 0,
        FallBelow = 1,
        Dead = 2,
        HeadBump = 3,
        Land = 4,
        Wall = 5,
        KickLineOn = 6,
        KickLineOff = 7,
        JetLineOn = 8,
        JetLineOff = 9,
        DoubleJumpItem = 10,
    };

    // A new stage for that stage number, or null when the layer cannot be initialised. It runs
    // against the reference course window, or against `courseWindow` (design points).
    static GameMapLayer* create(int stage);
    static GameMapLayer* create(int stage, const engine::Size& courseWindow);
    ~GameMapLayer() override;
    // A digest of the stage's section files as they are found now: it changes with any edit of
    // its maps, so a recorded run can tell whether it was played on this course.
    static uint32_t courseDigest(int stage);

    using engine::Layer::init;
    // Builds the stage: loads the sections, lays out the first one, creates the player, finds the
    // start and goal points, places the best-score marker and registers the "gameStart" and
    // "jumpJudge" listeners. False only when the engine's layer cannot be initialised.
    virtual bool init(int stage);

    virtual int getStageNumber() const { return stageNumber; }
    virtual int getStageOld() const { return stageOld; }
    virtual int getStagePre() const { return stagePre; }
    virtual int getStageCurrent() const { return stageCurrent; }
    virtual bool getFlagStageScroll() const { return flagStageScroll; }
    virtual bool getFlagWaitScroll() const { return flagWaitScroll; }
    virtual bool getFlagGoal() const { return flagGoal; }
    virtual bool getFlagBest() const { return flagBest; }
    virtual bool getFlagGameOver() const { return flagGameOver; }
    virtual float getScrollSpeed() const { return scrollSpeed; }
    virtual engine::Vec2 getStartPos() const { return startPos; }
    virtual engine::Vec2 getGoalPos() const { return goalPos; }
    // The course window the stage runs against (also the layer's content size), and the
    // transform that shows it on the screen.
    const engine::Size& getCourseWindow() const { return courseWindow; }
    engine::AffineTransform getViewTransform() const;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Stops every callback of the layer, the per-frame step included.
    void onExitTransitionDidStart() override;
    // Draws the layer through the view transform.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override;

    // --- map loading (GameMapLayerLoading.cpp) -------------------------------------------------
    // Loads "map<stage>_<section>.tmx" and fills it with its objects; null when it cannot be loaded.
    engine::TMXTiledMap* createTiledMap(int stage, int section);
    // Places the section's background pictures.
    void initTiledMapObjectBackGround(engine::TMXTiledMap* map);
    // Adds one invisible rectangle node named `groupName` per object of that group.
    void initTiledMapObjectCollisionArea(engine::TMXTiledMap* map, const char* groupName, ZOrder z,
                                         const engine::Color4B& color);
    void initTiledMapObjectCollision(engine::TMXTiledMap* map);
    void initTiledMapObjectNG(engine::TMXTiledMap* map);
    // The ("x", "y") of the first object of `group` whose "type" is `type`, plus half a tile each
    // way if `centre`; (0, 0) when there is none.
    engine::Vec2 getTypePositionFromTiledMap(engine::TMXTiledMap* map, const char* group, const char* type,
                                             bool centre) const;
    engine::Vec2 getPlayerPositionFromTiledMap(engine::TMXTiledMap* map) const;
    engine::Vec2 getGoalPositionFromTiledMap(engine::TMXTiledMap* map) const;
    // The child named "player", or null.
    GamePlayer* getPlayer() const;
    // The goal sprite ("god") of the last loaded section, or null.
    engine::Sprite* getGod() const;
    // Debugging aid: a solid rectangle over the player's bounding box, one z-order above it.
    void debugShowPlayerArea(GamePlayer* player, const engine::Color4B& color);

    // --- object placement (GameMapLayerObjects.cpp) --------------------------------------------
    // Adds the section's enemy batch node and its enemies with their frame animations.
    void initTiledMapObjectEnemy(engine::TMXTiledMap* map);
    // Adds the section's goal sprite, items and trigger lines.
    void initTiledMapObjectTriger(engine::TMXTiledMap* map);
    // Adds an item sprite; false (nothing added) without a map or when the frame is missing.
    bool initTiledeMapAddObjectItem(engine::TMXTiledMap* map, const char* name, const char* frameName,
                                    const engine::Vec2& position, const engine::Vec2& anchor, float scale);
    // Adds an invisible trigger-line rectangle covering the object; false (nothing added) without a map.
    bool initTiledeMapAddObjectItemLine(engine::TMXTiledMap* map, const char* name, const engine::ValueMap& object);

    // --- scrolling and progress (GameMapLayerScroll.cpp) ---------------------------------------
    // The per-frame step: scroll, collide, report the progress.
    void update(float dt) override;
    // Scrolling, sections, the best-score marker, the clear and fall-out tests.
    void updateForStageScroll(float dt);
    // Ends the run: stops the per-frame step, kills the player unless cleared, sends "gameEnd".
    void gameEnd(bool clear);

    // --- collision (GameMapLayerCollision.cpp) -------------------------------------------------
    // The collision pass; dt is not used.
    void updateForCollision(float dt);
    // Dead when an enemy's hit box overlaps the player's inner box, else NoHit.
    HitTest collisionWithEnemy(GamePlayer* player);
    // Ground, deadly rectangles, items and trigger lines; moves the player out of the ground.
    HitTest collision(GamePlayer* player);
    // Land when ground lies within the player's foot box (and it is not rising), else NoHit.
    HitTest landingTest(GamePlayer* player);
    // Starts the pick-up smoke; true if it was started.
    bool addSmoke(HitTest hit);

    // The section at a 1-based list position, or null when there is none.
    engine::TMXTiledMap* getTiledMapAt(int listPosition) const;
    int getTiledMapCount() const { return static_cast<int>(tiledMaps.size()); }

protected:
    GameMapLayer() = default;

private:
    // Tile height of the first section in points (the row height of the visible area).
    float firstTileHeight() const;
    void computeGoalPosition();
    void addBestScoreMarker();
    void startSectionEnemies(engine::TMXTiledMap* section);
    void addEnemyAnimation(GameEnemy* enemy, const std::string& frameName, const engine::Rect& area);
    void onGameStart();
    void onJumpJudge();
    // Sections at the slots stagePre and stageCurrent that are on the layer and overlap `box`
    // (in stage-layer space), in that order.
    std::vector<engine::TMXTiledMap*> sectionsInPlay(const engine::Rect& box) const;
    HitTest takeItem(engine::TMXTiledMap* section, engine::Node* item, const std::string& name, GamePlayer* player);
    engine::TMXTiledMap* sectionWithTag(int tag) const;
    // A section's tile layers carry their map layer's name; only the nodes made from its
    // objects take part in play, whatever a tile layer is called.
    static bool isTileLayer(const engine::Node* child);
    // The section's first child of that name that is not a tile layer, or null.
    static engine::Node* sectionObjectNamed(const engine::Node* section, const std::string& name);
    // Attaches the next section behind `pre` when it is about to come into view, or retires `pre`
    // once it has left the view (W: the course window's width).
    void chainSections(engine::TMXTiledMap* pre, float W);
    // Removes what lies far left of the view from the sections on the layer.
    void pruneSections(float W);
    float enemyPruningFactor() const;
    // Sends this frame's progress with "score" (from the goal on, nothing more).
    void reportProgress();

    engine::Size courseWindow;
    int stageNumber = 1;
    int stageOld = -1;
    int stagePre = -1;
    int stageCurrent = -1;
    std::vector<engine::RefPtr<engine::TMXTiledMap>> tiledMaps;
    bool flagStageScroll = true;
    bool flagWaitScroll = false;
    bool flagGoal = false;
    bool flagBest = false;
    bool flagGameOver = false;
    float scrollSpeed = SCROLL_SPEED;
    // The player's feet (stage-layer y) as the last collision pass left them.
    float lastPlayerBottom = 0.0f;
    bool hasLastPlayerBottom = false;
    bool runEnded = false;  // "gameEnd" has been sent
    engine::Vec2 startPos;
    engine::Vec2 goalPos;
};
