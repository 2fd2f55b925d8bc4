// Runs of the real vornack program, headless, with scripts over the fixture stages: the whole
// flow from the title through two runs and back, pausing, background and foreground, the help
// page, the sound switch, a lost run's result, and the exit statuses. The host log and the trace
// are what the tests read.
//
// Positions are design points on the 320 x 568 area of a 640 x 1136 (or 320 x 568) frame.
#include <engine/UserDefault.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "ProgramRun.h"
#include "TestSupport.h"

using apptest::describe;
using apptest::HostLine;
using apptest::readHostLog;
using apptest::readTrace;
using apptest::runProgram;
using apptest::TraceLine;

namespace {

namespace fs = std::filesystem;

// Buttons of the screens, in design points.
constexpr const char* TITLE_START = "85 173";
// Each position is text, not a pair of numbers, because it is pasted straight behind "tap " in a
// script line. Two plain C strings cannot be added with +, which is why the scripts built from
// these constants begin with an empty std::string().
constexpr const char* TITLE_SOUND = "26 494";
constexpr const char* TITLE_HELP = "67 494";
constexpr const char* SELECT_EASY = "160 378";
// A press here counts only once the loading gauge is full, so a script has to leave time after the
// stage is chosen: the first test picks the stage at frame 110 and presses this at 420.
constexpr const char* LOADING_START = "238 115";
// A tap here starts a run that is waiting. The scripts written without these constants use the
// same point as a literal, "160 300".
constexpr const char* PLAY_AREA = "160 300";
constexpr const char* PAUSE_BUTTON = "30 547";
constexpr const char* PAUSE_BACK_TO_GAME = "84 171";
constexpr const char* PAUSE_BACK_TO_TITLE = "235 171";
constexpr const char* RESULT_RETRY = "160 224";
constexpr const char* RESULT_TITLE = "160 169";
constexpr const char* RESULT_SHARE = "287 224";

// Gives each test a temporary folder that holds the script, both logs and the store. Several
// play() calls in one test therefore share the store, so best scores and the play count carry over
// from run to run, while the script is overwritten. The tests also count on each run starting its
// logs afresh.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testsupport::makeTempDir("program"); }
    // The folder stays after a failure so that its logs and shots can be looked at. The error_code
    // form of remove_all does not throw, so a cleanup that fails cannot fail the test.
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(folder, ignored);
    }
    // Writes the script and runs the program on it, headless, with a host log and a trace in
    // the test's folder and its own store there.
    apptest::ProgramResult play(const std::string& script, std::vector<std::string> extra) {
        // Written by full path, because the test process keeps its own working directory; the
        // program gets the bare names below, since it runs inside the folder.
        apptest::writeText(folder + "/script.txt", script);
        std::vector<std::string> args = {"--headless", "--script",    "script.txt", "--host-log", "host.jsonl",
                                         "--trace",    "trace.jsonl", "--data",     "store"};
        // The test's own options go behind the common ones, so a test adds only what differs, such
        // as the stage, the frame size or the assets.
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(folder, args);
    }
    // Reads the file anew at each call and returns a fresh vector. findCall returns a pointer into
    // the vector it is given, so a test that keeps such a pointer must first store this result in
    // a variable that lives as long.
    std::vector<HostLine> host() const { return readHostLog(folder + "/host.jsonl"); }
    std::vector<TraceLine> trace() const { return readTrace(folder + "/trace.jsonl"); }
    // Opens the store the program left behind.
    engine::UserDefault* store() const {
        // The instance is a singleton that this function opens and the caller releases with
        // destroyInstance(), before TearDown removes the folder under it. The checks between the
        // two calls are EXPECTs, which do not return early and so cannot skip the release. Call it
        // only after the program has ended, so that its final values are read.
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->open(folder + "/store/UserDefault.sqlite");
        return store;
    }

    std::string folder;
};

// The name picks a course: on "clear" the scripted run reaches the goal, on "lose" the same single
// tap ends in a loss.
std::string fixture(const char* name) { return testsupport::fixturePath(std::string("app/") + name); }

