// Settings store costs: the game reads keys freely (no cache), so a read must stay in the low
// microseconds; a write is one durable commit and must stay well below a frame's worth of stall.

#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch directory on a real disk: on tmpfs an fsync costs nothing and the write figure would lie.
// NR_BENCH_DIR picks the disk; otherwise the temp dir, or the working directory when that is tmpfs.
class BenchDir {
  public:
    BenchDir() {
        fs::path base =
            std::getenv("NR_BENCH_DIR") ? fs::path(std::getenv("NR_BENCH_DIR")) : fs::temp_directory_path();
        struct statfs info {};
        if (statfs(base.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC) base = fs::current_path();
        std::string t = (base / "nr-bench-settings-XXXXXX").string();
        if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed in " + base.string());
        path_ = t;
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The store as a player's would look: the progress and garage keys set.
void fill(nr::SettingsStore& store) {
    for (const char* k :
         {"levels", "Clevels", "PreMode", "Mode", "BikeCurrentLevel", "Coins", "Charactor1", "Charactor2",
          "Charactor3", "Charactor4", "Car1", "Car2", "Bike1", "Bike2", "sound", "effectno"})
        store.setInt(k, 1);
}

void BM_ReadExistingKey(benchmark::State& state) {
    nr::console().setEcho(false);
    BenchDir dir;
    nr::SettingsStore store(dir.path());
    fill(store);
    const std::string key = "Coins";
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt(key));
}
BENCHMARK(BM_ReadExistingKey);

void BM_ReadMissingKey(benchmark::State& state) {
    nr::console().setEcho(false);
    BenchDir dir;
    nr::SettingsStore store(dir.path());
    fill(store);
    const std::string key = "fireLevels";
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt(key));
}
BENCHMARK(BM_ReadMissingKey);

// Each write is timed on its own so that the median and the tail of single commits are reported,
// not only the mean.
void BM_DurableWrite(benchmark::State& state) {
    nr::console().setEcho(false);
    BenchDir dir;
    nr::SettingsStore store(dir.path());
    fill(store);
    std::vector<double> us;
    int value = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        store.setInt("Coins", ++value);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_DurableWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Start-up cost: open, integrity check and statement preparation of an existing store.
void BM_OpenExistingStore(benchmark::State& state) {
    nr::console().setEcho(false);
    BenchDir dir;
    {
        nr::SettingsStore store(dir.path());
        fill(store);
    }
    for (auto _ : state) {
        nr::SettingsStore store(dir.path());
        benchmark::DoNotOptimize(&store);
    }
}
BENCHMARK(BM_OpenExistingStore)->Unit(benchmark::kMicrosecond);

}  // namespace
