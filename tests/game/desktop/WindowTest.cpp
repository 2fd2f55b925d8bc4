// The program in a real window under a virtual display (Xvfb), driven through the X server's test
// extension the way a player's mouse and keyboard would be (vornack-xclick): keys in a run and on
// the menus, the exit prompt, a window resized by the window manager, fullscreen, and the window's
// state kept for the next run. Each test is one short session of the real program.
//
// Positions: the title's ranking button is at (235, 173) in design points on the 320 x 569 game.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "ProgramRun.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int RANKING_X = 235;
constexpr int RANKING_Y = 173;
constexpr int DESIGN_HEIGHT = 569;

bool haveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef VORNACK_XCLICK
        GTEST_SKIP() << "built without X11 development files: no click helper";
#else
        if (!haveCommand("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        folder = testsupport::makeTempDir("window");
#endif
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder.empty() && !HasFailure()) fs::remove_all(folder, ignored);
    }

    // A click on the title's ranking button when the game is `scale` pixels a point with its
    // top-left corner at (x, y), repeated until the host log has the button's report `times`.
    static std::string clickRanking(int x, int y, int scale, int times) {
        return "click:" + std::to_string(x + RANKING_X * scale) + "," +
               std::to_string(y + (DESIGN_HEIGHT - RANKING_Y) * scale) +
               ":host.jsonl:T_WORLD_RANKING:" + std::to_string(times);
    }

    // Runs the program with `args` in a window on a 1280 x 1280 virtual screen (with a window
    // manager when asked) while the click helper plays `actions`; true when both ended well.
    bool session(const std::string& args, const std::string& actions, bool windowManager) {
#ifdef VORNACK_XCLICK
        std::string script;
        // The window manager must have settled before the window is mapped: SDL waits for the
        // map to happen, and a manager still starting may never answer it.
        if (windowManager)
            script +=
                "openbox >/dev/null 2>&1 &\n"
                "for i in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q '# 0x' && break; "
                "sleep 0.1; done\nsleep 1\n";
        // The frame limit only guards against a program that never ends (100 s at 60 a second).
        script += std::string("'") + VORNACK_PROGRAM + "' --frames 6000 --data store --host-log host.jsonl " + args +
                  " >program.out 2>program.err &\nP=$!\n";
        script += std::string("'") + VORNACK_XCLICK + "' Vornack 90 " + actions + " >click.out 2>click.err\n";
        script += "echo $? >click.status\nwait $P\necho $? >program.status\n";
        apptest::writeText(folder + "/run.sh", script);
        // xvfb-run's search for a free display is not atomic: each test starts its search at a
        // display number of its own.
        const std::string firstDisplay = std::to_string(100 + (getpid() * 7 + ++sessions_) % 800);
        const std::string command = "cd '" + folder + "' && env -u SDL_VIDEODRIVER timeout 180 xvfb-run -a -n " +
                                    firstDisplay + " -s '-screen 0 1280x1280x24' sh run.sh";
        std::system(command.c_str());
        const std::string clicked = apptest::readText(folder + "/click.status");
        const std::string ended = apptest::readText(folder + "/program.status");
        if (clicked == "0\n" && ended == "0\n") return true;
        ADD_FAILURE() << "helper " << clicked << apptest::readText(folder + "/click.out")
                      << apptest::readText(folder + "/click.err") << "program " << ended
                      << apptest::readText(folder + "/program.err");
#endif
        return false;
    }

    std::vector<std::string> calls() const { return apptest::describe(apptest::readHostLog(folder + "/host.jsonl")); }

    // What the store remembers of the window: width, height, fullscreen.
    std::tuple<int, int, bool> rememberedWindow() const {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->open(folder + "/store/UserDefault.sqlite");
        const auto state = std::make_tuple(store->getIntegerForKey("desktop_window_width"),
                                           store->getIntegerForKey("desktop_window_height"),
                                           store->getBoolForKey("desktop_window_fullscreen"));
        engine::UserDefault::destroyInstance();
        return state;
    }

    std::string folder;

private:
    int sessions_ = 0;
};