// Lists the scenes in the order they were entered, repeats included. Trace lines for run frames
// and events have an empty scene and drop out.
std::vector<std::string> scenes(const std::vector<TraceLine>& trace) {
    std::vector<std::string> out;
    for (const TraceLine& line : trace)
        if (!line.scene.empty()) out.push_back(line.scene);
    return out;
}

// The result follows the order of the trace, not the order of the names asked for. A value is
// joined on with a space: an event "gameEnd" with the value true becomes "gameEnd true", while
// "gameStart" without a value stays bare.
std::vector<std::string> events(const std::vector<TraceLine>& trace, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const TraceLine& line : trace) {
        if (std::find(names.begin(), names.end(), line.event) == names.end()) continue;
        out.push_back(line.value.empty() ? line.event : line.event + " " + line.value);
    }
    return out;
}

// One entry for each occurrence, in trace order, so index i stands for the i-th run when the name
// is "gameEnd".
std::vector<unsigned> eventFrames(const std::vector<TraceLine>& trace, const std::string& name) {
    std::vector<unsigned> out;
    for (const TraceLine& line : trace)
        if (line.event == name) out.push_back(line.frame);
    return out;
}

// The counterpart of eventFrames for scene lines; the two lists are compared index by index to
// measure the delay between a run's end and its result screen.
std::vector<unsigned> sceneFrames(const std::vector<TraceLine>& trace, const std::string& name) {
    std::vector<unsigned> out;
    for (const TraceLine& line : trace)
        if (line.scene == name) out.push_back(line.frame);
    return out;
}

// The run frames of the trace between two frames.
std::vector<TraceLine> runFrames(const std::vector<TraceLine>& trace, unsigned from, unsigned to) {
    // The range includes its first frame and excludes its last: 61 to 151 gives the frames 61 to
    // 150. Only run frames carry a status, so scene and event lines are left out.
    std::vector<TraceLine> out;
    for (const TraceLine& line : trace)
        if (!line.status.empty() && line.frame >= from && line.frame < to) out.push_back(line);
    return out;
}

}  // namespace

