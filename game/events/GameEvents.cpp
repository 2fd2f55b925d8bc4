/*
 * Sends named events through the engine's dispatcher and reads their payloads back. A payload
 * travels as an untyped pointer, so an event must be read with the reader that matches the method
 * that sent it.
 */
#include "events/GameEvents.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Value.h>

namespace {

void dispatchWithUserData(const char* name, void* userData) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, userData);
}

}  // namespace

void GameEvents::dispatch(const char* name) { dispatchWithUserData(name, nullptr); }

void GameEvents::dispatchInt(const char* name, int value) {
    engine::Value payload(value);
    // The payload is a local variable, so its address is good only until this method returns; a
    // listener that needs the value later must copy it.
    dispatchWithUserData(name, &payload);
}

void GameEvents::dispatchBool(const char* name, bool value) {
    engine::Value payload(value);
    dispatchWithUserData(name, &payload);
}

void GameEvents::dispatchPoint(const char* name, const engine::Vec2& point) {
    engine::Vec2 payload = point;
    dispatchWithUserData(name, &payload);
}

// Without a payload the output is left untouched, so callers can set a default beforehand.
bool GameEvents::readInt(const engine::EventCustom* event, int& out) {
    if (!hasPayload(event)) return false;
    out = static_cast<const engine::Value*>(event->getUserData())->asInt();
    return true;
}

bool GameEvents::readBool(const engine::EventCustom* event, bool& out) {
    if (!hasPayload(event)) return false;
    out = static_cast<const engine::Value*>(event->getUserData())->asBool();
    return true;
}

bool GameEvents::readPoint(const engine::EventCustom* event, engine::Vec2& out) {
    if (!hasPayload(event)) return false;
    out = *static_cast<const engine::Vec2*>(event->getUserData());
    return true;
}

// A null event counts as one without a payload.
bool GameEvents::hasPayload(const engine::EventCustom* event) { return event && event->getUserData(); }