size_t countOf(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

// Without a window manager: a 360 x 640 frame shows the game at 1x, centred (20, 35). A click on
// ranking opens the best runs, Escape closes them, Escape asks "Quit?" and Enter says Yes.
TEST_F(WindowTest, AClickReachesTheLetterboxedGameAndTheExitPromptQuitsOnYes) {
    const std::string actions =
        clickRanking(20, 35, 1, 1) + " wait:300 key:Escape wait:300 key:Escape wait:300 key:Return";
    ASSERT_TRUE(session("--frame 360x640", actions, false));
    const std::vector<std::string> log = calls();
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], "setWindowSize 320,569");
    EXPECT_EQ(log[1], "onSceneEnter 1");
    EXPECT_GE(countOf(log, "rankingShowLeaderBoard 1"), 1u);
    // The first Escape only closed the best runs; the second asked for the exit prompt.
    EXPECT_EQ(countOf(log, "showExitAd"), 1u);
    EXPECT_EQ(log.back(), "showExitAd");
    const std::vector<apptest::HostLine> lines = apptest::readHostLog(folder + "/host.jsonl");
    EXPECT_LT(lines.back().frame, 5999u) << "Yes ended the program, not the frame limit";
}

// A run played from the keyboard: Space starts it, P pauses and resumes, Escape pauses; on the
// pause menu the arrows reach the back-to-title button and Enter presses it; on the title Escape
// and Enter quit.
TEST_F(WindowTest, TheKeyboardPlaysARunPausesItAndLeaves) {
    if (!haveCommand("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
    const std::string actions =
        "wait:1500 key:space wait:1200 key:p wait:400 key:p wait:400 key:Escape wait:400 "
        "key:Down wait:200 key:Right wait:200 key:Return wait:2500 key:Escape wait:400 key:Return";
    ASSERT_TRUE(session("--frame 360x640 --stage 1 --trace trace.jsonl", actions, true));
    std::vector<int> screens = apptest::screenCodes(apptest::readHostLog(folder + "/host.jsonl"));
    // The play screen, paused (4), back to the game (0), paused by Escape, the title (1).
    ASSERT_GE(screens.size(), 5u);
    EXPECT_EQ(std::vector<int>(screens.begin(), screens.begin() + 5), (std::vector<int>{0, 4, 0, 4, 1}));
    EXPECT_EQ(calls().back(), "showExitAd");
    bool started = false;
    for (const apptest::TraceLine& line : apptest::readTrace(folder + "/trace.jsonl"))
        started |= line.event == "gameStart";
    EXPECT_TRUE(started) << "Space did not start the run";
}

// The first window is the largest whole multiple of the game that fits the screen (640 x 1138
// at 2x); the window manager resizes it to a landscape 900 x 700 (the game at 1x in the middle)
// and F11 makes it fullscreen (2x, centred); a click reaches the ranking button each time. The
// next run opens fullscreen, Alt+Enter returns it to 900 x 700, and that is remembered too.
TEST_F(WindowTest, TheWindowResizesGoesFullscreenAndIsRemembered) {
    if (!haveCommand("openbox")) GTEST_SKIP() << "openbox is not installed (scripts/setup.sh installs it)";
    const std::string first =
        "size:640,1138 " + clickRanking(0, 0, 2, 1) + " wait:300 key:Escape resize:900,700 size:900,700 wait:300 " +
        clickRanking(290, 65, 1, 2) + " wait:300 key:Escape key:F11 size:1280,1280 wait:300 " +
        clickRanking(320, 71, 2, 3) + " wait:300 key:Escape wait:300 key:Escape wait:300 key:Return";
    ASSERT_TRUE(session("", first, true));
    const std::vector<std::string> log = calls();
    EXPECT_EQ(countOf(log, "rankingShowLeaderBoard 1"), 3u);
    EXPECT_EQ(log.back(), "showExitAd");
    EXPECT_EQ(rememberedWindow(), std::make_tuple(900, 700, true));

    const std::string second =
        "size:1280,1280 wait:300 key:Alt_L+Return size:900,700 wait:300 key:Escape wait:300 key:Return";
    ASSERT_TRUE(session("", second, true));
    EXPECT_EQ(rememberedWindow(), std::make_tuple(900, 700, false));
}

}  // namespace