TEST_F(ProgramTest, PlaysFromTheTitleThroughTwoRunsAndBack) {
    // clang-format off
    const std::string script = std::string() +
        "30 shot title.png\n"
        "40 tap " + TITLE_START + "\n"
        "100 shot select.png\n"
        "110 tap " + SELECT_EASY + "\n"
        "130 shot loading.png\n"
        "150 tap " + LOADING_START + "   # the gauge is not full yet: nothing happens\n"
        "420 tap " + LOADING_START + "\n"
        "480 shot play.png\n"
        "490 tap " + PLAY_AREA + "      # the first release starts the run\n"
        "900 shot result.png\n"
        "910 tap " + RESULT_RETRY + "\n"
        "970 tap " + PLAY_AREA + "\n"
        "1400 tap " + RESULT_TITLE + "\n"
        "1470 shot title_again.png\n"
        "1480 quit\n";
    // clang-format on
    const auto result = play(script, {"--seed", "7", "--assets", fixture("clear")});
    // Stops the test here with the program's own error text, before the log and trace of a failed
    // run are read and give misleading differences.
    ASSERT_EQ(result.status, 0) << result.err;

    // Kept in a variable for the whole test, because the pointers play and retry below point into
    // it.
    const std::vector<HostLine> log = host();
    // The list is compared whole, so an extra call or a changed order fails just as a missing call
    // does. Up to the button pressed on the result screen, the two rounds differ only in the game
    // count, 1 and then 2.
    EXPECT_EQ(describe(log), (std::vector<std::string>{
                                 "setWindowSize 320,568",
                                 "onSceneEnter 1",
                                 "reportFlurryWithEvent \"T_GAME_START\"",
                                 "onSceneEnter 5",
                                 "onSceneEnter 4",
                                 "onSceneEnter 0",
                                 "rankingReportScore 100,1",
                                 "onSceneEnter 2",
                                 "reportFlurryWithGameCount 1",
                                 "showInterstitialAdWithCount 1",
                                 "showReviewPopup",
                                 "reportFlurryWithEvent \"E_RETRY_BUTTON\"",
                                 "onSceneEnter 0",
                                 "rankingReportScore 100,1",
                                 "onSceneEnter 2",
                                 "reportFlurryWithGameCount 2",
                                 "showInterstitialAdWithCount 2",
                                 "showReviewPopup",
                                 "reportFlurryWithEvent \"E_TITLE_BUTTON\"",
                                 "showInterstitialAdEveryTime",
                                 "onSceneEnter 1",
                             }));
    // The early press on the loading screen's start button did nothing.
    const HostLine* play = apptest::findCall(log, "onSceneEnter", "0");
    ASSERT_NE(play, nullptr);
    // One frame after the tap at 420. findCall returns the first match, so a press at 150 that had
    // worked would show up here as an earlier frame.
    EXPECT_EQ(play->frame, 421u);

    const std::vector<TraceLine> lines = trace();
    // The loading overlay reaches the host log as code 4 but writes no scene line, so the trace
    // goes from SelectStageLayer straight to GameScene.
    EXPECT_EQ(scenes(lines), (std::vector<std::string>{"TitleLayer", "SelectStageLayer", "GameScene", "ClearLayer",
                                                       "GameScene", "ClearLayer", "TitleLayer"}));
    EXPECT_EQ(events(lines, {"gameStart", "gameEnd"}),
              (std::vector<std::string>{"gameStart", "gameEnd true", "gameStart", "gameEnd true"}));
    // A cleared run's result enters 2.0 s after "gameEnd": the delay's first step, on the next
    // frame, is its time zero, and 120 frames of 1/60 s follow.
    const std::vector<unsigned> ends = eventFrames(lines, "gameEnd"), results = sceneFrames(lines, "ClearLayer");
    // The loop pairs the two lists by index, so they must have the same length before results[i]
    // is read.
    ASSERT_EQ(results.size(), ends.size());
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_EQ(results[i], ends[i] + 121) << "run " << i;
    // During each run the trace follows the player every frame, the score never goes down and
    // it reaches the goal.
    const HostLine* retry = apptest::findCall(log, "reportFlurryWithEvent", "\"E_RETRY_BUTTON\"");
    ASSERT_NE(retry, nullptr);
    // The retry press cuts the trace in two, because the score starts over with the second run and
    // would break the check that it never goes down. The upper bound 100000 only has to lie beyond
    // the quit at frame 1480.
    for (const auto& run : {runFrames(lines, 0, retry->frame), runFrames(lines, retry->frame, 100000)}) {
        // Guards front() and back() below against an empty list, and keeps the loop from passing
        // with almost nothing to compare.
        ASSERT_GT(run.size(), 30u);
        for (size_t i = 1; i < run.size(); ++i) {
            // Steps of exactly one show that no frame of the run is missing from the trace and
            // none is traced twice.
            EXPECT_EQ(run[i].frame, run[i - 1].frame + 1);
            EXPECT_GE(run[i].score, run[i - 1].score);
        }
        EXPECT_EQ(run.back().score, 10000);
        EXPECT_GT(run.back().x, run.front().x);
    }
    // This run passes no --frame, so the shots have the default size, twice the 320 x 568 design
    // points in each direction. A file that is not a PNG gives (0, 0) and fails too.
    for (const char* shot : {"title.png", "select.png", "loading.png", "play.png", "result.png", "title_again.png"})
        EXPECT_EQ(apptest::pngSize(folder + "/" + shot), std::make_pair(640, 1136)) << shot;

    engine::UserDefault* saved = store();
    EXPECT_EQ(saved->getIntegerForKey("Vornack_BestScore_StageNumber_1_1"), 10000);
    EXPECT_EQ(saved->getIntegerForKey("Vornack_BestScore_StageNumber_1_2"), 10000);
    EXPECT_EQ(saved->getIntegerForKey("Vornack_playCount"), 2);
    engine::UserDefault::destroyInstance();
}

