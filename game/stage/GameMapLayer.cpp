// Creation of the stage layer, its engine hooks and its listeners.
#include "stage/GameMapLayer.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>

#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "ui/CourseView.h"

GameMapLayer* GameMapLayer::create(int stage) { return create(stage, CourseView::referenceWindow()); }

GameMapLayer* GameMapLayer::create(int stage, const engine::Size& courseWindow) {
    GameMapLayer* layer = new GameMapLayer();
    layer->courseWindow = courseWindow;
    if (layer->init(stage)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GameMapLayer::~GameMapLayer() {
    // Sections that are not attached still carry running actions (enemy animations, a pending
    // retirement whose callback points back here); stop them so nothing outlives the stage.
    for (const engine::RefPtr<engine::TMXTiledMap>& section : tiledMaps) section->cleanup();
}

bool GameMapLayer::init(int stage) {
    if (!engine::Layer::init()) return false;
    stageNumber = stage;
    engine::Director* director = engine::Director::getInstance();
    // The course window stands in for the visible area everywhere below, the layer's size (the
    // centre of the start point's conversion) included.
    if (courseWindow.width <= 0.0f || courseWindow.height <= 0.0f) courseWindow = CourseView::referenceWindow();
    setContentSize(courseWindow);
    const float contentScale = director->getContentScaleFactor();

    for (int section = 1; section <= TILEDMAP_COUNT; ++section) {
        engine::TMXTiledMap* map = createTiledMap(getStageNumber(), section);
        if (!map) continue;
        if (tiledMaps.empty()) {
            // 24 tile rows of the first section fill the window's height.
            const float tileHeight = map->getTileSize().height / contentScale;
            if (tileHeight > 0.0f) setScale(courseWindow.height / (tileHeight * TILEDMAP_VISIBLE_HEIGHT));
        }
        tiledMaps.emplace_back(map);
    }
    // A stage without any section has nothing to play; it stays an empty layer.
    if (tiledMaps.empty()) return true;

    engine::TMXTiledMap* first = tiledMaps.front().get();
    const float rowHeight = firstTileHeight();
    first->setPosition(0.0f, -TILEDMAP_OFFSET_Y * rowHeight);
    addChild(first, 1, 1);
    stagePre = 1;
    // The first section's enemies start at creation, as every later section's do when attached.
    startSectionEnemies(first);

    if (GamePlayer* player = GamePlayer::create()) {
        player->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Converted with the transforms as they stand now (no parent yet), and used unchanged as
        // the player's position inside the layer.
        const engine::Vec2 position = first->convertToWorldSpace(getPlayerPositionFromTiledMap(first));
        player->setPosition(position);
        player->setName("player");
        addChild(player, ZPlayer);
        startPos = position;
    }

    computeGoalPosition();
    addBestScoreMarker();

    engine::EventDispatcher* dispatcher = director->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::GAME_START, [this](engine::EventCustom*) { onGameStart(); }),
        this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(GameEvents::JUMP_JUDGE, [this](engine::EventCustom*) { onJumpJudge(); }),
        this);
    return true;
}

void GameMapLayer::onEnter() { engine::Layer::onEnter(); }

void GameMapLayer::onEnterTransitionDidFinish() { engine::Layer::onEnterTransitionDidFinish(); }

void GameMapLayer::onExit() { engine::Layer::onExit(); }

void GameMapLayer::onExitTransitionDidStart() {
    engine::Layer::onExitTransitionDidStart();
    unscheduleAllCallbacks();
}

engine::AffineTransform GameMapLayer::getViewTransform() const { return CourseView::transformFor(courseWindow); }

void GameMapLayer::visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) {
    const engine::AffineTransform view = getViewTransform();
    const engine::AffineTransform identity = engine::AffineTransform::identity();
    const bool same = view.a == identity.a && view.b == identity.b && view.c == identity.c && view.d == identity.d &&
                      view.tx == identity.tx && view.ty == identity.ty;
    engine::Layer::visit(renderer, same ? parentToWorld : parentToWorld * view);
}

float GameMapLayer::firstTileHeight() const {
    if (tiledMaps.empty()) return 0.0f;
    return tiledMaps.front()->getTileSize().height / engine::Director::getInstance()->getContentScaleFactor();
}

engine::TMXTiledMap* GameMapLayer::getTiledMapAt(int listPosition) const {
    if (listPosition < 1 || listPosition > static_cast<int>(tiledMaps.size())) return nullptr;
    return tiledMaps[static_cast<size_t>(listPosition - 1)].get();
}

engine::TMXTiledMap* GameMapLayer::sectionWithTag(int tag) const {
    return dynamic_cast<engine::TMXTiledMap*>(getChildByTag(tag));
}
