#include "play/InputLayer.h"

#include <engine/Director.h>

#include <algorithm>

#include "play/GameScene.h"
#include "play/TouchDelegate.h"
#include "play/TouchPoint.h"

namespace {

// The layer whose constructor last emptied the shared touch state: it owns what is in there and
// empties it again when it goes, so no marker outlives the layers (or the engine) it belongs to.
const InputLayer* sharedTouchOwner = nullptr;

}  // namespace

const engine::Color3B InputLayer::touchColors[TOUCH_COLOR_COUNT] = {
    {255, 255, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 0, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
    {0, 0, 0},     {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0},     {0, 0, 0}, {0, 0, 0},
};

engine::Color3B InputLayer::touchColorForId(int id) {
    if (id < 0 || id >= TOUCH_COLOR_COUNT) return engine::Color3B::BLACK;
    return touchColors[id];
}

std::map<int, engine::RefPtr<TouchPoint>>& InputLayer::touchPoints() {
    static std::map<int, engine::RefPtr<TouchPoint>> points;
    return points;
}

std::list<int>& InputLayer::touchIds() {
    static std::list<int> ids;
    return ids;
}

void InputLayer::clearSharedTouches() {
    touchPoints().clear();
    touchIds().clear();
}

InputLayer* InputLayer::create() {
    auto* layer = new InputLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

InputLayer::InputLayer() {
    clearSharedTouches();
    sharedTouchOwner = this;
}

InputLayer::~InputLayer() {
    if (sharedTouchOwner == this) {
        clearSharedTouches();
        sharedTouchOwner = nullptr;
    }
}

bool InputLayer::init() {
    if (!engine::Layer::init()) return false;
    setTouchMode(TouchMode::OneByOne);
    setTouchEnabled(true);
    isStartRequested = false;
    touchStatus = None;
    lastMovePos = engine::Vec2();
    touchDelegate = nullptr;
    return true;
}

void InputLayer::setTouchEnabled(bool enabled) {
    // No release reaches a listener that is gone (pausing removes it while a finger is down).
    if (!enabled) endHeldTouches();
    // The engine layer registers the listener of the current mode (one-by-one ones swallow as the
    // layer's swallow flag says) with scene-graph priority, or removes it.
    engine::Layer::setTouchEnabled(enabled);
}

void InputLayer::setTouchStatus(const engine::Vec2& location, bool touching) {
    TouchStatus status = None;
    if (touching) {
        const float half = engine::Director::getInstance()->getWinSize().width * 0.5f;
        status = location.x > half ? Right : Left;
    }
    if (touchDelegate) touchDelegate->setTouchStatus(status);
    if (status != touchStatus) {
        touchStatus = status;
        if (touchDelegate) touchDelegate->changeTouchStatus(status);
    }
}

void InputLayer::setTouchMoved(const engine::Vec2& location) {
    // lastMovePos is never reset, so a new touch's first move is measured from the previous
    // touch's last one; only the very first move of all reports no movement.
    const engine::Vec2 delta = lastMovePos == engine::Vec2() ? engine::Vec2() : location - lastMovePos;
    lastMovePos = location;
    if (touchDelegate) touchDelegate->changeTouchMoved(delta);
}

bool InputLayer::isInGame() const {
    if (!isStartRequested) return false;
    const GameScene* scene = GameScene::sharedGameScene();
    return scene && scene->getIsGameStart() && !scene->getIsGameOver();
}

bool InputLayer::requestStart() {
    GameScene* scene = GameScene::sharedGameScene();
    if (!scene) return false;
    isStartRequested = true;
    scene->gameStart();
    return true;
}

void InputLayer::endHeldTouches() {
    if (heldTouchIds.empty()) return;
    heldTouchIds.clear();
    if (isInGame()) reportEnded(heldTouchLocation);
}

void InputLayer::reportEnded(const engine::Vec2& location) {
    if (touchDelegate) {
        touchDelegate->touchEnded(location);
        touchDelegate->setTouchStatus(None);
    }
    if (touchStatus != None) {
        touchStatus = None;
        if (touchDelegate) touchDelegate->changeTouchStatus(None);
    }
}

// --- one by one ------------------------------------------------------------------------------

bool InputLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (isInGame()) {
        const engine::Vec2 location = touch->getLocation();
        heldTouchIds.insert(touch->getId());
        heldTouchLocation = location;
        if (touchDelegate) touchDelegate->touchBegan(location);
        setTouchStatus(location, true);
    }
    // Claimed in every case, so the touch's moves and end come here (before the run, its end
    // starts the run).
    return true;
}

void InputLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!isInGame()) return;
    const engine::Vec2 location = touch->getLocation();
    if (heldTouchIds.count(touch->getId())) heldTouchLocation = location;
    if (touchDelegate) touchDelegate->touchMoved(location);
    setTouchStatus(location, true);
    setTouchMoved(location);
}

void InputLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (isStartRequested) {
        heldTouchIds.erase(touch->getId());
        if (isInGame()) reportEnded(touch->getLocation());
        return;
    }
    requestStart();
}

void InputLayer::onTouchCancelled(engine::Touch* touch, engine::Event*) {
    // Only a touch the receiver heard begin is ended; a cancelled first touch starts nothing.
    if (heldTouchIds.erase(touch->getId()) == 0) return;
    if (isInGame()) reportEnded(touch->getLocation());
}

// --- all at once -----------------------------------------------------------------------------

void InputLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    const bool inGame = isInGame();
    if (inGame && touchDelegate) touchDelegate->touchesBegan(touches, event);
    auto& points = touchPoints();
    auto& ids = touchIds();
    for (engine::Touch* touch : touches) {
        TouchPoint* point = TouchPoint::create();
        if (!point) continue;
        const int id = touch->getId();
        point->setContentSize(getContentSize());
        point->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        point->setTouchPos(touch->getLocation());
        point->setTouchColor(touchColorForId(id));
        // A marker left over under the same id goes before its successor takes the id.
        if (auto old = points.find(id); old != points.end()) old->second->removeFromParentAndCleanup(true);
        addChild(point, 1);
        points[id] = point;
        ids.push_back(id);
    }
    if (!inGame || ids.empty()) return;
    const auto newest = points.find(ids.back());
    if (newest == points.end()) return;
    const engine::Vec2 location = newest->second->getTouchPos();
    if (touchDelegate) touchDelegate->touchBegan(location);
    setTouchStatus(location, true);
}

void InputLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    const bool inGame = isInGame();
    if (inGame && touchDelegate) touchDelegate->touchesMoved(touches, event);
    auto& points = touchPoints();
    for (engine::Touch* touch : touches) {
        if (auto found = points.find(touch->getId()); found != points.end())
            found->second->setTouchPos(touch->getLocation());
    }
    const auto& ids = touchIds();
    if (!inGame || ids.empty()) return;
    const auto newest = points.find(ids.back());
    if (newest == points.end()) return;
    const engine::Vec2 location = newest->second->getTouchPos();
    if (touchDelegate) touchDelegate->touchMoved(location);
    setTouchStatus(location, true);
    setTouchMoved(location);
}

void InputLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    const bool startWasRequested = isStartRequested;
    const bool inGame = isInGame();
    if (inGame && touchDelegate) touchDelegate->touchesEnded(touches, event);
    auto& points = touchPoints();
    auto& ids = touchIds();
    const bool hadNewest = !ids.empty();
    const int newestId = hadNewest ? ids.back() : 0;
    engine::Vec2 endPosition;
    for (engine::Touch* touch : touches) {
        const int id = touch->getId();
        const auto found = points.find(id);
        if (found == points.end()) continue;
        if (hadNewest && id == newestId) endPosition = found->second->getTouchPos();
        found->second->removeFromParentAndCleanup(true);
        points.erase(found);
        if (auto listed = std::find(ids.begin(), ids.end(), id); listed != ids.end()) ids.erase(listed);
    }
    if (points.empty()) ids.clear();

    if (!startWasRequested) {
        requestStart();
        return;
    }
    if (!inGame) return;
    if (!ids.empty()) {
        // Another finger is still down: it becomes the single touch, as if it had just begun.
        const auto next = points.find(ids.back());
        if (next != points.end()) {
            const engine::Vec2 location = next->second->getTouchPos();
            if (touchDelegate) touchDelegate->touchBegan(location);
            setTouchStatus(location, true);
            return;
        }
    }
    reportEnded(endPosition);
}

void InputLayer::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}
