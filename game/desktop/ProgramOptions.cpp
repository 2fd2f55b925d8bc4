/*
 * Turns the command line into a ProgramOptions value. Plain switches are matched word by word,
 * while options with a value go through a table that pairs each name with a setter and with the
 * phrase its error messages use. The setters write into a local copy, which reaches the caller
 * only when every argument was accepted. Paths are only required not to be empty; whether they
 * exist is not looked at here.
 */
#include "desktop/ProgramOptions.h"

#include <cstring>
#include <functional>

namespace {

// Plain decimal digits, within [0, maximum].
bool parseCount(const std::string& text, unsigned long long maximum, unsigned long long& out) {
    // Nineteen digits at most keep the sum below from overflowing: the largest,
    // 9999999999999999999, still fits in 64 bits. Leading zeros count towards the length, so "007"
    // gives 7 but a row of twenty zeros is refused.
    if (text.empty() || text.size() > 19) return false;
    unsigned long long value = 0;
    for (char c : text) {
        // A minus sign is refused here too, so "-1" cannot wrap round to a huge unsigned count.
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    if (value > maximum) return false;
    out = value;
    return true;
}

// "WxH" with both sides from 1 to the maximum.
bool parseFrameSize(const std::string& text, engine::Size& out) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    unsigned long long width = 0;
    unsigned long long height = 0;
    // For "640x1136" the x is at index 3, which leaves "640" and "1136". A second x ends up in the
    // height text, where parseCount refuses it, as it refuses the empty side of "640x". Zero is
    // refused because a 0 x 0 size stands for an option that was not given.
    if (!parseCount(text.substr(0, x), ProgramOptions::MAX_FRAME_PIXELS, width) ||
        !parseCount(text.substr(x + 1), ProgramOptions::MAX_FRAME_PIXELS, height) || width == 0 || height == 0)
        return false;
    out = engine::Size(static_cast<float>(width), static_cast<float>(height));
    return true;
}

}  // namespace

// The ranges and defaults in this text are written by hand, not taken from the constants or the
// option table in parse, so a changed limit, default or exit status has to be changed here as
// well.
const char* ProgramOptions::usage() {
    return "usage: vornack [options]\n"
           "  --headless        run off-screen, fixed 1/60 s frames, as fast as possible, silent\n"
           "                    with no audio device (also chosen when there is no display)\n"
           "  --audio           in a headless run too, open the sound device and play the sounds\n"
           "                    (SDL_AUDIODRIVER may name the driver)\n"
           "  --frames N        quit after N frames (headless default: 600 frames after the last\n"
           "                    script event)\n"
           "  --frame WxH       frame size in device pixels (headless default 640x1136); a window\n"
           "                    opens at that size (shrunk to fit the screen) with the game in that\n"
           "                    shape, else at its last size, else at the largest whole multiple of\n"
           "                    the 9:16 game that fits the screen\n"
           "  --assets DIR      an asset root searched before the built-in one\n"
           "  --data DIR        the saved store's folder (default: the user's data folder)\n"
           "  --seed N          seed of the loading gauge's random source (0 to 4294967295)\n"
           "  --stage N         start in the play scene of stage N (1 to 3) instead of the title\n"
           "  --practice        that run is a practice run (checkpoints, nothing saved)\n"
           "  --slow            that run is at 75 % speed: a slow run with bests of its own, or\n"
           "                    with --practice a practice run at that speed\n"
           "  --ghost           turn the stored GHOST switch on for that run (the best run's replay)\n"
           "  --script FILE     scripted input, one event a line:\n"
           "                      FRAME tap X Y | down X Y | move X Y | up X Y | back |\n"
           "                      background | foreground | shot FILE.png | quit\n"
           "                    X and Y in design points, y up; '#' starts a comment\n"
           "  --host-log FILE   every call into the host, one JSON object a line\n"
           "  --trace FILE      custom events, scenes and each frame of a run, one JSON object a line\n"
           "  --first-frame-time FILE  when the first frame has been presented, write the\n"
           "                    monotonic clock's reading in nanoseconds (start-up measurements)\n"
           "  --draw MODE       headless drawing: offscreen (default; pixels, screenshots) or null\n"
           "                    (every frame walked and batched, no pixels filled, no screenshots)\n"
           "  --verbose         every call into the host on standard error too (\"host: {...}\")\n"
           "  --version         the program's version\n"
           "  --help            this text\n"
           "exit status: 0 normal end, 1 start-up failure, 2 bad argument, script or assets,\n"
           "             3 the trace, the host log or the first-frame time could not be written\n";
}

