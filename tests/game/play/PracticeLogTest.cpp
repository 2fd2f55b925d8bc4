// The practice record: checkpoints only move forward, and cutting back to one keeps exactly the
// frames and inputs that lead to its state.
#include <gtest/gtest.h>

#include "play/PracticeLog.h"

namespace {

using Input = PracticeLog::Input;

// Frames 0..9; inputs before frames 0, 4, 6 and 8; sections 2 and 3 reached after 4 and 8.
PracticeLog sample() {
    PracticeLog log;
    log.addInput(Input::Start, engine::Vec2());
    for (int frame = 0; frame < 10; ++frame) {
        if (frame == 4) log.addCheckpoint(2, 400);
        if (frame == 8) log.addCheckpoint(3, 800);
        if (frame == 4 || frame == 6 || frame == 8) log.addInput(Input::Began, engine::Vec2(1, 2));
        log.addFrame(1.0f / 60.0f);
    }
    return log;
}

TEST(PracticeLogTest, CheckpointsAreSectionStartsInOrder) {
    PracticeLog log = sample();
    log.addCheckpoint(3, 900);  // already reached
    log.addCheckpoint(2, 950);  // behind
    ASSERT_EQ(log.getCheckpoints().size(), 3u);
    EXPECT_EQ(log.lastCheckpoint().section, 3);
    EXPECT_EQ(log.lastCheckpoint().frame, 8u);
    EXPECT_EQ(log.lastCheckpoint().score, 800);
    // Where a run that got that far restarts.
    EXPECT_EQ(log.checkpointAtOrBefore(0).section, 1);
    EXPECT_EQ(log.checkpointAtOrBefore(799).section, 2);
    EXPECT_EQ(log.checkpointAtOrBefore(10000).section, 3);
}

TEST(PracticeLogTest, RewindKeepsWhatLeadsToTheCheckpoint) {
    PracticeLog log = sample();
    const PracticeLog::Checkpoint second = log.getCheckpoints()[1];
    log.rewindTo(second);
    EXPECT_EQ(log.frameCount(), 4u);
    // The input before frame 4 came after the checkpoint's state and goes.
    ASSERT_EQ(log.inputs().size(), 1u);
    EXPECT_EQ(log.inputs()[0].input, Input::Start);
    EXPECT_EQ(log.lastCheckpoint().section, 2);
    // Recording goes on from there, filed under the following frames.
    log.addInput(Input::Ended, engine::Vec2(3, 4));
    EXPECT_EQ(log.inputs().back().frame, 4u);
    log.rewindTo(log.getCheckpoints()[0]);
    EXPECT_EQ(log.frameCount(), 0u);
    EXPECT_TRUE(log.inputs().empty());
    EXPECT_EQ(log.getCheckpoints().size(), 1u);
}

TEST(PracticeLogTest, APartStartsAtTheLastCheckpointBeforeItsEndOnceReached) {
    PracticeLog log = sample();  // checkpoints at 0, 400 and 800
    log.noteProgress(850);
    log.rewindTo(log.getCheckpoints()[1]);  // the furthest progress stays
    log.addCheckpoint(3, 800);
    EXPECT_EQ(log.getFurthest(), 850);
    const struct {
        int64_t from, to;
        int section;  // 0: not reached
    } parts[] = {{0, 100, 1}, {300, 400, 1}, {400, 500, 2}, {700, 800, 2}, {800, 900, 3}, {900, 1000, 0}};
    for (const auto& part : parts) {
        const PracticeLog::Checkpoint* start = log.checkpointForPart(part.from, part.to);
        EXPECT_EQ(start ? start->section : 0, part.section) << part.from;
    }
    log.clear();
    EXPECT_EQ(log.getFurthest(), 0);
}

TEST(PracticeLogTest, AFullLogKeepsNoMore) {
    PracticeLog log;
    for (size_t i = 0; i < PracticeLog::MAX_FRAMES; ++i) ASSERT_TRUE(log.addFrame(0.02f));
    EXPECT_FALSE(log.addFrame(0.02f));
    log.addCheckpoint(2, 100);
    log.addInput(Input::Began, engine::Vec2());
    EXPECT_EQ(log.frameCount(), PracticeLog::MAX_FRAMES);
    EXPECT_EQ(log.getCheckpoints().size(), 1u);
    EXPECT_TRUE(log.inputs().empty());
}

}  // namespace
