// The program's small units: the script parser, the option parser, the trace lines and the
// desktop host.
#include <engine/Events.h>
#include <engine/Scene.h>
#include <engine/Value.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BoundedRun.h"
#include "TestSupport.h"
#include "desktop/DesktopHost.h"
#include "desktop/ProgramOptions.h"
#include "desktop/ScriptParser.h"
#include "desktop/TraceWriter.h"
#include "events/GameEvents.h"
#include "host/platform_bridge.h"

using engine::Vec2;
using Kind = ScriptEvent::Kind;

namespace {

// Binary mode keeps the bytes as written, so the tests can compare line ends exactly. A file that
// cannot be opened yields an empty string, which then fails the comparison with the expected
// lines.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// --- script ------------------------------------------------------------------------------------

TEST(ScriptParserTest, ReadsEveryCommandInFrameOrder) {
    const std::string script =
        "# a comment line\n"
        "\n"
        "0 down 10 20\n"
        "  3 move 11.5 -2e1   # trailing comment\n"
        "3 tap 160 240\n"
        "3 up 12 22\n"
        "4 back\n"
        "5 background\n"
        "6 foreground\n"
        "7 shot out/title.PNG\n"
        "8 quit\n";
    std::vector<ScriptEvent> events;
    ScriptError error;
    ASSERT_TRUE(ScriptParser::parse(script, events, error)) << error.line << ": " << error.reason;
    struct Expected {
        unsigned frame;
        Kind kind;
        Vec2 point;
        int line;
    };
    // The tap's release lands on frame 4, after everything written for frame 3.
    const Expected expected[] = {
        {0, Kind::Down, {10, 20}, 3}, {3, Kind::Move, {11.5f, -20}, 4}, {3, Kind::Down, {160, 240}, 5},
        {3, Kind::Up, {12, 22}, 6},   {4, Kind::Up, {160, 240}, 5},     {4, Kind::Back, {}, 7},
        {5, Kind::Background, {}, 8}, {6, Kind::Foreground, {}, 9},     {7, Kind::Shot, {}, 10},
        {8, Kind::Quit, {}, 11},
    };
    // Fatal on purpose: the loop and the fixed index 8 below would read past the end if events
    // were missing.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].frame, expected[i].frame);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].point, expected[i].point);
        EXPECT_EQ(events[i].line, expected[i].line);
    }
    // Index 8 is the Shot event, because the tap added one event ahead of it. The file name keeps
    // its case.
    EXPECT_EQ(events[8].file, "out/title.PNG");
}

TEST(ScriptParserTest, ACommaDecimalLocaleChangesNothing) {
    testsupport::CommaDecimalLocale locale;
    // Without this check the test would prove nothing on a machine where the locale could not be
    // set.
    ASSERT_TRUE(locale.active());
    std::vector<ScriptEvent> events;
    ScriptError error;
    // A conversion that follows the locale would stop at the point and read 11 instead of 11.5.
    // The second number is -2.25 times 10, so -22.5.
    ASSERT_TRUE(ScriptParser::parse("3 move 11.5 -2.25e1\n", events, error)) << error.line << ": " << error.reason;
    ASSERT_EQ(events.size(), 1u);
    // Both values are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(events[0].point, Vec2(11.5f, -22.5f));
}

