#include "desktop/ProgramRunner.h"

#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/EventDispatcher.h>
#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/Platform.h>
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/Scene.h>
#include <engine/TouchInput.h>
#include <engine/UserDefault.h>
#include <engine/WindowLayout.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "actors/GamePlayer.h"
#include "app/GameApplication.h"
#include "desktop/DesktopControls.h"
#include "desktop/DesktopHost.h"
#include "desktop/FirstFrameMark.h"
#include "desktop/ProgramOptions.h"
#include "desktop/ScriptParser.h"
#include "desktop/TraceWriter.h"
#include "desktop/WindowState.h"
#include "play/GameLayer.h"
#include "play/GameScene.h"
#include "play/RandomSource.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"

namespace {

namespace fs = std::filesystem;

constexpr int EXIT_OK = 0;
constexpr int EXIT_START_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;
constexpr int EXIT_WRITE_FAILED = 3;
// A headless run without --frames ends this many frames after its last scripted event (or after
// launch without a script), unless a scripted quit or the exit prompt ends it first.
constexpr unsigned HEADLESS_TAIL_FRAMES = 600;
constexpr float HEADLESS_FRAME_WIDTH = 640.0f;
constexpr float HEADLESS_FRAME_HEIGHT = 1136.0f;

// A folder holds the game's assets when it has the first sprite sheet the game loads.
constexpr const char* ASSET_MARKER = "images/main_gameimage_1.plist";

bool holdsAssets(const std::string& root) {
    std::error_code ec;
    return !root.empty() && fs::is_regular_file(fs::path(root) / ASSET_MARKER, ec);
}

std::string firstAssetRoot(const std::vector<std::string>& candidates) {
    for (const std::string& root : candidates) {
        if (holdsAssets(root)) return root;
    }
    return "";
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vornack: %s\n", message.c_str());
    return EXIT_BAD_INPUT;
}

// Where scripted input and lifecycle changes go: the headless platform, or the engine directly
// under the window loop (which delivers its own input the same way).
class InputTarget {
public:
    virtual ~InputTarget() = default;
    virtual void touchDown(const engine::Vec2& point) = 0;
    virtual void touchMove(const engine::Vec2& point) = 0;
    virtual void touchUp(const engine::Vec2& point) = 0;
    virtual void back() = 0;
    virtual void background() = 0;
    virtual void foreground() = 0;
    virtual bool screenshot(const std::string& path) = 0;
};

class HeadlessTarget : public InputTarget {
public:
    explicit HeadlessTarget(engine::HeadlessPlatform& platform) : platform_(platform) {}
    void touchDown(const engine::Vec2& point) override { platform_.touchDown(0, point); }
    void touchMove(const engine::Vec2& point) override { platform_.touchMove(0, point); }
    void touchUp(const engine::Vec2& point) override { platform_.touchUp(0, point); }
    void back() override { platform_.pressBack(); }
    void background() override { platform_.enterBackground(); }
    void foreground() override { platform_.enterForeground(); }
    bool screenshot(const std::string& path) override { return platform_.saveScreenshot(path); }

private:
    engine::HeadlessPlatform& platform_;
};

class WindowTarget : public InputTarget {
public:
    explicit WindowTarget(engine::Application& app) : app_(app) {}
    void touchDown(const engine::Vec2& point) override { input()->touchDown(0, point); }
    void touchMove(const engine::Vec2& point) override { input()->touchMove(0, point); }
    void touchUp(const engine::Vec2& point) override { input()->touchUp(0, point); }
    void back() override {
        input()->keyDown(engine::KeyCode::Back);
        input()->keyUp(engine::KeyCode::Back);
    }
    void background() override {
        if (inBackground_) return;
        inBackground_ = true;
        input()->cancelAll();
        app_.applicationDidEnterBackground();
    }
    void foreground() override {
        if (!inBackground_) return;
        inBackground_ = false;
        app_.applicationWillEnterForeground();
    }
    bool screenshot(const std::string& path) override {
        engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
        if (!renderer) {
            ENGINE_LOG_ERROR("PROGRAM", "%s: no screenshot: nothing is drawn", path.c_str());
            return false;
        }
        return renderer->saveScreenshot(path);
    }

private:
    static engine::TouchInput* input() { return engine::Director::getInstance()->getTouchInput(); }
    engine::Application& app_;
    bool inBackground_ = false;
};

// Steps the script and the trace frame by frame. Frame N is the N-th frame run after launch,
// counted from 0; a scripted event for frame N is delivered just before that frame runs, and
// what happens during launch counts as frame 0.
class FrameDriver {
public:
    FrameDriver(std::vector<ScriptEvent> script, TraceWriter& trace, DesktopHost& host)
        : script_(std::move(script)), trace_(trace), host_(host) {}

