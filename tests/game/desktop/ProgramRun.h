// Runs the real vornack program for the program tests and reads what it wrote: the exit status,
// standard output and error, the host log and the trace (one JSON object a line each).
#pragma once

#include <string>
#include <vector>

namespace apptest {

struct ProgramResult {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the program in `folder` (relative paths in the arguments are relative to it). `envPrefix`
// goes before the command (for example "env -u SDL_VIDEODRIVER xvfb-run -a").
ProgramResult runProgram(const std::string& folder, const std::vector<std::string>& args,
                         const std::string& envPrefix = "");

// One line of the host log.
struct HostLine {
    unsigned frame = 0;
    std::string call;
    std::string args;  // the JSON array's inside, e.g. 43,1 or "T_HELP"
};
std::vector<HostLine> readHostLog(const std::string& path);
// The calls of a log by name (with their arguments after a space when they have any), e.g.
// "onSceneEnter 1", "reportFlurryWithEvent \"T_HELP\"", "showReviewPopup".
std::vector<std::string> describe(const std::vector<HostLine>& lines);
// The screen codes of the onSceneEnter calls in order.
std::vector<int> screenCodes(const std::vector<HostLine>& lines);
// The first line of that call (and arguments, when given) at or after a frame; null when none.
const HostLine* findCall(const std::vector<HostLine>& lines, const std::string& call, const std::string& args = "",
                         unsigned fromFrame = 0);

// One line of the trace, with the fields the tests look at ("" or 0 when absent).
struct TraceLine {
    unsigned frame = 0;
    std::string scene;
    std::string event;
    std::string value;  // an event's value as written
    std::string status;
    double x = 0, y = 0;
    long long score = 0;
};
std::vector<TraceLine> readTrace(const std::string& path);

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);
// Width and height of a PNG file, or (0, 0) when it is not one.
std::pair<int, int> pngSize(const std::string& path);

}  // namespace apptest
