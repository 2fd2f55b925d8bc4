// The stored practice record: it brings back the log up to its last checkpoint exactly, stays
// within its bound, and a record that is not whole and consistent is refused with one line
// while the store's other keys stay as they were.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "LogCapture.h"
#include "TempStoreTest.h"
#include "TestSupport.h"
#include "play/PracticeRecord.h"
#include "services/Base64Text.h"
#include "services/PlayRecords.h"

namespace {

using Input = PracticeLog::Input;

// Two frame times, inputs with points, sections 2 and 3 reached after frames 40 and 90, and a
// few frames and an input after the last checkpoint (which no restart needs).
PracticeLog sample() {
    // Each checkpoint is added ahead of its frame's input and time, so section 2 stands at frame
    // count 40 and section 3 at 90; frames 90 to 99 and the inputs filed under them lie past the
    // last checkpoint.
    PracticeLog log;
    log.addInput(Input::Start, engine::Vec2());
    for (int frame = 0; frame < 100; ++frame) {
        if (frame == 40) log.addCheckpoint(2, 1234);
        if (frame == 90) log.addCheckpoint(3, 2345);
        if (frame % 7 == 3) log.addInput(Input::Began, engine::Vec2(160.25f, 300.5f + static_cast<float>(frame)));
        // A tiny fraction and a negative coordinate would show a point that is rounded or clamped
        // on its way through the text.
        if (frame % 7 == 5) log.addInput(Input::Ended, engine::Vec2(-1.0f, 1e-7f));
        if (frame == 20) log.addInput(Input::Moved, engine::Vec2(3, 4));
        // The frame time changes once, at frame 60, between the two checkpoints, so the record has
        // to carry two stretches of different times.
        log.addFrame(frame < 60 ? 1.0f / 60.0f : 1.0f / 45.0f);
        // Progress ends at 99 * 30 = 2970, beyond the last checkpoint's 2345, so a furthest value
        // rebuilt from the checkpoints alone would not match.
        log.noteProgress(frame * 30);
    }
    return log;
}

// Compares the stored bytes because == takes 0.0 and -0.0 for equal and a NaN for unequal to
// itself; replaying a run needs exactly the floats that were logged.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks the first `frames` frames of both logs, the inputs that belong to them and the furthest
// progress. A failed ASSERT leaves only this helper, and the calling test goes on.
void expectSameUpTo(const PracticeLog& read, const PracticeLog& log, uint32_t frames) {
    ASSERT_EQ(read.frameCount(), frames);
    for (uint32_t frame = 0; frame < frames; ++frame)
        ASSERT_TRUE(sameBits(read.frameTime(frame), log.frameTime(frame))) << frame;
    std::vector<PracticeLog::Entry> kept;
    // An input filed under frame number `frames` came after the checkpoint's state, hence the
    // strict comparison: with 90 frames kept, an input at 89 stays and one at 90 would go.
    for (const PracticeLog::Entry& entry : log.inputs())
        if (entry.frame < frames) kept.push_back(entry);
    ASSERT_EQ(read.inputs().size(), kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(read.inputs()[i].frame, kept[i].frame) << i;
        EXPECT_EQ(read.inputs()[i].input, kept[i].input) << i;
        EXPECT_TRUE(sameBits(read.inputs()[i].point.x, kept[i].point.x)) << i;
        EXPECT_TRUE(sameBits(read.inputs()[i].point.y, kept[i].point.y)) << i;
    }
    EXPECT_EQ(read.getFurthest(), log.getFurthest());
}

TEST(PracticeRecordTest, BringsBackTheLogUpToItsLastCheckpoint) {
    const PracticeLog log = sample();
    const std::string text = PracticeRecord::encode(log, 2);
    ASSERT_FALSE(text.empty());
    PracticeLog read;
    std::string error;
    ASSERT_TRUE(PracticeRecord::decode(text, 2, read, error)) << error;
    expectSameUpTo(read, log, 90);
    ASSERT_EQ(read.getCheckpoints().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.getCheckpoints()[i].section, log.getCheckpoints()[i].section);
        EXPECT_EQ(read.getCheckpoints()[i].frame, log.getCheckpoints()[i].frame);
        EXPECT_EQ(read.getCheckpoints()[i].score, log.getCheckpoints()[i].score);
    }
    // Frames at one frame time cost next to nothing: a run a hundred times longer adds a few
    // characters.
    auto steady = [](uint32_t frames) {
        // The checkpoint comes after the last frame, so every frame lies before it and has to be
        // in the text. Eight more characters are six more bytes in base64, the whole allowance for
        // 9900 further frames.
        PracticeLog run;
        run.addInput(Input::Start, engine::Vec2());
        for (uint32_t frame = 0; frame < frames; ++frame) run.addFrame(1.0f / 60.0f);
        run.addCheckpoint(2, 500);
        return PracticeRecord::encode(run, 1).size();
    };
    EXPECT_LE(steady(10000), steady(100) + 8);
    // A log that never got past the start has nothing to keep.
    PracticeLog fresh;
    // A frame alone is not enough: without a checkpoint past the start the result is the empty
    // string.
    fresh.addFrame(1.0f / 60.0f);
    EXPECT_EQ(PracticeRecord::encode(fresh, 1), "");
}

