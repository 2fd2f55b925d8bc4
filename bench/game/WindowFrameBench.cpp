// Frame times in a real window (run it under an X server: xvfb-run -a -s "-screen 0 1280x1280x24"):
// each stage played from its first frame with its committed clearing script, through the run's
// end and the result screen (two seconds of it), in the game's own window loop (real frame
// times, frames paced at 60 Hz); the first frame, which builds the stage at launch, is start-up
// and left out. A frame's time is the time from one frame's start to the next
// one's: 16.7 ms while the game keeps up, longer for a frame whose work overran, which is what
// shows as a hitch. Printed per stage and over all: median, 99th percentile and maximum.
//
//   game_window_frame_bench [--stage N]
#include "app/GameApplication.h"
#include "desktop/ScriptParser.h"
#include "events/GameEvents.h"
#include "host/HostInterface.h"
#include "play/RandomSource.h"
#include "screens/ClearLayer.h"
#include "services/SoundManager.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Events.h>
#include <engine/FileUtils.h>
#include <engine/Platform.h>
#include <engine/Scene.h>
#include <engine/TouchInput.h>
#include <engine/UserDefault.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr unsigned RESULT_FRAMES = 120;        // frames of the result screen measured
constexpr unsigned FRAME_LIMIT = 60 * 60 * 3;  // three minutes: far beyond any clearing run

class DroppingHost : public HostInterface {
public:
    void call(const HostCall&) override {}
};

struct StageRun {
    std::vector<double> frameMillis;
    bool cleared = false;
    bool reachedResult = false;
    std::vector<std::pair<double, unsigned>> slowest;  // (ms, frame), the five slowest
    unsigned resultFrame = 0;                          // the first frame showing the result
};

bool showsResult() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (auto* fade = dynamic_cast<engine::TransitionFade*>(running)) running = fade->getInScene();
    return running && dynamic_cast<ClearLayer*>(running->getChildByTag(1));
}

StageRun playStage(int stage) {
    StageRun run;
    std::vector<ScriptEvent> script;
    ScriptError error;
    const std::string scriptPath = std::string(VORNACK_PLAYTEST_DIR) + "/stage" + std::to_string(stage) + ".script";
    if (!ScriptParser::load(scriptPath, script, error)) {
        std::fprintf(stderr, "%s:%d: %s\n", scriptPath.c_str(), error.line, error.reason.c_str());
        return run;
    }
    // The script's own quit is left out: the run goes on through the result screen.
    script.erase(std::remove_if(script.begin(), script.end(),
                                [](const ScriptEvent& event) { return event.kind == ScriptEvent::Kind::Quit; }),
                 script.end());

    const std::string folder =
        (fs::temp_directory_path() / ("vornack-window-bench-" + std::to_string(getpid()))).string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    engine::FileUtils::getInstance()->setAssetRoots({VORNACK_ASSET_DIR});
    engine::FileUtils::getInstance()->setWritablePath(folder);
    engine::UserDefault::getInstance()->open(folder + "/store.sqlite");
    DroppingHost host;
    HostInterface* previousHost = setHost(&host);
    RandomSource::setSeed(1);
    GameApplication::setStartStage(stage);
    GameApplication app;
    engine::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(
        [&](const engine::EventCustom& event) {
            bool value = false;
            if (event.getEventName() == GameEvents::GAME_END && GameEvents::readBool(&event, value))
                run.cleared = value;
        });

    unsigned frame = 0, resultFrames = 0;
    size_t next = 0;
    auto last = std::chrono::steady_clock::now();
    engine::WindowOptions window;
    window.beforeFrame = [&]() {
        const auto now = std::chrono::steady_clock::now();
        // Frame 0 builds the stage on launch: it is start-up, measured apart.
        if (frame > 1) {
            const double millis = std::chrono::duration<double, std::milli>(now - last).count();
            run.frameMillis.push_back(millis);
            run.slowest.emplace_back(millis, frame - 1);
            std::sort(run.slowest.rbegin(), run.slowest.rend());
            if (run.slowest.size() > 5) run.slowest.pop_back();
        }
        last = now;
        if (showsResult()) {
            if (!run.reachedResult) run.resultFrame = frame;
            run.reachedResult = true;
            if (++resultFrames > RESULT_FRAMES) return false;
        }
        if (frame >= FRAME_LIMIT) return false;
        engine::TouchInput* input = engine::Director::getInstance()->getTouchInput();
        while (next < script.size() && script[next].frame == frame) {
            const ScriptEvent& event = script[next++];
            if (event.kind == ScriptEvent::Kind::Down) input->touchDown(0, event.point);
            if (event.kind == ScriptEvent::Kind::Move) input->touchMove(0, event.point);
            if (event.kind == ScriptEvent::Kind::Up) input->touchUp(0, event.point);
        }
        ++frame;
        return true;
    };
    engine::runWindowLoop(app, window);

    engine::AutoreleasePool::drain();
    engine::Director::destroyInstance();
    SoundManager::destroyInstance();
    engine::UserDefault::destroyInstance();
    GameApplication::setStartStage(0);
    setHost(previousHost);
    fs::remove_all(folder);
    return run;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index =
        std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}

void report(const char* what, const std::vector<double>& frames) {
    std::printf("%s: %zu frames, median %.2f ms, 99th percentile %.2f ms, maximum %.2f ms, %zu over 20 ms\n", what,
                frames.size(), percentile(frames, 0.5), percentile(frames, 0.99), percentile(frames, 1.0),
                static_cast<size_t>(std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 20.0; })));
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "game_window_frame_bench: no X server (run it under xvfb-run)\n");
        return 1;
    }
    int only = 0;
    if (argc >= 3 && std::strcmp(argv[1], "--stage") == 0) only = std::atoi(argv[2]);
    std::vector<double> all;
    for (int stage = 1; stage <= 3; ++stage) {
        if (only && stage != only) continue;
        const StageRun run = playStage(stage);
        const std::string what = "stage " + std::to_string(stage) + (run.cleared ? " (cleared" : " (not cleared") +
                                 (run.reachedResult ? ", result screen)" : ", no result screen)");
        report(what.c_str(), run.frameMillis);
        std::printf("stage %d slowest frames (result screen from frame %u):", stage, run.resultFrame);
        for (const auto& [millis, frame] : run.slowest) std::printf(" %.1f ms (frame %u)", millis, frame);
        std::printf("\n");
        all.insert(all.end(), run.frameMillis.begin(), run.frameMillis.end());
    }
    report("all stages (target: no frame over 20 ms)", all);
    return 0;
}
