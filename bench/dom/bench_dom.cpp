// A page whose script builds a table of rows by DOM calls (createElement,
// createTextNode, appendChild, setAttribute), loaded in a started kernel
// until its load has ended and its view is painted.
//
// BM_ScriptTable/<rows>/<apart>, the rows appended to the table shown (0) or
// to a table the page takes in once whole (1); counters:
//   rows_ms     the time of the page of that many rows
//   quarter_ms  the time of the page of a quarter of them
//   ratio       rows_ms over quarter_ms: 4 when the time grows with the rows
//               alone, more when each row costs more than the one before
//
// BM_ScriptTimers/<timers>: a page whose script sets that many timers of
// one long delay (none fires while the page loads); counters timers_ms,
// quarter_ms and ratio as above (4 when each timer is placed at once, 16
// when each walks the timers set before it).
//
// BM_ScriptIds/<ids>: see WriteIdPage.
//
// BM_ScriptMeasures/<rows>/<loaded>, a page of that many blocks whose script
// reads each one's offsetTop and offsetHeight as it comes to them (0) or from
// the page's onload (1); the same counters (a ratio of 16 when each read
// looks through the whole page).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_pair.h"
#include "bench/started_browser.h"

namespace {

constexpr double kSecondsPerPage = 60;

std::string PagePath(int64_t rows, const char* kind)
{
    return "/tmp/bench_dom_" + std::to_string(getpid()) + "_" + std::to_string(rows) + kind + ".html";
}

// The page written at the path, as the URL the kernel reads it by; empty
// when it could not be written.
std::string WritePage(const std::string& path, const std::string& page)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? "file:///C:" + path : std::string();
}

// The rows go into the table shown, or (detached) into a new table that the
// page takes in once it is whole.
std::string WriteTablePage(int64_t rows, bool detached)
{
    const std::string page =
        "<html><body><div id=d>" + std::string(detached ? "" : "<table id=t border=1></table>") + "</div><script>"
        "var t = " + (detached ? "document.createElement('table'); t.setAttribute('border', '1');"
                               : "document.getElementById('t');") +
        "for (var i = 0; i < " + std::to_string(rows) + "; ++i) {"
        " var tr = document.createElement('tr');"
        " for (var j = 0; j < 3; ++j) {"
        "  var td = document.createElement('td'); td.setAttribute('align', j == 0 ? 'right' : 'left');"
        "  td.appendChild(document.createTextNode('row ' + i + ' cell ' + j)); tr.appendChild(td); }"
        " t.appendChild(tr); }" +
        (detached ? "document.getElementById('d').appendChild(t);" : "") + "</script></body></html>";
    return WritePage(PagePath(rows, detached ? "d" : ""), page);
}

std::string WriteTimerPage(int64_t timers)
{
    return WritePage(PagePath(timers, "t"), "<html><body><p>timers</p><script>for (var i = 0; i < " +
                                                std::to_string(timers) +
                                                "; ++i) setTimeout('1', 3600000);</script></body></html>");
}

// The seconds the page took, -1 when it did not end in its time.
double Load(const std::string& url) { return url.empty() ? -1 : StartedBrowserLoad(url, kSecondsPerPage); }

// Whether the page loaded last was given the name by its script.
bool PageNamed(const char* name)
{
    for (const HostCall& call : RecordingHost::Get().calls)
        if (call.slot == 7 && !call.args.empty() && call.args[0] == name)
            return true;
    return false;
}

// The page of `count` of what it is made of against the page of a quarter
// of them, each written by `write` under the path's kind and removed after.
// With `named`, a page counts only when its script gave it that name (a
// script the kernel stopped leaves it unnamed).
template <typename Write>
void BenchPages(benchmark::State& state, const char* counter, const char* kind, int64_t count, Write write,
                const char* named = nullptr)
{
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string full = write(count), quarter = write(count / 4);
    const std::string full_failed = std::string("the page of all ") + counter + " did not end";
    const std::string quarter_failed = std::string("the page of a quarter of the ") + counter + " did not end";
    const auto load = [named](const std::string& url) {
        const double seconds = Load(url);
        return seconds >= 0 && (!named || PageNamed(named)) ? seconds : -1;
    };
    BenchPair(
        state, counter, [&] { return load(full); }, full_failed.c_str(), "quarter", [&] { return load(quarter); },
        quarter_failed.c_str());
    std::remove(PagePath(count, kind).c_str());
    std::remove(PagePath(count / 4, kind).c_str());
}

void BM_ScriptTable(benchmark::State& state)
{
    const int64_t rows = state.range(0);
    const bool detached = state.range(1) != 0;
    state.SetLabel(detached ? "built apart" : "built in place");
    BenchPages(state, "rows", detached ? "d" : "", rows, [&](int64_t n) { return WriteTablePage(n, detached); });
}

