// How the kernel grows with the page: pages of text, of one table, of links
// and of pictures with and without their sizes at 10 KB, 100 KB and 1 MB,
// each made here, loaded in a started kernel until the load has ended and the
// view is painted.
//
// BM_Scaling/<kind>/<bytes>, counters:
//   page_ms        the time from SetLocation until the page is done
//   next_ms        the time an empty page then takes, this one torn down
//                  first; -1 when it never ended
//   growth         page_ms over that of the same kind's page a tenth the size
//                  (the goal is at most 11 for every kind)
//   tank_kb        the tank's use with the page loaded, less that with an
//                  empty page
//   tank_per_byte  tank_kb in bytes over the page's bytes
//   limit_kb       the generation's tank
//   hit_ms         the time the item under a point near the view's top left
//                  takes to find, what a tap or a pointer asks
//   find_ms        the time an in-page search for a word the page does not
//                  hold takes over the whole page (it grows with the page's
//                  text, not with its square: a paragraph of 50,000 links
//                  once took minutes)
//   whole          1 when the page was drawn whole: it ended, everything
//                  appended was formatted and the layout holds an element for
//                  every element the page was made of; 0 when it was cut or
//                  never ended
// Each page has a minute to end; one that does not is reported, not waited for.
//
// BM_TankFull/<depth>: a text inside `depth` levels of three inline elements
// (font, bold, italic) never closed, from 9,000 levels, which fit, to 10,000;
// from about 9,600 the tank fills as the line is wrapped, and the page fails.
// Counters page_ms, whole as above, and ratio: page_ms over that of 9,000
// levels; the goal is a ratio near 1, a full tank failing as fast as a page
// that fits is laid out (when the wrap walked every chain of inlines again
// once the tank was full, such a page took two minutes).
// Where the tank goes, once each page is done: BENCH_SCALING_TANK=1 prints the
// tank's statistics by category of record (through the debug print peer), 2
// the layout's items by type (count, bytes with their tree links, bytes each),
// 3 the tank's map block by block with each run's lock count and categories
// (a large locked run that grows with the page shows there and nowhere else),
// 5 the page's blocks by category beside the empty page's: their count, the
// bytes asked for and the bytes they take in the tank (with the fragments'
// headers and their rounding up to a class), from every allocation seen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unordered_map>
#include <string>
#include <unistd.h>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "common/operator_style_sheet.h"
#include "common/kernel_exports.h"
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"
#include "platform/loop/loop.h"
#include "bench/started_browser.h"
#include "sk3atx_host_test.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tank/tova_memory_debug.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_dump.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Pictures "unsized" come without width and height: each one's box is known
// only once it has arrived. "nested" is one text inside inline elements each
// in the one before; "rules" one paragraph under a style sheet of rules that
// all end in the same compound; "framesets" framesets each in the one
// before, beside a frame of its own; "textarea" one form's text area holding
// the page's lines as its value; "titles" paragraphs each followed by a title
// that never ends, which the page reads again as markup from its start tag;
// "marquees" one text inside marquees each in the one before; "divs",
// "floats" and "cells" the same inside blocks, floated blocks and tables of
// one cell, each a formatting context of its own but the blocks.
enum Kind : int64_t {
    kText, kTable, kLinks, kImages, kUnsized, kNested, kRules, kFramesets, kArea, kTitles, kMarquees,
    kDivs, kFloats, kCells, kKinds
};
const char* const kKindNames[kKinds] = {"text",   "table", "links",     "images",   "unsized",
                                        "nested", "rules", "framesets", "textarea", "titles", "marquees",
                                        "divs",   "floats", "cells"};

// The tags that open and close one level of a nest, and the elements it makes.
struct Level {
    std::string fOpen, fClose;
    int64_t fElements;
};
Level LevelOf(int64_t kind)
{
    switch (kind) {
    case kNested: return {"<span>", "</span>", 1};
    case kMarquees: return {"<marquee>", "</marquee>", 1};
    case kDivs: return {"<div>", "</div>", 1};
    case kFloats: return {"<div style=\"float:left\">", "</div>", 1};
    default: return {"<table><tr><td>", "</td></tr></table>", 4};  // with the body the table is given
    }
}
constexpr double kSecondsPerPage = 60;
// The generation whose page limit is the 1 MB pages measured here.
constexpr const char* kHandset = "NX901";

