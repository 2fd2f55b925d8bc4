// The command line of the vornack program.
#pragma once

#include <engine/Types.h>

#include <cstdint>
#include <string>

struct ProgramOptions {
    static constexpr long MAX_FRAMES = 100000000;
    static constexpr int MAX_FRAME_PIXELS = 16384;

    bool help = false;
    bool version = false;  // --version
    bool verbose = false;  // --verbose: every host call on standard error too
    bool headless = false;
    bool audio = false;            // --audio: a headless run opens the sound device
    long frames = -1;              // --frames N; -1 when not given
    engine::Size frameSize{0, 0};  // --frame WxH in device pixels; 0 x 0 when not given
    std::string assetRoot;         // --assets DIR
    std::string dataFolder;        // --data DIR
    bool hasSeed = false;          // --seed N
    uint32_t seed = 0;
    int stage = 0;               // --stage N (1 to 3); 0 for the title
    bool practice = false;       // --practice: the --stage run is a practice run
    bool slow = false;           // --slow: the --stage run is at the slow speed
    bool ghost = false;          // --ghost: the stored GHOST switch is turned on for the --stage run
    std::string scriptPath;      // --script FILE
    std::string hostLogPath;     // --host-log FILE
    std::string tracePath;       // --trace FILE
    std::string firstFramePath;  // --first-frame-time FILE
    bool nullDrawing = false;    // --draw null: headless frames are drawn into nothing

    // Reads argv[1..argc-1]; each option takes its value as the next word or after "=". A later
    // option overrides an earlier one. False with a one-line reason for an unknown option, a
    // missing value or a value out of range.
    static bool parse(int argc, const char* const* argv, ProgramOptions& out, std::string& error);
    // The --help text.
    static const char* usage();
};