// With --stage the program opens the game directly, so the trace begins with GameScene and has no
// title before it. The pause comes 40 frames after the starting tap, while the run is still under
// way.
TEST_F(ProgramTest, BackToTheTitleFromThePauseMenuSavesAndReportsNothing) {
    // clang-format off
    const std::string script = std::string() +
        "20 tap " + PLAY_AREA + "\n"
        "60 tap " + PAUSE_BUTTON + "\n"
        "70 shot pause.png\n"
        "80 tap " + PAUSE_BACK_TO_TITLE + "\n"
        "160 quit\n";
    // clang-format on
    const auto result = play(script, {"--stage", "1", "--frame", "320x568", "--assets", fixture("clear")});
    ASSERT_EQ(result.status, 0) << result.err;
    // The pause menu is logged as code 4. Leaving it logs code 1 twice, on either side of the
    // advertisement call, although the trace enters TitleLayer once. No ranking report and no game
    // count may appear.
    EXPECT_EQ(describe(host()),
              (std::vector<std::string>{"setWindowSize 320,568", "onSceneEnter 0", "onSceneEnter 4", "onSceneEnter 1",
                                        "showInterstitialAdEveryTime", "onSceneEnter 1"}));
    EXPECT_EQ(scenes(trace()), (std::vector<std::string>{"GameScene", "TitleLayer"}));
    engine::UserDefault* saved = store();
    // hasKey tells a key that was never written from one stored as zero, which reading the integer
    // would not.
    EXPECT_FALSE(saved->hasKey("Vornack_BestScore_StageNumber_1_1"));
    EXPECT_FALSE(saved->hasKey("Vornack_playCount"));
    engine::UserDefault::destroyInstance();
}

