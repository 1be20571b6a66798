// The HTML parser on generated handset pages of 10 KB to 1 MB, in Shift_JIS
// and UTF-8, parsed into document trees, beside libxml2's HTML parser on the
// same bytes. Each pair reports MB/s; the Ratio benchmarks time both parsers
// in turn in one loop and report the kernel's speed over libxml2's. Then the
// parser on one long token arriving whole and in pieces.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <libxml/HTMLparser.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "bench/bench_pair.h"
#include "htmlparse_support.h"
#include "long_tokens.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// A page of the kind handset sites serve: a head with a title, a meta charset
// and a style sheet, then sections of headings, paragraphs of mixed Japanese
// and Latin text with links, references and breaks, a table and a small form.
std::string MakePage(size_t bytes, const char* charset_name)
{
    std::string page = std::string("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>") +
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset_name + "\">" +
                       "<title>\xE3\x83\x8B\xE3\x83\xA5\xE3\x83\xBC\xE3\x82\xB9 News</title>" +
                       "<style type=\"text/css\">p { color: #333 } .n { font-size: small }</style></head>\n"
                       "<body bgcolor=\"#ffffff\" text=\"#000000\" link=\"#0000ff\">\n";
    const std::string japanese = "\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAE\xE5\xA4\xA9\xE6\xB0\x97\xE3\x81\xAF\xE6\x99\xB4"
                                 "\xE3\x82\x8C\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82";
    for (int section = 0; page.size() < bytes; ++section) {
        const std::string n = std::to_string(section);
        page += "<h2 id=\"s" + n + "\">\xE7\xAC\xAC" + n + " Section</h2>\n";
        page += "<p class=\"n\">" + japanese + " Item " + n + " &amp; more &copy; <a href=\"/item/" + n +
                ".html\" accesskey=\"" + std::to_string(section % 10) + "\">" + japanese + "</a><br>\n" +
                "Price: 1,000&yen; <font color=\"red\">" + japanese + "</font><br>\n</p>\n";
        if (section % 4 == 0)
            page += "<table border=\"1\" width=\"100%\"><tr><th>A</th><th>B</th></tr><tr><td>" + japanese +
                    "</td><td><img src=\"/i/" + n + ".gif\" width=\"12\" height=\"12\" alt=\"*\"></td></tr></table>\n";
        if (section % 8 == 0)
            page += "<form action=\"/search\" method=\"get\"><input type=\"text\" name=\"q\" size=\"10\">"
                    "<select name=\"c\"><option value=\"1\">One<option value=\"2\" selected>Two</select>"
                    "<input type=\"submit\" value=\"Go\"></form>\n<hr>\n";
    }
    page += "</body></html>\n";
    return page;
}