std::string Directory() { return "/tmp/bench_scaling_" + std::to_string(getpid()); }

// The head, then the lines made for 0, 1, 2 ... until the page with the tail is `bytes` long, then the tail.
template <typename Line>
std::string Filled(std::string page, const std::string& tail, int64_t bytes, Line line)
{
    for (int64_t i = 0; int64_t(page.size() + tail.size()) < bytes; ++i)
        page += line(i);
    return page + tail;
}

// The page of the kind, at least `bytes` long; its pieces grow with the page
// so that no two lines or URLs are the same. `elements` counts the elements
// it is made of, `text` the bytes of its texts other than the spaces between
// links.
std::string MakePage(int64_t kind, int64_t bytes, int64_t* elements, int64_t* text)
{
    *elements = 2;  // the body, and the table or the first paragraph
    *text = 0;
    if (kind == kNested || kind == kMarquees || kind == kDivs || kind == kFloats || kind == kCells) {
        const Level level = LevelOf(kind);
        const int64_t depth = (bytes - 40) / int64_t(level.fOpen.size() + level.fClose.size());
        std::string page = "<html><body><p>";
        for (int64_t i = 0; i < depth; ++i) page += level.fOpen;
        page += "nested";
        for (int64_t i = 0; i < depth; ++i) page += level.fClose;
        *elements += depth * level.fElements;
        *text = 6;
        return page + "</p></body></html>";
    }
    if (kind == kFramesets) {
        const std::string open = "<frameset rows=\"*,*\"><frame>", close = "</frameset>";
        const int64_t depth = (bytes - 40) / int64_t(open.size() + close.size());
        std::string page = "<html>";
        for (int64_t i = 0; i < depth; ++i) page += open;
        for (int64_t i = 0; i < depth; ++i) page += close;
        *elements = 2 * depth;
        return page + "</html>";
    }
    if (kind == kArea) {
        *elements = 3;  // the body, the form and the text area
        return Filled("<html><body><form><textarea rows=5 cols=20>", "</textarea></form></body></html>", bytes,
                      [](int64_t i) { return "Line " + std::to_string(i) + " of the text area\n"; });
    }
    if (kind == kTitles) {
        *elements = 1;  // the body; each line's paragraph counts itself
        return Filled("<html><body>", "</body></html>", bytes, [elements, text](int64_t i) {
            const std::string line = "Paragraph " + std::to_string(i) + " before a title";
            ++*elements;
            *text += int64_t(line.size());
            return "<p>" + line + "<title>";
        });
    }
    if (kind == kRules) {
        *text = 6;
        return Filled("<html><head><style>", "</style></head><body><p>styled</p></body></html>", bytes,
                      [](int64_t i) { return ".r" + std::to_string(i) + " p { color: red }\n"; });
    }
    std::string page = "<html><body>";
    if (kind == kTable) page += "<table border=1>";
    if (kind != kTable) page += "<p>";
    const std::string tail = kind == kTable ? "</table></body></html>" : "</p></body></html>";
    for (int64_t i = 0; int64_t(page.size() + tail.size()) < bytes; ++i) {
        const std::string n = std::to_string(i);
        switch (kind) {
        case kText: {
            const std::string line = "Line " + n + " of the page, words that wrap at the end of the screen like any other text. ";
            page += line;
            *text += int64_t(line.size());
            if (i % 8 == 7) {
                page += "</p><p>";
                ++*elements;
            }
            break;
        }
        case kTable:
            page += "<tr><td>row " + n + "</td><td>cell " + n + "</td><td>#" + n + "</td></tr>";
            *elements += 4;
            *text += int64_t(4 + 5 + 1 + 3 * n.size());
            break;
        case kLinks:
            page += "<a href=\"page" + n + ".html\">link " + n + "</a> ";
            ++*elements;
            *text += int64_t(5 + n.size());
            break;
        case kImages:
            page += "<img src=\"green.png?" + n + "\" width=16 height=16>";
            ++*elements;
            break;
        case kUnsized:
            page += "<img src=\"green.png?" + n + "\">";
            ++*elements;
            break;
        }
    }
    return page + tail;
}

