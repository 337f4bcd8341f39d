// Start-up in a window: from process start to the first frame drawn and shown, as the program itself
// measures it ("window: first frame drawn N ms after the start"), at 1280x720 on Mesa's software
// renderer. Without a display the runs go to a virtual X server (xvfb-run), whose own start is not
// counted.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef NR_BINARY
#error "NR_BINARY must name the nightrescue executable"
#endif

namespace {

// The program's own figure, or a negative number when it drew no frame.
double runOnce(const std::string& dataDir) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        // --verbose: the start-up line is a diagnostic, not printed otherwise.
        const char* args[] = {NR_BINARY,  "--frames", "1",          "--mute",        "--verbose",
                              "--window", "1280x720", "--data-dir", dataDir.c_str(), nullptr};
        if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
            execv(NR_BINARY, const_cast<char**>(args));
        } else {
            const char* xvfb[] = {"xvfb-run",      "-a",       "-s",       "-screen 0 1280x720x24",
                                  NR_BINARY,       "--frames", "1",        "--mute",
                                  "--verbose",     "--window", "1280x720", "--data-dir",
                                  dataDir.c_str(), nullptr};
            execvp("xvfb-run", const_cast<char**>(xvfb));
        }
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string key = "first frame drawn ";
    size_t at = out.find(key);
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + key.size());
}

void BM_WindowStartToFirstFrame(benchmark::State& state) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    char tmpl[] = "/tmp/nr-bench-window-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    for (auto _ : state) {
        double ms = runOnce(dir);
        if (ms < 0) {
            state.SkipWithError("no window could be opened (no display and no xvfb-run?)");
            break;
        }
        state.SetIterationTime(ms * 1e-3);
    }
    state.counters["target_ms"] = 250;
    std::system(("rm -rf '" + dir + "'").c_str());
}
BENCHMARK(BM_WindowStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