std::string ToShiftJIS(const std::string& utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* dst = out.data();
    size_t out_left = out.size();
    iconv(cd, &in, &in_left, &dst, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

struct Page {
    std::string fBytes;
    int32_t fCharSet;
    const char* fEncoding;
};

Page MakeBenchPage(int64_t kilobytes, bool shift_jis)
{
    const size_t bytes = size_t(kilobytes) * 1024;
    if (shift_jis)
        return {ToShiftJIS(MakePage(bytes, "Shift_JIS")), TOVA_CHARSET_SHIFT_JIS, "SHIFT_JIS"};
    return {MakePage(bytes, "UTF-8"), TOVA_CHARSET_UTF_8, "UTF-8"};
}

// One tank and one browser set-up for every run of a benchmark.
struct Kernel {
    ScopedTovaTank fTank;
    HTMLParseHarness fPage;
    bool Parse(const Page& page)
    {
        HTMLParseOptions options;
        options.fCharSet = page.fCharSet;
        return fPage.Parse(page.fBytes, options);
    }
};

bool ParseWithLibxml2(const Page& page)
{
    htmlDocPtr doc = htmlReadMemory(page.fBytes.data(), int(page.fBytes.size()), "http://h/page.html", page.fEncoding,
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (doc == nullptr)
        return false;
    xmlFreeDoc(doc);
    return true;
}

void SetRate(benchmark::State& state, const Page& page)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.fBytes.size()));
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * double(page.fBytes.size()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_Kernel(benchmark::State& state)
{
    const Page page = MakeBenchPage(state.range(0), state.range(1) != 0);
    Kernel kernel;
    for (auto _ : state)
        if (!kernel.Parse(page))
            state.SkipWithError("the kernel's parse failed");
    kernel.fPage.Clear();
    SetRate(state, page);
}

void BM_Libxml2(benchmark::State& state)
{
    const Page page = MakeBenchPage(state.range(0), state.range(1) != 0);
    xmlInitParser();
    for (auto _ : state)
        if (!ParseWithLibxml2(page))
            state.SkipWithError("libxml2's parse failed");
    SetRate(state, page);
}

// Both parsers in turn on the same bytes; the counter "ratio" is the kernel's
// MB/s over libxml2's (at least 1 meets the target).
void BM_Ratio(benchmark::State& state)
{
    const Page page = MakeBenchPage(state.range(0), state.range(1) != 0);
    Kernel kernel;
    xmlInitParser();
    std::chrono::nanoseconds kernel_time{0};
    std::chrono::nanoseconds libxml2_time{0};
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool ours = kernel.Parse(page);
        const auto t1 = std::chrono::steady_clock::now();
        const bool theirs = ParseWithLibxml2(page);
        const auto t2 = std::chrono::steady_clock::now();
        if (!ours || !theirs)
            state.SkipWithError("a parse failed");
        kernel_time += t1 - t0;
        libxml2_time += t2 - t1;
    }
    // Each kernel parse takes down the document before it, as each libxml2
    // parse frees its own: the last document's teardown counts too.
    const auto t0 = std::chrono::steady_clock::now();
    kernel.fPage.Clear();
    kernel_time += std::chrono::steady_clock::now() - t0;
    const double mb = double(state.iterations()) * double(page.fBytes.size()) / 1e6;
    state.counters["kernel_MB/s"] = mb / std::chrono::duration<double>(kernel_time).count();
    state.counters["libxml2_MB/s"] = mb / std::chrono::duration<double>(libxml2_time).count();
    state.counters["ratio"] = std::chrono::duration<double>(libxml2_time).count() /
                              std::chrono::duration<double>(kernel_time).count();
}

void Pages(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"KB", "sjis"});
    for (int64_t kb : {10, 100, 1024})
        for (int64_t sjis : {1, 0})
            b->Args({kb, sjis});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Kernel)->Apply(Pages);
BENCHMARK(BM_Libxml2)->Apply(Pages);
BENCHMARK(BM_Ratio)->Apply(Pages);

}  // namespace