TEST(PracticeRecordTest, ALogTooLongForTheBoundKeepsItsEarlierCheckpoints) {
    PracticeLog log;
    for (uint32_t frame = 0; frame < 60000; ++frame) {
        if (frame == 1000) log.addCheckpoint(2, 100);
        if (frame == 50000) log.addCheckpoint(3, 200);
        // One input per frame, each with a different x, leaves nothing to fold together. The 50000
        // inputs before section 3 overrun the bound, while the 1000 before section 2 fit, so the
        // text ends at section 2.
        log.addInput(frame % 2 ? Input::Ended : Input::Began, engine::Vec2(static_cast<float>(frame), 1.5f));
        log.addFrame(1.0f / 60.0f);
    }
    const std::string text = PracticeRecord::encode(log, 1);
    EXPECT_LE(text.size(), PracticeRecord::MAX_TEXT);
    PracticeLog read;
    std::string error;
    ASSERT_TRUE(PracticeRecord::decode(text, 1, read, error)) << error;
    EXPECT_EQ(read.lastCheckpoint().section, 2);
    expectSameUpTo(read, log, 1000);
}

// The record's bytes, changed.
std::string edited(const std::string& text, void (*edit)(std::vector<uint8_t>&)) {
    // The edit is made on the decoded bytes and encoded again, so the text remains valid base64
    // and decoding gets as far as the record's own checks.
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Base64Text::decode(text, bytes));
    edit(bytes);
    return Base64Text::encode(bytes);
}

