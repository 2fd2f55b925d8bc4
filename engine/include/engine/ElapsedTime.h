// How actions, timers and transitions count time. Frame times arrive as floats; their sums are
// kept in double, and a moment counts as reached when the sum is within ELAPSED_TOLERANCE of it.
// Summed in float, 120 frames of 1/60 s make 1.9999988 s, so a 2 s delay fired a frame late;
// in double they make 2.0000001 s, but frame times whose float lies below the ideal value (0.02f
// is 0.0199999996) still fall short by a few ulps, hence the tolerance. 10 µs is a sixteen-
// hundredth of a 60 Hz frame: nothing can fire a frame early through it.
#pragma once

namespace engine {

constexpr double ELAPSED_TOLERANCE = 1e-5;

// True once `elapsed` seconds have reached the moment `mark` (in seconds from the same start).
constexpr bool hasReached(double elapsed, double mark) { return elapsed >= mark - ELAPSED_TOLERANCE; }

}  // namespace engine