    // The run ends before frame `count` (--frames); without a limit it ends only by a scripted
    // quit, the exit prompt or the window closing.
    void setFrameLimit(unsigned count) { frameLimit_ = count; }
    // The frame after the last scripted event (0 without a script).
    unsigned scriptEnd() const { return script_.empty() ? 0 : script_.back().frame + 1; }

    // The frame that input and calls belong to. Under the window loop, input arrives between one
    // frame's end and the next frame's start, before endFrame has counted the frame; a frame
    // whose main loop has already finished therefore counts as done.
    unsigned currentFrame() const {
        const bool finished = frameOpen_ && engine::Director::getInstance()->getTotalFrames() != directorFramesAtBegin_;
        return frame_ + (finished ? 1 : 0);
    }
    void setTarget(InputTarget* target) { target_ = target; }

    // Delivers the events of the frame about to run; false when the program should end instead.
    bool beginFrame() {
        if (frameLimit_ && frame_ >= *frameLimit_) return false;
        while (next_ < script_.size() && script_[next_].frame == frame_) {
            const ScriptEvent& event = script_[next_++];
            if (!deliver(event)) return false;
            if (host_.isQuitRequested()) return false;
        }
        GameScene* scene = GameScene::sharedGameScene();
        wasOver_ = scene && scene->getIsGameOver();
        if (host_.isQuitRequested()) return false;
        frameOpen_ = true;
        directorFramesAtBegin_ = engine::Director::getInstance()->getTotalFrames();
        return true;
    }

    // Traces what the frame just run changed and moves to the next frame; false when the host
    // asked the program to end.
    bool endFrame() {
        traceFrame(frame_);
        frameOpen_ = false;
        ++frame_;
        return !host_.isQuitRequested();
    }

    // The scene running after launch.
    void traceLaunch() { traceScene(0); }

private:
    bool deliver(const ScriptEvent& event) {
        switch (event.kind) {
            case ScriptEvent::Kind::Down:
                target_->touchDown(event.point);
                break;
            case ScriptEvent::Kind::Move:
                target_->touchMove(event.point);
                break;
            case ScriptEvent::Kind::Up:
                target_->touchUp(event.point);
                break;
            case ScriptEvent::Kind::Back:
                target_->back();
                break;
            case ScriptEvent::Kind::Background:
                target_->background();
                break;
            case ScriptEvent::Kind::Foreground:
                target_->foreground();
                break;
            case ScriptEvent::Kind::Shot:
                target_->screenshot(event.file);
                break;
            case ScriptEvent::Kind::Quit:
                return false;
        }
        return true;
    }

    // A scene that starts running is the incoming one of a fade; the one it replaces is still
    // alive then, so the two never share an address.
    void traceScene(unsigned frame) {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (auto* fade = dynamic_cast<engine::TransitionFade*>(running)) running = fade->getInScene();
        if (!running || running == lastScene_) return;
        lastScene_ = running;
        trace_.writeScene(frame, TraceWriter::sceneName(running));
    }

    // A run is traced from the frame it starts through the frame it ends on.
    void traceFrame(unsigned frame) {
        traceScene(frame);
        GameScene* scene = GameScene::sharedGameScene();
        if (!scene || !scene->getIsGameStart() || wasOver_) return;
        GameLayer* layer = scene->getGameLayer();
        GameMapLayer* stage = layer ? layer->getGameMapLayer() : nullptr;
        GamePlayer* player = stage ? stage->getPlayer() : nullptr;
        if (!player) return;
        trace_.writeRunFrame(frame, player->getStatus(), player->getPosition(), scene->getScore());
    }

