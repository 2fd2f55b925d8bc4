/*
 * Runs the engine's two ways of driving a game, the headless platform and the SDL window loop,
 * against one small application, and checks what reaches it. The application builds a scene whose
 * layer writes touches, keys and frame times into a record owned by the test, while the
 * application adds its lifecycle calls to the same record. Headless tests launch first, then step
 * frames and inject input directly. Window tests push SDL events from inside a frame's update,
 * because the loop does not return until it ends. The last part swaps environment variables for a
 * scope to test the guess about whether a window can open.
 */
#include <engine/Actions.h>
#include <engine/Application.h>
#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/FileUtils.h>
#include <engine/FramePacer.h>
#include <engine/ImageDecoder.h>
#include <engine/Layer.h>
#include <engine/Platform.h>
#include <engine/Renderer.h>
#include <engine/Scene.h>
#include <engine/View.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "TestSupport.h"

using namespace engine;
using platformtest::LogCapture;

namespace {

// What the scene saw, in order: "began 100,200", "key-down 6", "cancelled", ...
struct Record {
    std::vector<std::string> input;
    // One entry per update call, so its size is also the number of frames the layer has run.
    std::vector<float> dts;
    // Lifecycle calls on the application, kept apart from input so each list can be compared
    // whole.
    std::vector<std::string> hooks;
};

// Formats with %g, which drops trailing zeros: (110.5, 190) becomes "moved 110.5,190". Expected
// strings in the tests depend on this form. The casts are there because a variadic call passes
// floating-point values as double.
std::string at(const char* what, const Vec2& p) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %g,%g", what, static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

// A touch layer that claims every touch and records it, a keyboard listener, a per-frame
// update that records dt, a box running a repeat-forever move, and a box that follows the touch.
class RecordingLayer : public Layer {
public:
    // Two-step creation in the engine's style: construct, init, then hand the reference to the
    // autorelease pool. The caller must add the layer to a parent to keep it, as the test
    // application does with its scene.
    static RecordingLayer* create(Record* record) {
        auto* layer = new RecordingLayer(record);
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool init() override {
        Layer::init();
        setTouchMode(TouchMode::OneByOne);
        setTouchEnabled(true);
        setKeyboardEnabled(true);
        runner = LayerColor::create(Color4B(255, 0, 0, 255), 20, 20);
        // One cycle lasts a second: 100 points right in the first half, 100 back in the second, so
        // 200 points a second. The tests' position checks are worked out from this speed.
        runner->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(-100, 0))})));
        addChild(runner);
        follower = Node::create();
        addChild(follower);
        scheduleUpdate();
        return true;
    }
    // The dt is stored before the hook runs, so the hook's frame number starts at 1 and
    // record.dts.back() inside the hook is the current frame's own dt.
    void update(float dt) override {
        record_->dts.push_back(dt);
        if (onFrame) onFrame(static_cast<int>(record_->dts.size()));
    }
    // Returning true claims the touch; in one-by-one mode the moves, end or cancel of that touch
    // are delivered only to a layer that claimed it.
    bool onTouchBegan(Touch* t, Event*) override {
        record_->input.push_back(at("began", t->getLocation()));
        follower->setPosition(t->getLocation());
        return true;
    }
    void onTouchMoved(Touch* t, Event*) override {
        record_->input.push_back(at("moved", t->getLocation()));
        // A touch-driven shift on top of a running move: positions depend on input timing.
        follower->setPosition(t->getLocation());
        // Adds the touch's delta instead of setting a position, so the result depends on every
        // earlier move as well as on the last one. That makes a lost, doubled or reordered move
        // show up in the position trace.
        runner->setPositionY(runner->getPositionY() + t->getDelta().y);
    }
    void onTouchEnded(Touch* t, Event*) override { record_->input.push_back(at("ended", t->getLocation())); }
    void onTouchCancelled(Touch*, Event*) override { record_->input.push_back("cancelled"); }
    void onKeyPressed(KeyCode key, Event*) override {
        record_->input.push_back("key-down " + std::to_string(static_cast<int>(key)));
    }
    void onKeyReleased(KeyCode key, Event*) override {
        record_->input.push_back("key-up " + std::to_string(static_cast<int>(key)));
    }

    // Both nodes are null until init has run; tests reach them through the application's layer
    // pointer after a launch.
    LayerColor* runner = nullptr;
    Node* follower = nullptr;
    std::function<void(int frame)> onFrame;  // called from update with the frame's number, from 1

