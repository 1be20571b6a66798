// The pages of tests/pages end to end.
//
// BM_LoadAndDraw: in a started kernel, the time from SetLocation until the
// page is formatted and its view painted, and the tank's use once it is
// (counters tank_kb, limit_kb and tank_of_limit, the kernel's tank being
// the generation's memory limit).
// BM_Process: the whole process of kernelhost --capture and of chromium
// --headless --screenshot at the same 240x320, one after the other in the
// same run; the counter ratio is kernelhost's time over chromium's. Each waits
// for the page its own way: kernelhost until the page is done (its load has
// ended and nothing changed for the 400 ms the simulator also waits, counted
// in its time; a page not done fails the row), chromium until its load event.
// BM_NestedInline: in the started kernel, a page of N inline elements left
// open (b, i and font over and over, each holding one letter) beside one of
// the same N elements each closed after its letter, one after the other in
// the same run; the counter ratio is the open page's time over the closed.
// BM_ManyPictures: in the started kernel, a page of N pictures of one
// paragraph, each its own file: the time until it is painted, and per
// picture (per_picture_us; it should not grow with N).
// BM_SizedPictures: the same with each picture's width and height given, in
// one paragraph (second argument 0) or one paragraph each (1): a picture that
// arrives at the size its box already has lays nothing out again.
// BM_DeepNesting: a page of N blocks each in the one before, a line of text
// in the innermost: the time until it is painted and per level (per_level_us).
// BM_Paragraphs: a page of paragraphs of text, N KB of them: the time until it
// is painted and per KB (per_kb_us); both should not grow with N.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "bench/bench_pair.h"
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

