// Fuzz target of the markup a page's script writes into its document: any
// fragment parsed into one element of a fixed page, in the element's place,
// as its content, at either end of it or beside it, as markup or as plain
// text, the way an element's inner or outer markup and the adjacent
// insertions hand it to the network document.
//
// Input: one option byte, then the fragment. Bits 0-2 pick the element (the
// page's div, p, table, tbody, tr, td, select or ul), bits 3-5 the place
// (children, the item, before, first child, last child, after; 6 and 7 count
// as children), bit 6 plain text, bit 7 an XHTML page. Whatever the fragment,
// the range ends, the page is still a tree and, once it is cleared, the tank
// is as it was; a failed check aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_peers.h"
#include "htmlparse_support.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

constexpr int32_t kElements[] = {TOVA_HTML_TAG_DIV,   TOVA_HTML_TAG_P,  TOVA_HTML_TAG_TABLE,  TOVA_HTML_TAG_TBODY,
                                 TOVA_HTML_TAG_TR,    TOVA_HTML_TAG_TD, TOVA_HTML_TAG_SELECT, TOVA_HTML_TAG_UL};
constexpr int32_t kModes[] = {TOVA_NETDOC_RANGE_CHILDREN,    TOVA_NETDOC_RANGE_ITEM,       TOVA_NETDOC_RANGE_BEFORE,
                              TOVA_NETDOC_RANGE_FIRST_CHILD, TOVA_NETDOC_RANGE_LAST_CHILD, TOVA_NETDOC_RANGE_AFTER,
                              TOVA_NETDOC_RANGE_CHILDREN,    TOVA_NETDOC_RANGE_CHILDREN};
constexpr char kPage[] = "<html><body><div>d<p>p</p></div><table><tr><td>c</td></tr></table>"
                         "<form><select><option>o</option></select></form><ul><li>l</li></ul></body></html>";
// A range that yields is stepped on as the document's progress would; a
// fragment of at most 16 KB ends well within these steps.
constexpr int32_t kSteps = 4096;

// The page maker puts the parsed fragment in place through the parser's own placement.
int32_t PlaceFragment(TPageMaker* self, tova_pix item, int32_t mode, tova_pix root, void* owner,
                      const TRequestOrigin*)
{
    auto* doc = static_cast<TNetDoc*>(self->fNetDoc);
    TContentParser* parser = TNetDoc_Parser(doc);
    return parser->fClass->fRangeParsed(parser, item, mode, root, owner, 0);
}

// The first element of the token in document order.
tova_pix Find(TPageOutline* outline, int32_t token)
{
    TTree* tree = &outline->fTree;
    const tova_pix root = TPageOutline_Root(outline);
    for (tova_pix at = root; at;) {
        if (at != root && TPageOutline_HTMLToken(outline, at) == token)
            return at;
        tova_pix next = TTree_FirstChild(tree, at);
        for (tova_pix up = at; !next && up; up = TTree_Parent(tree, up))
            next = TTree_Next(tree, up);
        at = next;
    }
    return tova_pix_nil;
}

}  // namespace

// A fixed tick: every run sees the same time.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t options = 0;
    std::string fragment;
    if (!FuzzOptionByteAndBody(data, size, 16384, gArea, int32_t(sizeof gArea), &options, &fragment))
        return 0;
    const TTankUsage before = FuzzTankUsage();
    {
        HTMLParseHarness page;
        page.MakerClass()->fRangeParsed = PlaceFragment;
        HTMLParseOptions run;
        run.fScriptStep = [](TPageScriptContext*, TPageThread* thread, int32_t*) { thread->fDone = tova_true; };
        run.fType = (options & 0x80) ? TOVA_MIMEID_XHTML : TOVA_MIMEID_TEXT_HTML;
        run.fCharSet = TOVA_CHARSET_UTF_8;
        if (!page.Parse(kPage, run))
            abort();
        TNetDoc* doc = page.Doc();
        const tova_pix element = Find(&doc->fOutline, kElements[options & 7]);
        if (!element)
            abort();
        const uint32_t flags = (options & 0x40) ? uint32_t(TOVA_HTML_RANGE_PLAINTEXT) : 0u;
        (void)TNetDoc_ParseRange(doc, element, fragment.data(), int32_t(fragment.size()), kModes[(options >> 3) & 7],
                                 flags, element, nullptr);
        for (int32_t step = 0; step < kSteps && (doc->fFlag & TOVA_NETDOC_PARTIALPARSE); ++step)
            (void)TNetDoc_Progress(doc, nullptr);
        if (doc->fFlag & TOVA_NETDOC_PARTIALPARSE) {
            fprintf(stderr, "the range did not end in %d steps\n", kSteps);
            abort();
        }
        (void)page.Dump();
        page.Clear();
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