private:
    explicit RecordingLayer(Record* record) : record_(record) {}
    // Borrowed from the test, which must declare the record before the application and platform so
    // that it is destroyed after them.
    Record* record_;
};

// Sets the screen up as the game does (portrait: 320 points wide, fixed width), pauses and
// stops the loop in the background, and thaws it in the foreground.
class TestApplication : public Application {
public:
    explicit TestApplication(Record* record) : record_(record) {}

    // Needs the director to have its view already, and refuses the launch without one. The view's
    // name and frame size are noted before the design resolution is set, so the tests see what the
    // platform supplied.
    bool applicationDidFinishLaunching() override {
        record_->hooks.push_back("launched");
        Director* director = Director::getInstance();
        View* view = director->getOpenGLView();
        if (!view) return false;
        viewNameAtLaunch = view->getName();
        frameAtLaunch = view->getFrameSize();
        // The comparison is strict, so a square frame counts as landscape: 640 x 640 gets a
        // 480-wide design and a window size of 480 x 480.
        const bool portrait = frameAtLaunch.width < frameAtLaunch.height;
        view->setDesignResolutionSize(portrait ? 320 : 480, portrait ? 480 : 320, ResolutionPolicy::FixedWidth);
        if (animationInterval >= 0) director->setAnimationInterval(animationInterval);
        Scene* scene = Scene::create();
        layer = RecordingLayer::create(record_);
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        scene->addChild(layer);
        director->runWithScene(scene);
        // The refusal comes after the scene has been handed to the director, so a refused launch
        // still leaves a scene that could run. The tests can then tell that it is the refusal that
        // keeps frames from running.
        return refuseLaunch ? false : true;
    }
    // Stops both game time and the loop; applicationWillEnterForeground undoes the two calls in
    // the same order.
    void applicationDidEnterBackground() override {
        record_->hooks.push_back("background");
        Director::getInstance()->pause();
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        record_->hooks.push_back("foreground");
        Director::getInstance()->resume();
        Director::getInstance()->startAnimation();
    }

    std::string viewNameAtLaunch;
    Size frameAtLaunch;
    // Null until applicationDidFinishLaunching has run, so tests must launch before reading it.
    RecordingLayer* layer = nullptr;
    bool refuseLaunch = false;
    double animationInterval = -1;  // < 0 keeps the director's

private:
    Record* record_;
};

// Neither drawing nor audio, for tests that look only at logic. The default frame is 640 x 1136,
// which at a design width of 320 means two pixels to a point and a height of 568 points.
HeadlessOptions quietOptions(Size frame = {640, 1136}) {
    HeadlessOptions options;
    options.frameSize = frame;
    options.drawing = HeadlessDrawing::None;
    options.audio = false;
    return options;
}

