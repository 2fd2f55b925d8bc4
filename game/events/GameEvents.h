// The play scene's custom events: the nine names and their payloads, fixed here and nowhere else.
//
// Every event is dispatched synchronously on the game thread through the director's event
// dispatcher. A payload is a local object whose address travels as the event's user data and
// lives until the dispatch returns:
//   integer  an engine::Value holding an int     ("score", "help_2", "help_3")
//   boolean  an engine::Value holding a bool     ("gameEnd")
//   point    an engine::Vec2 in design points    ("touchBegan", "touchMoved", "touchEnded")
//   none     null user data                      ("gameStart", "jumpJudge")
// Listeners that read a payload ignore an event that arrives without one.
#pragma once

#include <engine/Events.h>
#include <engine/Types.h>

class GameEvents {
public:
    // Sent by the play scene once per run, 0.1 s after the first tap; no payload.
    static constexpr const char* GAME_START = "gameStart";
    // Sent by the play layer for touches on the play area during a run; point payload.
    static constexpr const char* TOUCH_BEGAN = "touchBegan";
    static constexpr const char* TOUCH_MOVED = "touchMoved";
    static constexpr const char* TOUCH_ENDED = "touchEnded";
    // Sent by the player inside its "touchBegan" handler to ask the stage for a jump; no payload.
    static constexpr const char* JUMP_JUDGE = "jumpJudge";
    // Sent by the stage every frame with the progress in hundredths of a percent; integer payload.
    static constexpr const char* SCORE = "score";
    // Sent by the stage when the run ends: true = cleared, false = lost; boolean payload.
    static constexpr const char* GAME_END = "gameEnd";
    // Sent by the stage when a kick-on / jet-on line is crossed; integer payload 2 / 3.
    static constexpr const char* HELP_KICK = "help_2";
    static constexpr const char* HELP_JET = "help_3";

    // Dispatches an event without payload.
    static void dispatch(const char* name);
    // Dispatches an event whose payload is an integer.
    static void dispatchInt(const char* name, int value);
    // Dispatches an event whose payload is a boolean.
    static void dispatchBool(const char* name, bool value);
    // Dispatches an event whose payload is a point.
    static void dispatchPoint(const char* name, const engine::Vec2& point);

    // Reads an integer payload into `out`; false when the event carries none.
    static bool readInt(const engine::EventCustom* event, int& out);
    // Reads a boolean payload into `out`; false when the event carries none.
    static bool readBool(const engine::EventCustom* event, bool& out);
    // Reads a point payload into `out`; false when the event carries none.
    static bool readPoint(const engine::EventCustom* event, engine::Vec2& out);
    // True when the event carries a payload (listeners of point events only test for it).
    static bool hasPayload(const engine::EventCustom* event);
};