TEST(PracticeRecordTest, RefusesRecordsThatAreNotWholeAndConsistent) {
    const std::string good = PracticeRecord::encode(sample(), 1);
    PracticeLog badTime = sample();
    // Going back to the start checkpoint empties the log; the NaN frame is then followed by a
    // checkpoint, since frames after the last one are not written and the bad value would never
    // reach the decoder.
    badTime.rewindTo(badTime.getCheckpoints()[0]);
    badTime.addFrame(std::numeric_limits<float>::quiet_NaN());
    badTime.addCheckpoint(2, 10);
    PracticeLog badInput;
    badInput.addInput(static_cast<Input>(9), engine::Vec2());
    badInput.addFrame(1.0f / 60.0f);
    badInput.addCheckpoint(2, 10);
    PracticeLog badOrder;
    badOrder.addFrame(1.0f / 60.0f);
    // addCheckpoint ignores a section that is not ahead of the last one, so restore is used to put
    // section 3 before section 2.
    badOrder.restore({}, {{3, 1, 10}, {2, 1, 20}}, 20);
    PracticeLog badFrame;
    badFrame.addFrame(1.0f / 60.0f);
    badFrame.addInput(Input::Began, engine::Vec2(1.0f, std::numeric_limits<float>::infinity()));
    badFrame.addFrame(1.0f / 60.0f);
    badFrame.addCheckpoint(2, 10);

    // `error` is a fragment that the message must contain, which ties each case to its own check:
    // a record refused for some other reason still fails the test.
    const struct {
        const char* what;
        std::string text;
        int stage;
        const char* error;
    } cases[] = {
        {"not base64", "@@@@", 1, "not base64 text"},
        {"too long", std::string(PracticeRecord::MAX_TEXT + 4, 'A'), 1, "longer than"},
        {"empty bytes", Base64Text::encode({}), 1, "too short"},
        {"cut short", edited(good, [](std::vector<uint8_t>& b) { b.pop_back(); }), 1, "too short"},
        {"a byte more", edited(good, [](std::vector<uint8_t>& b) { b.push_back(0); }), 1, "bytes after the record"},
        {"another kind", edited(good, [](std::vector<uint8_t>& b) { b[0] = 'X'; }), 1, "not a practice record"},
        {"a later version", edited(good, [](std::vector<uint8_t>& b) { b[3] = 2; }), 1, "version"},
        {"another stage", good, 3, "another stage"},
        {"a frame time not a number", PracticeRecord::encode(badTime, 1), 1, "a bad frame time"},
        {"an unknown input", PracticeRecord::encode(badInput, 1), 1, "an unknown input"},
        {"checkpoints out of order", PracticeRecord::encode(badOrder, 1), 1, "out of order"},
        {"an input point not finite", PracticeRecord::encode(badFrame, 1), 1, "a bad input point"},
    };
    for (const auto& c : cases) {
        // A filled log for each case makes a partial write visible: its 100 frames and 3
        // checkpoints, the start included, must survive the refusal.
        PracticeLog log = sample();
        std::string error;
        EXPECT_FALSE(PracticeRecord::decode(c.text, c.stage, log, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // Refused records leave the log as it was.
        EXPECT_EQ(log.frameCount(), 100u) << c.what;
        EXPECT_EQ(log.getCheckpoints().size(), 3u) << c.what;
    }
}

class PracticeRecordStoreTest : public testsupport::TempStoreTest {
protected:
    PracticeRecordStoreTest() : TempStoreTest("practice-record") {}
};

TEST_F(PracticeRecordStoreTest, SurvivesARestartAndAMalformedOneIsRefusedWithOneLine) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // An unrelated key in the same store, read again at the end to show that refusing the record
    // does not cost the player a best score.
    store->setIntegerForKey("Vornack_BestScore_StageNumber_2_1", 4321);
    store->flush();
    PracticeRecord::save(2, sample());
    // A log that has not got past the start keeps the stored record.
    PracticeRecord::save(2, PracticeLog());
    reopen();
    PracticeLog read;
    ASSERT_TRUE(PracticeRecord::load(2, read));
    EXPECT_EQ(read.lastCheckpoint().section, 3);
    expectSameUpTo(read, sample(), 90);
    // The other stages have none.
    ASSERT_TRUE(PracticeRecord::load(1, read));
    // `read` still held stage 2's log, so load has to empty it. Having no record counts as
    // success, unlike a refused record, for which load returns false.
    EXPECT_EQ(read.getCheckpoints().size(), 1u);
    EXPECT_EQ(read.frameCount(), 0u);

    // Four characters are one whole base64 group, so the text still decodes, but every byte of the
    // record is shifted by three.
    PlayRecords::setPracticeRecord(2, "AAAA" + PlayRecords::getPracticeRecord(2));
    reopen();
    platformtest::LogCapture logs;
    // Filled beforehand to show that load resets the log when it refuses a record, whereas decode
    // leaves its log untouched.
    read = sample();
    EXPECT_FALSE(PracticeRecord::load(2, read));
    EXPECT_EQ(read.getCheckpoints().size(), 1u) << "practice starts at the start";
    EXPECT_EQ(read.frameCount(), 0u);
    const std::string line = logs.only(engine::LogLevel::Error);
    // The one line has to name both the key and the store file, so that the bad value can be found
    // from the log alone.
    EXPECT_NE(line.find("Vornack_Stage_2_Practice"), std::string::npos) << line;
    EXPECT_NE(line.find("store.sqlite"), std::string::npos) << line;
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("Vornack_BestScore_StageNumber_2_1", 0), 4321);
}

}  // namespace
