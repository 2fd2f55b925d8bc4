// The window loop's pacing, driven the way the loop drives it (a pass asks for its steps, runs
// and draws them, presents, then waits as told) against a fake clock and a fake display that
// refreshes at a given rate. The game must get exactly 60 steps a second on every display, and on
// the ones it presents on vertical sync (60 Hz and multiples) each step must land on its own
// refresh, evenly, even when refreshes arrive a little early or late.
#include <engine/FramePacer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::FramePacer;

struct PacedRun {
    long steps = 0;
    long passes = 0;
    std::vector<int> perPass;
};

// `presentWaits`: presenting blocks until the next refresh (a driver honouring vertical sync).
// `jitter`: how late a return from presenting or from sleep may be, in seconds.
PacedRun drive(int hz, double seconds, bool presentWaits, double jitter) {
    FramePacer pacer(hz);
    const double refresh = 1.0 / hz;
    double now = 0.0;
    unsigned noise = 12345;
    auto wobble = [&]() {
        noise = noise * 1103515245u + 12345u;
        return jitter * (static_cast<double>((noise >> 8) % 2001) / 1000.0 - 1.0);
    };
    PacedRun run;
    pacer.restart(now);
    while (now < seconds) {
        const int steps = pacer.stepsDue(now);
        run.steps += steps;
        run.perPass.push_back(steps);
        ++run.passes;
        now += 0.002 + 0.0005 * steps;  // the pass's own work
        if (pacer.usesVsync() && presentWaits) {
            // Presenting returns at the next refresh, a little late at times, never early.
            now = (std::floor(now / refresh) + 1.0) * refresh + std::fabs(wobble());
        }
        const double wait = pacer.waitAfter(now);
        if (wait > 0) now += wait + std::fabs(wobble());  // sleeping wakes late, never early
    }
    return run;
}

TEST(FramePacer, SixtyStepsASecondOnEveryDisplay) {
    for (int hz : {50, 59, 60, 75, 120, 144, 240, 0}) {
        for (double jitter : {0.0, 0.0015}) {
            SCOPED_TRACE("display " + std::to_string(hz) + " Hz, jitter " + std::to_string(jitter));
            const PacedRun run = drive(hz, 60.0, true, jitter);
            // The one step owed at the start, then one each 1/60 s.
            EXPECT_NEAR(static_cast<double>(run.steps), 3601.0, 1.0);
        }
    }
}

TEST(FramePacer, VerticalSyncOnlyAtSixtyHertzAndItsMultiples) {
    for (int hz : {59, 60, 61, 119, 120, 180, 240}) EXPECT_TRUE(FramePacer(hz).usesVsync()) << hz;
    for (int hz : {0, 30, 50, 75, 90, 100, 144, 165}) EXPECT_FALSE(FramePacer(hz).usesVsync()) << hz;
}

TEST(FramePacer, OnVerticalSyncEachStepHasItsOwnRefresh) {
    for (double jitter : {0.0, 0.002}) {
        // 60 Hz: one step on every refresh, never two and never none.
        PacedRun sixty = drive(60, 20.0, true, jitter);
        for (size_t i = 1; i < sixty.perPass.size(); ++i) ASSERT_EQ(sixty.perPass[i], 1) << "pass " << i;
        // 120 Hz: a step on every other refresh.
        PacedRun twice = drive(120, 20.0, true, jitter);
        for (size_t i = 2; i < twice.perPass.size(); ++i) {
            ASSERT_LE(twice.perPass[i], 1) << "pass " << i;
            ASSERT_EQ(twice.perPass[i] + twice.perPass[i - 1], 1) << "pass " << i;
        }
    }
}

TEST(FramePacer, PacingByTimeRunsOneStepAPassWithoutVerticalSync) {
    for (int hz : {50, 75, 144}) {
        const PacedRun run = drive(hz, 20.0, true, 0.001);
        long doubles = 0;
        for (int steps : run.perPass) doubles += steps > 1 ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(run.passes), 1200.0, 15.0) << hz;
        EXPECT_LT(doubles, 15) << hz;
    }
}

TEST(FramePacer, ADriverThatDoesNotWaitForTheRefreshDoesNotSpin) {
    const PacedRun run = drive(60, 10.0, false, 0.0005);
    EXPECT_NEAR(static_cast<double>(run.steps), 601.0, 1.0);
    EXPECT_LT(run.passes, 700);
}

TEST(FramePacer, AStallSlowsTheGameInsteadOfRacing) {
    FramePacer pacer(0);
    pacer.restart(0.0);
    EXPECT_EQ(pacer.stepsDue(0.0), 1);
    EXPECT_EQ(pacer.stepsDue(1.0), FramePacer::MAX_STEPS_PER_PASS);  // a second lost: 4 steps, not 60
    EXPECT_EQ(pacer.stepsDue(1.0 + FramePacer::STEP_SECONDS), 1);
    // After the background the pacer starts again: the time away is not owed.
    pacer.restart(100.0);
    EXPECT_EQ(pacer.stepsDue(100.0), 1);
    EXPECT_EQ(pacer.stepsDue(100.001), 0);
}

}  // namespace
