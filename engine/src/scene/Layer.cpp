/*
 * Provides a window-sized node that can receive touches and keys, and a coloured variant that
 * draws itself as one quad. Enabling input creates a listener whose lambdas forward to the virtual
 * handlers, registers it on the layer's node and keeps a reference; disabling undoes this. The
 * listener fields are null while the matching input is off, and the setters rely on that.
 */
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Layer.h>
#include <engine/Renderer.h>

namespace engine {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Read once, so a later change of window size does not resize the layer by itself.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    // The dispatcher drops the listeners with the node (~Node); these are our own references.
    if (touchListener_) touchListener_->release();
    if (keyboardListener_) keyboardListener_->release();
}

void Layer::setTouchEnabled(bool enabled) {
    // Keeps a repeated call from building a second listener, and is also why a change of mode has
    // to switch off before switching on.
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (touchListener_) {
        // Clean-up may already have unregistered it.
        if (touchListener_->isRegistered()) dispatcher->removeEventListener(touchListener_);
        // Gives up the layer's own reference; the dispatcher's is separate and goes with the
        // registration.
        touchListener_->release();
        touchListener_ = nullptr;
    }
    if (!enabled) return;

    if (touchMode_ == TouchMode::OneByOne) {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallowsTouches_);
        // The lambda holds a plain pointer to the layer and calls the virtual method, so an
        // override in a subclass is reached. It does not retain the layer, which would otherwise
        // keep itself alive through its own listener.
        listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        touchListener_ = listener;
    } else {
        EventListenerTouchAllAtOnce* listener = EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        touchListener_ = listener;
    }
    // The listener is autoreleased at creation. This reference keeps the field valid even after
    // clean-up has unregistered the listener and the dispatcher has let go of it.
    touchListener_->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Layer::setTouchMode(TouchMode mode) {
    if (mode == touchMode_) return;
    touchMode_ = mode;
    if (touchEnabled_) {  // re-register in the new mode
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    swallowsTouches_ = swallows;
    // An all-at-once listener has no swallow setting, so the cast needs the kind test. The stored
    // value is applied when a one-by-one listener is next created.
    if (touchListener_ && touchListener_->getKind() == EventListener::Kind::TouchOneByOne) {
        static_cast<EventListenerTouchOneByOne*>(touchListener_)->setSwallowTouches(swallows);
    }
}

// Follows the same steps as setTouchEnabled, with its own flag and listener, so touches and keys
// can be switched independently.
void Layer::setKeyboardEnabled(bool enabled) {
    if (enabled == keyboardEnabled_) return;
    keyboardEnabled_ = enabled;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (keyboardListener_) {
        if (keyboardListener_->isRegistered()) dispatcher->removeEventListener(keyboardListener_);
        keyboardListener_->release();
        keyboardListener_ = nullptr;
    }
    if (!enabled) return;
    keyboardListener_ = EventListenerKeyboard::create();
    keyboardListener_->onKeyPressed = [this](KeyCode key, Event* e) { onKeyPressed(key, e); };
    keyboardListener_->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    keyboardListener_->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
}

// The layer's own handlers do nothing; subclasses override the ones they need. A layer that
// does not override onTouchBegan claims no touch.
bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onKeyPressed(KeyCode, Event*) {}
void Layer::onKeyReleased(KeyCode, Event*) {}

// --- LayerColor ------------------------------------------------------------------------------

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new LayerColor();
    if (layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    // Not yet autoreleased at this point, so a failed layer is deleted directly.
    delete layer;
    return nullptr;
}

bool LayerColor::init() {
    const Size win = Director::getInstance()->getWinSize();
    // Without arguments the layer is fully transparent black, and draw() emits nothing until its
    // opacity is raised.
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    // Has to follow Layer::init(), which sets the window size and would overwrite these
    // dimensions.
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    const uint8_t opacity = getDisplayedOpacity();
    if (opacity == 0) return;
    // Uses the displayed values and not the ones given at creation, so later colour and opacity
    // changes show in the next draw.
    const Color4B color(getDisplayedColor(), opacity);
    const float w = contentSize_.width;
    const float h = contentSize_.height;
    Quad quad;
    // Corners are taken in the layer's own space with the origin at the bottom left, then
    // transformed to world space. A 100 by 50 layer uses (0,0), (100,0), (0,50) and (100,50); the
    // last value of each corner is 1 at the bottom and 0 at the top.
    quad.bl = {nodeToWorld.apply(Vec2(0, 0)), color, 0.0f, 1.0f};
    quad.br = {nodeToWorld.apply(Vec2(w, 0)), color, 1.0f, 1.0f};
    quad.tl = {nodeToWorld.apply(Vec2(0, h)), color, 0.0f, 0.0f};
    quad.tr = {nodeToWorld.apply(Vec2(w, h)), color, 1.0f, 0.0f};
    renderer.drawQuad(nullptr, quad, BlendMode::Normal);
}

}  // namespace engine