TEST(HeadlessPlatformTest, LaunchGivesTheApplicationAViewOfTheFrame) {
    struct Case {
        Size frame;
        Size expectedWin;
    };
    // The width is fixed by the design and the height follows the frame's shape, rounded up: 2340
    // * 320 / 1080 = 693.3 gives 694, and 1080 * 480 / 2340 = 221.5 gives 222.
    const Case cases[] = {{{1080, 2340}, {320, 694}}, {{2340, 1080}, {480, 222}}, {{640, 640}, {480, 480}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.width);
        Record record;
        // Record, application and platform are declared in this order throughout, so the platform
        // is destroyed first, while the application it refers to still exists.
        TestApplication app(&record);
        HeadlessPlatform platform(app, quietOptions(c.frame));
        ASSERT_TRUE(platform.launch());
        EXPECT_TRUE(platform.launch()) << "a second launch is a no-op";
        EXPECT_EQ(record.hooks, std::vector<std::string>{"launched"});
        EXPECT_EQ(app.viewNameAtLaunch, "Game");
        EXPECT_EQ(app.frameAtLaunch, c.frame);
        EXPECT_EQ(Director::getInstance()->getWinSize(), c.expectedWin);
        // With drawing set to None there is no renderer at all, so callers of getRenderer must
        // expect null.
        EXPECT_EQ(platform.getRenderer(), nullptr);
    }
}

TEST(HeadlessPlatformTest, ARefusedLaunchRunsNoFrames) {
    Record record;
    TestApplication app(&record);
    app.refuseLaunch = true;
    HeadlessPlatform platform(app, quietOptions());
    // Starts capturing just before the launch, so the single error counted below comes from the
    // refused launch or the calls after it.
    LogCapture log;
    EXPECT_FALSE(platform.launch());
    EXPECT_FALSE(platform.isLaunched());
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    // Stepping and touching after a refused launch must be harmless no-ops: the frame count stays
    // 0 and the layer, which does exist, records nothing.
    platform.stepFrames(5);
    platform.touchDown(0, {10, 10});
    EXPECT_EQ(platform.getFrameCount(), 0u);
    EXPECT_TRUE(record.dts.empty());
    EXPECT_TRUE(record.input.empty());
}

TEST(HeadlessPlatformTest, FramesAreFixedAndTimeDrivesActions) {
    Record record;
    TestApplication app(&record);
    HeadlessPlatform platform(app, quietOptions());
    ASSERT_TRUE(platform.launch());
    platform.stepFrames(16);
    EXPECT_EQ(platform.getFrameCount(), 16u);
    ASSERT_EQ(record.dts.size(), 16u);
    // Compared exactly, not nearly: headless dt is a constant, not a measured time, and repeatable
    // runs rely on that.
    for (float dt : record.dts) EXPECT_EQ(dt, 1.0f / 60.0f);
    // The first step of an action counts as time zero: after 16 frames, 15/60 s have passed.
    EXPECT_NEAR(app.layer->runner->getPositionX(), 50.0f, 1e-3f);
}

TEST(HeadlessPlatformTest, InjectedInputArrivesInDesignPoints) {
    Record record;
    TestApplication app(&record);
    HeadlessPlatform platform(app, quietOptions());
    ASSERT_TRUE(platform.launch());
    platform.stepFrame();
    // Injected positions are already in design points with y up. On this frame of two pixels a
    // point, (100, 200) arrives as 100,200, neither halved nor flipped.
    platform.touchDown(0, {100, 200});
    platform.touchMove(0, {110.5f, 190});
    platform.touchUp(0, {120, 180});
    // One call makes a full press: both key-down 6 and key-up 6 are expected from it, whereas
    // Space needs separate down and up calls.
    platform.pressBack();
    platform.keyDown(KeyCode::Space);
    platform.keyUp(KeyCode::Space);
    // Uses a touch id other than 0, with no lower ids held down, and ends by cancellation, which
    // the layer records without a position.
    platform.touchDown(3, {1, 2});
    platform.touchCancel(3);
    const std::vector<std::string> expected = {"began 100,200", "moved 110.5,190", "ended 120,180",
                                               "key-down 6",    "key-up 6",        "key-down 59",
                                               "key-up 59",     "began 1,2",       "cancelled"};
    EXPECT_EQ(record.input, expected);
}

