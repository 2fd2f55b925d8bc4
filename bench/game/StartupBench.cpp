// The program as a user starts it, headless: the time from starting the process to its exit
// after the first drawn title frame (--frames 1), side by side with a bare SDL program that does
// only what that frame needs (game_bare_startup: SDL_ttf started, the off-screen renderer, the
// three launch sheets' pictures and the title's decoded and uploaded); in a window (run under an
// X server, e.g. xvfb-run), the time from starting the process to the moment the program says
// its first title frame was presented (--first-frame-time), and to its exit after that frame;
// and the peak resident memory (ru_maxrss) of a whole
// headless play-through: each committed clearing script of tests/playtest replayed on its stage
// (the scripts quit ten frames after the run, before the result screen; the same scripts without
// their quit, on through five seconds of the result screen, give a second figure), or, for a stage
// without one, a run lost without a jump.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ChildResult {
    bool ok = false;
    long long startNanoseconds = 0;  // the steady clock when the child was started
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the child
    long maxResidentKiB = 0;
};

// Runs a program with these arguments (standard output and error dropped) and waits for it;
// `window` leaves the video driver to SDL (the X server in DISPLAY) instead of the dummy one.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args, bool window = false) {
    std::vector<char*> argv;
    std::string path = program;
    argv.push_back(path.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    result.startNanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    const pid_t child = fork();
    if (child == 0) {
        if (window) {
            unsetenv("SDL_VIDEODRIVER");
        } else {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        result.maxResidentKiB = usage.ru_maxrss;
        result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return result;
}

ChildResult runProgram(const std::vector<std::string>& args, bool window = false) {
    return runChild(VORNACK_PROGRAM, args, window);
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The pictures the first title frame needs: the launch sheets' and the title sheet's.
std::vector<std::string> launchPictures() {
    std::vector<std::string> pictures;
    for (const char* name :
         {"main_gameimage_1.pvr.ccz", "main_gameimage_2.png", "help_gameimage.png", "title_gameimage.png"})
        pictures.push_back(std::string(VORNACK_ASSET_DIR) + "/images/" + name);
    return pictures;
}

std::string dataFolder() {
    return (fs::temp_directory_path() / ("vornack-startup-bench-" + std::to_string(getpid()))).string();
}

// Medians over the iterations, in ms: our start-up and the bare program's, taking turns. Our
// start finds the store the first run made, as every start but the first does; the first start
// (a store created, with its syncs to disk) is measured beside it.
struct StartupFigures {
    double oursWall = -1, oursCpu = -1, bareWall = -1, bareCpu = -1, firstWall = -1;
};
StartupFigures startup;
double windowFirstFrame = -1, windowExit = -1;

void BM_StartupAgainstBare(benchmark::State& state) {
    std::vector<double> oursWall, oursCpu, bareWall, bareCpu, firstWall;
    const std::vector<std::string> pictures = launchPictures();
    const std::string firstFolder = dataFolder() + "-first";
    fs::remove_all(dataFolder());
    const std::vector<std::string> args = {"--headless", "--frames", "1", "--data", dataFolder()};
    if (!runProgram(args).ok) {
        state.SkipWithError("the program failed");
        return;
    }
    for (auto _ : state) {
        const ChildResult ours = runProgram(args);
        const ChildResult bare = runChild(VORNACK_BARE_STARTUP, pictures);
        fs::remove_all(firstFolder);
        const ChildResult first = runProgram({"--headless", "--frames", "1", "--data", firstFolder});
        if (!ours.ok || !bare.ok || !first.ok) {
            state.SkipWithError(bare.ok ? "the program failed" : "the bare program failed");
            break;
        }
        state.SetIterationTime(ours.seconds);
        oursWall.push_back(ours.seconds * 1000.0);
        oursCpu.push_back(ours.cpuSeconds * 1000.0);
        bareWall.push_back(bare.seconds * 1000.0);
        bareCpu.push_back(bare.cpuSeconds * 1000.0);
        firstWall.push_back(first.seconds * 1000.0);
    }
    fs::remove_all(firstFolder);
    startup = StartupFigures{median(oursWall), median(oursCpu), median(bareWall), median(bareCpu), median(firstWall)};
    state.counters["bare_ms"] = startup.bareWall;
    state.counters["ours_per_bare"] = startup.oursWall / startup.bareWall;
}

// The steady clock's reading the program wrote at its first presented frame, or -1.
long long readFirstFrameMark(const std::string& path) {
    std::ifstream in(path);
    long long nanoseconds = -1;
    if (!(in >> nanoseconds)) return -1;
    return nanoseconds;
}

// Process start to the first title frame presented in a window, as the program reports it, and
// to the exit after that frame (closing the window and the audio device is in that one too).
void BM_WindowFirstTitleFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X server (run under xvfb-run)");
        return;
    }
    std::vector<double> toFrame, toExit;
    const std::string mark = dataFolder() + "-first-frame";
    const std::vector<std::string> args = {"--frames", "1", "--data", dataFolder(), "--first-frame-time", mark};
    if (!runProgram(args, true).ok) {  // makes the store, as a first start does
        state.SkipWithError("the program failed in a window");
        return;
    }
    for (auto _ : state) {
        fs::remove(mark);
        const ChildResult run = runProgram(args, true);
        const long long presented = readFirstFrameMark(mark);
        if (!run.ok || presented < run.startNanoseconds) {
            state.SkipWithError(run.ok ? "the program wrote no first-frame time" : "the program failed in a window");
            break;
        }
        const double seconds = static_cast<double>(presented - run.startNanoseconds) / 1e9;
        state.SetIterationTime(seconds);
        toFrame.push_back(seconds * 1000.0);
        toExit.push_back(run.seconds * 1000.0);
    }
    fs::remove(mark);
    windowFirstFrame = median(toFrame);
    windowExit = median(toExit);
    state.counters["exit_ms"] = windowExit;
}

long peakKiB = 0, peakWithResultKiB = 0;
std::string peakRun;

// The committed script without its quit, so the run goes on through the result screen: the
// program then stops RESULT_TAIL_FRAMES after the frame the script quit on.
constexpr unsigned RESULT_TAIL_FRAMES = 300;
bool writeWithoutQuit(const std::string& from, const std::string& to, unsigned& quitFrame) {
    std::ifstream in(from);
    std::ofstream out(to);
    std::string line;
    quitFrame = 0;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, 4, "quit") == 0) {
            quitFrame = static_cast<unsigned>(std::stoul(line.substr(0, space)));
            continue;
        }
        out << line << "\n";
    }
    return quitFrame > 0 && static_cast<bool>(out);
}

