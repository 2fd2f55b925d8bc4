// The settings page's options in the real program, headless: the page stores its switches for
// the next launch, whose runs are then slow runs; a slow run is the normal run in slower time,
// the same on every launch, kept in bests of its own and never reported to the leaderboard; and
// with the one-switch jet a tap for each press and each release of a held run plays it exactly.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>

#include "ProgramRun.h"
#include "TestSupport.h"

using apptest::TraceLine;

namespace {

namespace fs = std::filesystem;

std::vector<unsigned> eventFrames(const std::vector<TraceLine>& trace, const std::string& name) {
    std::vector<unsigned> frames;
    for (const TraceLine& line : trace)
        if (line.event == name) frames.push_back(line.frame);
    return frames;
}

// The player's state on each frame of the run.
std::map<unsigned, std::tuple<std::string, double, double, long long>> runStates(const std::vector<TraceLine>& trace) {
    std::map<unsigned, std::tuple<std::string, double, double, long long>> states;
    for (const TraceLine& line : trace)
        if (!line.status.empty()) states[line.frame] = {line.status, line.x, line.y, line.score};
    return states;
}

bool hasCall(const std::string& log, const std::string& name) {
    for (const std::string& call : apptest::describe(apptest::readHostLog(log)))
        if (call.rfind(name, 0) == 0) return true;
    return false;
}

class OptionsProgramTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testsupport::makeTempDir("options-program"); }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(folder, ignored);
    }
    // Runs the program on this test's store with `script`; the trace and host log go to
    // `name`.jsonl and `name`-host.jsonl.
    std::vector<TraceLine> play(const std::string& name, const std::string& script,
                                std::vector<std::string> args = {}) {
        apptest::writeText(folder + "/" + name + ".script", script);
        for (const char* word : {"--headless", "--seed", "7", "--draw", "null", "--data", "store"})
            args.push_back(word);
        for (const std::string& word : std::vector<std::string>{"--script", name + ".script", "--trace",
                                                                name + ".jsonl", "--host-log", name + "-host.jsonl"})
            args.push_back(word);
        const auto result = apptest::runProgram(folder, args);
        EXPECT_EQ(result.status, 0) << result.err;
        return apptest::readTrace(folder + "/" + name + ".jsonl");
    }
    std::string hostLog(const std::string& name) const { return folder + "/" + name + "-host.jsonl"; }
    // Opens this test's store for `use`, then closes it again.
    template <typename Use>
    void withStore(Use use) {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        fs::create_directories(folder + "/store");
        store->open(folder + "/store/UserDefault.sqlite");
        use(*store);
        engine::UserDefault::destroyInstance();
    }
    std::string folder;
};

TEST_F(OptionsProgramTest, ThePageStoresItsSwitchesForTheNextLaunchWhoseRunsAreSlow) {
    // The settings icon, the slow switch, the one-switch jet, the page's back button.
    play("page", "40 tap 110 492\n60 tap 160 258\n70 tap 160 336\n90 tap 160 186\n150 quit\n");
    EXPECT_EQ(
        apptest::describe(apptest::readHostLog(hostLog("page"))),
        (std::vector<std::string>{"setWindowSize 320,568", "onSceneEnter 1", "onSceneEnter 6", "onSceneEnter 1"}));
    withStore([](engine::UserDefault& store) {
        EXPECT_TRUE(store.getBoolForKey("Vornack_SlowSpeed", false));
        EXPECT_TRUE(store.getBoolForKey("Vornack_OneSwitchJet", false));
    });

    // Title start, the easy stage, the loading overlay's start once its gauge is full, the run's
    // first tap; the run is then lost at the first obstacle and the result screen follows.
    const std::vector<TraceLine> trace =
        play("run", "40 tap 85 173\n110 tap 160 378\n420 tap 238 115\n490 tap 160 300\n1500 quit\n");
    ASSERT_EQ(eventFrames(trace, "gameEnd").size(), 1u);
    bool result = false;
    for (const TraceLine& line : trace) result = result || line.scene == "ClearLayer";
    EXPECT_TRUE(result);
    EXPECT_FALSE(hasCall(hostLog("run"), "rankingReportScore"));
    withStore([](engine::UserDefault& store) {
        EXPECT_GT(store.getIntegerForKey("Vornack_BestScore_StageNumber_Slow_1_1", -1), 0);
        EXPECT_EQ(store.getIntegerForKey("Vornack_BestScore_StageNumber_1_1", -1), -1);
        EXPECT_EQ(store.getIntegerForKey("Vornack_Stage_1_Runs", -1), -1) << "the death map counts normal runs";
    });
}