TEST(HeadlessPlatformTest, BackgroundAndForegroundReachTheApplicationOncePerTransition) {
    Record record;
    TestApplication app(&record);
    HeadlessPlatform platform(app, quietOptions());
    ASSERT_TRUE(platform.launch());
    platform.enterForeground();  // not in the background: nothing happens
    // Ten frames put the runner in mid-move, so a jump in either direction while away would change
    // xBefore.
    platform.stepFrames(10);
    const float xBefore = app.layer->runner->getPositionX();

    platform.touchDown(0, {50, 50});
    platform.enterBackground();
    // The repeated call must add neither a second "background" hook nor a second "cancelled";
    // enterForeground is doubled below for the same reason.
    platform.enterBackground();
    EXPECT_TRUE(platform.isInBackground());
    EXPECT_EQ(record.input, (std::vector<std::string>{"began 50,50", "cancelled"}))
        << "the touch in progress is cancelled";

    // Steps asked for in the background are dropped, not saved up: the count stays at 10, and the
    // single step after the return makes it 11.
    platform.stepFrames(30);
    platform.touchDown(1, {60, 60});  // no input reaches a backgrounded app
    platform.pressBack();
    EXPECT_EQ(platform.getFrameCount(), 10u);
    EXPECT_EQ(record.dts.size(), 10u);
    EXPECT_EQ(record.input.size(), 2u);

    platform.enterForeground();
    platform.enterForeground();
    EXPECT_FALSE(platform.isInBackground());
    EXPECT_EQ(record.hooks, (std::vector<std::string>{"launched", "background", "foreground"}));
    EXPECT_EQ(app.layer->runner->getPositionX(), xBefore) << "nothing moved while away";
    platform.stepFrame();
    ASSERT_EQ(record.dts.size(), 11u);
    EXPECT_EQ(record.dts.back(), 1.0f / 60.0f) << "headless time stays fixed after a fresh start";
    EXPECT_GT(app.layer->runner->getPositionX(), xBefore);
}

// One scripted run: positions of the moving and the touch-driven nodes, frame by frame, as bits.
std::vector<uint32_t> scriptedRun() {
    Record record;
    TestApplication app(&record);
    HeadlessPlatform platform(app, quietOptions({1080, 2340}));
    EXPECT_TRUE(platform.launch());
    std::vector<uint32_t> trace;
    // Copies the float's bits so that the comparison is exact to the last bit; comparing floats
    // would treat 0 and -0 as equal.
    auto bits = [&trace](float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        trace.push_back(u);
    };
    // Input goes in before the frame's step, so it affects that frame's entry. Steps asked for
    // between frames 120 and 129 do nothing, yet positions are still noted, so the trace has four
    // values for all 240 rounds.
    for (int frame = 0; frame < 240; ++frame) {
        if (frame == 20) platform.touchDown(0, {33.3f, 100.7f});
        if (frame > 20 && frame < 90) platform.touchMove(0, {33.3f + frame * 0.37f, 100.7f + frame * 0.11f});
        if (frame == 90) platform.touchUp(0, {70, 110});
        if (frame == 120) platform.enterBackground();
        if (frame == 130) platform.enterForeground();
        platform.stepFrame();
        bits(app.layer->runner->getPositionX());
        bits(app.layer->runner->getPositionY());
        bits(app.layer->follower->getPositionX());
        bits(app.layer->follower->getPositionY());
    }
    return trace;
}

TEST(HeadlessPlatformTest, TheSameInputsGiveTheSamePositionsToTheLastBit) {
    const std::vector<uint32_t> first = scriptedRun();
    // Shift the heap so that anything ordered by address would come out differently.
    std::vector<std::unique_ptr<char[]>> ballast;
    // Blocks of 97, 194 and so on up to 6208 bytes, held until the test ends, so the second run
    // has to allocate around them.
    for (int i = 0; i < 64; ++i) ballast.emplace_back(new char[size_t(97) * (i + 1)]);
    const std::vector<uint32_t> second = scriptedRun();
    ASSERT_EQ(first.size(), 240u * 4u);
    EXPECT_TRUE(first == second);
    // The run did move things: not a trace of constants.
    EXPECT_NE(first[4 * 30], first[4 * 60]);
    // Entries are found at 4 * frame + field. For x, frames 30 and 60 are half a second and a full
    // second into the cycle, near 100 and near 0. For y, the drag has raised the runner by about
    // 3.3 points at frame 30 and 8.8 at frame 80, since each move adds 0.11 a frame.
    EXPECT_NE(first[4 * 30 + 1], first[4 * 80 + 1]);
}

