#include <engine/Action.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Events.h>
#include <engine/Node.h>
#include <engine/Scene.h>
#include <engine/Scheduler.h>

#include <algorithm>
#include <cassert>

#include "scene/DirectorAccess.h"

namespace engine {

namespace {

// Shared by every parent: a child added later has a larger number, which keeps equal z-orders
// in the order of arrival.
unsigned nextOrderOfArrival = 1;

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }
EventDispatcher* eventDispatcher() { return Director::getInstance()->getEventDispatcher(); }

// Hooks may add or remove siblings; walking a retained copy keeps every visited node alive.
std::vector<RefPtr<Node>> snapshotOf(const std::vector<Node*>& children) {
    return std::vector<RefPtr<Node>>(children.begin(), children.end());
}

}  // namespace

Node::Node() = default;

Node* Node::create() {
    Node* node = new Node();  // the constructor is protected, so not createAutoreleased
    if (node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool Node::init() { return true; }

Node::~Node() {
    for (Node* child : children_) {
        child->setParent(nullptr);
        child->release();
    }
    children_.clear();
    // The scheduler and the dispatcher hold this node by plain pointer; forget it there. The
    // action manager retains its targets, so a node being destroyed has no actions left.
    if (Director* director = existingDirector()) {
        director->getScheduler()->unscheduleAllForTarget(this);
        director->getEventDispatcher()->removeEventListenersForTarget(this, false);
    }
}

// --- hierarchy -------------------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    assert(child && "addChild with a null child");
    assert(child != this && "a node cannot be its own child");
    assert(!child->parent_ && "child already has a parent");
    if (!child || child == this || child->parent_) return;

    child->retain();
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    // Children stay sorted by (z-order, arrival); the newcomer arrived last, so it goes after
    // every child whose z-order is not greater than its own.
    const auto position = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                           [](int z, const Node* other) { return z < other->localZOrder_; });
    children_.insert(position, child);
    child->setParent(this);

    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZOrder);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    detachChild(child, static_cast<size_t>(found - children_.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeChildByName(const std::string& name, bool cleanup) { removeChild(getChildByName(name), cleanup); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children added by the hooks below belong to the new list and stay.
    std::vector<Node*> removed;
    removed.swap(children_);
    for (Node* child : removed) {
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
        child->release();
    }
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    assert(index < children_.size() && children_[index] == child);
    // The hooks may remove this child (or others) again; keep it alive and look it up afresh.
    RefPtr<Node> keep(child);
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    if (child->parent_ != this) return;  // already detached from inside a hook
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    children_.erase(found);
    child->setParent(nullptr);
    child->release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    assert(child && child->parent_ == this && "reorderChild of a node that is not a child");
    if (!child || child->parent_ != this) return;
    const auto found = std::find(children_.begin(), children_.end(), child);
    if (found == children_.end()) return;
    children_.erase(found);
    // A reordered child counts as arriving now, behind any equal z-orders.
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival++;
    const auto position = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                                           [](int z, const Node* other) { return z < other->localZOrder_; });
    children_.insert(position, child);
}

void Node::sortChildrenIfNeeded() const {
    // Children are kept in order on every insertion; this only repairs a list marked dirty.
    if (!childrenDirty_) return;
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->localZOrder_ != r->localZOrder_ ? l->localZOrder_ < r->localZOrder_
                                                  : l->orderOfArrival_ < r->orderOfArrival_;
    });
    childrenDirty_ = false;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

// --- geometry --------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) { position_ = position; }
void Node::setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }
Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}
void Node::setContentSize(const Size& size) { contentSize_ = size; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorPointForPosition_ = ignore; }
void Node::setScale(float scale) { scaleX_ = scaleY_ = scale; }
void Node::setScaleX(float scaleX) { scaleX_ = scaleX; }
void Node::setScaleY(float scaleY) { scaleY_ = scaleY; }
void Node::setRotation(float degreesClockwise) { rotation_ = degreesClockwise; }

uint8_t Node::getDisplayedOpacity() const {
    // Integer products keep full opacity exact (x * 255 / 255 == x).
    unsigned opacity = opacity_;
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_) {
        opacity = opacity * p->opacity_ / 255u;
    }
    return static_cast<uint8_t>(opacity);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255u;
        g = g * p->color_.g / 255u;
        b = b * p->color_.b / 255u;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// --- transforms ------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    AffineTransform t;  // R · S
    if (rotation_ != 0.0f) {
        const AffineTransform r = AffineTransform::rotationDegrees(rotation_);
        t.a = r.a * scaleX_;
        t.b = r.b * scaleX_;
        t.c = r.c * scaleY_;
        t.d = r.d * scaleY_;
    } else {
        t.a = scaleX_;
        t.d = scaleY_;
    }
    // T(origin) · (R · S) · T(−A): the translation part is origin − (R · S)·A.
    const Vec2 origin = ignoreAnchorPointForPosition_ ? position_ + anchor : position_;
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    assert(touch);
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::getBoundingBox() const {
    return transformRect(Rect(0, 0, contentSize_.width, contentSize_.height), getNodeToParentTransform());
}

// --- running state ---------------------------------------------------------------------------

void Node::onEnter() {
    transitionFinished_ = false;
    // Marked running before the children so that a child added by a child's hook enters once,
    // through addChild, and is not in the snapshot below.
    running_ = true;
    resume();
    for (const RefPtr<Node>& child : snapshotOf(children_)) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    for (const RefPtr<Node>& child : snapshotOf(children_)) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    for (const RefPtr<Node>& child : snapshotOf(children_)) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    // Not running from here on, so children added by the hooks below do not enter.
    running_ = false;
    for (const RefPtr<Node>& child : snapshotOf(children_)) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
    pause();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    eventDispatcher()->removeEventListenersForTarget(this, false);
    for (const RefPtr<Node>& child : snapshotOf(children_)) {
        if (child->parent_ == this) child->cleanup();
    }
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // A node paused on its own (pause()) stays paused for actions started later, as its timers do.
    actionManager()->addAction(action, this, !running_ || scheduler()->isTargetPaused(this));
    return action;
}

void Node::stopAllActions() { actionManager()->removeAllActionsFromTarget(this); }

void Node::stopAction(Action* action) {
    if (action) actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) { actionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const { return actionManager()->getActionByTag(tag, this); }

size_t Node::getNumberOfRunningActions() const { return actionManager()->getNumberOfRunningActionsInTarget(this); }

// --- scheduling ------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    scheduler()->scheduleUpdate(
        this, [this](float dt) { update(dt); }, !running_);
}

void Node::unscheduleUpdate() { scheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    scheduler()->schedule(callback, this, interval, repeat, delay, !running_, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, REPEAT_FOREVER, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { scheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const { return scheduler()->isScheduled(key, this); }

void Node::pause() {
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    eventDispatcher()->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
    eventDispatcher()->resumeEventListenersForTarget(this, false);
}

// --- drawing ---------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!visible_) return;
    const AffineTransform nodeToWorld = parentToWorld * getNodeToParentTransform();
    // Indexed walk: drawing must not change the tree, but a bad draw() that does cannot make
    // this loop read past the end.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, nodeToWorld);
    }
    draw(renderer, nodeToWorld);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, nodeToWorld);
    }
}

void Node::draw(Renderer&, const AffineTransform&) {}

}  // namespace engine
