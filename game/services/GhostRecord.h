// The inputs of a stage's best run, kept with its best score so that later runs can replay it
// beside their own: the frame time every step of the run had and the play speed that scaled it,
// the options the run's player was steered with, the step on which the run was started (the
// first release), the steps before which its touches went down and up, and the score it ended
// with. Steps are counted from the play layer's first one, so the frames spent waiting
// for the start (the first section's enemies move meanwhile) are part of the run.
//
// The text kept in the store is "G" followed by the base64 of: the version byte, the score, the
// 32-bit digest of the course the run was played on, the 32 bits of the frame time and of the play
// speed, the option flags (1: the one-switch jet), the
// start step, the number of touches and each touch as the steps since the one before times two,
// plus one for a release (all unsigned LEB128 but the two floats), and a 32-bit FNV-1a checksum
// of all that. A stage's run has a few hundred touches at most: a record
// is refused when it holds more than MAX_TOUCHES, counts beyond MAX_STEPS or is longer than
// MAX_TEXT characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GhostRecord {
    static constexpr uint8_t VERSION = 3;
    static constexpr size_t MAX_TOUCHES = 4096;
    static constexpr uint32_t MAX_STEPS = 60 * 60 * 30;  // half an hour at 60 steps a second
    static constexpr size_t MAX_TEXT = 16384;

    struct Touch {
        uint32_t step = 0;  // delivered before this step ran
        bool released = false;
        bool operator==(const Touch& other) const { return step == other.step && released == other.released; }
    };

    int64_t score = 0;
    // The course's digest: a run replayed on changed maps would walk into walls.
    uint32_t course = 0;
    float frameTime = 0.0f;  // before the play speed
    float timeScale = 1.0f;  // the play speed
    bool oneSwitchJet = false;
    uint32_t startStep = 0;
    std::vector<Touch> touches;

    // The stored text.
    std::string encode() const;
    // Reads a stored text; false with the reason in `error` (one phrase, no file name) when it is
    // malformed, oversized or fails its checksum.
    static bool decode(const std::string& text, GhostRecord& out, std::string& error);
};
