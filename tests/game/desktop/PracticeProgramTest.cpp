// Practice runs of the real program, headless, on stage 1 with the first half of its clearing
// script: after the death the run comes back at the last section start it reached, exactly as
// it was there, waits for a tap, and then plays on exactly as the first attempt did. Nothing is
// saved or reported and no result screen appears. A press on the stage select's death strip
// starts practice at a checkpoint; lost normal runs are counted in the store, practice ones not.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ProgramRun.h"
#include "TestSupport.h"
#include "play/PracticeRecord.h"
#include "services/PlayRecords.h"

using apptest::TraceLine;

namespace {

namespace fs = std::filesystem;

struct Tap {
    unsigned frame;
    std::string rest;  // "tap X Y"
};

// The taps of the committed clearing script of stage 1, and the frame it quits at.
std::vector<Tap> clearingTaps(unsigned& quitFrame) {
    std::istringstream in(apptest::readText(testsupport::fixturePath("../playtest/stage1.script")));
    std::vector<Tap> taps;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        unsigned frame = 0;
        std::string kind;
        words >> frame >> kind;
        if (kind == "tap") taps.push_back({frame, line.substr(line.find("tap"))});
        if (kind == "quit") quitFrame = frame;
    }
    return taps;
}

bool sameState(const TraceLine& a, const TraceLine& b) {
    return a.status == b.status && a.x == b.x && a.y == b.y && a.score == b.score;
}

class PracticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::makeTempDir("practice");
        taps = clearingTaps(quitFrame);
        ASSERT_GT(quitFrame, 0u);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(folder, ignored);
    }
    std::vector<TraceLine> play(const std::string& script) {
        apptest::writeText(folder + "/script.txt", script);
        const auto result = apptest::runProgram(
            folder, {"--headless", "--stage", "1", "--practice", "--seed", "1", "--draw", "null", "--script",
                     "script.txt", "--host-log", "host.jsonl", "--trace", "trace.jsonl", "--data", "store"});
        EXPECT_EQ(result.status, 0) << result.err;
        return apptest::readTrace(folder + "/trace.jsonl");
    }
    // The taps of the first half of the clearing run: the run gets past at least one section
    // start and dies some time after the last of them.
    std::string firstHalf() const {
        std::string script;
        for (const Tap& tap : taps)
            if (tap.frame < quitFrame / 2) script += std::to_string(tap.frame) + " " + tap.rest + "\n";
        return script;
    }

    std::string folder;
    std::vector<Tap> taps;
    unsigned quitFrame = 0;
};

// The run frames of the trace by frame number (the last one traced for a frame).
std::map<unsigned, TraceLine> runFrames(const std::vector<TraceLine>& trace) {
    std::map<unsigned, TraceLine> frames;
    for (const TraceLine& line : trace)
        if (!line.status.empty()) frames[line.frame] = line;
    return frames;
}

std::vector<unsigned> eventFrames(const std::vector<TraceLine>& trace, const std::string& name,
                                  const std::string& value = "") {
    std::vector<unsigned> frames;
    for (const TraceLine& line : trace)
        if (line.event == name && (value.empty() || line.value == value)) frames.push_back(line.frame);
    return frames;
}