// Writes the page; its file: URL, empty when it could not be written.
std::string WritePage(const std::string& name, const std::string& page)
{
    const std::string path = Directory() + "/" + name + ".html";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(page.data(), 1, page.size(), f) == page.size();
    return std::fclose(f) == 0 && written ? "file:///C:" + path : std::string();
}

// A number of the 1 MB handset's installed settings; -1 when it has none.
int32_t HandsetPref(const std::string& name)
{
    std::ifstream in(NX_BIN_DIR "/Terminals/" + std::string(kHandset) + "/specification.dat");
    const std::string key = "\"" + name + "\"=\"";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atoi(line.c_str() + key.size());
    return -1;
}

// The blocks in use as the tank's notifications tell them, for
// BENCH_SCALING_TANK=5: what each asked for and what it takes.
struct TBlockUse {
    int64_t fAsked;
    int64_t fTaken;
    uint32_t fFrom;
};
struct TBlockUses {
    std::unordered_map<uint64_t, TBlockUse> fLive;  // by address (fixed) or by kind and id (handles)
    int64_t fMptrBlocks = 0;
};
TBlockUses gUses;

// A fragment takes its class with its header; a run its whole blocks.
int64_t Taken(int32_t usable)
{
    const int32_t frag = usable + 8;
    return frag <= 512 && (frag & (frag - 1)) == 0 ? frag : usable;
}

void NoteTankEvent(int32_t event, uintptr_t handle, void* block, intptr_t size, int32_t usable, uint32_t from,
                   TTank*, TTank*)
{
    constexpr uint64_t kHandle = uint64_t(1) << 62, kVHandle = uint64_t(2) << 62;
    auto note = [](uint64_t key, intptr_t asked, int32_t granted, uint32_t word) {
        gUses.fLive[key] = {int64_t(asked), Taken(granted), word};
    };
    switch (event) {
    case TOVA_MEMORY_EV_MPTR_BLOCK_MADE: ++gUses.fMptrBlocks; break;
    case TOVA_MEMORY_EV_MPTR_BLOCK_FREED: --gUses.fMptrBlocks; break;
    case TOVA_MEMORY_EV_ALLOC:
        if (block) note(uint64_t(uintptr_t(block)), size, usable, from);
        break;
    case TOVA_MEMORY_EV_FREE: gUses.fLive.erase(uint64_t(uintptr_t(block))); break;
    case TOVA_MEMORY_EV_REALLOC:
        if (block) {
            const auto old = gUses.fLive.find(uint64_t(handle));
            const uint32_t word = old == gUses.fLive.end() ? 0 : old->second.fFrom;
            if (old != gUses.fLive.end()) gUses.fLive.erase(old);
            note(uint64_t(uintptr_t(block)), size, usable, word);
        }
        break;
    case TOVA_MEMORY_EV_HANDLE_ALLOC:
        if (handle) note(kHandle | handle, size, usable, from);
        break;
    case TOVA_MEMORY_EV_HANDLE_FREE: gUses.fLive.erase(kHandle | handle); break;
    case TOVA_MEMORY_EV_VHANDLE_ALLOC:
        if (handle) note(kVHandle | handle, size, usable, from);
        break;
    case TOVA_MEMORY_EV_VHANDLE_FREE: gUses.fLive.erase(kVHandle | handle); break;
    case TOVA_MEMORY_EV_VHANDLE_REALLOC:
        if (handle) {
            const auto old = gUses.fLive.find(kVHandle | handle);
            note(kVHandle | handle, size, usable, old == gUses.fLive.end() ? 0 : old->second.fFrom);
        }
        break;
    default: break;
    }
}

// Count, bytes asked for and bytes taken by category names.
struct TUseSum {
    int64_t fCount = 0, fAsked = 0, fTaken = 0;
};
std::map<std::string, TUseSum> SumUses()
{
    std::map<std::string, TUseSum> sums;
    for (const auto& [key, use] : gUses.fLive) {
        TUseSum& sum = sums[tova_std_memory_debug_category_names(use.fFrom)];
        ++sum.fCount;
        sum.fAsked += use.fAsked;
        sum.fTaken += use.fTaken;
    }
    sums["(master pointer blocks)"] = {gUses.fMptrBlocks, 0, gUses.fMptrBlocks * TOVA_MEMORY_BSIZE};
    return sums;
}

