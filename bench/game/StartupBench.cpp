// The program as a user starts it, headless: the time from starting the process to its exit
// after the first drawn title frame (--frames 1), with the process's CPU time beside it (on a
// busy machine the wall time waits for cores), and the peak resident memory (ru_maxrss) of a
// whole headless play-through: each committed clearing script of tests/playtest replayed on its
// stage through the result screen, or, for a stage without one, a run lost without a jump.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ChildResult {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the child
    long maxResidentKiB = 0;
};

// Runs the program with these arguments (standard output and error dropped) and waits for it.
ChildResult runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = VORNACK_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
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

std::string dataFolder() {
    return (fs::temp_directory_path() / ("vornack-startup-bench-" + std::to_string(getpid()))).string();
}

double fastestStartupCpu = -1;

void BM_StartupToFirstTitleFrame(benchmark::State& state) {
    for (auto _ : state) {
        fs::remove_all(dataFolder());
        const ChildResult run = runProgram({"--headless", "--frames", "1", "--data", dataFolder()});
        if (!run.ok) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(run.seconds);
        if (fastestStartupCpu < 0 || run.cpuSeconds < fastestStartupCpu) fastestStartupCpu = run.cpuSeconds;
    }
}

long peakKiB = 0;
std::string peakRun;

void BM_PlayThroughPeakMemory(benchmark::State& state) {
    const std::string lostScript = dataFolder() + "-lost.script";
    std::ofstream(lostScript) << "30 tap 160 240\n";
    for (auto _ : state) {
        peakKiB = 0;
        for (int stage = 1; stage <= 3; ++stage) {
            const std::string clearing = std::string(VORNACK_PLAYTEST_DIR) + "/stage" + std::to_string(stage) + ".script";
            const bool hasClearing = fs::exists(clearing);
            fs::remove_all(dataFolder());
            const ChildResult run = runProgram({"--headless", "--stage", std::to_string(stage), "--seed", "1", "--script",
                                                hasClearing ? clearing : lostScript, "--data", dataFolder()});
            if (!run.ok) {
                state.SkipWithError("the program failed");
                break;
            }
            if (run.maxResidentKiB > peakKiB) {
                peakKiB = run.maxResidentKiB;
                peakRun = "stage " + std::to_string(stage) + (hasClearing ? ", clearing script" : ", a lost run");
            }
        }
        state.SetIterationTime(1);
    }
    state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
    fs::remove(lostScript);
}

BENCHMARK(BM_StartupToFirstTitleFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_PlayThroughPeakMemory)->UseManualTime()->Iterations(1);

class FigureReporter : public benchmark::ConsoleReporter {
public:
    FigureReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration &&
                run.run_name.function_name == "BM_StartupToFirstTitleFrame")
                startupMillis = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double startupMillis = -1;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.startupMillis > 0)
        std::printf("start-up to the first drawn title frame, headless: %.1f ms (target < 250)\n", reporter.startupMillis);
    if (fastestStartupCpu > 0)
        std::printf("start-up to the first drawn title frame, CPU time of the process: %.1f ms\n",
                    fastestStartupCpu * 1000.0);
    if (peakKiB > 0)
        std::printf("peak memory of a headless play-through: %.1f MiB (%s; target < 96)\n", peakKiB / 1024.0,
                    peakRun.c_str());
    std::error_code ignored;
    fs::remove_all(dataFolder(), ignored);
    benchmark::Shutdown();
    return 0;
}