TEST_F(PracticeTest, ADeathRestartsAtTheLastCheckpointExactlyAndTheRunPlaysOnAlike) {
    const unsigned end = quitFrame / 2 + 1500;
    const std::vector<TraceLine> first = play(firstHalf() + std::to_string(end) + " quit\n");
    const std::vector<unsigned> deaths = eventFrames(first, "gameEnd", "false");
    ASSERT_FALSE(deaths.empty());
    const unsigned death = deaths.front();
    const std::vector<unsigned> starts = eventFrames(first, "gameStart");
    ASSERT_EQ(starts.size(), 2u) << "one start, one restart, then the run waits";
    const unsigned restart = starts[1];
    // Back within half a second of the death, with no result screen in between.
    EXPECT_GT(restart, death);
    EXPECT_LE(restart - death, 30u);
    for (const TraceLine& line : first) EXPECT_TRUE(line.scene.empty() || line.scene == "GameScene") << line.scene;

    // The restored run is the first attempt's state at a section start past the beginning, and
    // it stays there, frozen, until a tap.
    std::map<unsigned, TraceLine> frames = runFrames(first);
    ASSERT_TRUE(frames.count(restart + 1));
    const TraceLine restored = frames[restart + 1];
    EXPECT_GT(restored.score, 0);
    unsigned checkpoint = 0;
    for (const auto& [frame, line] : frames) {
        if (frame >= death) break;
        if (sameState(line, restored)) checkpoint = frame;
    }
    ASSERT_GT(checkpoint, 0u) << "the restored state is one the first attempt went through";
    for (unsigned frame = restart + 1; frame < end; ++frame) {
        ASSERT_TRUE(frames.count(frame)) << frame;
        ASSERT_TRUE(sameState(frames[frame], restored)) << "moved while waiting, at frame " << frame;
    }

    // A tap resumes; the first attempt's later taps, shifted to match, replay it to the same
    // death. Frame checkpoint + k of the first attempt is frame tapFrame + k of the second.
    const unsigned tapFrame = restart + 60;
    const unsigned shift = tapFrame - checkpoint;
    std::string script = firstHalf() + std::to_string(tapFrame) + " tap 160 300\n";
    for (const Tap& tap : taps)
        if (tap.frame > checkpoint && tap.frame < quitFrame / 2)
            script += std::to_string(tap.frame + shift) + " " + tap.rest + "\n";
    const unsigned secondDeath = death + shift;
    script += std::to_string(secondDeath + 100) + " quit\n";
    const std::vector<TraceLine> second = play(script);
    std::map<unsigned, TraceLine> again = runFrames(second);
    for (unsigned frame = checkpoint + 1; frame <= death; ++frame) {
        ASSERT_TRUE(again.count(frame + shift)) << frame;
        ASSERT_TRUE(sameState(again[frame + shift], frames[frame])) << "differs at the first attempt's frame " << frame;
    }
    const std::vector<unsigned> secondDeaths = eventFrames(second, "gameEnd", "false");
    ASSERT_GE(secondDeaths.size(), 2u);
    EXPECT_EQ(secondDeaths[1], secondDeath);
    EXPECT_EQ(eventFrames(second, "gameStart").size(), 3u);

    // Practice keeps no best, counts no play and reports nothing.
    const std::vector<std::string> calls = apptest::describe(apptest::readHostLog(folder + "/host.jsonl"));
    EXPECT_EQ(calls, (std::vector<std::string>{"setWindowSize 320,568", "onSceneEnter 0"}));
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->open(folder + "/store/UserDefault.sqlite");
    EXPECT_EQ(store->getIntegerForKey("Vornack_BestScore_StageNumber_1_1", -1), -1);
    EXPECT_EQ(store->getIntegerForKey("Vornack_playCount", -1), -1);
    engine::UserDefault::destroyInstance();
}

TEST_F(PracticeTest, APressOnADeathCellStartsPracticeAtItsCheckpoint) {
    // The first attempt dies past a section start and is restored there; a tap resumes it, the
    // pause menu leaves for the title, and the stage select's cell of the restored tenth starts
    // a new practice run at that checkpoint (the log lives for the process).
    const std::vector<TraceLine> probe = play(firstHalf() + std::to_string(quitFrame / 2 + 600) + " quit\n");
    const std::vector<unsigned> starts = eventFrames(probe, "gameStart");
    ASSERT_EQ(starts.size(), 2u);
    std::map<unsigned, TraceLine> frames = runFrames(probe);
    const TraceLine restored = frames[starts[1] + 1];
    ASSERT_GT(restored.score, 0);

    const unsigned t = starts[1];
    const int cell = static_cast<int>(restored.score / 1000);
    // The easy stage's strip: ten cells from x 52 to 196 at y 335 (design points).
    const float cellX = 52.0f + 14.4f * (static_cast<float>(cell) + 0.5f);
    std::string script = firstHalf();
    script += std::to_string(t + 60) + " tap 160 300\n";   // resume
    script += std::to_string(t + 70) + " tap 30 547\n";    // pause
    script += std::to_string(t + 110) + " tap 235 171\n";  // back to the title
    script += std::to_string(t + 200) + " tap 85 173\n";   // title: start
    script += std::to_string(t + 260) + " tap 160 144\n";  // the practice switch on
    script += std::to_string(t + 270) + " tap " + std::to_string(static_cast<int>(cellX)) + " 335\n";
    script += std::to_string(t + 600) + " tap 238 115\n";  // the loading overlay's start
    script += std::to_string(t + 800) + " quit\n";
    const std::vector<TraceLine> trace = play(script);
    std::vector<std::string> scenes;
    unsigned entered = 0;
    for (const TraceLine& line : trace) {
        if (line.scene.empty()) continue;
        scenes.push_back(line.scene);
        if (line.scene == "GameScene") entered = line.frame;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"GameScene", "TitleLayer", "SelectStageLayer", "GameScene"}));
    const std::vector<unsigned> again = eventFrames(trace, "gameStart");
    ASSERT_EQ(again.size(), 3u);
    EXPECT_GE(again[2], entered);
    // Rebuilt on its first frame and waiting there, in the restored state.
    std::map<unsigned, TraceLine> after = runFrames(trace);
    ASSERT_TRUE(after.count(t + 790));
    EXPECT_TRUE(sameState(after[t + 790], restored)) << after[t + 790].x << " " << after[t + 790].score;
}