// Blocks, each with a bold word, measured one after another by the page's
// own script: as it comes to them (0), while the page is still being laid
// out, or once the page has loaded (1).
std::string WriteMeasuredPage(int64_t rows, bool loaded)
{
    std::string page = loaded ? "<html><body onload=\"measure()\">" : "<html><body>";
    for (int64_t i = 0; i < rows; ++i)
        page += "<div id=d" + std::to_string(i) + ">row " + std::to_string(i) + " <b>x</b></div>";
    page += "<script>function measure() { var sum = 0; for (var i = 0; i < " + std::to_string(rows) +
            "; ++i) { var e = document.getElementById('d' + i); sum += e.offsetTop + e.offsetHeight; } }" +
            (loaded ? "" : "measure();") + "</script></body></html>";
    return WritePage(PagePath(rows, loaded ? "l" : "m"), page);
}

void BM_ScriptMeasures(benchmark::State& state)
{
    const bool loaded = state.range(1) != 0;
    state.SetLabel(loaded ? "once loaded" : "as it comes");
    BenchPages(state, "rows", loaded ? "l" : "m", state.range(0),
               [&](int64_t n) { return WriteMeasuredPage(n, loaded); });
}
BENCHMARK(BM_ScriptMeasures)
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ScriptTable)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Paragraphs, each with a text, appended by the page's script to its body
// (0), or the same number written in the page and each given a class (1) or
// a title (2) by script. The script names the page when it is through: a script the
// kernel stopped (the handset's memory holds some 9,000 such paragraphs)
// fails the benchmark instead of timing a page cut short.
constexpr const char* kParagraphsDone = "paragraphs done";

std::string WriteParagraphPage(int64_t count, int64_t kind)
{
    const bool restyled = kind != 0;
    const std::string n = std::to_string(count);
    const std::string done = std::string(" document.title = '") + kParagraphsDone + "';";
    if (!restyled)
        return WritePage(PagePath(count, "p"), "<html><body><script>for (var i = 0; i < " + n +
                                                   "; ++i) { var p = document.createElement('p');"
                                                   " p.appendChild(document.createTextNode('paragraph ' + i));"
                                                   " document.body.appendChild(p); }" +
                                                   done + "</script></body></html>");
    std::string paragraphs;
    for (int64_t i = 0; i < count; ++i)
        paragraphs += "<p id=p" + std::to_string(i) + ">paragraph</p>";
    const char* member = kind == 1 ? "className" : "title";
    return WritePage(PagePath(count, kind == 1 ? "c" : "i"), "<html><body>" + paragraphs +
                                                                 "<script>for (var i = 0; i < " + n +
                                                                 "; ++i) document.getElementById('p' + i)." + member +
                                                                 " = 'x';" + done + "</script></body></html>");
}

void BM_ScriptParagraphs(benchmark::State& state)
{
    const int64_t kind = state.range(1);
    state.SetLabel(kind == 0 ? "appended" : kind == 1 ? "restyled" : "titled");
    BenchPages(
        state, "paragraphs", kind == 0 ? "p" : kind == 1 ? "c" : "i", state.range(0),
        [&](int64_t n) { return WriteParagraphPage(n, kind); }, kParagraphsDone);
}
BENCHMARK(BM_ScriptParagraphs)
    ->Args({8000, 0})
    ->Args({8000, 1})
    ->Args({8000, 2})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Spans, each with an id, written in the page and each looked up by its id
// ten times by the page's script, which names the page when it is through: a
// ratio of 4 when a lookup costs the same however many ids the page has, 16
// when it walks a share of them.
constexpr const char* kIdsDone = "ids done";

std::string WriteIdPage(int64_t count)
{
    std::string page = "<html><body>";
    for (int64_t i = 0; i < count; ++i)
        page += "<span id=s" + std::to_string(i) + ">s</span>";
    page += "<script>var found = 0; for (var k = 0; k < 10; ++k) for (var i = 0; i < " + std::to_string(count) +
            "; ++i) if (document.getElementById('s' + i)) ++found; if (found == " + std::to_string(10 * count) +
            ") document.title = '" + kIdsDone + "';</script></body></html>";
    return WritePage(PagePath(count, "s"), page);
}

void BM_ScriptIds(benchmark::State& state)
{
    BenchPages(state, "ids", "s", state.range(0), WriteIdPage, kIdsDone);
}
BENCHMARK(BM_ScriptIds)->Arg(6000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ScriptTimers(benchmark::State& state)
{
    BenchPages(state, "timers", "t", state.range(0), WriteTimerPage);
}
BENCHMARK(BM_ScriptTimers)->Arg(40000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