TEST_F(OptionsProgramTest, ASlowRunIsTheNormalRunInSlowerTimeAndTheSameOnEveryLaunch) {
    const std::string script = "20 tap 160 300\n1200 quit\n";
    const std::vector<TraceLine> normal = play("normal", script, {"--stage", "1"});
    const std::vector<TraceLine> slow = play("slow", script, {"--stage", "1", "--slow"});
    const std::vector<TraceLine> again = play("again", script, {"--stage", "1", "--slow"});
    EXPECT_EQ(apptest::readText(folder + "/slow.jsonl"), apptest::readText(folder + "/again.jsonl"));

    // Lost at the same place, a third later: from the start tap to the death takes 4/3 as many
    // frames (the rounding of the steps allows a frame either way).
    const std::vector<unsigned> normalEnd = eventFrames(normal, "gameEnd");
    const std::vector<unsigned> slowEnd = eventFrames(slow, "gameEnd");
    ASSERT_EQ(normalEnd.size(), 1u);
    ASSERT_EQ(slowEnd.size(), 1u);
    EXPECT_NEAR((slowEnd[0] - 20.0) / (normalEnd[0] - 20.0), 4.0 / 3.0, 1.5 / (normalEnd[0] - 20.0));
    const auto lastScore = [](const std::vector<TraceLine>& trace, unsigned end) {
        long long score = -1;
        for (const TraceLine& line : trace)
            if (line.frame <= end && !line.status.empty()) score = line.score;
        return score;
    };
    EXPECT_NEAR(lastScore(slow, slowEnd[0]), lastScore(normal, normalEnd[0]), 5);

    EXPECT_TRUE(hasCall(hostLog("normal"), "rankingReportScore"));
    EXPECT_FALSE(hasCall(hostLog("slow"), "rankingReportScore"));
    withStore([](engine::UserDefault& store) {
        const int normalBest = store.getIntegerForKey("Vornack_BestScore_StageNumber_1_1", -1);
        EXPECT_GT(normalBest, 0);
        EXPECT_NEAR(store.getIntegerForKey("Vornack_BestScore_StageNumber_Slow_1_1", -1), normalBest, 5);
    });
}

TEST_F(OptionsProgramTest, WithTheOneSwitchJetATapForEachPressAndReleasePlaysAHeldRunExactly) {
    // Stage 3's clearing script holds the screen in jet mode; the one-switch version taps at
    // each of its presses and releases instead.
    const std::string held = apptest::readText(testsupport::fixturePath("../playtest/stage3.script"));
    std::istringstream in(held);
    std::string line, taps;
    while (std::getline(in, line)) {
        for (const char* kind : {" down ", " up "}) {
            const size_t at = line.find(kind);
            if (at != std::string::npos) line = line.substr(0, at) + " tap " + line.substr(at + std::strlen(kind));
        }
        taps += line + "\n";
    }
    const std::vector<std::string> sized = {"--stage", "3", "--frame", "160x284"};
    const std::vector<TraceLine> holding = play("held", held, sized);
    ASSERT_EQ(eventFrames(holding, "gameEnd").size(), 1u);
    withStore([](engine::UserDefault& store) {
        store.setBoolForKey("Vornack_OneSwitchJet", true);
        store.flush();
    });
    const std::vector<TraceLine> tapping = play("tapped", taps, sized);
    EXPECT_EQ(runStates(tapping), runStates(holding));
    bool cleared = false;
    for (const TraceLine& l : tapping) cleared = cleared || (l.event == "gameEnd" && l.value == "true");
    EXPECT_TRUE(cleared);

    // The held script itself no longer flies: its releases leave the thrust on.
    const std::vector<TraceLine> heldWithSwitch = play("held-switch", held, sized);
    EXPECT_NE(runStates(heldWithSwitch), runStates(holding));
}

TEST_F(OptionsProgramTest, ASlowPracticeRunComesBackAtItsCheckpointAsAFullSpeedOneDoes) {
    // The first half of stage 1's clearing taps, stretched to the slow speed: the run passes a
    // section start or more and dies after the last of them.
    std::istringstream in(apptest::readText(testsupport::fixturePath("../playtest/stage1.script")));
    std::string line, script;
    unsigned quit = 0;
    std::vector<std::pair<unsigned, std::string>> taps;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        unsigned frame = 0;
        std::string kind;
        if (!(words >> frame >> kind)) continue;
        if (kind == "tap") taps.emplace_back(frame, line.substr(line.find("tap")));
        if (kind == "quit") quit = frame;
    }
    ASSERT_GT(quit, 0u);
    for (const auto& [frame, rest] : taps)
        if (frame < quit / 2) script += std::to_string(frame * 4 / 3) + " " + rest + "\n";
    script += std::to_string(quit / 2 * 4 / 3 + 2000) + " quit\n";
    apptest::writeText(folder + "/practice.script", script);
    const auto result =
        apptest::runProgram(folder, {"--headless", "--stage", "1", "--practice", "--slow", "--draw", "null", "--script",
                                     "practice.script", "--trace", "practice.jsonl", "--data", "store"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("PRACTICE"), std::string::npos) << result.err;
    const std::vector<TraceLine> trace = apptest::readTrace(folder + "/practice.jsonl");
    const std::vector<unsigned> starts = eventFrames(trace, "gameStart");
    ASSERT_EQ(starts.size(), 2u) << "one start, one restart, then the run waits";
    long long restored = -1;
    for (const TraceLine& l : trace)
        if (l.frame == starts[1] + 1 && !l.status.empty()) restored = l.score;
    EXPECT_GT(restored, 0) << "back at a section start past the beginning";
}

}  // namespace
