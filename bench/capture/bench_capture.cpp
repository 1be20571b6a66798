// The simulator's unattended picture beside a desktop browser's.
//
// BM_Capture: the whole process of nexasim --handset NX901 --capture of a
// page of tests/pages (skin, kernel start, page, settle and PNG) and of
// chromium --headless --screenshot of the same page at the handset's screen
// size (240 x 320), one after the other in each iteration; the counter ratio
// is nexasim's time over chromium's (at most 1.0 meets the target).
//
// Each side keeps one profile for the whole run, made by an untimed first
// run, as a user's second start finds it: nexasim its settings and handset
// choice in a scratch home, chromium its user data folder. chromium runs
// with the flags a closed network needs (no background connections) and,
// as root only, without its sandbox. scripts/setup.sh installs chromium.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/bench_pair.h"

namespace {

const char* const kPages[] = {"headings", "links", "pictures", "table"};
constexpr int64_t kPageCount = sizeof(kPages) / sizeof(kPages[0]);

// A folder of the run's own under /tmp, made once.
const std::string& Scratch()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/bench_capture-XXXXXX";
        return std::string(mkdtemp(pattern) ? pattern : "");
    }();
    return folder;
}

double Seconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string NexasimCommand(const std::string& page)
{
    const std::string home = Scratch() + "/home";
    return "cd " NX_BIN_DIR " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + home + " XDG_RUNTIME_DIR=" + home +
           " XDG_CONFIG_HOME=" + home + "/config NEXASIM_CLASS_REGISTRY=" + home +
           "/classes.reg NEXASIM_DISPLAY=headless LANG=C ./nexasim --handset NX901 --capture " + Scratch() +
           "/nexasim.png file:///C:" + page + " >/dev/null 2>&1";
}

std::string ChromiumCommand(const std::string& page)
{
    return std::string("chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking "
                       "--disable-component-update --disable-sync --hide-scrollbars ") +
           (geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir=" + Scratch() +
           "/chromium --window-size=240,320 --screenshot=" + Scratch() + "/chromium.png file://" + page +
           " >/dev/null 2>&1";
}

void BM_Capture(benchmark::State& state)
{
    if (Scratch().empty()) {
        state.SkipWithError("no scratch folder under /tmp");
        return;
    }
    const std::string page = std::string(NX_SOURCE_DIR) + "/tests/pages/" + kPages[state.range(0)] + ".html";
    const std::string nexasim = NexasimCommand(page), chromium = ChromiumCommand(page);
    if (Seconds(nexasim) < 0 || Seconds(chromium) < 0) {
        state.SkipWithError("a first run failed (chromium: scripts/setup.sh installs it)");
        return;
    }
    BenchPair(state, "nexasim", [&] { return Seconds(nexasim); }, "nexasim failed", "chromium",
              [&] { return Seconds(chromium); }, "chromium failed");
    state.SetLabel(kPages[state.range(0)]);
}
BENCHMARK(BM_Capture)->DenseRange(0, kPageCount - 1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