// The easy stage's strip: ten cells from x 52 to 196 at y 335 (design points); the cell of a
// progress, as a script's tap.
std::string cellTap(long long score) {
    const float cellX = 52.0f + 14.4f * (static_cast<float>(score / 1000) + 0.5f);
    return "tap " + std::to_string(static_cast<int>(cellX)) + " 335";
}

// Changes the stored record of stage 1 as a later game version whose course differs would find
// it: the last checkpoint's progress is no longer where the recorded frames lead.
void moveLastCheckpoint(const std::string& storePath) {
    engine::UserDefault::getInstance()->open(storePath);
    PracticeLog log;
    std::string error;
    ASSERT_TRUE(PracticeRecord::decode(PlayRecords::getPracticeRecord(1), 1, log, error)) << error;
    std::vector<PracticeLog::Checkpoint> later(log.getCheckpoints().begin() + 1, log.getCheckpoints().end());
    later.back().score += 1;
    std::vector<PracticeLog::Entry> inputs = log.inputs();
    log.restore(inputs, later, log.getFurthest());
    PlayRecords::setPracticeRecord(1, PracticeRecord::encode(log, 1));
    engine::UserDefault::destroyInstance();
}

TEST_F(PracticeTest, TheCheckpointsSurviveARestartOfTheGame) {
    // The first launch dies past a section start and is restored there. The next launch goes
    // from the title to the stage select, switches practice on and presses that tenth's cell.
    const std::vector<TraceLine> probe = play(firstHalf() + std::to_string(quitFrame / 2 + 600) + " quit\n");
    const std::vector<unsigned> starts = eventFrames(probe, "gameStart");
    ASSERT_EQ(starts.size(), 2u);
    const TraceLine restored = runFrames(probe)[starts[1] + 1];
    ASSERT_GT(restored.score, 0);
    const std::vector<std::string> args = {"--headless", "--seed",  "1",           "--draw", "null", "--script",
                                           "next.txt",   "--trace", "trace.jsonl", "--data", "store"};

    struct Case {
        const char* what;
        bool courseChanged;
    };
    for (const Case& c : {Case{"the record as kept", false}, Case{"a record the course no longer matches", true}}) {
        SCOPED_TRACE(c.what);
        // The switch is stored: the first of these launches turns it on, the second finds it on.
        const std::string switchTap = c.courseChanged ? "" : "100 tap 160 144\n";
        apptest::writeText(folder + "/next.txt", "40 tap 85 173\n" + switchTap + "110 " + cellTap(restored.score) +
                                                     "\n440 tap 238 115\n700 quit\n");
        if (c.courseChanged) moveLastCheckpoint(folder + "/store/UserDefault.sqlite");
        const auto result = apptest::runProgram(folder, args);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<TraceLine> trace = apptest::readTrace(folder + "/trace.jsonl");
        std::vector<std::string> scenes;
        for (const TraceLine& line : trace)
            if (!line.scene.empty()) scenes.push_back(line.scene);
        EXPECT_EQ(scenes, (std::vector<std::string>{"TitleLayer", "SelectStageLayer", "GameScene"}));
        std::map<unsigned, TraceLine> frames = runFrames(trace);
        const bool refused = result.err.find("PRACTICE") != std::string::npos;
        if (!c.courseChanged) {
            // Waiting at the checkpoint, exactly as the first launch had it.
            ASSERT_TRUE(frames.count(690));
            EXPECT_TRUE(sameState(frames[690], restored)) << frames[690].x << " " << frames[690].score;
            EXPECT_FALSE(refused) << result.err;
        } else {
            // One line names the record, and practice waits for the start tap at the start of
            // the course: no run frame yet.
            EXPECT_TRUE(frames.empty()) << frames.begin()->first;
            EXPECT_NE(result.err.find("Vornack_Stage_1_Practice"), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find("PRACTICE"), result.err.rfind("PRACTICE")) << result.err;
        }
    }
}

