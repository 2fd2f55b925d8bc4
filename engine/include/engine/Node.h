// The scene-graph node: transform, children, running state, actions, timers and drawing.
#pragma once

#include <engine/Ref.h>
#include <engine/Types.h>

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Action;
class Renderer;
class Scene;
class Touch;

// A node of the scene graph. Children are held (retained) by their parent and kept sorted by
// local z-order; equal z-orders keep insertion order. Positions are in the parent's space.
class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    // --- hierarchy ---------------------------------------------------------------------------
    virtual void addChild(Node* child);  // at the child's own z-order (0 unless set), keeping its tag and name
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // First matching direct child in child order, or null.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene this node is under, or null when it is not in a scene's tree.
    Scene* getScene() const;

    // With clean-up, the removed subtree's actions, timers and listeners are stopped for good;
    // without, they pause while the node is off the running scene and resume when re-attached.
    void removeFromParent();  // with clean-up
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void reorderChild(Node* child, int localZOrder);

    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);  // re-sorts the parent's children
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

    // --- geometry ----------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    // Anchor point in points (anchor × content size).
    Vec2 getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    // Scenes and layers ignore the anchor for positioning (see the transform below).
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setScale(float scale);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return scaleX_; }  // meaningful when x and y scales are equal
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    virtual void setRotation(float degreesClockwise);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // --- colour and opacity ------------------------------------------------------------------
    virtual void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& color) { color_ = color; }
    const Color3B& getColor() const { return color_; }
    // When enabled, children multiply their own opacity / colour by this node's displayed one.
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Own value combined with every cascading ancestor's.
    uint8_t getDisplayedOpacity() const;
    Color3B getDisplayedColor() const;

    // --- transforms --------------------------------------------------------------------------
    // T(position) · R · S · T(−A), or T(position + A) · R · S · T(−A) when the anchor is ignored.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;  // world = the root of this node's tree
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // Axis-aligned box, in the parent's space, of (0, 0, content size) under the node-to-parent transform.
    Rect getBoundingBox() const;

    // --- running state -----------------------------------------------------------------------
    // onEnter runs parent first, then children; it resumes this node's actions, timers and listeners.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    // onExit pauses them again (children first, then the node).
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Stops this node's actions, timers and listeners, and those of its descendants.
    virtual void cleanup();

    // --- actions -----------------------------------------------------------------------------
    // Starts the action on this node and returns it (null stays null).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling --------------------------------------------------------------------------
    // Per-frame update: calls update(dt) every frame, in the order updates were scheduled.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // A timer: every `interval` seconds (0 = every frame), `repeat` extra times after the first
    // (REPEAT_FOREVER for ever), starting after `delay`. Scheduling an existing key updates it.
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();  // timers and the per-frame update
    bool isScheduled(const std::string& key) const;

    // Pauses / resumes this node's actions, timers and event listeners (not its children's).
    void pause();
    void resume();

    // --- drawing -----------------------------------------------------------------------------
    // The in-order walk: children with negative z, then draw(), then the rest. Invisible nodes
    // and their subtrees are skipped. `parentToWorld` maps the parent's space to world space.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld);
    // Emits this node's own quads; `nodeToWorld` maps the node's space to world space.
    virtual void draw(Renderer& renderer, const AffineTransform& nodeToWorld);

    // `repeat` value of a timer that never ends.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

protected:
    Node();
    void sortChildrenIfNeeded() const;
    // Called when this node is attached to / detached from a parent.
    virtual void setParent(Node* parent) { parent_ = parent; }
    void detachChild(Node* child, size_t index, bool cleanup);

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchorPointForPosition_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    int tag_ = INVALID_TAG;
    std::string name_;
    void* userData_ = nullptr;
    bool running_ = false;
    bool transitionFinished_ = false;  // set by onEnterTransitionDidFinish, cleared on entering

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
};

}  // namespace engine
