// Start-up of the real program: from process start to the first frame of build index 0, headless,
// with the peak resident memory of that run.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <string>

#ifndef NR_BINARY
#error "NR_BINARY must name the nightrescue executable"
#endif

namespace {

struct Run {
    double ms;
    double rssMb;
    int status;  // the child's wait status: a start that crashed or failed is no fast start
};

Run runOnce(const std::string& dataDir) {
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(NR_BINARY, NR_BINARY, "--headless", "--frames", "1", "--data-dir", dataDir.c_str(),
              (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return {ms, double(ru.ru_maxrss) / 1024.0, status};
}

void BM_StartToFirstFrame(benchmark::State& state) {
    char tmpl[] = "/tmp/nr-bench-start-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    double peak = 0;
    for (auto _ : state) {
        Run r = runOnce(dir);
        if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
            state.SkipWithError(WIFSIGNALED(r.status) ? "the game was killed by a signal while starting"
                                                      : "the game exited with an error while starting");
            break;
        }
        state.SetIterationTime(r.ms * 1e-3);
        if (r.rssMb > peak) peak = r.rssMb;
    }
    state.counters["rss_mb"] = peak;
    state.counters["target_ms"] = 50;
    state.counters["target_rss_mb"] = 40;
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_StartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
