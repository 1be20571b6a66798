// Pages nested deep or grown one node at a time, loaded in a started kernel
// until their load has ended and their view is painted.
//
// BM_Deep/<kind>/<n>, counters:
//   whole_ms    the time of the page of n levels or nodes
//   quarter_ms  the time of the page of n/4
//   ratio       whole_ms over quarter_ms: 4 when each level or node costs
//               the same, 16 when the time grows with the square of n
// Kinds: "lists" n lists each in the item of the one before; "divs" n
// blocks each appended by script to the one before; "removals" n children
// removed one by one by script; "options" a select of n options appended by
// script; "added" and "indexed" the same made by the Option constructor and
// given by the select's add and by an index of its options; "events" 50 clicks a script sends to a text n blocks deep, the
// document listening on the way down; "absolute", "relative" and "fixed" n
// positioned blocks each with a word in the one before; "placed" n
// absolutely positioned blocks side by side; "items" a list of n items;
// "blocks" n blocks each in the one before and "worded" the same with a
// word in each, against "lists"; "chained" n blocks each appended by script
// to the one before, none of them in the document.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_pair.h"
#include "bench/started_browser.h"

namespace {

constexpr double kSecondsPerPage = 120;

enum Kind : int64_t {
    kLists,
    kDivs,
    kRemovals,
    kOptions,
    kAdded,
    kIndexed,
    kEvents,
    kAbsolute,
    kRelative,
    kFixed,
    kPlaced,
    kItems,
    kBlocks,
    kWorded,
    kChained,
    kKinds
};
const char* const kKindNames[kKinds] = {"lists", "divs",  "removals", "options", "added", "indexed",
                                        "events", "absolute", "relative", "fixed", "placed", "items", "blocks", "worded", "chained"};

std::string Repeated(const std::string& s, int64_t n)
{
    std::string out;
    for (int64_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string MakePage(int64_t kind, int64_t n)
{
    const std::string count = std::to_string(n);
    switch (kind) {
    case kLists: return "<html><body>" + Repeated("<ul><li>", n) + "deep" + Repeated("</li></ul>", n) + "</body></html>";
    case kItems: return "<html><body><ol>" + Repeated("<li>item", n) + "</ol></body></html>";
    case kBlocks: return "<html><body>" + Repeated("<div>", n) + "deep" + Repeated("</div>", n) + "</body></html>";
    case kWorded: return "<html><body>" + Repeated("<div>w ", n) + Repeated("</div>", n) + "</body></html>";
    case kChained:
        return "<html><body><script>var chain = document.createElement('div'), p = chain; for (var i = 0; i < " + count +
               "; ++i) { var d = document.createElement('div'); p.appendChild(d); p = d; }"
               "p.appendChild(document.createTextNode('deep'));</script>chained</body></html>";
    case kDivs:
        return "<html><body><script>var p = document.body; for (var i = 0; i < " + count +
               "; ++i) { var d = document.createElement('div'); p.appendChild(d); p = d; }"
               "p.appendChild(document.createTextNode('deep'));</script></body></html>";
    case kRemovals: {
        std::string children;
        for (int64_t i = 0; i < n; ++i) children += "<div>child " + std::to_string(i) + "</div>";
        return "<html><body><div id=d>" + children +
               "</div><script>var d = document.getElementById('d');"
               "while (d.firstChild) d.removeChild(d.firstChild);</script>done</body></html>";
    }
    case kOptions:
        return "<html><body><form><select id=s></select></form><script>var s = document.getElementById('s');"
               "for (var i = 0; i < " + count + "; ++i) { var o = document.createElement('option');"
               "o.appendChild(document.createTextNode('option ' + i)); s.appendChild(o); }</script></body></html>";
    case kAdded:
    case kIndexed:
        return "<html><body><form><select id=s></select></form><script>var s = document.getElementById('s');"
               "for (var i = 0; i < " + count + "; ++i) " +
               (kind == kAdded ? "s.add(new Option('option ' + i, i), null);" : "s.options[i] = new Option('option ' + i, i);") +
               "</script></body></html>";
    case kAbsolute:
    case kRelative:
    case kFixed:
        return "<html><body>" + Repeated(std::string("<div style=\"position:") + kKindNames[kind] + ";left:1px;top:1px\">w ", n) +
               Repeated("</div>", n) + "</body></html>";
    case kPlaced: {
        std::string boxes;
        for (int64_t i = 0; i < n; ++i)
            boxes += "<div style=\"position:absolute;left:" + std::to_string(i % 200) + "px;top:" + std::to_string(i % 300) +
                     "px\">w</div>";
        return "<html><body>" + boxes + "</body></html>";
    }
    default:
        return "<html><body>" + Repeated("<div>", n) + "<span id=t>deep</span>" + Repeated("</div>", n) +
               "<script>var heard = 0; document.addEventListener('click', function () { ++heard }, true);"
               "var t = document.getElementById('t'); for (var k = 0; k < 50; ++k) {"
               " var e = document.createEvent('Events'); e.initEvent('click', true, true); t.dispatchEvent(e); }"
               "</script></body></html>";
    }
}

std::string PagePath(int64_t kind, int64_t n)
{
    return "/tmp/bench_deepnest_" + std::to_string(getpid()) + "_" + kKindNames[kind] + std::to_string(n) + ".html";
}

std::string WritePage(int64_t kind, int64_t n)
{
    const std::string page = MakePage(kind, n), path = PagePath(kind, n);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? "file:///C:" + path : std::string();
}

double Load(const std::string& url) { return url.empty() ? -1 : StartedBrowserLoad(url, kSecondsPerPage); }

void BM_Deep(benchmark::State& state)
{
    const int64_t kind = state.range(0), n = state.range(1);
    state.SetLabel(kKindNames[kind]);
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string whole = WritePage(kind, n), quarter = WritePage(kind, n / 4);
    BenchPair(
        state, "whole", [&] { return Load(whole); }, "the page of n did not end", "quarter",
        [&] { return Load(quarter); }, "the page of n/4 did not end");
    std::remove(PagePath(kind, n).c_str());
    std::remove(PagePath(kind, n / 4).c_str());
}
BENCHMARK(BM_Deep)
    ->Args({kLists, 4000})
    ->Args({kDivs, 8000})
    ->Args({kRemovals, 5000})
    ->Args({kOptions, 2990})
    ->Args({kAdded, 2990})
    ->Args({kIndexed, 2990})
    ->Args({kEvents, 4000})
    ->Args({kAbsolute, 4000})
    ->Args({kRelative, 4000})
    ->Args({kFixed, 4000})
    ->Args({kPlaced, 8000})
    ->Args({kItems, 8000})
    ->Args({kBlocks, 4000})
    ->Args({kWorded, 4000})
    ->Args({kChained, 30000})
    ->Args({kChained, 12000})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