// A run that asks for audio opens the device (SDL's dummy driver under the tests' environment);
// the silence of a default run ends with its platform.
TEST(HeadlessPlatformTest, AudioIsOpenedOnlyWhenAskedFor) {
    Record record;
    TestApplication app(&record);
    {
        // The inner scopes matter: each platform must be destroyed before the check that follows
        // its block, because those checks are about what its end leaves behind.
        HeadlessOptions options = quietOptions();
        options.audio = true;
        HeadlessPlatform platform(app, options);
        ASSERT_TRUE(platform.launch());
        EXPECT_FALSE(AudioEngine::getInstance()->isSilent());
        EXPECT_EQ(AudioEngine::getInstance()->getDriverName(), "dummy");
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the platform's end closes the device";
    {
        HeadlessPlatform platform(app, quietOptions());
        ASSERT_TRUE(platform.launch());
        EXPECT_TRUE(AudioEngine::getInstance()->isSilent());
    }
    EXPECT_FALSE(AudioEngine::getInstance()->isSilent()) << "an engine made after the run may open the device";
    // The check above created an engine outside any platform, so it is removed here and does not
    // carry over into later tests.
    AudioEngine::destroyInstance();
}

TEST(HeadlessPlatformTest, DefaultRunsDrawOffscreenForScreenshotsWithNoAudioDevice) {
    const std::string folder = testsupport::makeTempDir("shot");
    {
        Record record;
        TestApplication app(&record);
        HeadlessOptions options;  // the defaults: off-screen drawing, no audio device
        // A 64 x 128 frame shows 320 x 640 points, five points to a pixel. The 20-point runner box
        // is therefore 4 x 4 pixels, in columns 0 to 3 and rows 124 to 127 counted from the top.
        options.frameSize = {64, 128};
        HeadlessPlatform platform(app, options);
        ASSERT_TRUE(platform.launch());
        EXPECT_TRUE(AudioEngine::getInstance()->isSilent());
        // No audio subsystem, so no audio thread that the end of the run would wait for.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        platform.stepFrame();
        const std::string png = folder + "/frame.png";
        ASSERT_TRUE(platform.saveScreenshot(png));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FileUtils::readFileAtPath(png, bytes));
        ImageRGBA image;
        std::string error;
        ASSERT_TRUE(decodeImage(bytes.data(), bytes.size(), image, &error)) << error;
        ASSERT_EQ(image.width, 64);
        ASSERT_EQ(image.height, 128);
        // The blue background fills the frame; the red runner box sits at the lower left.
        const uint8_t* top = &image.pixels[(size_t(10) * 64 + 60) * 4];
        EXPECT_EQ(top[0], 0);
        EXPECT_EQ(top[2], 255);
        // Pixel (2, 125) lies inside the box. The runner has not moved yet, since an action's
        // first step counts as time zero.
        const uint8_t* box = &image.pixels[(size_t(125) * 64 + 2) * 4];
        EXPECT_EQ(box[0], 255);
        EXPECT_EQ(box[2], 0);
    }
    {
        Record record;
        TestApplication app(&record);
        HeadlessPlatform platform(app, quietOptions());
        ASSERT_TRUE(platform.launch());
        platform.stepFrame();
        LogCapture log;
        // Without drawing there is no picture to save: the call must return false, log one error
        // and leave no file behind.
        EXPECT_FALSE(platform.saveScreenshot(folder + "/none.png"));
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
        EXPECT_FALSE(std::filesystem::exists(folder + "/none.png"));
    }
    std::filesystem::remove_all(folder);
}