namespace {

// The same content written in the same pieces with no document reading it:
// the seconds of the writes alone.
double WriteInPieces(const std::string& bytes, size_t piece)
{
    const TURLString url = FixedString_NewCS("http://h/page.html");
    TContent* content = nullptr;
    const int32_t made = url ? Content_NewForWriting(nullptr, url, TOVA_MIMEID_TEXT_HTML, TOVA_CHARSET_UTF_8, 0, &content)
                             : TOVA_E_NOMEM;
    if (url)
        TFixedString_Delete(url);
    if (made != TOVA_E_OK)
        return -1.0;
    bool ok = true;
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t at = 0; ok && at < bytes.size(); at += piece)
        ok = TContent_WriteData(content, bytes.data() + at, int32_t(std::min(piece, bytes.size() - at)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    TContent_EndWrite(content);
    TContent_Delete(content);
    return ok ? seconds : -1.0;
}

// The whole parser on one long token (a text of many lines, an attribute
// value, a comment, an inline script in the head) arriving whole and in pieces
// (the content written and the document stepped after each piece, as the
// network delivers it).
//
// What is measured is the kernel's arrival: the harness's own writes into the
// content (three tank calls a piece, about a third of a one-byte piece's cost)
// are timed apart, in a loop of the same writes with no document, and taken
// out. "ratio" is the pieces' time without those writes over the whole
// arrival's; "ratio_with_writes" keeps them in, "writes_ms" is their time. The
// writes alone run hot in the cache, so what is taken out is if anything too
// little. The script's type names no engine, yet the page's script engine
// still compiles its text: both ways pay that alike. It is most of the whole
// arrival at 64 KB; at 1 MB the engine gets no further than its lexer, a
// smaller share, so the script's ratio there is nearer the parser's own.
void BM_ParserArrival(benchmark::State& state)
{
    const LongToken kind = LongToken(state.range(0));
    const bool head = kind == kLongScript;
    const std::string page = std::string("<html><head>") + (head ? LongTokenMarkup(kind, size_t(state.range(2)) * 1024) : "") +
                             "</head><body>" + (head ? "" : LongTokenMarkup(kind, size_t(state.range(2)) * 1024)) +
                             "</body></html>";
    state.SetLabel(kLongTokenNames[kind]);
    Kernel kernel;
    const auto parse = [&](size_t piece) {
        HTMLParseOptions options;
        options.fCharSet = TOVA_CHARSET_UTF_8;
        options.fPiece = piece;
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = kernel.fPage.Parse(page, options);
        kernel.fPage.Clear();
        return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() : -1.0;
    };
    const size_t piece = size_t(state.range(1));
    double writes = 0;
    bool writes_failed = false;
    BenchPair(
        state, "pieces",
        [&] {
            const double pieces = parse(piece);
            const double written = WriteInPieces(page, piece);
            writes_failed = writes_failed || written < 0;
            writes += written;
            return pieces;
        },
        "the parse in pieces failed", "whole", [&] { return parse(0); }, "the whole parse failed");
    if (writes_failed) {
        state.SkipWithError("the writes alone failed");
        return;
    }
    const double pieces_ms = state.counters["pieces_ms"];
    const double whole_ms = state.counters["whole_ms"];
    const double writes_ms = 1000 * writes / double(state.iterations());
    state.counters["writes_ms"] = writes_ms;
    state.counters["ratio_with_writes"] = state.counters["ratio"];
    state.counters["ratio"] = whole_ms > 0 ? (pieces_ms - writes_ms) / whole_ms : 0;
}

BENCHMARK(BM_ParserArrival)
    ->ArgNames({"kind", "piece", "KB"})
    ->ArgsProduct({{kLongText, kLongAttribute, kLongComment, kLongScript}, {4096, 1}, {64, 1024}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One paragraph of many pieces of text and references ('a  b&amp;'), all of
// one text item, parsed whole: "ratio" is the time of that many pieces over
// four times a quarter of them's (1 when each piece costs the same however
// long the item has grown).
void BM_ReferencedText(benchmark::State& state)
{
    const auto paragraph = [](int64_t pieces) {
        std::string page = "<html><body><p>";
        for (int64_t i = 0; i < pieces; ++i)
            page += "a  b&amp;";
        return page + "</p></body></html>";
    };
    const std::string full = paragraph(state.range(0)), quarter = paragraph(state.range(0) / 4);
    Kernel kernel;
    const auto parse = [&](const std::string& page, int times) {
        HTMLParseOptions options;
        options.fCharSet = TOVA_CHARSET_UTF_8;
        const auto t0 = std::chrono::steady_clock::now();
        bool ok = true;
        for (int i = 0; ok && i < times; ++i) {
            ok = kernel.fPage.Parse(page, options);
            kernel.fPage.Clear();
        }
        return ok ? std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() : -1.0;
    };
    BenchPair(
        state, "pieces", [&] { return parse(full, 1); }, "the whole paragraph failed", "quarters",
        [&] { return parse(quarter, 4); }, "the quarter paragraph failed");
}
BENCHMARK(BM_ReferencedText)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
