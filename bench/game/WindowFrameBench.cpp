// Frame times in a real window (run it under an X server: xvfb-run -a -s "-screen 0 1280x1280x24"):
// each stage played from its first frame with its committed clearing script, through the run's
// end and the result screen (two seconds of it), in the game's own window loop (real frame
// times, frames paced at 60 Hz); the first frame, which builds the stage at launch, is start-up
// and left out. A frame's time is the time from one frame's start to the next
// one's: 16.7 ms while the game keeps up, longer for a frame whose work overran, which is what
// shows as a hitch. Printed per stage and over all: median, 99th percentile and maximum.
//
// The machine may be shared, so each frame also carries where its time went (the loop's phases,
// the main thread's CPU time, and how long the process's threads were ready but waiting for a
// core): a frame over 20 ms is counted as "work" when what the loop did took that long even
// without the waits for a core, and as "waited for a core" otherwise.
//
//   game_window_frame_bench [--stage N] [--frames FILE]   (FILE: every frame's figures, tab-separated)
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

#include "ProcessTimes.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned RESULT_FRAMES = 120;        // frames of the result screen measured
constexpr unsigned FRAME_LIMIT = 60 * 60 * 3;  // three minutes: far beyond any clearing run

class DroppingHost : public HostInterface {
public:
    void call(const HostCall&) override {}
};

constexpr double STEP_MS = 1000.0 / 60.0;
constexpr double HITCH_MS = 20.0;

// One frame, from its start to the next frame's start.
struct FrameRecord {
    unsigned frame = 0;
    double millis = 0;
    engine::PassTimes pass;  // its pass's update, draw, present and wait; the next pass's events
    gamebench::ProcessDelta process;
    bool result = false;  // the result screen was showing

    // The loop's own time: everything but the wait for the next step.
    double workMillis() const { return (pass.events + pass.update + pass.draw + pass.present) * 1000.0; }
    // The waits for a core that held this frame up: the main thread's own, and while presenting
    // (which waits for the rasteriser's threads) the longest of another thread's.
    double waitedMillis() const { return (process.threadWait + std::min(process.otherWaitMax, pass.present)) * 1000.0; }
    bool overByWork() const { return millis > HITCH_MS && millis - waitedMillis() > HITCH_MS; }
};

