// The saved ghost records: one per play mode and stage, "Ghost_<mode>_<stage>", the inputs of the
// run behind the stage's rank-1 best of that mode. A record whose score is not that best any
// more belongs to an older run, and one of another course to older maps: neither is used.
#pragma once

#include <optional>

#include "services/GameMode.h"
#include "services/GhostRecord.h"

class GhostStore {
public:
    // The stage's record for that mode when one is stored, well formed, of the current best and
    // of the course with digest `course`; a malformed or oversized one, or one of another score or
    // course, is refused with one "GHOST" line naming the store and the key. Nothing (and no
    // line) when none is stored.
    static std::optional<GhostRecord> load(GameMode mode, int stage, uint32_t course);
    // Stores the record, or, for null, removes the stage's record (its best has no inputs to
    // replay). Flushes, inside the caller's store group if there is one.
    static void save(GameMode mode, int stage, const GhostRecord* record);
    static std::string keyFor(GameMode mode, int stage);
};
