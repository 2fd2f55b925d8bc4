// The receiver of the input layer's touch reports. The three location reports must be answered;
// the others do nothing unless overridden.
#pragma once

#include "play/InputLayer.h"

#include <engine/Events.h>
#include <engine/Types.h>

#include <vector>

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // The status of every touch report (None, Left or Right half of the window).
    virtual void setTouchStatus(InputLayer::TouchStatus status) {}
    // The status when it differs from the one reported before.
    virtual void changeTouchStatus(InputLayer::TouchStatus status) {}
    // How far the touch moved since the last move report ((0, 0) for the very first).
    virtual void changeTouchMoved(const engine::Vec2& delta) {}
    virtual void touchBegan(const engine::Vec2& location) = 0;
    virtual void touchMoved(const engine::Vec2& location) = 0;
    virtual void touchEnded(const engine::Vec2& location) = 0;
    // The raw touches of the all-at-once mode.
    virtual void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    virtual void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    virtual void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    virtual void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
};
