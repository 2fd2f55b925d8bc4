/*
 * Turns a map object's motion text into numbers and those numbers into one tagged engine action on
 * the sprite. The action type has to be set before the text is parsed, since the step is read for
 * Rolling alone. doAction waits out the first delay and hands over to doSubAction, which builds
 * the motion from the fields as they stand at that moment. For MoveLoop and MoveOnce, update runs
 * beside the action and looks two levels up the node tree, so it does nothing until the object's
 * layer sits in a section.
 */
#include "actors/GameObject.h"

#include <engine/Actions.h>
#include <engine/DeterministicMath.h>
#include <engine/Director.h>

#include <algorithm>
#include <cmath>

#include "services/DecimalText.h"
#include "services/SoundManager.h"

namespace {

constexpr const char* SUB_ACTION_TIMER = "GameObject.doSubAction";

// Takes the characters up to the next `stop` (consumed, not kept) or to the end of the text.
// Fails only when nothing at all is left.
bool readToken(const std::string& text, size_t& at, char stop, std::string& token) {
    if (at >= text.size()) return false;
    const size_t end = text.find(stop, at);
    if (end == std::string::npos) {
        token = text.substr(at);
        at = text.size();
    } else {
        token = text.substr(at, end - at);
        at = end + 1;
    }
    return true;
}

bool readNumberToken(const std::string& text, size_t& at, char stop, double& value) {
    std::string token;
    return readToken(text, at, stop, token) && DecimalText::readLeadingNumber(token, value);
}

float toFloat(double value) {
    // Numbers from the map are kept far beyond any course but small enough that lengths and
    // positions built from them stay finite.
    constexpr double LIMIT = 1.0e7;
    // The clamp comes before the cast because a double outside float's range has no defined
    // conversion.
    return static_cast<float>(std::clamp(value, -LIMIT, LIMIT));
}

// Durations from data may be negative; actions only run forward in time.
float nonNegative(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }

}  // namespace

GameObject::~GameObject() { unscheduleUpdate(); }

bool GameObject::initWithSpriteFrameName(const std::string& frameName) {
    return engine::Sprite::initWithSpriteFrameName(frameName);
}

void GameObject::setStringActionInfo(const std::string& text) {
    if (loadStringActionInfo(actionType, text)) stringActionInfo = text;
}

// Each read leaves `at` just past its stop character, so the fields must be read in this order.
// With a content scale of 2, "2s0.5s0,-320" gives duration 2, delay 0.5 and offset (0, -160).
bool GameObject::loadStringActionInfo(ActionType type, const std::string& text) {
    size_t at = 0;
    double number = 0.0;
    if (!readNumberToken(text, at, 's', number)) return false;
    actionDuration = toFloat(number);
    if (!readNumberToken(text, at, 's', number)) return false;
    actionDelayTime = toFloat(number);

    double dx = 0.0, dy = 0.0;
    if (!readNumberToken(text, at, ',', dx) || !readNumberToken(text, at, ',', dy)) return false;
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    const float divisor = scale > 0.0f ? scale : 1.0f;
    actionPos = engine::Vec2(toFloat(dx) / divisor, toFloat(dy) / divisor);

    // A missing or unreadable step is not a fault: actionRollingInc keeps its earlier value, which
    // is 1 on a new object.
    if (type == Rolling) {
        std::string token;
        int32_t step = 0;
        if (readToken(text, at, ',', token) && DecimalText::readLeadingInteger(token, step)) actionRollingInc = step;
        // A step of 0 would never go round the circle.
        if (actionRollingInc == 0) actionRollingInc = 1;
    }
    return true;
}

// Attach the object first, because without a parent the delay is not scaled. A first delay of 2 s
// under a parent scaled to 0.5 ends after 1 s; a zero or negative one starts the motion within
// this call.
void GameObject::doAction() {
    float delay = actionFirstDelayTime;
    if (engine::Node* parent = getParent()) delay *= parent->getScale();
    if (delay > 0.0f)
        scheduleOnce([this](float elapsed) { doSubAction(elapsed); }, delay, SUB_ACTION_TIMER);
    else
        doSubAction(0.0f);
}