TEST(ScriptParserTest, ABadLineIsReportedWithItsNumberAndReason) {
    struct Case {
        const char* script;
        int line;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"1 tap 1 2\nx tap 1 2\n", 2, "not a frame number"},
        {"-1 back\n", 1, "not a frame number"},
        {"1e3 back\n", 1, "not a frame number"},
        {"100000001 back\n", 1, "not a frame number"},
        {"5\n", 1, "a command must follow"},
        {"5 jump\n", 1, "unknown command \"jump\""},
        {"5 tap 1\n", 1, "takes X Y, 1 word given"},
        {"5 back now\n", 1, "takes nothing, 1 word given"},
        {"5 tap 1 nan\n", 1, "\"nan\" is not a coordinate"},
        {"5 tap 0x10 1\n", 1, "\"0x10\" is not a coordinate"},
        {"5 tap 1e300 1\n", 1, "\"1e300\" is not a coordinate"},
        {"5 shot picture.jpg\n", 1, "not a .png file name"},
        {"5 shot\n", 1, "takes a FILE.png, 0 words given"},
        {"9 back\n\n# fine\n8 back\n", 4, "frame 8 is before frame 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Starts with one dummy event, so a parser that cleared the output or appended to it
        // before failing would change the size.
        std::vector<ScriptEvent> events{ScriptEvent{}};
        ScriptError error;
        EXPECT_FALSE(ScriptParser::parse(c.script, events, error));
        EXPECT_EQ(error.line, c.line);
        // Only a part of the reason is compared, so the rest of the message may be reworded
        // without touching the table.
        EXPECT_NE(error.reason.find(c.reasonPart), std::string::npos) << error.reason;
        EXPECT_EQ(events.size(), 1u) << "the output is untouched on failure";
    }
}

TEST(ScriptParserTest, AMissingFileIsAnErrorWithoutALine) {
    std::vector<ScriptEvent> events;
    ScriptError error;
    EXPECT_FALSE(ScriptParser::load("/nonexistent/vornack/script.txt", events, error));
    // Script lines count from 1, so 0 can stand for a failure that belongs to no line.
    EXPECT_EQ(error.line, 0);
    EXPECT_NE(error.reason.find("cannot read"), std::string::npos);
}

TEST(ScriptParserTest, AFolderAFifoOrAnOversizedFileIsRefusedRatherThanReadAsEmpty) {
    const testsupport::TempDir temp("script-load");
    const std::filesystem::path folder = temp.path();
    const std::filesystem::path oversized = folder / "huge.txt";
    { std::ofstream(oversized.string(), std::ios::binary) << "0 back\n"; }
    // One byte over the limit, the smallest size that must be refused. Growing the file keeps its
    // valid first line, so the reason has to come from the size and not from the text.
    std::filesystem::resize_file(oversized, ScriptParser::MAX_SCRIPT_BYTES + 1);  // sparse, reads as zeros
    const std::string fifo = temp / "script.fifo";
    // Fatal, since without the FIFO its case below would fail for the wrong reason.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reasonPart;
    };
    const Case cases[] = {
        {folder.string(), "folder"},
        {oversized.string(), "exceeds the limit"},
        {fifo, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // In a child that is killed after a few seconds: opening a FIFO for reading would wait
        // for a writer for ever.
        const testsupport::BoundedResult run = testsupport::runBounded(
            [&] {
                // The checks are folded into one result because an expectation that fails in a
                // child process is not recorded in the parent. The exit status carries the
                // verdict, and the reason goes to standard error for whoever reads the failure.
                std::vector<ScriptEvent> events;
                ScriptError error;
                const bool refused = !ScriptParser::load(c.path, events, error) && error.line == 0 &&
                                     error.reason.find(c.reasonPart) != std::string::npos;
                if (!refused) std::fprintf(stderr, "%s\n", error.reason.c_str());
                return refused ? 0 : 1;
            },
            5.0);
        // Both parts are needed: a child that hangs on the FIFO and is killed has not exited by
        // itself, and one that got the wrong answer exits with 1.
        EXPECT_TRUE(run.exited && run.status == 0) << run.describe();
    }
}

