// The copy of a whole page's selected text against a search through the
// same text, on pages of n lines broken by <br>, in a started kernel.
//
// BM_CopyAll/<n>, counters:
//   copy_ms   selecting all and making the copy of the page's text, kTimes times
//   find_ms   searching the page for a word it does not hold, as often
//   ratio     copy_ms over find_ms; both go through the page's texts once,
//             so the ratio stays near where it is whatever n is (when every
//             append measured the copy so far, 20,000 lines took a second)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_pair.h"
#include "bench/started_browser.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/layout/tova_editor_selection.h"

namespace {

constexpr double kSecondsPerPage = 120;
constexpr int kTimes = 5;

std::string WritePage(int64_t n)
{
    std::string page = "<html><body><p>";
    for (int64_t i = 0; i < n; ++i) page += "line " + std::to_string(i) + "<br>";
    page += "</p></body></html>";
    const std::string path = "/tmp/bench_selection_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".html";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? path : std::string();
}

TPageEditor* Editor() { return &const_cast<TPageLayout*>(StartedBrowserLayout())->fEditor; }

template <typename Work>
double Timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTimes; ++i)
        if (!work()) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CopyAll(benchmark::State& state)
{
    const int64_t n = state.range(0);
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string path = WritePage(n);
    if (path.empty() || StartedBrowserLoad("file:///C:" + path, kSecondsPerPage) < 0) {
        state.SkipWithError("the page did not load");
        return;
    }
    BenchPair(
        state, "copy",
        [] {
            return Timed([] {
                TPageEditor_SelectAll(Editor(), tova_false);
                const TString copy = TPageEditor_SelectionText(Editor(), "\n", -1);
                if (!copy) return false;
                tova_std_vhandle_free(copy);
                return true;
            });
        },
        "the copy failed", "find",
        [] {
            return Timed([] {
                (void)TPageEditor_Find(Editor(), "absent", -1, -1, TOVA_EDITOR_FIND_FROMSTART);
                return true;
            });
        },
        "the search failed");
    std::remove(path.c_str());
}
BENCHMARK(BM_CopyAll)->Arg(5000)->Arg(20000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
