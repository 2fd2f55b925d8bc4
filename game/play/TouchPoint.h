// A marker of one touch that is down in the input layer's all-at-once mode: where it is and the
// colour that belongs to its id. It draws nothing.
#pragma once

#include <engine/Node.h>
#include <engine/Types.h>

class TouchPoint : public engine::Node {
public:
    // A new marker, or null when the node cannot be initialised.
    static TouchPoint* create();

    virtual engine::Vec2 getTouchPos() const { return touchPos; }
    virtual void setTouchPos(const engine::Vec2& position) { touchPos = position; }
    virtual engine::Color3B getTouchColor() const { return touchColor; }
    virtual void setTouchColor(const engine::Color3B& color) { touchColor = color; }

protected:
    TouchPoint() = default;

private:
    engine::Vec2 touchPos;
    engine::Color3B touchColor = engine::Color3B::BLACK;
};
