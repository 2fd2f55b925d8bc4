// A stage's practice log as it is kept in the store, so the checkpoints a practice run reached
// survive a restart of the game. Only what rebuilds the last checkpoint is kept: the frame times
// up to it (as runs of equal times), the inputs before it and the checkpoints on the way, in a
// versioned binary form written as base64 text under "Vornack_Stage_<stage>_Practice".
//
// A stored record is bounded (MAX_TEXT); a longer log drops its latest checkpoints until it
// fits. A record that cannot be read back whole is refused: one "PRACTICE" line says why, and
// practice starts at the start.
#pragma once

#include <cstddef>
#include <string>

#include "play/PracticeLog.h"

class PracticeRecord {
public:
    static constexpr unsigned char VERSION = 1;
    static constexpr size_t MAX_TEXT = 256 * 1024;
    static constexpr size_t MAX_CHECKPOINTS = 256;

    // The record of `log` for `stage`, up to its last checkpoint; "" when the log holds no
    // checkpoint past the start (nothing worth keeping).
    static std::string encode(const PracticeLog& log, int stage);
    // Reads a record of `stage` into `log`; false with `error` set (and `log` untouched) when the
    // text is not a whole, consistent record of that stage.
    static bool decode(const std::string& text, int stage, PracticeLog& log, std::string& error);

    // Replaces `log` by the stage's stored record; with none, or a refused one, `log` is cleared.
    // False only when a stored record was refused.
    static bool load(int stage, PracticeLog& log);
    // Stores the log's record for the stage when it holds a checkpoint past the start; a log
    // without one leaves the stored record as it is.
    static void save(int stage, const PracticeLog& log);
};