bool ProgramOptions::parse(int argc, const char* const* argv, ProgramOptions& out, std::string& error) {
    ProgramOptions options;
    using Setter = std::function<bool(const std::string&)>;
    // A setter for a text option: any non-empty value.
    auto text = [](std::string& field) -> Setter {
        // The field is written before the check, so an empty value does overwrite it. That stays
        // inside the local options, since parse then fails without copying them out. The setter
        // holds a reference to the field, which must therefore outlive it.
        return [&field](const std::string& value) {
            field = value;
            return !value.empty();
        };
    };
    struct Valued {
        const char* name;
        const char* expects;
        Setter set;
    };
    const Valued valued[] = {
        {"--frames", "a count from 0 to 100000000",
         [&](const std::string& v) {
             unsigned long long n = 0;
             if (!parseCount(v, MAX_FRAMES, n)) return false;
             // 0 is a real limit here, distinct from the -1 that stays when the option is absent.
             // MAX_FRAMES fits even a 32-bit long, so the cast loses nothing.
             options.frames = static_cast<long>(n);
             return true;
         }},
        {"--frame", "WxH in device pixels, each from 1 to 16384",
         [&](const std::string& v) { return parseFrameSize(v, options.frameSize); }},
        {"--assets", "a folder", text(options.assetRoot)},
        {"--data", "a folder", text(options.dataFolder)},
        {"--seed", "a number from 0 to 4294967295",
         [&](const std::string& v) {
             unsigned long long n = 0;
             if (!parseCount(v, 0xFFFFFFFFull, n)) return false;
             options.seed = static_cast<uint32_t>(n);
             // Needed beside the number because 0 is a valid seed and could not also mean "not
             // given".
             options.hasSeed = true;
             return true;
         }},
        {"--stage", "a stage number from 1 to 3",
         [&](const std::string& v) {
             unsigned long long n = 0;
             // parseCount accepts 0, but in this field 0 means the title screen, so it must not
             // come from the option.
             if (!parseCount(v, 3, n) || n == 0) return false;
             options.stage = static_cast<int>(n);
             return true;
         }},
        {"--script", "a file", text(options.scriptPath)},
        {"--host-log", "a file", text(options.hostLogPath)},
        {"--trace", "a file", text(options.tracePath)},
        {"--first-frame-time", "a file", text(options.firstFramePath)},
        {"--draw", "offscreen or null",
         [&](const std::string& v) {
             if (v != "offscreen" && v != "null") return false;
             options.nullDrawing = v == "null";
             return true;
         }},
    };

    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i] ? argv[i] : "";
        if (word == "--help" || word == "-h") {
            // Parsing goes on after the switch, so "--help --bogus" still fails on the second
            // word.
            options.help = true;
            continue;
        }
        if (word == "--headless") {
            options.headless = true;
            continue;
        }
        if (word == "--audio") {
            options.audio = true;
            continue;
        }
        if (word == "--practice") {
            options.practice = true;
            continue;
        }
        if (word == "--slow") {
            options.slow = true;
            continue;
        }
        if (word == "--ghost") {
            options.ghost = true;
            continue;
        }
        if (word == "--version") {
            options.version = true;
            continue;
        }
        if (word == "--verbose") {
            options.verbose = true;
            continue;
        }
        const size_t equals = word.find('=');
        // Without "=" the position is npos and substr returns the whole word. The split is at the
        // first "=", so "--data=a=b" gives the value "a=b". The switches above were compared as
        // whole words, so "--headless=1" matches none of them, is not in the table either and is
        // reported as unknown.
        const std::string name = word.substr(0, equals);
        const Valued* option = nullptr;
        for (const Valued& candidate : valued) {
            if (name == candidate.name) option = &candidate;
        }
        if (!option) {
            error = "unknown argument \"" + word + "\" (see --help)";
            return false;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = word.substr(equals + 1);
        } else if (i + 1 < argc && argv[i + 1]) {
            // The next word is taken as the value whatever it looks like, even when it starts with
            // dashes, and advancing i keeps the loop from reading it again as an option.
            value = argv[++i];
        } else {
            error = std::string(option->name) + " needs " + option->expects;
            return false;
        }
        // An empty value after "=" also ends here rather than in the missing-value case above.
        // "--stage 4" gives: --stage needs a stage number from 1 to 3, not "4".
        if (!option->set(value)) {
            error = std::string(option->name) + " needs " + option->expects + ", not \"" + value + "\"";
            return false;
        }
    }
    out = options;
    return true;
}
