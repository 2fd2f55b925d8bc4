// Layers: full-window nodes with optional touch and key reception, and solid-colour layers.
#pragma once

#include <engine/Events.h>
#include <engine/Node.h>

#include <vector>

namespace engine {

// Anchor (0.5, 0.5) ignored for positioning, content size = the window size.
class Layer : public Node {
public:
    enum class TouchMode { AllAtOnce, OneByOne };

    // An autoreleased layer, or null when it cannot be initialised.
    static Layer* create();
    bool init() override;
    ~Layer() override;

    // Registers (or removes) a touch listener bound to the handlers below, with scene-graph
    // priority on this layer. One-by-one listeners swallow when isSwallowsTouches() is true.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    // Registers (or removes) a keyboard listener bound to onKeyPressed / onKeyReleased.
    virtual void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyboardEnabled_; }

    // Handlers the layer's listeners call; they do nothing by default, and the default
    // onTouchBegan claims no touch (returns false).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onKeyPressed(KeyCode key, Event* event);
    virtual void onKeyReleased(KeyCode key, Event* event);

protected:
    bool touchEnabled_ = false;
    EventListener* touchListener_ = nullptr;  // registered listener (the dispatcher holds it)
    TouchMode touchMode_ = TouchMode::AllAtOnce;
    bool swallowsTouches_ = true;
    bool keyboardEnabled_ = false;
    EventListenerKeyboard* keyboardListener_ = nullptr;
};

// A layer filled with one colour (alpha from the colour); content size defaults to the window.
class LayerColor : public Layer {
public:
    // An autoreleased colour layer (window-sized, or of the given size), or null when it cannot
    // be initialised.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;
};

}  // namespace engine
