#include "play/ModalLayer.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>

ModalLayer* ModalLayer::create() {
    auto* layer = new ModalLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ModalLayer::init() { return engine::Layer::init(); }

void ModalLayer::onEnter() {
    engine::Layer::onEnter();
    if (touchListener_) return;  // entered again without leaving: keep the one registered
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    listener->retain();  // the layer's own reference, dropped on exit (or by ~Layer)
    touchListener_ = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void ModalLayer::onExit() {
    if (touchListener_) {
        if (touchListener_->isRegistered())
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    engine::Layer::onExit();
}

// Menus of the overlay are its children, so they are in front and take their touches first;
// anything else that reaches the overlay stops here.
bool ModalLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void ModalLayer::menuCloseCallBack(engine::Ref*) { removeFromParentAndCleanup(true); }
