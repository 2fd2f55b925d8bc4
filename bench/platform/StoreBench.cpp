// The saved store: what one durable write costs (a flush waits for the disk), what a write
// inside an open transaction costs, and a read.
#include <engine/UserDefault.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh store in a folder of its own for each benchmark.
class ScopedStore {
public:
    ScopedStore() {
        folder_ = fs::temp_directory_path() / ("vornack-store-bench-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        engine::UserDefault::getInstance()->open((folder_ / "UserDefault.sqlite").string());
    }
    ~ScopedStore() {
        engine::UserDefault::destroyInstance();
        fs::remove_all(folder_);
    }
    engine::UserDefault& store() { return *engine::UserDefault::getInstance(); }

private:
    fs::path folder_;
};

// One record saved as the game saves it: set, then flush.
void BM_StoreWriteAndFlush(benchmark::State& state) {
    ScopedStore scoped;
    engine::UserDefault& store = scoped.store();
    int value = 0;
    for (auto _ : state) {
        store.setIntegerForKey("Vornack_best_1_0", ++value);
        benchmark::DoNotOptimize(store.flush());
    }
}
BENCHMARK(BM_StoreWriteAndFlush)->Unit(benchmark::kMicrosecond);

// Writes that wait for a later flush (the pending transaction is committed every 1,000).
void BM_StoreWriteUnflushed(benchmark::State& state) {
    ScopedStore scoped;
    engine::UserDefault& store = scoped.store();
    int value = 0;
    for (auto _ : state) {
        store.setIntegerForKey("key" + std::to_string(value % 64), value);
        if (++value % 1000 == 0) store.flush();
    }
    store.flush();
}
BENCHMARK(BM_StoreWriteUnflushed)->Unit(benchmark::kMicrosecond);

void BM_StoreReadInteger(benchmark::State& state) {
    ScopedStore scoped;
    engine::UserDefault& store = scoped.store();
    for (int i = 0; i < 64; ++i) store.setIntegerForKey("key" + std::to_string(i), i);
    store.flush();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.getIntegerForKey("key" + std::to_string(i++ % 64)));
}
BENCHMARK(BM_StoreReadInteger)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