struct StageRun {
    std::vector<FrameRecord> frames;
    bool cleared = false;
    bool reachedResult = false;
    unsigned resultFrame = 0;  // the first frame showing the result
    std::string loadBefore, loadAfter;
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
    gamebench::ProcessSampler sampler;
    gamebench::ProcessSample lastSample = sampler.sample();
    // A pass of the loop delivers events, then runs its frames, then waits. Its events end the
    // frame before its first one (that frame's record is made as the first one starts); the rest
    // belongs to the frame still running when the pass ends, recorded at the next frame's start.
    engine::PassTimes running;  // the phases so far of the frame that is running
    long eventsOwner = -1;      // the record this pass's events belong to
    bool passBegun = false;
    run.frames.reserve(FRAME_LIMIT);
    engine::WindowOptions window;
    window.beforeFrame = [&]() {
        const auto now = std::chrono::steady_clock::now();
        gamebench::ProcessSample sample = sampler.sample();
        // Frame 0 builds the stage on launch: it is start-up, measured apart.
        if (frame > 1) {
            FrameRecord& record = run.frames.emplace_back();
            record.frame = frame - 1;
            record.millis = std::chrono::duration<double, std::milli>(now - last).count();
            record.process = gamebench::between(lastSample, sample);
            record.pass = running;
            record.result = run.reachedResult;
            if (!passBegun) eventsOwner = static_cast<long>(run.frames.size()) - 1;
        }
        running = engine::PassTimes();
        passBegun = true;
        last = now;
        lastSample = std::move(sample);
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
    window.afterPass = [&](const engine::PassTimes& times) {
        if (passBegun && eventsOwner >= 0) {
            run.frames[static_cast<size_t>(eventsOwner)].pass.events += times.events;
        } else if (!passBegun) {
            running.events += times.events;  // a pass that only redrew: all of it is the running frame's
        }
        running.update += times.update;
        running.draw += times.draw;
        running.present += times.present;
        running.wait += times.wait;
        running.steps += times.steps;
        passBegun = false;
        eventsOwner = -1;
    };
    run.loadBefore = gamebench::loadAverages();
    engine::runWindowLoop(app, window);
    run.loadAfter = gamebench::loadAverages();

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

template <typename Value>
std::vector<double> each(const std::vector<FrameRecord>& frames, Value value) {
    std::vector<double> values;
    values.reserve(frames.size());
    for (const FrameRecord& record : frames) values.push_back(value(record));
    return values;
}

void printSpread(const char* what, const std::vector<double>& values) {
    std::printf("  %s: median %.2f ms, 99th percentile %.2f ms, maximum %.2f ms\n", what, percentile(values, 0.5),
                percentile(values, 0.99), percentile(values, 1.0));
}

void report(const std::string& what, const std::vector<FrameRecord>& frames) {
    const std::vector<double> millis = each(frames, [](const FrameRecord& r) { return r.millis; });
    const size_t over =
        static_cast<size_t>(std::count_if(millis.begin(), millis.end(), [](double ms) { return ms > HITCH_MS; }));
    const size_t byWork = static_cast<size_t>(
        std::count_if(frames.begin(), frames.end(), [](const FrameRecord& r) { return r.overByWork(); }));
    std::printf("%s: %zu frames, median %.2f ms, 99th percentile %.2f ms, maximum %.2f ms, %zu over 20 ms\n",
                what.c_str(), frames.size(), percentile(millis, 0.5), percentile(millis, 0.99), percentile(millis, 1.0),
                over);
    std::printf("  of those over 20 ms: %zu by the work itself, %zu only because a thread waited for a core\n", byWork,
                over - byWork);
    printSpread("the loop's work a frame (events to present, wall time)",
                each(frames, [](const FrameRecord& r) { return r.workMillis(); }));
    printSpread("the main thread's CPU time a frame",
                each(frames, [](const FrameRecord& r) { return r.process.threadCpu * 1000.0; }));
    printSpread("the process's CPU time a frame (all threads)",
                each(frames, [](const FrameRecord& r) { return r.process.processCpu * 1000.0; }));
    printSpread("waits for a core a frame", each(frames, [](const FrameRecord& r) { return r.waitedMillis(); }));
}

void printSlowest(const StageRun& run) {
    std::vector<const FrameRecord*> slowest;
    for (const FrameRecord& record : run.frames) slowest.push_back(&record);
    const size_t shown = std::min<size_t>(5, slowest.size());
    std::partial_sort(slowest.begin(), slowest.begin() + static_cast<long>(shown), slowest.end(),
                      [](const FrameRecord* a, const FrameRecord* b) { return a->millis > b->millis; });
    std::printf("  slowest frames (result screen from frame %u):\n", run.resultFrame);
    for (size_t i = 0; i < shown; ++i) {
        const FrameRecord& r = *slowest[i];
        std::printf(
            "    frame %u%s: %.1f ms = events %.1f, update %.1f, draw %.1f, present %.1f, wait %.1f; CPU %.1f "
            "(process %.1f); waited for a core %.1f (main thread %.1f, another thread at most %.1f)\n",
            r.frame, r.result ? " (result)" : "", r.millis, r.pass.events * 1000.0, r.pass.update * 1000.0,
            r.pass.draw * 1000.0, r.pass.present * 1000.0, r.pass.wait * 1000.0, r.process.threadCpu * 1000.0,
            r.process.processCpu * 1000.0, r.waitedMillis(), r.process.threadWait * 1000.0,
            r.process.otherWaitMax * 1000.0);
    }
}

void writeFrames(FILE* file, int stage, const std::vector<FrameRecord>& frames) {
    for (const FrameRecord& r : frames) {
        std::fprintf(file, "%d\t%u\t%d\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%.3f\t%d\t%.3f\t%.3f\t%.3f\t%.3f\n", stage,
                     r.frame, r.result ? 1 : 0, r.millis, r.pass.events * 1000.0, r.pass.update * 1000.0,
                     r.pass.draw * 1000.0, r.pass.present * 1000.0, r.pass.wait * 1000.0, r.pass.steps,
                     r.process.threadCpu * 1000.0, r.process.processCpu * 1000.0, r.process.threadWait * 1000.0,
                     r.process.otherWaitMax * 1000.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "game_window_frame_bench: no X server (run it under xvfb-run)\n");
        return 1;
    }
    int only = 0;
    FILE* framesFile = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--stage") == 0) only = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--frames") == 0 && !(framesFile = std::fopen(argv[i + 1], "w"))) {
            std::fprintf(stderr, "game_window_frame_bench: %s: cannot write it\n", argv[i + 1]);
            return 1;
        }
    }
    if (framesFile)
        std::fprintf(framesFile,
                     "stage\tframe\tresult\tms\tevents\tupdate\tdraw\tpresent\twait\tsteps\tcpu\tprocess_"
                     "cpu\tmain_wait\tother_wait\n");
    std::vector<FrameRecord> all;
    for (int stage = 1; stage <= 3; ++stage) {
        if (only && stage != only) continue;
        const StageRun run = playStage(stage);
        const std::string what = "stage " + std::to_string(stage) + (run.cleared ? " (cleared" : " (not cleared") +
                                 (run.reachedResult ? ", result screen)" : ", no result screen)");
        report(what, run.frames);
        printSlowest(run);
        std::printf("  load average before and after: %s; %s\n", run.loadBefore.c_str(), run.loadAfter.c_str());
        if (framesFile) writeFrames(framesFile, stage, run.frames);
        all.insert(all.end(), run.frames.begin(), run.frames.end());
    }
    if (framesFile) std::fclose(framesFile);
    report("all stages (target: no frame over 20 ms)", all);
    return 0;
}