TEST_F(ProgramTest, BackgroundDuringARunOpensOnePauseOverlayThatOutlastsTheForeground) {
    // clang-format off
    const std::string script = std::string() +
        "20 tap " + PLAY_AREA + "\n"
        "60 background\n"
        "70 foreground\n"
        "80 background   # a second trip adds no second overlay\n"
        "90 foreground\n"
        "150 tap " + PAUSE_BACK_TO_GAME + "\n"
        "160 tap " + PLAY_AREA + "   # reaches the game: nothing is left over it\n"
        "200 quit\n";
    // clang-format on
    const auto result = play(script, {"--stage", "1", "--frame", "320x568", "--assets", fixture("clear")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<HostLine> log = host();
    // Code 4 is logged twice here, so the codes alone do not show that a single overlay was open.
    // That follows from the rest of the test: one press on back-to-game is enough to make the run
    // move and to let the next touch through.
    EXPECT_EQ(apptest::screenCodes(log), (std::vector<int>{0, 4, 4, 0}));
    // Searching from frame 1 skips the code 0 logged when the game was first entered and finds the
    // return from the pause, one frame after the tap at 150.
    const HostLine* resumed = apptest::findCall(log, "onSceneEnter", "0", 1);
    ASSERT_NE(resumed, nullptr);
    EXPECT_EQ(resumed->frame, 151u);

    const std::vector<TraceLine> lines = trace();
    // Frozen from the background until the overlay's back-to-game button.
    const auto frozen = runFrames(lines, 61, 151);
    // Run frames are still traced while the game is paused, so an empty list would mean a broken
    // trace and not a frozen run. It would also make front() below invalid.
    ASSERT_FALSE(frozen.empty());
    // Exact comparison of the floating-point x is right here: a run that does not advance repeats
    // the very same value.
    for (const TraceLine& line : frozen) {
        EXPECT_EQ(line.x, frozen.front().x) << "frame " << line.frame;
        EXPECT_EQ(line.score, frozen.front().score) << "frame " << line.frame;
    }
    // Starts at 152 to leave out frame 151, on which the overlay closes, and ends before the quit
    // at 200.
    const auto moving = runFrames(lines, 152, 200);
    ASSERT_FALSE(moving.empty());
    EXPECT_GT(moving.back().x, frozen.front().x);
    bool touched = false;
    // The limit of 160 leaves out the touch at frame 20 that started the run. The whole &&
    // expression is evaluated before |= adds it, so one matching line is enough and later lines
    // cannot clear the flag.
    for (const TraceLine& line : lines) touched |= line.event == "touchBegan" && line.frame >= 160;
    EXPECT_TRUE(touched);
}

// The script has no quit line: the back key at frame 120 is meant to end the program, and --frames
// 200 only bounds the run if it does not.
TEST_F(ProgramTest, TheTitlesHelpPageAndSoundSwitch) {
    // clang-format off
    const std::string script = std::string() +
        "20 tap " + TITLE_SOUND + "\n"
        "30 tap " + TITLE_SOUND + "\n"
        "40 tap " + TITLE_HELP + "\n"
        "60 shot help.png\n"
        "70 tap 160 284\n"
        "73 tap 160 284   # a second quick tap closes nothing more\n"
        "120 back\n"
        "130 tap " + TITLE_START + "   # never reached: the exit prompt ended the program\n";
    // clang-format on
    const auto result = play(script, {"--frames", "200", "--verbose"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<HostLine> log = host();
    // The help page logs code 3 when it opens and code 1 when it closes. A second close by the
    // quick tap at 73 would add another entry to this list.
    EXPECT_EQ(describe(log), (std::vector<std::string>{
                                 "setWindowSize 320,568",
                                 "onSceneEnter 1",
                                 "reportFlurryWithEvent \"T_SOUND_OFF\"",
                                 "reportFlurryWithEvent \"T_SOUND_ON\"",
                                 "reportFlurryWithEvent \"T_HELP\"",
                                 "onSceneEnter 3",
                                 "onSceneEnter 1",
                                 "showExitAd",
                             }));
    // The last call comes from the back key at 120; had the program lived on, the tap at 130 would
    // have logged the title's start event after it.
    EXPECT_EQ(log.back().frame, 120u);
    EXPECT_EQ(apptest::pngSize(folder + "/help.png"), std::make_pair(640, 1136));
    // With --verbose every call went to standard error too, one line each.
    size_t echoed = 0;
    // Counts the prefix each echoed call begins with. Searching on from at + 1 steps past the
    // match just found; searching from at would find it again forever.
    for (size_t at = result.err.find("host: {"); at != std::string::npos; at = result.err.find("host: {", at + 1))
        ++echoed;
    EXPECT_EQ(echoed, log.size());
}

TEST_F(ProgramTest, ALostRunsResultAsksForAReviewOnlyAtTheStoredBest) {
    // Two lost runs in a row score the same: the first is a new best, the second ties it; both
    // show the mark and ask for a review one second after the result screen enters.
    // clang-format off
    const std::string script = std::string() +
        "20 tap " + PLAY_AREA + "\n"
        "400 shot lost.png\n"
        "410 tap " + RESULT_SHARE + "\n"
        "420 tap " + RESULT_RETRY + "\n"
        "480 tap " + PLAY_AREA + "\n"
        "880 quit\n";
    // clang-format on
    auto result = play(script, {"--stage", "1", "--frame", "320x568", "--assets", fixture("lose")});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<HostLine> log = host();
    std::vector<unsigned> entered, reviews;
    for (const HostLine& line : log) {
        // Code 2 is the result screen, so the two lists hold one entry for each lost run, in the
        // same order.
        if (line.call == "onSceneEnter" && line.args == "2") entered.push_back(line.frame);
        if (line.call == "showReviewPopup") reviews.push_back(line.frame);
    }
    ASSERT_EQ(entered.size(), 2u);
    ASSERT_EQ(reviews.size(), 2u);
    // A lost run's result enters 2.5 s after "gameEnd", and the review timer's first step after
    // entering counts as time zero: 150 and 60 frames of 1/60 s follow.
    const std::vector<unsigned> ends = eventFrames(trace(), "gameEnd");
    ASSERT_EQ(ends.size(), 2u);
    // With a "gameEnd" at frame 200, for example, the result must enter at 351 and the review call
    // must come at 412.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(entered[i], ends[i] + 151) << "run " << i;
        EXPECT_EQ(reviews[i], entered[i] + 61) << "run " << i;
    }
    const HostLine* report = apptest::findCall(log, "rankingReportScore");
    ASSERT_NE(report, nullptr);
    // stoi stops at the comma, so "43,1" gives 43. Building the text again from that number below
    // shows that nothing else stood before the comma.
    const int percent = std::stoi(report->args);
    EXPECT_GT(percent, 0);
    EXPECT_LT(percent, 100);
    EXPECT_EQ(report->args, std::to_string(percent) + ",1");
    const HostLine* shared = apptest::findCall(log, "launchTwitterWithMessage");
    ASSERT_NE(shared, nullptr);
    // The log keeps the argument as JSON text, so its quotation marks are part of the expected
    // string. The comparison is byte for byte: text that looks the same but is encoded with other
    // bytes would not match.
    EXPECT_EQ(shared->args, "\"今回の結果[ゴールできたら天才 : " + std::to_string(percent) +
                                "%クリア！！] \xE3\x81\xA8\xE3\x82\x99こま\xE3\x81\xA6\xE3\x82\x99いける？\"");

    // With a cleared run stored as the best, the same lost run shows neither.
    ASSERT_EQ(
        play("20 tap 160 300\n400 quit\n", {"--stage", "1", "--frame", "320x568", "--assets", fixture("clear")}).status,
        0);
    // Has to come after the cleared run, whose 10000 is then the stored best that this loss cannot
    // reach. Both runs use the store already filled above, which makes them its third and fourth
    // results.
    ASSERT_EQ(
        play("20 tap 160 300\n400 quit\n", {"--stage", "1", "--frame", "320x568", "--assets", fixture("lose")}).status,
        0);
    // Replaces the vector that report and shared point into, so neither pointer may be used from
    // here on.
    log = host();
    // Shows that the result screen did come up; without this, the missing review call could simply
    // mean that the run never ended.
    EXPECT_NE(apptest::findCall(log, "onSceneEnter", "2"), nullptr);
    EXPECT_EQ(apptest::findCall(log, "showReviewPopup"), nullptr);
    EXPECT_NE(apptest::findCall(log, "reportFlurryWithGameCount", "4"), nullptr) << "the fourth result of this store";
}

TEST_F(ProgramTest, BadInputEndsWithStatusTwoAndOneLine) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> args;
        // Looked for anywhere in standard error. Most entries are the full line with its newline;
        // those without one give only the beginning, and the rest of the line is left open.
        const char* message;
    };
    const Case cases[] = {
        {"a bad script line",
         "10 tap 1 2\n11 fly\n",
         {"--script", "script.txt"},
         "vornack: script.txt:2: unknown command \"fly\"\n"},
        {"a missing script", "", {"--script", "missing.txt"}, "vornack: missing.txt:0: cannot read the script"},
        {"an unknown option", "", {"--fly"}, "vornack: unknown argument \"--fly\" (see --help)\n"},
        {"a bad frame size", "", {"--frame", "12"}, "vornack: --frame needs WxH"},
        {"a missing asset root",
         "",
         {"--assets", "no-such-folder"},
         "vornack: --assets: \"no-such-folder\" is not a folder\n"},
        {"an unwritable host log",
         "",
         {"--host-log", "no/such/folder/host.jsonl"},
         "vornack: --host-log: cannot create \"no/such/folder/host.jsonl\": No such file or directory\n"},
        {"an unwritable trace",
         "",
         {"--trace", "no/such/folder/trace.jsonl"},
         "vornack: --trace: cannot create \"no/such/folder/trace.jsonl\": No such file or directory\n"},
        {"an unwritable first-frame time",
         "",
         {"--first-frame-time", "no/such/folder/first.txt"},
         "vornack: --first-frame-time: cannot create \"no/such/folder/first.txt\": No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apptest::writeText(folder + "/script.txt", c.script);
        // The frame limit ends the program quickly, with a status other than 2, if it should
        // accept one of the bad inputs.
        std::vector<std::string> args = {"--headless", "--frames", "5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = runProgram(folder, args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A single newline in all of standard error, together with the match above, means that the
        // message is the only line printed.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// On Linux /dev/full opens normally and then refuses every write with "No space left on device".
// That separates this case from an output that cannot be created, which ends with status 2.
TEST_F(ProgramTest, AnOutputThatCannotBeWrittenEndsWithStatusThreeAndOneLine) {
    const struct {
        const char* option;
        const char* message;
    } cases[] = {
        {"--trace", "vornack: --trace: cannot write \"/dev/full\": No space left on device\n"},
        {"--host-log", "vornack: --host-log: cannot write \"/dev/full\": No space left on device\n"},
        {"--first-frame-time", "vornack: --first-frame-time: cannot write \"/dev/full\": No space left on device\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        // The title's start-up calls into the host and its scene line are written in five frames.
        const auto result = runProgram(folder, {"--headless", "--frames", "5", c.option, "/dev/full"});
        EXPECT_EQ(result.status, 3);
        const size_t at = result.err.find(c.message);
        ASSERT_NE(at, std::string::npos) << result.err;
        // Searches on from just behind the start of the match, so a second message from the
        // program fails the test.
        EXPECT_EQ(result.err.find("vornack:", at + 1), std::string::npos) << result.err;
    }
}

// The mark is the clock's reading at the first drawn frame, so it lies inside the run; a run that
// draws no frame leaves the file empty.
TEST_F(ProgramTest, TheFirstFrameTimeIsTakenDuringTheRunOnceAFrameIsDrawn) {
    const struct {
        const char* frames;
        bool drawn;
    } cases[] = {{"3", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        // The program's mark can be compared with readings taken in this process because the
        // steady clock on Linux counts from one point for the whole system. All three values are
        // nanoseconds.
        const auto nanoseconds = []() {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        const long long before = nanoseconds();
        const auto result = runProgram(folder, {"--headless", "--frames", c.frames, "--first-frame-time", "first.txt"});
        const long long after = nanoseconds();
        ASSERT_EQ(result.status, 0) << result.err;
        std::ifstream in(folder + "/first.txt");
        long long mark = 0;
        if (!c.drawn) {
            // Extraction from an empty file fails and leaves the stream false, which is the
            // expected outcome with --frames 0.
            EXPECT_FALSE(in >> mark) << "no frame was drawn, yet a time was written";
            continue;
        }
        ASSERT_TRUE(in >> mark);
        EXPECT_GT(mark, before);
        EXPECT_LT(mark, after);
    }
}

TEST_F(ProgramTest, HelpPrintsTheOptions) {
    const auto result = runProgram(folder, {"--help"});
    EXPECT_EQ(result.status, 0);
    // The value names are part of the search on purpose: a bare "--frame" would also be found
    // inside "--frames".
    for (const char* option : {"--headless", "--audio", "--frames N", "--frame WxH", "--assets DIR", "--data DIR",
                               "--seed N", "--stage N", "--script FILE", "--host-log FILE", "--trace FILE",
                               "--first-frame-time FILE", "--verbose", "--version", "--help"})
        EXPECT_NE(result.out.find(option), std::string::npos) << option;
}

// A headless run ends on SIGTERM like any command-line program, also with the sound device open
// (SDL's own handlers would turn the signal into a quit event that only a window reads), and
// without one it says nothing about sound.
TEST_F(ProgramTest, SigtermEndsAHeadlessRunWithOrWithoutAudio) {
    for (const bool audio : {false, true}) {
        SCOPED_TRACE(audio ? "--audio" : "no audio");
        const std::string hostLog = folder + "/host.jsonl";
        const std::string err = folder + "/err.txt";
        // The second round must not see the first round's log, or the wait below would end before
        // the new program has started.
        fs::remove(hostLog);
        // The frame count is far more than the program can play during the test, so only the
        // signal should end it.
        std::vector<const char*> argv = {VORNACK_PROGRAM, "--headless", "--frames",   "100000000",
                                         "--data",        "store",      "--host-log", "host.jsonl"};
        if (audio) argv.push_back("--audio");
        // execv finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        // Started by hand and not through runProgram, because the test needs the process id while
        // the program is still running.
        const pid_t child = fork();
        if (child == 0) {
            const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // _exit leaves the child at once, without running the exit handlers or flushing the
            // output buffers copied from the test process. Status 120 means that the setup failed,
            // 121 that the program could not be started.
            if (chdir(folder.c_str()) != 0 || errFile < 0 || dup2(errFile, 2) < 0) _exit(120);
            execv(VORNACK_PROGRAM, const_cast<char* const*>(argv.data()));
            _exit(121);
        }
        ASSERT_GT(child, 0);
        // The game has launched (audio included) once the host log has its first call.
        int status = 0;
        bool exited = false;
        // Polls every 100 ms, up to 1200 times, so about 120 s. With WNOHANG waitpid returns 0
        // while the child runs and its id once it has ended. After that the child is gone and must
        // not be waited for again, which is what exited guards.
        for (int i = 0; i < 1200 && host().empty() && !exited; ++i) {
            exited = waitpid(child, &status, WNOHANG) == child;
            if (!exited) usleep(100 * 1000);
        }
        ASSERT_FALSE(exited) << "the program ended before the signal: " << apptest::readText(err);
        kill(child, SIGTERM);
        for (int i = 0; i < 600 && !exited; ++i) {
            exited = waitpid(child, &status, WNOHANG) == child;
            if (!exited) usleep(100 * 1000);
        }
        // SIGKILL cannot be caught, so the blocking waitpid returns and no process is left behind.
        // FAIL then leaves the test.
        if (!exited) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "SIGTERM did not end the program within 60 s";
        }
        // WTERMSIG has a meaning only when WIFSIGNALED is true, hence the order. A program that
        // caught the signal and exited by itself, even with status 0, would fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
        if (!audio) {
            EXPECT_EQ(apptest::readText(err).find("AUDIO"), std::string::npos) << apptest::readText(err);
        }
    }
}

TEST_F(ProgramTest, VersionPrintsTheVersion) {
    const auto result = runProgram(folder, {"--version"});
    EXPECT_EQ(result.status, 0);
    // The whole output is compared, so anything printed besides this one line fails.
    EXPECT_EQ(result.out, std::string("vornack ") + VORNACK_VERSION + "\n");
}

// The console stays quiet in normal play: the host's calls go to the host log, and to standard
// error only with --verbose.
TEST_F(ProgramTest, HostCallsReachTheConsoleOnlyWithVerbose) {
    for (bool verbose : {false, true}) {
        std::vector<std::string> args = {"--headless", "--frames", "30", "--host-log", "host.jsonl"};
        if (verbose) args.push_back("--verbose");
        const auto result = runProgram(folder, args);
        EXPECT_EQ(result.status, 0);
        const size_t lines = host().size();
        // Without at least some logged calls, the verbose round could pass by comparing zero with
        // zero.
        ASSERT_GE(lines, 2u);
        size_t echoed = 0;
        for (size_t at = result.err.find("host: {"); at != std::string::npos; at = result.err.find("host: {", at + 1))
            ++echoed;
        // Quiet runs must echo nothing although the log has entries; verbose runs must echo
        // exactly one line for each entry.
        EXPECT_EQ(echoed, verbose ? lines : 0u) << result.err;
    }
}