std::map<std::string, TUseSum> gEmptyUses;

void PrintUses()
{
    TUseSum total;
    std::printf("  %-56s %8s %10s %10s\n", "category (innermost first)", "blocks", "asked", "taken");
    for (const auto& [name, sum] : SumUses()) {
        const TUseSum empty = gEmptyUses.count(name) ? gEmptyUses.at(name) : TUseSum();
        const TUseSum page = {sum.fCount - empty.fCount, sum.fAsked - empty.fAsked, sum.fTaken - empty.fTaken};
        if (page.fCount == 0 && page.fTaken == 0) continue;
        std::printf("  %-56s %8lld %10lld %10lld\n", name.c_str(), (long long)page.fCount, (long long)page.fAsked,
                    (long long)page.fTaken);
        total = {total.fCount + page.fCount, total.fAsked + page.fAsked, total.fTaken + page.fTaken};
    }
    std::printf("  %-56s %8lld %10lld %10lld\n", "(the page, less the empty page)", (long long)total.fCount,
                (long long)total.fAsked, (long long)total.fTaken);
}

bool TrackingUses()
{
    const char* dump = std::getenv("BENCH_SCALING_TANK");
    return dump && dump[0] == '5';
}

void (*const kFontSizeSetters[7])(const int32_t*) = {SetPrefFontSize1, SetPrefFontSize2, SetPrefFontSize3,
                                                      SetPrefFontSize4, SetPrefFontSize5, SetPrefFontSize6,
                                                      SetPrefFontSize7};

bool Started()
{
    static const bool started = [] {
        if (std::system(("mkdir -p " + Directory() + " && cp " NX_SOURCE_DIR "/tests/pages/pictures/green.png " +
                         Directory()).c_str()) != 0)
            return false;
        // Its pages run to megabytes: a run leaves none of them behind.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Directory(), ec);
        });
        // The preferences of the handset whose page limit is 1 MB, as the
        // main program gives them: the font sizes decide how many lines, and
        // so how many records, a page makes (a kernel given none measures
        // every text as nothing wide, and the page's lines never wrap).
        for (int32_t i = 0; i < 7; ++i) {
            const int32_t size = HandsetPref("PrefFontSize" + std::to_string(i + 1));
            if (size <= 0) return false;
            kFontSizeSetters[i](&size);
        }
        const int32_t page_limit = HandsetPref("PrefMaxPageSize");
        SetPrefMaxPageSize(&page_limit);
        const char* sheet = kOperatorDefaultStyleSheet;
        SetPrefDefaultStyleSheet(&sheet);
        // The main program's zoom, 100 %: the kernel's own default lays a
        // page out at another scale.
        SetZoomRate(3);
        if (TrackingUses()) tova_std_memory_debug_set_notify_proc(NoteTankEvent);
        if (StartRecordedBrowser() != 0) return false;
        BrowserTest_RunUntilIdle();
        return true;
    }();
    return started;
}

const TPageLayout* Layout() { return StartedBrowserLayout(); }

double Load(const std::string& url) { return StartedBrowserLoad(url, kSecondsPerPage); }

// Calls visit(pix) for every item under the root, depth first.
template <typename Visit>
void EachItem(TPageEditor* editor, tova_pix root, Visit visit)
{
    for (tova_pix p = root ? TTree_FirstChild(&editor->fTree, root) : tova_pix_nil; p; p = TTree_Next(&editor->fTree, p)) {
        visit(p);
        EachItem(editor, p, visit);
    }
}

// The layout's element items: a page cut short has fewer than it was made of.
int64_t LaidOutElements()
{
    TPageEditor* editor = &const_cast<TPageLayout*>(Layout())->fEditor;
    int64_t count = 0;
    EachItem(editor, editor->fElementRoot, [&](tova_pix p) {
        count += TPageEditor_ItemTypeID(editor, p) == TOVA_EDITOR_TYPEID_ELEMENT ? 1 : 0;
    });
    return count;
}