// Loads the page and runs the loop until its view is painted.
bool LoadUntilPainted(const std::string& url)
{
    RecordingHost::Get().Clear();
    SetLocation(url.c_str());
    for (int32_t round = 0; round < 2000 && !Painted(); ++round)
        (void)plat::LoopRunUntilIdle(1);
    return Painted();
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
        if (!LoadUntilPainted(url)) {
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

// A page of `count` inline elements in one paragraph, each holding one letter.
std::string NestedInlinePage(int64_t count, bool closed)
{
    static const char* const kOpen[3] = {"<b>", "<i>", "<font color=red>"};
    static const char* const kClose[3] = {"</b>", "</i>", "</font>"};
    const std::string path =
        "/tmp/bench_pages_inline_" + std::to_string(getpid()) + (closed ? "_closed" : "_open") + ".html";
    std::string page = "<html><body>";
    for (int64_t i = 0; i < count; ++i) {
        page += kOpen[i % 3];
        page += 'x';
        if (closed) page += kClose[i % 3];
    }
    page += "</body></html>";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? "file:///C:" + path : std::string();
}

double SecondsToPaint(const std::string& url)
{
    const auto start = std::chrono::steady_clock::now();
    if (!LoadUntilPainted(url))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_NestedInline(benchmark::State& state)
{
    if (!Started()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string open = NestedInlinePage(state.range(0), false), closed = NestedInlinePage(state.range(0), true);
    if (open.empty() || closed.empty()) {
        state.SkipWithError("the pages could not be written");
        return;
    }
    double nested = 0, siblings = 0;
    for (auto _ : state) {
        const double a = SecondsToPaint(open), b = SecondsToPaint(closed);
        if (a < 0 || b < 0) {
            state.SkipWithError("a page was not painted");
            return;
        }
        nested += a;
        siblings += b;
        state.SetIterationTime(a + b);
        state.PauseTiming();
        BrowserTest_RunUntilIdle();
        state.ResumeTiming();
    }
    state.counters["open_ms"] = 1000 * nested / double(state.iterations());
    state.counters["closed_ms"] = 1000 * siblings / double(state.iterations());
    state.counters["ratio"] = siblings > 0 ? nested / siblings : 0;
}
BENCHMARK(BM_NestedInline)->Arg(900)->Arg(3000)->Arg(9000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A page of `count` pictures in one paragraph, each of its own URL, beside a small picture file.
std::string PicturesPage(int64_t count)
{
    const std::string dir = "/tmp/bench_pages_pictures_" + std::to_string(getpid());
    if (std::system(("mkdir -p " + dir + " && cp " NX_SOURCE_DIR "/tests/pages/pictures/green.png " + dir).c_str()) != 0)
        return std::string();
    std::string page = "<html><body><p>";
    for (int64_t i = 0; i < count; ++i) page += "<img src=\"green.png?" + std::to_string(i) + "\">";
    page += "</p></body></html>";
    const std::string path = dir + "/pictures_" + std::to_string(count) + ".html";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? "file:///C:" + path : std::string();
}

void BM_ManyPictures(benchmark::State& state)
{
    if (!Started()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string url = PicturesPage(state.range(0));
    if (url.empty()) {
        state.SkipWithError("the page could not be written");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = SecondsToPaint(url);
        if (seconds < 0) {
            state.SkipWithError("the page was not painted");
            return;
        }
        total += seconds;
        state.SetIterationTime(seconds);
        state.PauseTiming();
        BrowserTest_RunUntilIdle();
        state.ResumeTiming();
    }
    state.counters["per_picture_us"] = 1e6 * total / double(state.iterations()) / double(state.range(0));
}
BENCHMARK(BM_ManyPictures)->Arg(500)->Arg(2000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Writes a generated page under /tmp; its URL, empty when it cannot be written.
std::string GeneratedPage(const std::string& name, const std::string& page)
{
    const std::string path = "/tmp/bench_pages_" + std::to_string(getpid()) + "_" + name + ".html";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? "file:///C:" + path : std::string();
}

// Loads the page `url` until painted, two times; the mean seconds, or -1 with the error set.
double MeanSecondsToPaint(benchmark::State& state, const std::string& url)
{
    if (!Started()) {
        state.SkipWithError("the kernel did not start");
        return -1;
    }
    if (url.empty()) {
        state.SkipWithError("the page could not be written");
        return -1;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = SecondsToPaint(url);
        if (seconds < 0) {
            state.SkipWithError("the page was not painted");
            return -1;
        }
        total += seconds;
        state.SetIterationTime(seconds);
        state.PauseTiming();
        BrowserTest_RunUntilIdle();
        state.ResumeTiming();
    }
    return total / double(state.iterations());
}

void BM_SizedPictures(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const bool own_paragraphs = state.range(1) != 0;
    // Beside the generated page, which lies in /tmp.
    const std::string dir = "bench_pages_pictures_" + std::to_string(getpid());
    if (std::system(("mkdir -p /tmp/" + dir + " && cp " NX_SOURCE_DIR "/tests/pages/pictures/green.png /tmp/" + dir).c_str()) != 0)
        return state.SkipWithError("the picture could not be copied");
    std::string page = "<html><body>";
    if (!own_paragraphs) page += "<p>";
    for (int64_t i = 0; i < count; ++i) {
        const std::string picture = "<img src=\"" + dir + "/green.png?" + std::to_string(i) + "\" width=16 height=16>";
        page += own_paragraphs ? "<p>" + picture + "</p>" : picture;
    }
    page += "</body></html>";
    const double seconds = MeanSecondsToPaint(
        state, GeneratedPage("sized_" + std::to_string(count) + (own_paragraphs ? "_each" : "_one"), page));
    if (seconds >= 0) state.counters["per_picture_us"] = 1e6 * seconds / double(count);
    state.SetLabel(own_paragraphs ? "a paragraph each" : "one paragraph");
}
BENCHMARK(BM_SizedPictures)
    ->Args({200, 0})->Args({2000, 0})->Args({200, 1})->Args({2000, 1})
    ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_DeepNesting(benchmark::State& state)
{
    const int64_t depth = state.range(0);
    std::string page = "<html><body>";
    for (int64_t i = 0; i < depth; ++i) page += "<div>";
    page += "the innermost line";
    for (int64_t i = 0; i < depth; ++i) page += "</div>";
    page += "<p>after it</p></body></html>";
    const double seconds = MeanSecondsToPaint(state, GeneratedPage("deep_" + std::to_string(depth), page));
    if (seconds >= 0) state.counters["per_level_us"] = 1e6 * seconds / double(depth);
}
BENCHMARK(BM_DeepNesting)->Arg(1000)->Arg(3000)->Arg(6000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_Paragraphs(benchmark::State& state)
{
    const int64_t kb = state.range(0);
    static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    std::string page = "<html><body>";
    for (int64_t n = 0; int64_t(page.size()) < kb * 1024; ++n) {
        page += "<p>";
        for (int64_t w = 0; w < 10; ++w) page += std::string(kWords[(n * 7 + w * 3) % 8]) + " ";
        page += "</p>";
    }
    page += "</body></html>";
    const double seconds = MeanSecondsToPaint(state, GeneratedPage("paragraphs_" + std::to_string(kb), page));
    if (seconds >= 0) state.counters["per_kb_us"] = 1e6 * seconds / double(kb);
}
BENCHMARK(BM_Paragraphs)->Arg(10)->Arg(100)->Arg(300)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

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
        "--pref FontSize7=12 --url file:///C:" + page + " --capture /tmp/bench_pages_kernel.png >/dev/null 2>&1";
    const std::string chromium = "chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=240,320 "
                                 "--screenshot=/tmp/bench_pages_chromium.png file://" + page + " >/dev/null 2>&1";
    BenchPair(state, "kernelhost", [&] { return Seconds(kernelhost); }, "kernelhost failed", "chromium",
              [&] { return Seconds(chromium); }, "chromium failed (scripts/setup.sh installs it)");
    state.SetLabel(kPages[state.range(0)]);
}
BENCHMARK(BM_Process)->DenseRange(0, kPageCount - 1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