// --- the window loop, on SDL's dummy video driver -----------------------------------------------

void push(const SDL_Event& event) { SDL_PushEvent(const_cast<SDL_Event*>(&event)); }

// The event starts zeroed and only the needed fields are set; the helpers below do the same. For
// keys this leaves repeat at 0, which marks a first press.
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// Takes window pixels with y down, as SDL reports them, so the expected touch positions are
// flipped.
SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// Finger positions are fractions of the window, not pixels: (0.25, 0.5) in a 320 x 568 window is
// the point (80, 284). The down and up events must carry the same ids to count as one touch.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class WindowLoopTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no real window is opened when the
    // dummy driver is not selected.
    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || std::strcmp(driver, "dummy") != 0) {
            GTEST_SKIP() << "runs on SDL's dummy video driver (SDL_VIDEODRIVER=dummy), as ctest sets it";
        }
    }
};

// The app pushes platform events from inside frames; the loop must turn them into the engine's
// touches (design points), keys and lifecycle calls, and end on quit.
TEST_F(WindowLoopTest, PlatformEventsBecomeTouchesKeysAndLifecycleCalls) {
    Record record;
    TestApplication app(&record);
    app.animationInterval = 0.0;  // no pacing: the test runs as fast as it can
    WindowOptions options;
    options.frameSize = {320, 568};  // a window of 320 × 568 design points, 1 pixel each
    options.maxFrames = 500;         // a safety net should quit never arrive
    std::vector<float> dtAfterForeground;
    int foregroundFrame = -1;

    // The loop launches the application itself, so the test has no moment between launch and first
    // frame to install its callback. This wrapper does it right after the inner launch has created
    // the layer, and passes the lifecycle calls on.
    struct Hook : Application {
        TestApplication* inner;
        std::function<void(int)> onFrame;
        bool applicationDidFinishLaunching() override {
            if (!inner->applicationDidFinishLaunching()) return false;
            inner->layer->onFrame = onFrame;
            return true;
        }
        void applicationDidEnterBackground() override { inner->applicationDidEnterBackground(); }
        void applicationWillEnterForeground() override { inner->applicationWillEnterForeground(); }
    } hook;
    hook.inner = &app;
    hook.onFrame = [&](int frame) {
        if (frame == 2) {
            // Window y runs down and design y up, at one pixel a point: a press at y 200 in a
            // height of 568 arrives at 368, and the following moves to 210 and 220 at 358 and 348.
            push(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = 110;
            motion.motion.y = 210;
            push(motion);
            push(mouseButton(SDL_MOUSEBUTTONUP, 120, 220));
            push(key(SDL_KEYDOWN, SDLK_ESCAPE));
            push(key(SDL_KEYUP, SDLK_ESCAPE));
            // Backspace and Escape both arrive as key 6, the code pressBack sends on the headless
            // platform. The repeated press adds no entry, so the expected list has two down and up
            // pairs.
            push(key(SDL_KEYDOWN, SDLK_BACKSPACE));
            SDL_Event repeated = key(SDL_KEYDOWN, SDLK_BACKSPACE);
            repeated.key.repeat = 1;  // auto-repeat is not a new press
            push(repeated);
            push(key(SDL_KEYUP, SDLK_BACKSPACE));
            push(finger(SDL_FINGERDOWN, 42, 0.25f, 0.5f));
            push(finger(SDL_FINGERUP, 42, 0.25f, 0.5f));
        }
        if (frame == 4) {
            // Minimising loses the focus too; restoring gives it back: one transition each.
            push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
            push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
            push(windowEvent(SDL_WINDOWEVENT_RESTORED));
            push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
            foregroundFrame = 5;
        }
        // Frame 5 is the first after the return from the background; its dt is already in the
        // record when this hook runs.
        if (frame == 5) dtAfterForeground.push_back(record.dts.back());
        if (frame == 8) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            push(quit);
        }
    };

    EXPECT_EQ(runWindowLoop(hook, options), 0);
    EXPECT_EQ(app.frameAtLaunch, Size(320, 568));
    EXPECT_EQ(app.viewNameAtLaunch, "Game");
    const std::vector<std::string> expected = {"began 100,368", "moved 110,358", "ended 120,348",
                                               "key-down 6",    "key-up 6",      "key-down 6",
                                               "key-up 6",      "began 80,284",  "ended 80,284"};
    EXPECT_EQ(record.input, expected);
    EXPECT_EQ(record.hooks, (std::vector<std::string>{"launched", "background", "foreground"}));
    ASSERT_EQ(dtAfterForeground.size(), 1u);
    // Every frame is one fixed step, the first after the background too: the time spent there
    // is not game time.
    EXPECT_EQ(dtAfterForeground[0], static_cast<float>(FramePacer::STEP_SECONDS));
    for (float dt : record.dts) EXPECT_EQ(dt, static_cast<float>(FramePacer::STEP_SECONDS));
    // The upper bound tells a quit from the 500-frame safety net, which would also return 0; the
    // lower bound below shows that the quit pushed in frame 8 did not cut earlier frames short.
    EXPECT_LT(record.dts.size(), 20u) << "the loop ended on quit";
    EXPECT_GE(record.dts.size(), 8u);
}

