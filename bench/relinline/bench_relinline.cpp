// Redrawing a page of n relatively positioned inlines, each a context of its
// own, against the same page of n plain inlines, loaded in a started kernel.
// What a scroll pays: the whole view is drawn again, `kDraws` times.
//
// BM_RelativeInlines/<n>, counters:
//   relative_ms  the draws of the page of `<b style="position:relative">x</b>`
//   plain_ms     the draws of the page of `<b>x</b>`
//   ratio        relative_ms over plain_ms; the goal is near 1 whatever n is
//                (when every context walked all the lines of its paragraph,
//                3,000 inlines took seconds a draw)
// BM_RelativeInlinesStrip/<n>: the same, drawing a strip at the top only.
// BM_RelativeInlinesHit/<n>: the same, looking for the item under a point
// near the top `kDraws` times (each context going through every item of its
// paragraph, 12,000 took 39 s a search).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_pair.h"
#include "bench/started_browser.h"
#include "tova/libwww/layout/tova_editor_draw.h"

namespace {

constexpr double kSecondsPerPage = 120;
constexpr int kDraws = 5;

std::string WritePage(bool relative, int64_t n)
{
    const std::string open = relative ? "<b style=\"position:relative\">x</b> " : "<b>x</b> ";
    std::string page = "<html><body><p>";
    for (int64_t i = 0; i < n; ++i) page += open;
    page += "</p></body></html>";
    const std::string path = "/tmp/bench_relinline_" + std::to_string(getpid()) + (relative ? "_r" : "_p") +
                             std::to_string(n) + ".html";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? path : std::string();
}

// Seconds the draws of the loaded page take, of the whole view or of `rect`;
// -1 when it did not load.
double Draws(const std::string& path, const TRect* rect = nullptr)
{
    if (path.empty() || StartedBrowserLoad("file:///C:" + path, kSecondsPerPage) < 0) return -1;
    TPageEditor* editor = &const_cast<TPageLayout*>(StartedBrowserLayout())->fEditor;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDraws; ++i) (void)TPageEditor_Draw(editor, rect);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds the item searches at a point of the loaded page take; -1 when it did not load.
double Hits(const std::string& path)
{
    if (path.empty() || StartedBrowserLoad("file:///C:" + path, kSecondsPerPage) < 0) return -1;
    TPageEditor* editor = &const_cast<TPageLayout*>(StartedBrowserLayout())->fEditor;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kDraws; ++i) (void)TPageEditor_FindItemAt(editor, 20 + i, 1, nullptr);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The page of n relative inlines against the page of n plain ones, each
// measured(path) in seconds.
template <typename Measure>
void RelativeAgainstPlain(benchmark::State& state, Measure measure)
{
    const int64_t n = state.range(0);
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string relative = WritePage(true, n), plain = WritePage(false, n);
    BenchPair(
        state, "relative", [&] { return measure(relative); }, "the page of relative inlines did not load", "plain",
        [&] { return measure(plain); }, "the page of plain inlines did not load");
    std::remove(relative.c_str());
    std::remove(plain.c_str());
}

void BM_RelativeInlines(benchmark::State& state)
{
    RelativeAgainstPlain(state, [](const std::string& path) { return Draws(path); });
}
BENCHMARK(BM_RelativeInlines)->Arg(3000)->Arg(12000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same pages drawn in a strip at the top that holds few of the inlines:
// what lies outside the strip costs next to nothing, whatever n is.
void BM_RelativeInlinesStrip(benchmark::State& state)
{
    const TRect strip{0, 0, 240, 2};
    RelativeAgainstPlain(state, [&](const std::string& path) { return Draws(path, &strip); });
}
BENCHMARK(BM_RelativeInlinesStrip)->Arg(3000)->Arg(12000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// What the pointer pays on the same pages: the item under a point near the top.
void BM_RelativeInlinesHit(benchmark::State& state) { RelativeAgainstPlain(state, Hits); }
BENCHMARK(BM_RelativeInlinesHit)->Arg(3000)->Arg(12000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
