// Fuzz target of the second line's viewer-content parser over plain-text
// items, whose links the plain-text parser finds with the parallel tokenizer.
//
// Input: one byte of options, then the items' texts separated by 0xFF bytes
// (at most eight). Options: bit i (0-5) gives item i the system flag, bit 6
// the title flag to the second item, bit 7 makes the third item of a type no
// parser takes. The content is parsed to its end; a parse that does not end,
// a tree without html, head and body, or memory still held after the tree is
// torn down aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/netdoc/tova_parser_plastictext.h"
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"
#include "tova/libwww/netdoc/tova_viewercontent_standin.h"

namespace {

// Set up once per process and shared by every input, so blocks one run fails to give back show up
// in that run's count.
alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, int32_t a)
{
    fprintf(stderr, "%s (%d)\n", what, a);
    abort();
}

// The parser classes are initialised with the address of the registry beside them, so the set
// stays together in one object that is not moved.
struct Classes {
    tova2::TXXMLSchema fRegistry;
    tova2::TPlasticTextParserClass fText;
    tova2::TWebAddressRecogniser fWeb;
    tova2::TPhoneNumberRecogniser fPhone;
    tova2::TMailAddressRecogniser fMail;
    tova2::TViewerContentParserClass fViewer;
};

// Runs once, and the order matters: the text parser has to be complete before it is registered
// with the viewer parser. A null return makes the target pass over every input.
Classes* MakeClasses()
{
    using namespace tova2;
    static Classes c;
    TXXMLSchema_Init(&c.fRegistry);
    if (!PlasticTextParser_Initialize(&c.fText, cTova_LangHTML, &c.fRegistry))
        return nullptr;
    WebAddressRecogniser_Initialize(&c.fWeb);
    PhoneNumberRecogniser_Initialize(&c.fPhone);
    MailAddressRecogniser_Initialize(&c.fMail);
    if (!TPlainTextTokenizer_SetRecogniser(&c.fText.fTokenizer, 1, &c.fWeb.fBase, 50) ||
        !TPlainTextTokenizer_SetRecogniser(&c.fText.fTokenizer, 2, &c.fPhone.fBase, 50) ||
        !TPlainTextTokenizer_SetRecogniser(&c.fText.fTokenizer, 3, &c.fMail.fBase, 50))
        return nullptr;
    ViewerContentParser_Initialize(&c.fViewer, cTova_LangHTML, &c.fRegistry);
    // Type 7 is the one type registered here. Run gives it to ordinary items and uses 3 for the
    // item that is to find no parser.
    if (!ViewerContentParser_Register(&c.fViewer, 7, &c.fText.fBase, int32_t(sizeof(TPlasticTextParser)), nullptr))
        return nullptr;
    return &c;
}

// Passing nil through as null lets Check test a missing element and a wrong one in the same
// condition.
tova2::TElementInfo const* InfoOf(tova2::TViewerContentParser* parser, tova_pix item)
{
    return item ? tova2::TViewerContentParser_GetElementInfo(parser, item) : nullptr;
}

// Goes by position: html is the root's first child, head is html's first child, body is head's
// next sibling. Anything else in between fails.
void Check(tova2::TViewerContentParser* parser, tova2::TPageOutline* outline)
{
    using namespace tova2;
    TTree* tree = &outline->fTree;
    const tova_pix html = TTree_FirstChild(tree, tree->fRootPix);
    const TElementInfo* info = InfoOf(parser, html);
    if (!info || info->fToken.fID != TOVA_TOKEN_HTEL_html)
        Fail("no html first", 0);
    const tova_pix head = TTree_FirstChild(tree, html);
    const tova_pix body = head ? TTree_Next(tree, head) : tova_pix_nil;
    if (!InfoOf(parser, head) || InfoOf(parser, head)->fToken.fID != TOVA_TOKEN_HTEL_head ||
        !InfoOf(parser, body) || InfoOf(parser, body)->fToken.fID != TOVA_TOKEN_HTEL_body)
        Fail("no head and body", 0);
}

// Taken as a difference, so the figure stays the same if the total and the remaining blocks grow
// together.
int32_t UsedBlocks()
{
    const tova2::TMemoryState& s = tova2::tova_memory_state();
    return s.fBlocks - s.fRemainingBlocks;
}