void GameObject::doSubAction(float) {
    using namespace engine;
    const float duration = nonNegative(actionDuration);
    const float delay = nonNegative(actionDelayTime);
    const float endDelay = nonNegative(actionEndDelayTime);
    Action* motion = nullptr;
    switch (actionType) {
        // The second move undoes the first, so each round begins where the last one did.
        case BackAndForth:
            motion = RepeatForever::create(
                Sequence::create({DelayTime::create(delay), MoveBy::create(duration, actionPos),
                                  DelayTime::create(nonNegative(actionWait2DelayTime)),
                                  MoveBy::create(duration, -actionPos), DelayTime::create(endDelay)}));
            break;
        case MoveOnce:
            motion = Sequence::create({DelayTime::create(delay), MoveBy::create(duration, actionPos)});
            break;
        // The circle's points are worked out once, from the position the sprite has now, and each
        // round reuses them.
        case Rolling:
            motion = RepeatForever::create(
                Sequence::create({DelayTime::create(delay), CatmullRomTo::create(duration, createRollingPointArray()),
                                  DelayTime::create(endDelay)}));
            break;
        // Nothing moves the sprite back between rounds, so the offsets add up until updateMoveLoop
        // wraps it.
        case MoveLoop:
            motion = RepeatForever::create(Sequence::create(
                {DelayTime::create(delay), MoveBy::create(duration, actionPos), DelayTime::create(endDelay)}));
            break;
        // None and unknown values return before the old motion is touched, so a motion already
        // running goes on.
        default:
            return;
    }
    if (!motion) return;
    // A repeated call replaces the motion. The frame update is dropped too, since the new type may
    // not need it, as when MoveLoop gives way to Rolling.
    if (getActionByTag(ACTION_TAG)) {
        stopActionByTag(ACTION_TAG);
        unscheduleUpdate();
    }
    motion->setTag(ACTION_TAG);
    if (actionType == MoveLoop || actionType == MoveOnce) scheduleUpdate();
    runAction(motion);
}

// The offset gives both the centre and the radius. For (0, -100) the centre lies 100 below the
// sprite and startAngle is -90, so angle 0 becomes theta 90, which is the sprite's own position.
std::vector<engine::Vec2> GameObject::createRollingPointArray() const {
    const float radius = actionPos.length();
    const float startAngle = engine::dmath::atan2f(actionPos.y, actionPos.x) * 57.29578f;
    const engine::Vec2 centre = getPosition() + actionPos;
    const int64_t step = actionRollingInc;
    std::vector<engine::Vec2> points;
    auto addPoint = [&](int64_t angle) {
        const float theta = (static_cast<float>(angle) - startAngle) * 0.017453292f;
        points.emplace_back(centre.x + radius * engine::dmath::cosf(theta),
                            centre.y + radius * engine::dmath::sinf(theta));
    };
    // 64-bit angles: a step near the 32-bit limits must end the loop, not overflow it.
    if (step > 0) {
        // The end angle is left out because it equals the start: step 90 gives 0, 90, 180 and 270,
        // and step -90 gives 360, 270, 180 and 90.
        for (int64_t angle = 0; angle < 360; angle += step) addPoint(angle);
    } else {
        const int64_t down = step < 0 ? step : -1;
        for (int64_t angle = 360; angle > 0; angle += down) addPoint(angle);
    }
    return points;
}

void GameObject::update(float) {
    if (actionType == MoveLoop)
        updateMoveLoop();
    else if (actionType == MoveOnce)
        updateMoveOnce();
}

void GameObject::updateMoveLoop() {
    engine::Node* layer = getParent();
    engine::Node* section = layer ? layer->getParent() : nullptr;
    if (!section) return;
    const float height = section->getContentSize().height;
    // The enemy layer keeps its coordinates equal to the section's, so the box compares with
    // the section's height directly.
    const engine::Rect box = getBoundingBox();
    // The sprite wraps only in its direction of travel and once wholly outside. With height 1000,
    // a box 50 high whose top reaches 0 jumps to 950..1000.
    if (actionPos.y < 0.0f && box.getMaxY() <= 0.0f)
        setPositionY(getPositionY() + height);
    else if (actionPos.y > 0.0f && box.getMinY() >= height)
        setPositionY(getPositionY() - height);
}

void GameObject::updateMoveOnce() {
    if (flagSound) return;
    engine::Node* layer = getParent();
    engine::Node* section = layer ? layer->getParent() : nullptr;
    if (!section) return;
    const engine::Vec2 corner = section->convertToWorldSpace(getBoundingBox().origin);
    // The stage layer is as large as the course window it runs against, whatever the screen.
    const engine::Node* stage = section->getParent();
    const float width = stage ? stage->getContentSize().width : engine::Director::getInstance()->getVisibleSize().width;
    // The left edge of the box counts, with a margin of a fifth: at width 480 the sound plays once
    // x is 576 or less. flagSound then keeps it from playing again.
    if (corner.x <= width + 0.2f * width) {
        flagSound = true;
        SoundManager::getInstance()->playSound(APPROACH_SOUND);
    }
}