// The bytes of text the layout holds, one-byte texts (the spaces between
// links) left out: a page whose texts were cut for memory can have all its
// elements and less of its text.
int64_t LaidOutText()
{
    TPageEditor* editor = &const_cast<TPageLayout*>(Layout())->fEditor;
    int64_t bytes = 0;
    EachItem(editor, editor->fContextRoot, [&](tova_pix p) {
        if (TPageEditor_ItemTypeID(editor, p) != TOVA_EDITOR_TYPEID_TEXT) return;
        const int32_t length = TPageEditor_Read(editor, p, &TEditorText::fLength);
        bytes += length > 1 ? length : 0;
    });
    return bytes;
}

void PrintLayoutItems()
{
    TPageEditor* editor = &const_cast<TPageLayout*>(Layout())->fEditor;
    std::map<std::string, std::pair<int64_t, int64_t>> items;  // count and bytes by type name
    auto add = [&](tova_pix p) {
        const TEditorItemType* type = TPageEditor_ItemType(editor, p);
        auto& [count, bytes] = items[type ? type->fName : "(no type)"];
        ++count;
        bytes += TVarBag_HolderSize(&editor->fTree.fBag, p);
    };
    EachItem(editor, editor->fContextRoot, add);
    EachItem(editor, editor->fElementRoot, add);
    for (const auto& [name, use] : items)
        std::printf("  %-20s %8lld items %10lld bytes %5lld each\n", name.c_str(), (long long)use.first,
                    (long long)use.second, (long long)(use.second / use.first));
    std::printf("  the layout's bag: %d bytes in %d items\n", editor->fTree.fBag.fAllocatedBytes,
                editor->fTree.fBag.fItems);
    // The walk above misses the items that hang off a record rather than the
    // tree (a float base's bands, a paragraph's lines); the editor's own
    // counters have every item it made.
    TPageEditor_DumpItemStatistics(editor);
}

// The tank's bytes not free. The runs alone leave out the blocks of small
// records, most of a page's records.
int64_t TankBytes()
{
    int32_t largest = 0;
    return int64_t(kCoreHeapBytes) - tova_std_memory_free_bytes(&largest);
}

// The tank's use with an empty page, which every page is measured against.
int64_t EmptyPageTank()
{
    static const int64_t bytes = [] {
        const std::string url = WritePage("empty", "<html><body></body></html>");
        if (url.empty() || Load(url) < 0) return int64_t(-1);
        BrowserTest_RunUntilIdle();
        if (TrackingUses()) gEmptyUses = SumUses();
        return TankBytes();
    }();
    return bytes;
}

std::map<std::pair<int64_t, int64_t>, double> gMeasured;  // seconds by kind and bytes

