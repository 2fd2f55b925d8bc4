// Input scripts of the program ("FRAME command [arguments]" lines): the parser must accept or
// refuse with a line number and a reason, and what it accepts must be ordered by frame and in
// range.
#include "desktop/ScriptParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptEvent> events;
    ScriptError error;
    if (!ScriptParser::parse(text, events, error)) {
        if (error.reason.empty() || error.line < 1) __builtin_trap();  // a refusal names its line
        return 0;
    }
    unsigned lastFrame = 0;
    for (const ScriptEvent& event : events) {
        if (event.frame < lastFrame || event.frame > ScriptParser::MAX_FRAME + 1) __builtin_trap();
        lastFrame = event.frame;
        if (!(std::fabs(event.point.x) <= ScriptParser::MAX_COORDINATE) ||
            !(std::fabs(event.point.y) <= ScriptParser::MAX_COORDINATE))
            __builtin_trap();
        if (event.kind == ScriptEvent::Kind::Shot && event.file.empty()) __builtin_trap();
    }
    return 0;
}