    std::vector<ScriptEvent> script_;
    TraceWriter& trace_;
    DesktopHost& host_;
    std::optional<unsigned> frameLimit_;
    InputTarget* target_ = nullptr;
    size_t next_ = 0;
    unsigned frame_ = 0;
    bool wasOver_ = false;    // the play scene's run had ended before the frame began
    bool frameOpen_ = false;  // between beginFrame and endFrame
    unsigned directorFramesAtBegin_ = 0;
    const engine::Scene* lastScene_ = nullptr;
};

int runHeadless(const ProgramOptions& options, GameApplication& app, FrameDriver& driver, FirstFrameMark& firstFrame) {
    engine::HeadlessOptions headless;
    headless.frameSize =
        options.frameSize.width > 0 ? options.frameSize : engine::Size(HEADLESS_FRAME_WIDTH, HEADLESS_FRAME_HEIGHT);
    headless.drawing = options.nullDrawing ? engine::HeadlessDrawing::Null : engine::HeadlessDrawing::Offscreen;
    headless.audio = options.audio;
    engine::HeadlessPlatform platform(app, headless);
    HeadlessTarget target(platform);
    driver.setTarget(&target);
    driver.setFrameLimit(options.frames >= 0 ? static_cast<unsigned>(options.frames)
                                             : driver.scriptEnd() + HEADLESS_TAIL_FRAMES);
    if (!platform.launch()) return EXIT_START_FAILED;
    driver.traceLaunch();
    while (driver.beginFrame()) {
        platform.stepFrame();
        if (platform.getRenderer()) firstFrame.mark();
        if (!driver.endFrame()) break;
    }
    return EXIT_OK;
}

int runWindow(const ProgramOptions& options, GameApplication& app, FrameDriver& driver, DesktopHost& host,
              FirstFrameMark& firstFrame) {
    WindowTarget target(app);
    driver.setTarget(&target);
    if (options.frames >= 0) driver.setFrameLimit(static_cast<unsigned>(options.frames));
    host.setInteractive(true);
    DesktopControls controls;
    engine::WindowOptions window;
    window.frameSize = options.frameSize;
    // The game in the shape of the frame asked for (portrait 9:16 by default), as wide as the
    // game lays out that orientation.
    const engine::Size shape = options.frameSize.width > 0 ? options.frameSize : engine::Size(9, 16);
    window.gameDesign = engine::gameDesignForFrame(shape, GameApplication::designSizeForFrame(shape).width);
    const WindowState remembered = WindowState::load();
    window.windowSize = remembered.size;
    window.fullscreen = remembered.fullscreen;
    window.saveWindowState = [](const engine::Size& size, bool fullscreen) { WindowState::save({size, fullscreen}); };
    window.keyFilter = [&controls](engine::KeyCode key, bool pressed) { return controls.key(key, pressed); };
    window.onPointerDown = [&controls]() { controls.pointerDown(); };
    window.afterFirstPresent = [&firstFrame]() { firstFrame.mark(); };
    bool launched = false;
    window.beforeFrame = [&]() {
        if (!launched) {
            launched = true;
            driver.traceLaunch();
        } else if (!driver.endFrame()) {
            return false;
        }
        if (!driver.beginFrame()) return false;
        controls.update();
        return true;
    };
    return engine::runWindowLoop(app, window);
}

// Hands each call to the desktop host (its lines, its log, the exit prompt) and then to the
// platform host, when there is one.
class TeeHost : public HostInterface {
public:
    TeeHost(HostInterface& first, HostInterface* second) : first_(first), second_(second) {}
    void call(const HostCall& call) override {
        first_.call(call);
        if (second_) second_->call(call);
    }

private:
    HostInterface& first_;
    HostInterface* second_;
};

}  // namespace

std::string executablePath() {
    std::error_code ec;
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : executable.string();
}

std::string assetsBesideExecutable() {
    const std::string executable = executablePath();
    if (executable.empty()) return "";
    return (fs::path(executable).parent_path().parent_path() / "share" / "vornack").lexically_normal().string();
}

bool isInsideFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return false;
    std::error_code ec;
    const fs::path inner = fs::absolute(path, ec).lexically_normal();
    const fs::path outer = fs::absolute(folder, ec).lexically_normal();
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

const char* vornackVersion() { return VORNACK_VERSION; }

