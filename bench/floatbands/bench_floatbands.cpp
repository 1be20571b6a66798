// The floats before the last paragraph of a loaded page put back in its
// bands, as a walk started again there does: n paragraphs side by side,
// `<p id=a class='a b c'>x</p>`, loaded in a started kernel.
//
// BM_FloatBands/<n>, counters:
//   whole_ms    the bands filled again `kRounds` times on the page of n
//   quarter_ms  the same on the page of n/4
//   ratio       whole_ms over quarter_ms: 4 when each paragraph costs the
//               same, 16 when the time grows with the square of n (when each
//               paragraph met was compared with the last by going through
//               the paragraphs between, 10,000 took 1.8 s a round)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_pair.h"
#include "bench/started_browser.h"
#include "tova/libwww/layout/tova_editor_format_walk.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

constexpr double kSecondsPerPage = 120;
constexpr int kRounds = 3;

std::string WritePage(int64_t n)
{
    std::string page = "<html><body>";
    for (int64_t i = 0; i < n; ++i) page += "<p id=a class='a b c'>x</p>";
    page += "</body></html>";
    const std::string path = "/tmp/bench_floatbands_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".html";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? path : std::string();
}

// Seconds the rounds take on the loaded page; -1 when it did not load or
// the bands could not be filled.
double Rounds(const std::string& path)
{
    if (path.empty() || StartedBrowserLoad("file:///C:" + path, kSecondsPerPage) < 0) return -1;
    TPageEditor* editor = &const_cast<TPageLayout*>(StartedBrowserLayout())->fEditor;
    tova_pix last = tova_pix_nil;
    (void)TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_PARAGRAPH) last = pix;
        return 0;
    });
    const tova_pix base = formatwalk::FloatBaseOfContext(editor, editor->fContextRoot);
    if (!last || !base) return -1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
        formatwalk::ResetBands(editor, base);
        if (!formatwalk::ReplaceFloatsBefore(editor, base, last)) return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FloatBands(benchmark::State& state)
{
    const int64_t n = state.range(0);
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string whole = WritePage(n), quarter = WritePage(n / 4);
    BenchPair(
        state, "whole", [&] { return Rounds(whole); }, "the page of n did not load", "quarter",
        [&] { return Rounds(quarter); }, "the page of n/4 did not load");
    std::remove(whole.c_str());
    std::remove(quarter.c_str());
}
BENCHMARK(BM_FloatBands)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
