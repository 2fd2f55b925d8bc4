// Scripted input for the program: one event a line, "FRAME command [arguments]".
//   FRAME tap X Y         a touch down at that frame and up at the next, at (X, Y)
//   FRAME down X Y        FRAME move X Y        FRAME up X Y
//   FRAME back            the back key pressed and released
//   FRAME background      FRAME foreground
//   FRAME shot FILE.png   a screenshot of the last drawn frame
//   FRAME quit            the program ends before that frame runs
// X and Y are design points, y up. "#" starts a comment; blank lines are skipped. Frames count
// from 0 (the first frame after launch) and must not go down from one line to the next.
#pragma once

#include <engine/Types.h>

#include <string>
#include <vector>

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Back, Background, Foreground, Shot, Quit };
    unsigned frame = 0;
    Kind kind = Kind::Quit;
    engine::Vec2 point;  // Down, Move, Up
    std::string file;    // Shot
    int line = 0;        // the script line it came from
};

struct ScriptError {
    int line = 0;
    std::string reason;
};

class ScriptParser {
public:
    // Largest frame number a script may name.
    static constexpr unsigned MAX_FRAME = 100000000;
    // Largest coordinate magnitude, in design points.
    static constexpr double MAX_COORDINATE = 100000.0;
    // Largest script file read, in bytes; longest line; most events (a tap counts two). Each
    // event takes tens of bytes and each word of a line a string, so these bound the memory a
    // script can take (a clearing script is a few hundred lines).
    static constexpr unsigned long long MAX_SCRIPT_BYTES = 8ull * 1024 * 1024;
    static constexpr size_t MAX_LINE_BYTES = 4096;
    static constexpr size_t MAX_EVENTS = 1000000;

    // Parses a whole script into events ordered by frame (a tap becomes a down and an up); false
    // with the first bad line's number and the reason.
    static bool parse(const std::string& text, std::vector<ScriptEvent>& events, ScriptError& error);
    // Reads and parses a script file; false with the reason (line 0 when the file cannot be read,
    // is not a regular file or holds more than MAX_SCRIPT_BYTES).
    static bool load(const std::string& path, std::vector<ScriptEvent>& events, ScriptError& error);
};
