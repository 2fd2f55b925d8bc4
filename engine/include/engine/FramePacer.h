// The window loop's clock: how many fixed simulation steps each pass of the loop runs and how
// long it waits afterwards, so the game runs exactly STEPS_PER_SECOND steps a second on any
// display. On a display refreshing at 60 Hz or a whole multiple the loop presents on vertical
// sync and the pacer snaps to it: one step every (rate ÷ 60) refreshes, with no drift from a
// refresh arriving a little early or late. On other rates (50, 75, 144 Hz) it paces by time.
#pragma once

namespace engine {

class FramePacer {
public:
    static constexpr int STEPS_PER_SECOND = 60;
    static constexpr double STEP_SECONDS = 1.0 / STEPS_PER_SECOND;
    // A pass that finds more steps owed than this (the machine stalled) runs this many and
    // forgets the rest: the game slows down instead of racing to catch up.
    static constexpr int MAX_STEPS_PER_PASS = 4;

    // `displayHz`: the display's refresh rate in whole hertz (59 and 61 count as 60), 0 unknown.
    explicit FramePacer(int displayHz = 0);

    // True when the loop should present on vertical sync.
    bool usesVsync() const { return vsyncMultiple_ > 0; }
    // Seconds between refreshes of the display, or one step's time when it is unknown.
    double refreshSeconds() const { return refreshSeconds_; }

    // Starts again at `now` (seconds on a monotonic clock) with one step owed at once: at launch
    // and after the background, whose time is not game time.
    void restart(double now);
    // The steps to run in the pass starting at `now`.
    int stepsDue(double now);
    // Seconds to wait after a pass that ended at `now`: until the next step is owed when pacing by
    // time; with vertical sync only when presenting returned early (a driver that does not wait).
    double waitAfter(double now);

private:
    int vsyncMultiple_ = 0;  // refreshes per step when on vertical sync, else 0
    double refreshSeconds_ = STEP_SECONDS;
    double owed_ = 0;  // seconds of game time owed
    double lastPassEnd_ = 0;
    double last_ = 0;
};

}  // namespace engine