void BM_Scaling(benchmark::State& state)
{
    const int64_t kind = state.range(0), bytes = state.range(1);
    state.SetLabel(kKindNames[kind]);
    if (!Started() || EmptyPageTank() < 0) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    int64_t elements = 0, text = 0;
    const std::string page = MakePage(kind, bytes, &elements, &text);
    const std::string url = WritePage(std::string(kKindNames[kind]) + "_" + std::to_string(bytes), page);
    if (url.empty()) {
        state.SkipWithError("the page could not be written");
        return;
    }
    double seconds = -1, next = -1, hit = -1, find = -1;
    int64_t tank = 0, laid_out = 0, text_laid_out = 0;
    bool formatted = false;
    for (auto _ : state) {
        seconds = Load(url);
        state.SetIterationTime(seconds < 0 ? kSecondsPerPage : seconds);
        state.PauseTiming();
        tank = TankBytes() - EmptyPageTank();
        const char* dump = std::getenv("BENCH_SCALING_TANK");
        if (dump && dump[0] == '1') tova_std_memory_debug_dump_statistics();
        if (dump && dump[0] == '2' && Layout()) PrintLayoutItems();
        if (dump && dump[0] == '3') tova_std_memory_debug_dump_map(tova_true);
        if (TrackingUses()) PrintUses();
        if (dump && dump[0] == '4' && Layout()) {
            static char tree[20000];
            TPageEditor_DumpLayout(&const_cast<TPageLayout*>(Layout())->fEditor, nullptr, tree, sizeof tree);
            std::fputs(tree, stdout);
        }
        formatted = Layout() && !(Layout()->fFlags & TOVA_LAYOUT_FORMAT_PENDING);
        if (Layout()) {
            const auto started = std::chrono::steady_clock::now();
            TEditorHit found{};
            TPageEditor_FindHitAt(&const_cast<TPageLayout*>(Layout())->fEditor, 4, 4, tova_true, &found);
            hit = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const auto searched = std::chrono::steady_clock::now();
            (void)TPageEditor_Find(&const_cast<TPageLayout*>(Layout())->fEditor, "zqxj", -1, -1,
                                   TOVA_EDITOR_FIND_FROMSTART);
            find = std::chrono::duration<double>(std::chrono::steady_clock::now() - searched).count();
        }
        laid_out = Layout() ? LaidOutElements() : 0;
        text_laid_out = Layout() ? LaidOutText() : 0;
        // The next page starts from an empty one; its load tears this one down.
        next = Load(WritePage("empty", "<html><body></body></html>"));
        BrowserTest_RunUntilIdle();
        state.ResumeTiming();
    }
    gMeasured[{kind, bytes}] = seconds;
    const auto smaller = gMeasured.find({kind, bytes / 10});
    state.counters["page_ms"] = seconds < 0 ? -1 : 1000 * seconds;
    state.counters["next_ms"] = next < 0 ? -1 : 1000 * next;
    state.counters["hit_ms"] = hit < 0 ? -1 : 1000 * hit;
    state.counters["find_ms"] = find < 0 ? -1 : 1000 * find;
    state.counters["growth"] =
        smaller != gMeasured.end() && smaller->second > 0 && seconds > 0 ? seconds / smaller->second : 0;
    state.counters["tank_kb"] = double(tank) / 1024;
    state.counters["tank_per_byte"] = double(tank) / double(page.size());
    state.counters["limit_kb"] = kCoreHeapBytes / 1024.0;
    state.counters["whole"] = seconds >= 0 && formatted && laid_out >= elements && text_laid_out >= text ? 1 : 0;
    state.counters["elements"] = double(elements);
    state.counters["laid_out"] = double(laid_out);
    state.counters["text"] = double(text);
    state.counters["text_laid_out"] = double(text_laid_out);
}
double gFirstTankFull = -1;

void BM_TankFull(benchmark::State& state)
{
    const int64_t depth = state.range(0);
    if (!Started() || EmptyPageTank() < 0) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    std::string page = "<html><body>";
    for (int64_t i = 0; i < depth; ++i) page += "<font size=7><b><i>";
    const std::string url = WritePage("tankfull_" + std::to_string(depth), page + "nested</body></html>");
    if (url.empty()) {
        state.SkipWithError("the page could not be written");
        return;
    }
    double seconds = -1;
    bool whole = false;
    for (auto _ : state) {
        seconds = Load(url);
        state.SetIterationTime(seconds < 0 ? kSecondsPerPage : seconds);
        state.PauseTiming();
        whole = seconds >= 0 && Layout() && !(Layout()->fFlags & TOVA_LAYOUT_FORMAT_PENDING) && LaidOutText() >= 6;
        (void)Load(WritePage("empty", "<html><body></body></html>"));
        BrowserTest_RunUntilIdle();
        state.ResumeTiming();
    }
    if (gFirstTankFull < 0) gFirstTankFull = seconds;
    state.counters["page_ms"] = seconds < 0 ? -1 : 1000 * seconds;
    state.counters["whole"] = whole ? 1 : 0;
    state.counters["ratio"] = gFirstTankFull > 0 && seconds > 0 ? seconds / gFirstTankFull : 0;
}
BENCHMARK(BM_TankFull)
    ->DenseRange(9000, 10000, 100)
    ->ArgName("depth")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Each kind's pages in growing size: the growth of a page is against the one before it.
BENCHMARK(BM_Scaling)
    ->ArgsProduct({{kText, kTable, kLinks, kImages, kUnsized, kNested, kRules, kFramesets, kArea, kTitles, kMarquees, kDivs,
                    kFloats, kCells},
                   {10000, 100000, 1000000}})
    ->ArgNames({"kind", "bytes"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
