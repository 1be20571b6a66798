// Fuzz target of the second line's HTML parser.
//
// Input: one byte of options, then the page. Options: bit 0 turns frame sets
// into tables, bit 1 of inline frames, bit 2 several frames a row, bit 3
// hides tables, bit 4 hides frame sets, bit 5 XHTML rules, bit 6 namespaces. The page is
// parsed once whole and once arriving a byte at a time. A parse that does
// not end, two feedings whose trees differ (neighbouring texts joined: the
// recogniser may cut malformed markup where the bytes ended), or memory
// still held after the tree is torn down aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_outline2.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

using fuzz2::Dump;
using fuzz2::Fail;

std::string Parse(uint8_t options, const char* text, int32_t length, bool bytewise)
{
    using namespace tova2;
    TPageOutline outline{};
    if (!TPageOutline_Setup(&outline, nullptr))
        return "<no memory>";
    THTMLPane pane{};
    pane.fShowFrames = (options & 16) ? tova_false : tova_true;
    pane.fShowTables = (options & 8) ? tova_false : tova_true;
    pane.fShowIFrames = pane.fShowEmbeds = tova_true;
    pane.fFramePrefs = options & 7;
    TPageDepot depot{};
    TNetworkDocument doc{};
    doc.fOutline = &outline;
    doc.fPane = &pane;
    doc.fDepot = &depot;
    doc.fCharSet = TOVA_CHARSET_ISO_8859_1;
    doc.fForcedCharSet = -1;
    static TXXMLSchema registry;
    static const bool registered = [] {
        TXXMLSchema_Init(&registry);
        TXXMLSchemaEntry xhtml;
        TXXMLSchema_InitXHTMLEntry(&xhtml);
        return TXXMLSchema_AddName(&registry, &xhtml) != 0;
    }();
    doc.fSchemas = registered ? &registry : nullptr;
    static TTextHTMLParserClass cls;
    TextHTMLParser_SetupClass(&cls);
    cls.fClassFlags = ((options & 32) ? TOVA_HTML_CLASS_XHTML : 0u) | ((options & 64) ? TOVA_HTML_CLASS_NAMESPACES : 0u);
    TContent* content = TContent_New();
    const bool written = content && (length <= 0 || TContent_WriteText(content, text, length));
    std::string tree = written ? "<failed>" : "<no memory>";
    if (written) {
        if (options & 32)
            TContent_StoreContentType(content, TOVA_MIME_XHTML, tova_true);
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, tova_true);
        TTextHTMLParser parser{};
        if (TTextHTMLParser_Begin(&parser, &cls, &doc, content, tova_false)) {
            fuzz2::Feed(&outline, text, length, bytewise, [&](const char* data, int32_t* io_length, tova_bool end) {
                return TTextHTMLParser_Continue(&parser, data, io_length, end);
            });
            tree = Dump(&outline, outline.fTree.fRootPix);
            TTextHTMLParser_Reset(&parser);
        }
    }
    if (content)
        TContent_Release(content);
    TBrowserPane_ClearTitle(&pane);
    for (TString s : {doc.fBaseURL, doc.fBaseTarget})
        if (s)
            tova_std_vhandle_free(s);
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
    if (!started || size < 1 || size > 4096)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    const int32_t before = UsedBlocks();
    const std::string whole = Parse(data[0], text, length, false);
    const std::string bytewise = Parse(data[0], text, length, true);
    if (UsedBlocks() != before)
        Fail("memory still held", UsedBlocks() - before);
    if (whole != bytewise) {
        fprintf(stderr, "whole:    %s\nbytewise: %s\n", whole.c_str(), bytewise.c_str());
        Fail("the feedings differ", length);
    }
    return 0;
}
