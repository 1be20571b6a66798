// Pages whose elements share id and class values, loaded in a started kernel
// until their load has ended and their view is painted, against the same
// pages whose values are all different or absent.
//
// BM_NestedClass/<n>, counters:
//   shared_ms    n spans each in the one before, all `class=a`
//   distinct_ms  the same spans, each with a class of its own
//   ratio        shared_ms over distinct_ms; the goal is near 1 whatever n
//                is (when each use of a value compared its element with the
//                one before by walking both up to the root, 20,000 took 3 s)
// BM_ClassedParagraphs/<n>, counters:
//   classed_ms   n paragraphs side by side, all `id=a class='a b c'`
//   plain_ms     the same paragraphs with no id or class
//   ratio        classed_ms over plain_ms; the goal is near 1 whatever n is
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_pair.h"
#include "bench/started_browser.h"

namespace {

constexpr double kSecondsPerPage = 120;

// The page at a file of its own: its file URL, empty when it was not written.
std::string WritePage(const std::string& name, const std::string& page)
{
    const std::string path = "/tmp/bench_classindex_" + std::to_string(getpid()) + "_" + name + ".html";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? path : std::string();
}

double Load(const std::string& path) { return path.empty() ? -1 : StartedBrowserLoad("file:///C:" + path, kSecondsPerPage); }

template <typename Make>
void Pair(benchmark::State& state, const char* first, const char* second, Make make)
{
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const int64_t n = state.range(0);
    const std::string a = WritePage(first + std::to_string(n), make(true, n));
    const std::string b = WritePage(second + std::to_string(n), make(false, n));
    BenchPair(
        state, first, [&] { return Load(a); }, "the first page did not end", second, [&] { return Load(b); },
        "the second page did not end");
    std::remove(a.c_str());
    std::remove(b.c_str());
}

void BM_NestedClass(benchmark::State& state)
{
    Pair(state, "shared", "distinct", [](bool shared, int64_t n) {
        std::string page = "<html><body>";
        for (int64_t i = 0; i < n; ++i)
            page += shared ? std::string("<span class=a>") : "<span class=a" + std::to_string(i) + ">";
        page += "deep";
        for (int64_t i = 0; i < n; ++i) page += "</span>";
        return page + "</body></html>";
    });
}
BENCHMARK(BM_NestedClass)->Arg(5000)->Arg(20000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ClassedParagraphs(benchmark::State& state)
{
    Pair(state, "classed", "plain", [](bool classed, int64_t n) {
        std::string page = "<html><body>";
        for (int64_t i = 0; i < n; ++i) page += classed ? "<p id=a class='a b c'>x</p>" : "<p>x</p>";
        return page + "</body></html>";
    });
}
BENCHMARK(BM_ClassedParagraphs)->Arg(2500)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