// A huge line or a huge number of events would take many times the script's size in memory.
TEST(ScriptParserTest, LongLinesAndTooManyEventsAreRefusedWithTheirLine) {
    std::vector<ScriptEvent> events;
    ScriptError error;
    // The digits alone fill MAX_LINE_BYTES, so the command and the second coordinate push the line
    // over the limit. The valid line before it shows that the reported number is that of the long
    // line, 2.
    EXPECT_FALSE(
        ScriptParser::parse("0 back\n1 tap " + std::string(ScriptParser::MAX_LINE_BYTES, '1') + " 2\n", events, error));
    EXPECT_EQ(error.line, 2);
    EXPECT_NE(error.reason.find("longer than"), std::string::npos) << error.reason;

    std::string many;
    // Each tap makes two events, and the loop runs MAX_EVENTS / 2 + 1 times. With a limit of
    // 1000000, the first 500000 taps fill it exactly and are still accepted; tap 500001 goes over,
    // so that is the line reported.
    for (size_t i = 0; i <= ScriptParser::MAX_EVENTS / 2; ++i) many += "0 tap 1 1\n";
    EXPECT_FALSE(ScriptParser::parse(many, events, error));
    EXPECT_EQ(error.line, static_cast<int>(ScriptParser::MAX_EVENTS / 2 + 1));
    EXPECT_NE(error.reason.find("more than 1000000 events"), std::string::npos) << error.reason;
}

// --- options -----------------------------------------------------------------------------------

TEST(ProgramOptionsTest, ReadsEveryOption) {
    // Mixes the two accepted spellings, "--name value" and "--name=value". The seed is the largest
    // 32-bit unsigned value, which would not survive a detour through a signed int.
    const char* argv[] = {
        "vornack", "--headless", "--frames",   "120",       "--frame=720x1280",   "--assets", "fixtures",   "--data",
        "store",   "--seed",     "4294967295", "--stage=3", "--script",           "s.txt",    "--host-log", "h.jsonl",
        "--trace", "t.jsonl",    "--draw",     "null",      "--first-frame-time", "f.txt"};
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(ProgramOptions::parse(static_cast<int>(std::size(argv)), argv, options, error)) << error;
    EXPECT_TRUE(options.headless);
    EXPECT_FALSE(options.help);
    EXPECT_EQ(options.frames, 120);
    EXPECT_EQ(options.frameSize, engine::Size(720, 1280));
    EXPECT_EQ(options.assetRoot, "fixtures");
    EXPECT_EQ(options.dataFolder, "store");
    EXPECT_TRUE(options.hasSeed);
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.stage, 3);
    EXPECT_EQ(options.scriptPath, "s.txt");
    EXPECT_EQ(options.hostLogPath, "h.jsonl");
    EXPECT_EQ(options.tracePath, "t.jsonl");
    EXPECT_EQ(options.firstFramePath, "f.txt");
    EXPECT_TRUE(options.nullDrawing);

    // With only the program name given, the defaults must be values that cannot be mistaken for a
    // choice: -1 for the frame count and 0 for the stage, both of which the parser refuses as
    // arguments. The seed has its own flag instead, so no seed value has to mean "not given".
    const char* none[] = {"vornack"};
    ProgramOptions defaults;
    ASSERT_TRUE(ProgramOptions::parse(1, none, defaults, error));
    EXPECT_EQ(defaults.frames, -1);
    EXPECT_EQ(defaults.stage, 0);
    EXPECT_FALSE(defaults.hasSeed);
    EXPECT_EQ(defaults.frameSize, engine::Size(0, 0));
    EXPECT_FALSE(defaults.nullDrawing);
}

TEST(ProgramOptionsTest, RejectsBadArgumentsWithAReason) {
    struct Case {
        std::vector<const char*> args;
        const char* reasonPart;
    };
    // Covers values just outside a range as well as malformed ones: 4294967296 is one more than 32
    // bits can hold and would wrap to 0, and stages 0 and 4 lie on either side of 1 to 3. An
    // option at the end of the list and one with nothing after "=" both count as lacking a value.
    const Case cases[] = {
        {{"--fast"}, "unknown argument \"--fast\""},
        {{"--frames"}, "--frames needs a count"},
        {{"--frames", "-5"}, "not \"-5\""},
        {{"--frames", "100000001"}, "--frames needs"},
        {{"--frame", "640"}, "--frame needs WxH"},
        {{"--frame", "0x100"}, "--frame needs"},
        {{"--frame", "16385x100"}, "--frame needs"},
        {{"--seed", "4294967296"}, "--seed needs"},
        {{"--stage", "0"}, "--stage needs a stage number from 1 to 3"},
        {{"--stage", "4"}, "--stage needs"},
        {{"--script="}, "--script needs a file"},
        {{"--draw", "gl"}, "--draw needs offscreen or null, not \"gl\""},
    };
    for (const Case& c : cases) {
        // The program name has to come first, because the parser takes the arguments from index 1
        // on.
        std::vector<const char*> argv{"vornack"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front());
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(ProgramOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error));
        EXPECT_NE(error.find(c.reasonPart), std::string::npos) << error;
    }
}

