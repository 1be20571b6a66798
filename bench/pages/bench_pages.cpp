// The pages of tests/pages end to end.
//
// BM_LoadAndDraw: in a started kernel, the time from SetLocation until the
// page is formatted and its view painted, and the tank's use once it is
// (counters tank_kb, limit_kb and tank_of_limit, the kernel's tank being
// the generation's memory limit).
// BM_Process: the whole process of kernelhost --capture (until the page's
// title arrives, when the view is painted) and of chromium --headless
// --screenshot at the same 240x320, one after the other in the same run;
// the counter ratio is kernelhost's time over chromium's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "platform/loop/loop.h"
#include "sk3atx_host_test.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

const char* const kPages[] = {"headings", "lists", "colours", "sjis",     "links", "utf8",
                              "eucjp",    "table", "float",   "pictures", "styles"};
constexpr int64_t kPageCount = sizeof(kPages) / sizeof(kPages[0]);

std::string PagePath(int64_t index) { return std::string(NX_SOURCE_DIR) + "/tests/pages/" + kPages[index] + ".html"; }

bool Started()
{
    static const bool started = [] {
        if (StartRecordedBrowser() != 0)
            return false;
        BrowserTest_RunUntilIdle();
        CBrowserGlue* glue = GetBrowserGlue();
        constexpr int32_t kSizes[7] = {10, 10, 12, 12, 16, 18, 24};
        for (int32_t i = 0; i < 7; ++i)
            glue->fPrefs.fFontSize[i] = kSizes[i];
        CBrowserGlue_ApplyPreferences(glue);
        return true;
    }();
    return started;
}

// The load has ended (the host heard it) and the new page's view is painted.
bool Painted()
{
    bool ended = false;
    for (const HostCall& call : RecordingHost::Get().calls)
        ended = ended || (call.slot == 9 && call.args[0] == "1");
    const TPageLayout* layout = GetGlueBrowserWindow()->fCoreWindow->fRootPane.fPage.fPageLayout;
    return ended && layout && (layout->fFlags & TOVA_LAYOUT_VIEW_CURRENT);
}

void BM_LoadAndDraw(benchmark::State& state)
{
    if (!Started()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string url = "file:///C:" + PagePath(state.range(0));
    TTankUsage usage{};
    for (auto _ : state) {
        RecordingHost::Get().Clear();
        SetLocation(url.c_str());
        for (int32_t round = 0; round < 2000 && !Painted(); ++round)
            (void)plat::LoopRunUntilIdle(1);
        if (!Painted()) {
            state.SkipWithError("the page was not painted");
            return;
        }
        state.PauseTiming();
        tova_std_memory_debug_usage(&usage);
        BrowserTest_RunUntilIdle();
        state.ResumeTiming();
    }
    const double tank_kb = usage.fRunBlocks;  // blocks of 1,024 bytes
    const double limit_kb = kCoreHeapBytes / 1024.0;
    state.counters["tank_kb"] = tank_kb;
    state.counters["limit_kb"] = limit_kb;
    state.counters["tank_of_limit"] = tank_kb / limit_kb;
    state.SetLabel(kPages[state.range(0)]);
}
BENCHMARK(BM_LoadAndDraw)->DenseRange(0, kPageCount - 1)->Unit(benchmark::kMillisecond);

double Seconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Process(benchmark::State& state)
{
    const std::string page = PagePath(state.range(0));
    const std::string kernelhost =
        "cd " NX_BIN_DIR " && NEXASIM_DISPLAY=headless ./kernelhost nexasim_0901 --direct --pref FontSize1=5 "
        "--pref FontSize2=5 --pref FontSize3=6 --pref FontSize4=6 --pref FontSize5=8 --pref FontSize6=9 "
        "--pref FontSize7=12 --until-slot 34 --url file:///C:" + page + " --capture /tmp/bench_pages_kernel.png >/dev/null 2>&1";
    const std::string chromium = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=240,320 "
                                 "--screenshot=/tmp/bench_pages_chromium.png file://" + page + " >/dev/null 2>&1";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double a = Seconds(kernelhost), b = Seconds(chromium);
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "kernelhost failed" : "chromium failed (scripts/setup.sh installs it)");
            return;
        }
        ours += a;
        theirs += b;
        state.SetIterationTime(a + b);
    }
    state.counters["kernelhost_ms"] = 1000 * ours / double(state.iterations());
    state.counters["chromium_ms"] = 1000 * theirs / double(state.iterations());
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.SetLabel(kPages[state.range(0)]);
}
BENCHMARK(BM_Process)->DenseRange(0, kPageCount - 1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