TEST(DeathCountersTest, ALostNormalRunCountsItsDeathInItsTenthAndPracticeCountsNothing) {
    const std::string folder = testsupport::makeTempDir("death-counters");
    apptest::writeText(folder + "/script.txt", "20 tap 160 300\n600 quit\n");
    auto run = [&](bool practice) {
        std::vector<std::string> args = {"--headless",  "--stage",    "1",
                                         "--seed",      "1",          "--draw",
                                         "null",        "--assets",   testsupport::fixturePath("app/lose"),
                                         "--script",    "script.txt", "--trace",
                                         "trace.jsonl", "--data",     "store"};
        if (practice) args.push_back("--practice");
        const auto result = apptest::runProgram(folder, args);
        EXPECT_EQ(result.status, 0) << result.err;
        return apptest::readTrace(folder + "/trace.jsonl");
    };
    // The score the run ended with: the last "score" before its "gameEnd".
    long long last = -1;
    for (const TraceLine& line : run(false)) {
        if (line.event == "gameEnd") break;
        if (line.event == "score") last = std::stoll(line.value);
    }
    ASSERT_GE(last, 0);
    run(true);  // a practice run on the same store changes no counter
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->open(folder + "/store/UserDefault.sqlite");
    EXPECT_EQ(store->getIntegerForKey("Vornack_Stage_1_Runs", -1), 1);
    for (int cell = 0; cell < 10; ++cell)
        EXPECT_EQ(store->getIntegerForKey("Vornack_Stage_1_Deaths_" + std::to_string(cell), 0),
                  cell == std::min(9LL, last / 1000) ? 1 : 0)
            << cell;
    engine::UserDefault::destroyInstance();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

TEST(PracticeSwitchTest, IsStoredAndTheRunsItStartsGoBackToTheirStartInsteadOfEnding) {
    // Title start, the switch, the easy stage, the loading overlay's start once its gauge is
    // full, then the first run on a fixture course that is lost after about a second.
    const std::string folder = testsupport::makeTempDir("practice-switch");
    apptest::writeText(folder + "/script.txt",
                       "40 tap 85 173\n100 tap 160 144\n110 tap 160 378\n420 tap 238 115\n"
                       "490 tap 160 300\n1100 tap 160 300\n1500 quit\n");
    const auto result = apptest::runProgram(
        folder, {"--headless", "--seed", "7", "--assets", testsupport::fixturePath("app/lose"), "--script",
                 "script.txt", "--host-log", "host.jsonl", "--trace", "trace.jsonl", "--data", "store"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<TraceLine> trace = apptest::readTrace(folder + "/trace.jsonl");
    const std::vector<unsigned> deaths = eventFrames(trace, "gameEnd", "false");
    const std::vector<unsigned> starts = eventFrames(trace, "gameStart");
    // Lost twice; after the first loss the run waited at its start for the tap at frame 1100.
    ASSERT_EQ(deaths.size(), 2u);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_LT(deaths[0], 1100u);
    EXPECT_GT(starts[1], 1100u);
    for (const TraceLine& line : trace) EXPECT_NE(line.scene, "ClearLayer");
    for (const std::string& call : apptest::describe(apptest::readHostLog(folder + "/host.jsonl")))
        EXPECT_EQ(call.find("rankingReportScore"), std::string::npos) << call;

    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->open(folder + "/store/UserDefault.sqlite");
    EXPECT_TRUE(store->getBoolForKey("Vornack_PracticeSwitch", false));
    EXPECT_EQ(store->getIntegerForKey("Vornack_BestScore_StageNumber_1_1", -1), -1);
    engine::UserDefault::destroyInstance();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace
