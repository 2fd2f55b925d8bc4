// The practice flow of a play scene in the practice mode. It records the run into the stage's
// PracticeLog, marks each section start the run reaches as a checkpoint, and after a death
// rebuilds the run at the last checkpoint: a fresh play layer is stepped through the recorded
// frames out of sight within one frame, silently, and then waits, frozen, for a tap. The run
// goes on as one arriving there would: the effects that would be sounding then (the jet's
// thrust, a jump's tail) sound from where they would be, and when the recorded touch was held
// there, the touch that resumes the run takes its place until it is lifted. It shows the
// attempt count and the checkpoint's place on the distance meter. The log is kept in the store
// (PracticeRecord) at each death, pause and exit; nothing else of a practice run is saved or
// reported: it has no best scores, no leaderboard report and no result screen.
#pragma once

#include <engine/Types.h>

#include <vector>

#include "play/PracticeLog.h"
#include "services/SoundManager.h"

class GameLayer;
class GameScene;

class PracticeRun {
public:
    static constexpr int TAG_ATTEMPTS = 12;
    static constexpr int TAG_WAIT = 201;
    // Seconds from a death to the rebuilt run.
    static constexpr float RESTART_DELAY = 0.4f;

    // A practice run of the scene's stage, starting at the checkpoint of `startSection` when the
    // stage's log holds one (else at the start, with a fresh log).
    PracticeRun(GameScene& scene, int startSection);
    PracticeRun(const PracticeRun&) = delete;
    PracticeRun& operator=(const PracticeRun&) = delete;

    // Adds the attempt counter beside the meter.
    void addDisplay();
    // Watches the run after every frame; connect while the scene is on the screen.
    void connect();
    void disconnect();
    // Keeps the log's record in the store (the run paused, ended or is leaving).
    void save();

    // The play layer's reports: one frame's time, one input between frames.
    void recordFrame(float dt);
    void recordInput(PracticeLog::Input input, const engine::Vec2& point);
    // The run ended: a cleared one leaves for the stage select, a lost one restarts soon.
    void runEnded(bool cleared);

    int getAttempts() const { return attempts; }
    bool isWaitingForTap() const { return waiting; }
    const PracticeLog& getLog() const { return log; }

private:
    void afterStep();
    void noteCheckpoint();
    void restartAt(const PracticeLog::Checkpoint& checkpoint);
    // Steps the fresh play layer to the checkpoint; false when it arrives elsewhere than the
    // run that recorded it did (the course changed since the record was kept).
    bool replay(GameLayer& play, const PracticeLog::Checkpoint& checkpoint);
    void waitForTap();
    void resume();
    // The release of the touch that resumed a run restored with its touch held.
    void releaseHeldTouch(const engine::Vec2& point);
    void showAttempts();
    void showCheckpointMark();

    GameScene& scene;
    PracticeLog& log;
    int startSection = 1;
    bool startPending = false;  // the run begins at a later checkpoint, rebuilt on the first frame
    bool replaying = false;
    bool restartDue = false;
    bool waiting = false;
    bool handingOver = false;  // the wait ends on a press that stands for the recorded held touch
    int attempts = 1;
    // The effects that sound at the checkpoint in a run arriving there, played on resuming.
    std::vector<SoundManager::HeldEffect> heldEffects;
};