TEST_F(WindowLoopTest, StopsAfterTheGivenFramesAndReportsAFailedLaunch) {
    Record record;
    TestApplication app(&record);
    app.animationInterval = 0.0;
    WindowOptions options;
    options.frameSize = {90, 160};
    options.maxFrames = 3;
    EXPECT_EQ(runWindowLoop(app, options), 0);
    EXPECT_EQ(record.dts.size(), 3u);

    Record refused;
    TestApplication refusing(&refused);
    refusing.refuseLaunch = true;
    LogCapture log;
    // Exit codes differ: 0 for a run that reached its frame limit or was quit, 1 for a refused
    // launch, which also runs no frame and logs one error.
    EXPECT_EQ(runWindowLoop(refusing, options), 1);
    EXPECT_TRUE(refused.dts.empty());
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

}  // namespace

namespace {

// Sets (or, with null, removes) environment variables for its lifetime.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied into a string before setenv runs, because the pointer from
            // getenv may not stay valid after a change. An unset variable is saved as nullopt, so
            // it can be removed again instead of being set to something.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
    }
    // Restores in the order the names were given, so each name should be listed once.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

// The early guess, before SDL is asked: only a named dummy driver or a session without a display
// server's address rules a window out.
TEST(DisplayGuessTest, TheEnvironmentRulesAWindowOutOnlyWithoutADisplayOrWithTheDummyDriver) {
    // A named dummy or offscreen driver decides the matter even when a display address is present;
    // otherwise either DISPLAY or WAYLAND_DISPLAY alone is enough to make a window possible.
    const struct {
        const char* videoDriver;
        const char* x;
        const char* wayland;
        bool unlikely;
    } cases[] = {
        {"dummy", ":0", nullptr, true},    {"offscreen", nullptr, "wayland-0", true},
        {nullptr, nullptr, nullptr, true}, {nullptr, "", "", true},
        {nullptr, ":99", nullptr, false},  {nullptr, nullptr, "wayland-0", false},
        {"x11", ":1", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.videoDriver ? c.videoDriver : "-") + " " + (c.x ? c.x : "-") + " " +
                     (c.wayland ? c.wayland : "-"));
        // The object needs a name: an unnamed temporary would be destroyed at the end of this
        // statement, and the old environment would be back before the check.
        const ScopedEnvironment environment(
            {{"SDL_VIDEODRIVER", c.videoDriver}, {"DISPLAY", c.x}, {"WAYLAND_DISPLAY", c.wayland}});
        EXPECT_EQ(engine::isDisplayUnlikely(), c.unlikely);
    }
}
