// Framesets shown as tables of inline frames (the preference EnableFrameSet=2):
// in a started kernel, a page of N framesets each in the one before, beside a
// frame of its own, is loaded and then its view resized.
//
// BM_NestedFramesetResize/<N>, counters:
//   load_ms       the time from SetLocation until the page is done
//   resize_ms     the time the view's resize takes, its cells shared again
//   per_level_us  resize_ms over N (it should not grow with N)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/started_browser.h"
#include "common/kernel_exports.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

constexpr double kSecondsPerPage = 60;

std::string WritePage(int64_t depth)
{
    std::string page = "<html>";
    for (int64_t i = 0; i < depth; ++i) page += "<frameset rows=\"*,*\" border=0><frame>";
    for (int64_t i = 0; i < depth; ++i) page += "</frameset>";
    page += "</html>";
    const std::string path = "/tmp/bench_frames_" + std::to_string(getpid()) + "_" + std::to_string(depth) + ".html";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? "file:///C:" + path : std::string();
}

bool Started()
{
    static const bool started = [] {
        const int32_t inline_frames = 2;
        SetPrefEnableFrameSet(&inline_frames);
        return StartedBrowser();
    }();
    return started;
}

void BM_NestedFramesetResize(benchmark::State& state)
{
    const int64_t depth = state.range(0);
    const std::string url = WritePage(depth);
    if (!Started() || url.empty()) {
        state.SkipWithError("the kernel did not start or the page could not be written");
        return;
    }
    double load = -1, resize = -1;
    int32_t width = 240;
    for (auto _ : state) {
        state.PauseTiming();
        load = StartedBrowserLoad(url, kSecondsPerPage);
        auto* layout = const_cast<TPageLayout*>(StartedBrowserLayout());
        state.ResumeTiming();
        if (load < 0 || !layout) {
            state.SkipWithError("the page did not end");
            return;
        }
        width = width == 240 ? 300 : 240;
        const auto start = std::chrono::steady_clock::now();
        (void)TPageLayout_Resize(layout, width, 200);
        resize = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(resize);
    }
    state.counters["load_ms"] = 1000 * load;
    state.counters["resize_ms"] = 1000 * resize;
    state.counters["per_level_us"] = 1e6 * resize / double(depth);
}
BENCHMARK(BM_NestedFramesetResize)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