// --- trace -------------------------------------------------------------------------------------

TEST(TraceWriterTest, EventLinesCarryEachPayloadKind) {
    // The events hold bare pointers to these locals, so they have to outlive the loop below.
    engine::Value score(2500);
    engine::Value cleared(true);
    engine::Vec2 point(12.5f, 300);
    struct Case {
        const char* name;
        void* payload;
        const char* line;
    };
    // A payload is an untyped pointer, so the event's name decides how it is read: a number, a
    // flag or a point. For a name the writer does not know, the last case, the payload is left out
    // even though it is present, and the quote in the name is escaped.
    const Case cases[] = {
        {GameEvents::SCORE, &score, R"({"frame":7,"event":"score","value":2500})"},
        {GameEvents::HELP_KICK, &score, R"({"frame":7,"event":"help_2","value":2500})"},
        {GameEvents::GAME_END, &cleared, R"({"frame":7,"event":"gameEnd","value":true})"},
        {GameEvents::TOUCH_BEGAN, &point, R"({"frame":7,"event":"touchBegan","x":12.5,"y":300})"},
        {GameEvents::GAME_START, nullptr, R"({"frame":7,"event":"gameStart"})"},
        {GameEvents::SCORE, nullptr, R"({"frame":7,"event":"score"})"},  // a payload that is missing
        {"odd\"name", &score, R"({"frame":7,"event":"odd\"name"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine::EventCustom event(c.name, c.payload);
        EXPECT_EQ(TraceWriter::eventLine(7, event), c.line);
    }
}

TEST(TraceWriterTest, RunFramesAndScenesAreOneObjectALine) {
    // The status is a bit mask: 2 is bit 1, "Run". In the next check 3 has two bits set and
    // matches no single status, hence "Unknown", and the NaN becomes null because JSON has no way
    // to write it.
    EXPECT_EQ(TraceWriter::runFrameLine(90, 2, Vec2(40.25f, 61), 1234),
              R"({"frame":90,"status":"Run","x":40.25,"y":61,"score":1234})");
    EXPECT_EQ(TraceWriter::runFrameLine(1, 3, Vec2(std::nanf(""), 0), 0),
              R"({"frame":1,"status":"Unknown","x":null,"y":0,"score":0})");
    EXPECT_EQ(TraceWriter::sceneLine(3, "ClearLayer"), R"({"frame":3,"scene":"ClearLayer"})");
    const char* names[] = {"Stay", "Run", "Fall", "Jump", "DoubleJump", "Kick", "Jet", "Die"};
    // Walks the bits from 1 for "Stay" to 128 for "Die"; 128 is the value written to the file
    // below.
    for (int bit = 0; bit < 8; ++bit) EXPECT_STREQ(TraceWriter::statusName(1 << bit), names[bit]);

    const std::string path = testsupport::makeTempDir("trace") + "/trace.jsonl";
    {
        // Lives in its own block so that the writer is destroyed, and its output complete, before
        // the file is read back.
        TraceWriter trace;
        ASSERT_TRUE(trace.open(path));
        trace.writeScene(0, "TitleLayer");
        trace.writeRunFrame(1, 128, Vec2(1, 2), 3);
    }
    EXPECT_EQ(readFile(path),
              "{\"frame\":0,\"scene\":\"TitleLayer\"}\n"
              "{\"frame\":1,\"status\":\"Die\",\"x\":1,\"y\":2,\"score\":3}\n");
    TraceWriter unwritable;
    std::string reason;
    EXPECT_FALSE(unwritable.open("/nonexistent/vornack/trace.jsonl", &reason));
    // This is the system's own text for a missing path; the folder in the path does not exist, so
    // the file cannot be created.
    EXPECT_EQ(reason, "No such file or directory");
    // makeTempDir returns a plain path, so the test removes the folder itself.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(TraceWriterTest, SceneNamesComeFromTheScreenClass) {
    engine::Scene* plain = engine::Scene::create();
    EXPECT_EQ(TraceWriter::sceneName(plain), "Scene");
    // From here on the scene has a child, and the name changes from the scene's own class to that
    // of the child.
    plain->addChild(engine::Node::create());
    EXPECT_EQ(TraceWriter::sceneName(plain), "Node") << "a plain scene is named after its screen";
    EXPECT_EQ(TraceWriter::sceneName(nullptr), "");
    // The scene and its node are not released by hand but left to the pool, so the scene must not
    // be used after this.
    engine::AutoreleasePool::drain();
}

// --- desktop host ------------------------------------------------------------------------------

TEST(DesktopHostTest, WritesEveryCallAsAJsonLineWithItsFrame) {
    const std::string path = testsupport::makeTempDir("host") + "/host.jsonl";
    unsigned frame = 12;
    {
        // The frame is captured by reference and asked for at each call, so changing the variable
        // below changes the number in the lines that follow.
        DesktopHost host([&frame]() { return frame; });
        host.setEchoToStandardError(false);
        ASSERT_TRUE(host.openLog(path));
        // The bridge functions are free functions that reach whichever host is installed. The
        // previous one is kept so it can be put back before this host goes out of scope; otherwise
        // the bridge would be left with a dangling pointer.
        HostInterface* previous = setHost(&host);
        rankingReportScore(43, 1);
        frame = 13;
        launchTwitterWithMessage("今回の結果 \"quoted\"\n");
        showInterstitialAdEveryTime();
        setWindowSize(320, 568.5f);
        setHost(previous);
        // The shared text is kept exactly as passed, while the log below holds the escaped form.
        EXPECT_EQ(host.getLastSharedText(), "今回の結果 \"quoted\"\n");
        EXPECT_FALSE(host.isQuitRequested());
    }
    // Quotes and the newline are escaped, so a message with a line break still takes one line; the
    // Japanese text is written as it is. The score was reported on frame 12, the other calls after
    // the step to 13.
    EXPECT_EQ(readFile(path),
              "{\"frame\":12,\"call\":\"rankingReportScore\",\"args\":[43,1]}\n"
              "{\"frame\":13,\"call\":\"launchTwitterWithMessage\",\"args\":[\"今回の結果 \\\"quoted\\\"\\n\"]}\n"
              "{\"frame\":13,\"call\":\"showInterstitialAdEveryTime\",\"args\":[]}\n"
              "{\"frame\":13,\"call\":\"setWindowSize\",\"args\":[320,568.5]}\n");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(DesktopHostTest, TheExitPromptAsksTheProgramToEnd) {
    // Built without a frame source and with no log open; calls must still work in that state.
    DesktopHost host;
    host.setEchoToStandardError(false);
    HostInterface* previous = setHost(&host);
    showWallAd();
    // Not every advert call ends the program: the wall advert leaves the request unset, and only
    // the exit prompt that follows sets it.
    EXPECT_FALSE(host.isQuitRequested());
    showExitAd();
    EXPECT_TRUE(host.isQuitRequested());
    setHost(previous);
    std::string reason;
    EXPECT_FALSE(host.openLog("/nonexistent/vornack/host.jsonl", &reason));
    EXPECT_EQ(reason, "No such file or directory");
}

TEST(BridgeTest, EveryNativeFunctionReachesTheHostWithItsJavaMethod) {
    // Turns each call into one string straight away, so nothing refers to the HostCall after
    // call() returns.
    struct Recorder : HostInterface {
        void call(const HostCall& c) override {
            calls.push_back(std::string(c.nativeName) + " " + c.javaMethod + " " + c.signature + " " +
                            hostCallArgsToJson(c));
        }
        std::vector<std::string> calls;
    } recorder;
    HostInterface* previous = setHost(&recorder);
    setWindowSize(320, 568);
    onSceneEnter(4);
    rankingShowLeaderBoard(1);
    rankingReportScore(100, 3);
    launchWebView("tamsel_appinfo");
    launchTwitterWithMessage("m");
    showReviewPopup();
    reportFlurryWithGameCount(7);
    reportFlurryWithEvent("T_HELP");
    showInterstitialAdWithCount(7);
    showInterstitialAdEveryTime();
    showExitAd();
    showWallAd();
    addWebViewJNI("page");
    closeWebViewJNI();
    launchTwitter(2, 4599, "t");
    launchTwitterWithImage("t", "shot.png");
    showFelloLocalNotification("n", 60, "k");
    cancelFelloLocalNotification("k");
    setHost(previous);
    // Each row holds the native name, the Java method, its JNI signature and the arguments as
    // JSON. The two names may differ: showInterstitialAdWithCount calls showOptionalAd, and
    // addWebViewJNI calls addWebView. In a signature J is a long, so (JI)V takes the score as a
    // long and a second int, and returns nothing. There is no frame here, as that is added by the
    // desktop host's log.
    const std::vector<std::string> expected = {
        R"(setWindowSize setWindowSize (FF)V {"call":"setWindowSize","args":[320,568]})",
        R"(onSceneEnter onSceneEnter (I)V {"call":"onSceneEnter","args":[4]})",
        R"(rankingShowLeaderBoard rankingShowLeaderBoard (I)V {"call":"rankingShowLeaderBoard","args":[1]})",
        R"(rankingReportScore rankingReportScore (JI)V {"call":"rankingReportScore","args":[100,3]})",
        R"(launchWebView launchWebView (Ljava/lang/String;)V {"call":"launchWebView","args":["tamsel_appinfo"]})",
        R"(launchTwitterWithMessage launchTwitterWithMessage (Ljava/lang/String;)V {"call":"launchTwitterWithMessage","args":["m"]})",
        R"(showReviewPopup showReviewPopup ()V {"call":"showReviewPopup","args":[]})",
        R"(reportFlurryWithGameCount reportFlurryWithGameCount (I)V {"call":"reportFlurryWithGameCount","args":[7]})",
        R"(reportFlurryWithEvent reportFlurryWithEvent (Ljava/lang/String;)V {"call":"reportFlurryWithEvent","args":["T_HELP"]})",
        R"(showInterstitialAdWithCount showOptionalAd (I)V {"call":"showInterstitialAdWithCount","args":[7]})",
        R"(showInterstitialAdEveryTime showOptionalAdRank ()V {"call":"showInterstitialAdEveryTime","args":[]})",
        R"(showExitAd showExitAd ()V {"call":"showExitAd","args":[]})",
        R"(showWallAd showWallAd ()V {"call":"showWallAd","args":[]})",
        R"(addWebViewJNI addWebView (Ljava/lang/String;)V {"call":"addWebViewJNI","args":["page"]})",
        R"(closeWebViewJNI closeWebView ()V {"call":"closeWebViewJNI","args":[]})",
        R"(launchTwitter launchTwitter (IJLjava/lang/String;)V {"call":"launchTwitter","args":[2,4599,"t"]})",
        R"(launchTwitterWithImage launchTwitterWithImage (Ljava/lang/String;Ljava/lang/String;)V {"call":"launchTwitterWithImage","args":["t","shot.png"]})",
        R"(showFelloLocalNotification showFelloLocalNotification (Ljava/lang/String;ILjava/lang/String;)V {"call":"showFelloLocalNotification","args":["n",60,"k"]})",
        R"(cancelFelloLocalNotification cancelFelloLocalNotification (Ljava/lang/String;)V {"call":"cancelFelloLocalNotification","args":["k"]})",
    };
    // Comparing whole lists also catches a call that is missing, repeated or out of order.
    EXPECT_EQ(recorder.calls, expected);
    // Asked after the previous host is back, so the answer does not come from the recorder.
    EXPECT_TRUE(getIsNeedToDisplay());
}
