// Fuzz target of the second line's compact-mode HTML parser, with its
// sub-resource scanner loading into a page depot.
//
// Input: one byte of options, then the page. Options: bits 0-1 pick the mode
// (1, 2, 3 and 1 again), bit 2 the pane setting that leaves tables out, bit 3
// switches the window's images off. The page is parsed once whole and once
// arriving a byte at a time. A parse that does not end, two feedings whose
// trees differ (neighbouring texts joined), or memory still held after the
// tree and the depot are torn down aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_outline2.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/netdoc/tova_parser_tinyhtml.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

constexpr int32_t kModes[] = {1, 2, 3, 1};

using fuzz2::Dump;
using fuzz2::Fail;

// What the depot's loads need of a browser: its URL schemes.
struct Host {
    tova2::TBrowser fBrowser;
    tova2::TTree fSchemeTree;
    tova2::TBrowserPaneClass fPaneClass;
    tova2::TPageDepotClass fDepotClass;
    tova2::TXXMLSchema fRegistry;
    tova2::TTinyHTMLParserClass fClass;
};

Host* MakeHost()
{
    using namespace tova2;
    static Host host;
    memset(static_cast<void*>(&host), 0, sizeof host);
    if (!TTree_Init(&host.fSchemeTree) || !URLSchemeInfo_Init(&host.fBrowser.fSchemes, &host.fSchemeTree))
        return nullptr;
    host.fPaneClass.fBrowser = &host.fBrowser;
    host.fPaneClass.fPrepareRequest = [](TBrowserPane*, TContentRequest*) {};
    TPageDepotClass_Initialize(&host.fDepotClass, 128, 0, 0);
    TXXMLSchema_Init(&host.fRegistry);
    TXXMLSchemaEntry tiny;
    TinyHTMLDictionary_Initialize(&tiny);
    if (!TXXMLSchema_AddName(&host.fRegistry, &tiny))
        return nullptr;
    TinyHTMLParser_Initialize(&host.fClass);
    return &host;
}

std::string Parse(Host* host, uint8_t options, const char* text, int32_t length, bool bytewise)
{
    using namespace tova2;
    TPageOutline outline{};
    if (!TPageOutline_Setup(&outline, nullptr))
        return "<no memory>";
    THTMLPane html_pane{};
    html_pane.fShowFrames = html_pane.fShowTables = html_pane.fShowIFrames = html_pane.fShowEmbeds = tova_true;
    static TBrowserPane pane;
    memset(static_cast<void*>(&pane), 0, sizeof pane);
    pane.fClass = &host->fPaneClass;
    pane.fBrowsingMode = kModes[options & 3];
    pane.fSettings.fFlagA = (options & 4) ? TOVA_SETTINGS_NO_TABLES : 0u;
    pane.fSettings.fFlagB = (options & 8) ? TOVA_SETTINGS_NO_IMAGES : 0u;
    pane.fSettings.fImageLoadBound = -1;
    TPageDepot_Bind(&pane.fPageDepot, &host->fDepotClass, &pane);
    if (!TPageDepot_Setup(&pane.fPageDepot, tova_false)) {
        TPageOutline_Teardown(&outline);
        return "<no memory>";
    }
    TNetworkDocument doc{};
    doc.fOutline = &outline;
    doc.fPane = &html_pane;
    doc.fDepot = &pane.fPageDepot;
    doc.fCharSet = tova2::TOVA_CHARSET_ISO_8859_1;
    doc.fForcedCharSet = -1;
    doc.fSchemas = &host->fRegistry;
    const TFixedString url = FixedString_NewCS("http://h.example/d/p.html");
    TContent* content = url ? TBrowserContent_NewForURL(nullptr, url, 0, 0) : nullptr;
    std::string tree = "<failed>";
    if (content && length > 0 && !TContent_WriteText(content, text, length))
        tree = "<no memory>";
    else if (content) {
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, tova_true);
        TTinyHTMLParser parser{};
        if (TTinyHTMLParser_Begin(&parser.fBase, &host->fClass.fBase, &doc, content, tova_false)) {
            fuzz2::Feed(&outline, text, length, bytewise, [&](const char* data, int32_t* io_length, tova_bool end) {
                return TTinyHTMLParser_Continue(&parser, data, io_length, end);
            });
            tree = Dump(&outline, outline.fTree.fRootPix);
            TTinyHTMLParser_Reset(&parser.fBase);
        }
    }
    if (content)
        TContent_Release(content);
    if (url)
        TFixedString_Delete(url);
    TBrowserPane_ClearTitle(&html_pane);
    for (TString s : {doc.fBaseURL, doc.fBaseTarget})
        if (s)
            tova_std_vhandle_free(s);
    TPageDepot_Tidy(&pane.fPageDepot, tova_false);
    TPageOutline_Teardown(&outline);
    return tree;
}

int32_t UsedBlocks()
{
    const tova2::TMemoryState& s = tova2::tova_memory_state();
    return s.fBlocks - s.fRemainingBlocks;
}

}  // namespace

// The rest are in fuzz_peers.cpp; a stopped clock gives no step a time limit.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    static Host* host = started ? MakeHost() : nullptr;
    if (!host || size < 1 || size > 4096)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    const int32_t before = UsedBlocks();
    const std::string whole = Parse(host, data[0], text, length, false);
    const std::string bytewise = Parse(host, data[0], text, length, true);
    if (UsedBlocks() != before)
        Fail("memory still held", UsedBlocks() - before);
    if (whole != bytewise) {
        fprintf(stderr, "whole:    %s\nbytewise: %s\n", whole.c_str(), bytewise.c_str());
        Fail("the feedings differ", length);
    }
    return 0;
}