int runVornackProgram(int argc, const char* const* argv, const std::vector<std::string>& builtinAssetRoots,
                      HostInterface* platformHost) {
    ProgramOptions options;
    std::string error;
    if (!ProgramOptions::parse(argc, argv, options, error)) return fail(error);
    if (options.help) {
        std::fputs(ProgramOptions::usage(), stdout);
        return EXIT_OK;
    }
    if (options.version) {
        std::printf("vornack %s\n", vornackVersion());
        return EXIT_OK;
    }

    std::error_code ec;
    if (!options.assetRoot.empty() && !fs::is_directory(options.assetRoot, ec))
        return fail("--assets: \"" + options.assetRoot + "\" is not a folder");
    std::vector<std::string> roots;
    if (!options.assetRoot.empty()) roots.push_back(options.assetRoot);
    const std::string builtin = firstAssetRoot(builtinAssetRoots);
    if (!builtin.empty()) roots.push_back(builtin);
    if (builtin.empty() && !holdsAssets(options.assetRoot)) {
        std::vector<std::string> looked{options.assetRoot};
        looked.insert(looked.end(), builtinAssetRoots.begin(), builtinAssetRoots.end());
        std::string places;
        for (const std::string& root : looked) {
            if (!root.empty()) places += (places.empty() ? "\"" : ", \"") + root + "\"";
        }
        return fail(std::string("no game assets (") + ASSET_MARKER + ") in " + (places.empty() ? "no folder" : places));
    }
    engine::FileUtils::getInstance()->setAssetRoots(roots);

    if (!options.dataFolder.empty()) {
        fs::create_directories(options.dataFolder, ec);
        if (!fs::is_directory(options.dataFolder, ec))
            return fail("--data: \"" + options.dataFolder + "\" is not a folder and cannot be made");
        engine::FileUtils::getInstance()->setWritablePath(options.dataFolder);
    }

    std::vector<ScriptEvent> script;
    if (!options.scriptPath.empty()) {
        ScriptError scriptError;
        if (!ScriptParser::load(options.scriptPath, script, scriptError))
            return fail(options.scriptPath + ":" + std::to_string(scriptError.line) + ": " + scriptError.reason);
    }

    TraceWriter trace;
    if (!options.tracePath.empty() && !trace.open(options.tracePath, &error))
        return fail("--trace: cannot create \"" + options.tracePath + "\": " + error);

    FirstFrameMark firstFrame;
    if (!options.firstFramePath.empty() && !firstFrame.open(options.firstFramePath, &error))
        return fail("--first-frame-time: cannot create \"" + options.firstFramePath + "\": " + error);

    FrameDriver* driverForHost = nullptr;
    DesktopHost host([&driverForHost]() { return driverForHost ? driverForHost->currentFrame() : 0u; });
    host.setEchoToStandardError(options.verbose);
    if (!options.hostLogPath.empty() && !host.openLog(options.hostLogPath, &error))
        return fail("--host-log: cannot create \"" + options.hostLogPath + "\": " + error);
    FrameDriver driver(std::move(script), trace, host);
    driverForHost = &driver;

    if (options.hasSeed) RandomSource::setSeed(options.seed);
    GameApplication::setStartStage(options.stage);
    GameApplication::setStartPractice(options.practice);
    GameApplication::setStartSlow(options.slow);
    GameApplication::setStartGhost(options.ghost);

    TeeHost tee(host, platformHost);
    HostInterface* previousHost = setHost(&tee);
    engine::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(
        [&](const engine::EventCustom& event) {
            if (trace.isOpen()) trace.writeEvent(driver.currentFrame(), event);
        });

    initGameLibrary();
    // Decoded while the display is reached and the window and its renderer start, which keeps
    // the main thread waiting for a while. A headless run decodes them into its textures instead
    // (a copy beside each texture would be made for nothing).
    if (!options.headless && !engine::isDisplayUnlikely()) GameApplication::preloadLaunchPictures();
    const bool headless = options.headless || !engine::isDisplayAvailable();
    int status = headless ? runHeadless(options, *getGameApplication(), driver, firstFrame)
                          : runWindow(options, *getGameApplication(), driver, host, firstFrame);
    engine::releaseDisplayCheck();

    // The platform has ended the director (and the scenes with it) by now, except when a window
    // never opened: that director still holds the trace observer, which refers to this
    // function's locals, so it goes here (a no-op otherwise).
    engine::shutdown();
    SoundManager::destroyInstance();
    engine::UserDefault::destroyInstance();
    shutdownGameLibrary();
    setHost(previousHost);

    // A trace or host log that lost lines would pass for a whole one: the run fails instead.
    if (!trace.close(&error)) {
        fail("--trace: cannot write \"" + options.tracePath + "\": " + error);
        status = EXIT_WRITE_FAILED;
    }
    if (!firstFrame.close(&error)) {
        fail("--first-frame-time: cannot write \"" + options.firstFramePath + "\": " + error);
        status = EXIT_WRITE_FAILED;
    }
    if (!host.closeLog(&error)) {
        fail("--host-log: cannot write \"" + options.hostLogPath + "\": " + error);
        status = EXIT_WRITE_FAILED;
    }
    return status;
}