void BM_PlayThroughPeakMemory(benchmark::State& state) {
    const std::string lostScript = dataFolder() + "-lost.script";
    const std::string throughResult = dataFolder() + "-result.script";
    std::ofstream(lostScript) << "30 tap 160 240\n";
    for (auto _ : state) {
        peakKiB = 0;
        peakWithResultKiB = 0;
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string clearing =
                std::string(VORNACK_PLAYTEST_DIR) + "/stage" + std::to_string(stage) + ".script";
            const bool hasClearing = fs::exists(clearing);
            fs::remove_all(dataFolder());
            const ChildResult run =
                runProgram({"--headless", "--stage", std::to_string(stage), "--seed", "1", "--script",
                            hasClearing ? clearing : lostScript, "--data", dataFolder()});
            unsigned quitFrame = 0;
            ChildResult withResult;
            if (run.ok && hasClearing && writeWithoutQuit(clearing, throughResult, quitFrame)) {
                fs::remove_all(dataFolder());
                withResult = runProgram({"--headless", "--stage", std::to_string(stage), "--seed", "1", "--script",
                                         throughResult, "--frames", std::to_string(quitFrame + RESULT_TAIL_FRAMES),
                                         "--data", dataFolder()});
            }
            if (!run.ok || (hasClearing && !withResult.ok)) {
                state.SkipWithError("the program failed");
                break;
            }
            if (run.maxResidentKiB > peakKiB) {
                peakKiB = run.maxResidentKiB;
                peakRun = "stage " + std::to_string(stage) + (hasClearing ? ", clearing script" : ", a lost run");
            }
            peakWithResultKiB = std::max(peakWithResultKiB, withResult.maxResidentKiB);
        }
        state.SetIterationTime(1);
    }
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    fs::remove(lostScript);
    fs::remove(throughResult);
}

BENCHMARK(BM_StartupAgainstBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);
BENCHMARK(BM_WindowFirstTitleFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);
BENCHMARK(BM_PlayThroughPeakMemory)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (windowFirstFrame > 0) {
        std::printf("start-up to the first title frame presented in a window: %.1f ms (target <= 250)\n",
                    windowFirstFrame);
        std::printf("start-up to exit after that frame in a window: %.1f ms\n", windowExit);
    }
    if (startup.oursWall > 0) {
        std::printf("start-up to the first drawn title frame, headless: %.1f ms wall, %.1f ms CPU\n", startup.oursWall,
                    startup.oursCpu);
        std::printf("bare SDL program, same pictures: %.1f ms wall, %.1f ms CPU\n", startup.bareWall, startup.bareCpu);
        std::printf("the first start (the store created): %.1f ms wall\n", startup.firstWall);
        std::printf("start-up / bare: %.3f wall, %.3f CPU (target <= 1.10)\n", startup.oursWall / startup.bareWall,
                    startup.oursCpu / startup.bareCpu);
    }
    if (peakKiB > 0)
        std::printf("peak memory of a headless play-through: %.1f MiB (%s; target <= 32)\n", peakKiB / 1024.0,
                    peakRun.c_str());
    if (peakWithResultKiB > 0)
        std::printf("peak memory of the same play-through on through the result screen: %.1f MiB\n",
                    peakWithResultKiB / 1024.0);
    std::error_code ignored;
    fs::remove_all(dataFolder(), ignored);
    benchmark::Shutdown();
    return 0;
}
