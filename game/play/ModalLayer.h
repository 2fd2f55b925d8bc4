// A full-screen layer that swallows every touch while it is on the running scene, so nothing
// under it reacts. Its own children (menus) sit in front of it and still take their touches.
#pragma once

#include <engine/Layer.h>

class ModalLayer : public engine::Layer {
public:
    // A new modal layer, or null when the engine's layer cannot be initialised.
    static ModalLayer* create();
    // The engine layer's initialisation.
    bool init() override;

    // Registers the swallowing touch listener (after the engine's own handling).
    void onEnter() override;
    // Removes that listener, then the engine's own handling.
    void onExit() override;
    // Claims every touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // Removes the layer from its parent, with clean-up.
    virtual void menuCloseCallBack(engine::Ref* sender);

protected:
    ModalLayer() = default;
};