void Run(Classes* classes, uint8_t options, const char* text, int32_t length)
{
    using namespace tova2;
    const TFixedString url = FixedString_NewCS("http://a.example/v");
    TContent* content = url ? TBrowserContent_NewForURL(nullptr, url, 10, 0) : nullptr;
    TViewerContent viewer{};
    // Because start may equal length, an empty text still gives one empty item, and so does a
    // trailing separator. With "ab", 0xFF, "c" (length 4) the items span 0-2 and 3-4, then start
    // is 5 and the loop ends.
    for (int32_t start = 0; content && start <= length && viewer.fCount < TOVA_VIEWERCONTENT_STANDIN_ITEMS;) {
        int32_t end = start;
        while (end < length && uint8_t(text[end]) != 0xFF)
            ++end;
        TContent* item = TBrowserContent_NewForURL(nullptr, url, 10, 0);
        if (!item)
            break;
        // The item is not in the viewer's list yet, so the release at the end would miss it. Items
        // stored earlier are still parsed.
        if (end > start && !TContent_WriteText(item, text + start, end - start)) {
            TContent_Release(item);
            break;
        }
        TContentSpec_ChangeFlag(item->fSpec, TOVA_SPEC_DONE, tova_true);
        const int32_t i = viewer.fCount;
        // Items 6 and 7 get no system flag, since those two bits have other meanings. Options 0x42
        // give item 1 both the system and the title flag.
        uint32_t flags = (options >> i) & 1 && i < 6 ? TOVA_VIEWERITEM_SYSTEM : 0u;
        if (i == 1 && (options & 0x40))
            flags |= TOVA_VIEWERITEM_TITLE;
        const int32_t type = i == 2 && (options & 0x80) ? 3 : 7;
        viewer.fItems[viewer.fCount++] = TViewerContentItem{item, type, -1, flags};
        start = end + 1;
    }
    if (content) {
        // The content now refers to a local of this function, so it has to be detached before that
        // local goes away.
        TViewerContent_Attach(content, &viewer);
        TPageOutline outline{};
        if (TPageOutline_Setup(&outline, nullptr)) {
            TViewerContentParser parser{};
            parser.fBase.fClass = &classes->fViewer.fBase;
            parser.fBase.fContent = content;
            parser.fBase.fOutline = &outline;
            TCharSetContext_Initialize(nullptr, &parser.fBase.fCharSetState);
            TCharSetContext_SetCharSet(&parser.fBase.fCharSetState, tova2::TOVA_CHARSET_US_ASCII);
            parser.fBase.fGuesser.fExplicitCharset = parser.fBase.fGuesser.fExplicitLangSet = -1;
            outline.fCharSet = outline.fDeclaredCharSet = -1;
            if (classes->fViewer.fBase.fInitialize(&parser.fBase, content, nullptr, &outline)) {
                int32_t r = 0;
                // The bound grows with the text: 64 steps for an empty one, 32824 for the longest
                // accepted, 4095 bytes. Any nonzero result ends the loop.
                for (int32_t step = 0; step < 8 * length + 64 && r == 0; ++step)
                    r = TContentParser_Step(&parser.fBase);
                if (r == 0)
                    Fail("the parse did not end", length);
                // A parse flagged as failed may leave an incomplete tree, so its shape is checked
                // only if the last step returned 3.
                if (!(parser.fFlags & TOVA_VIEWERPARSER_F_FAILED) || r == 3)
                    Check(&parser, &outline);
                // Comes after Check, which still asks the parser for element information, and
                // before the outline is torn down.
                classes->fViewer.fBase.fEnd(&parser.fBase);
            }
            TPageOutline_Teardown(&outline);
        }
        TViewerContent_Attach(content, nullptr);
        TContent_Release(content);
    }
    // The list still owns its items after the content is gone; fCount covers just those that were
    // stored.
    for (int32_t i = 0; i < viewer.fCount; ++i)
        TContent_Release(viewer.fItems[i].fContent);
    if (url)
        TFixedString_Delete(url);
}

}  // namespace

// The rest are in fuzz_peers.cpp; a stopped clock gives no step a time limit.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    // Built before the first count is taken, so blocks the classes keep for good are not reported
    // as held.
    static Classes* classes = started ? MakeClasses() : nullptr;
    if (!classes || size < 1 || size > 4096)
        return 0;
    const int32_t before = UsedBlocks();
    Run(classes, data[0], reinterpret_cast<const char*>(data + 1), int32_t(size - 1));
    // Any difference aborts, including fewer blocks in use than before.
    if (UsedBlocks() != before)
        Fail("memory still held", UsedBlocks() - before);
    return 0;
}
