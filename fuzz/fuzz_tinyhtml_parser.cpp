// Fuzz target of the compact HTML parser: any content parsed as HTML in a
// compact browsing mode, whole and again arriving a few bytes at a time.
//
// Input: one option byte, then the content. Bits 0-1 pick the mode (1, 2, 3,
// and 1 again), bit 2 the pane setting that drops tables, bit 3 the handset
// XHTML type in place of HTML, bits 6-7 the piece size of the second run (1,
// 3, 17 or 256 bytes). Both runs must finish with the same tree and leave the
// tank as it was; a failed check aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_peers.h"
#include "htmlparse_support.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_tinyhtml_parser.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

constexpr int32_t kModes[] = {1, 2, 3, 1};
constexpr size_t kPieces[] = {1, 3, 17, 256};

}  // namespace

// A fixed tick: the runs whole and in pieces must see the same time.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = tova_std_memory_initialize(gArea, sizeof gArea) != 0;
    if (!started || size < 1 || size > 16384)
        return 0;
    const uint8_t options = data[0];
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

    const TTankUsage before = FuzzTankUsage();
    {
        HTMLParseHarness page;
        TinyHTMLParser_Install(page.ParserClass());
        page.Pane()->fBrowsingMode = kModes[options & 3];
        HTMLParseOptions run;
        run.fScriptStep = [](TPageScriptContext*, TPageThread* thread, int32_t*) { thread->fDone = tova_true; };
        run.fType = (options & 8) ? TOVA_MIMEID_WAP_XHTML : TOVA_MIMEID_TEXT_HTML;
        run.fCharSet = TOVA_CHARSET_UTF_8;
        if (options & 4)
            run.fOptionWords[2] = TOVA_PANE_OPT2_TABLES_OFF;
        if (!page.Parse(body, run))
            abort();
        const std::string whole = page.Dump();
        run.fPiece = kPieces[options >> 6];
        if (!page.Parse(body, run))
            abort();
        const std::string pieces = page.Dump();
        if (pieces != whole) {
            fprintf(stderr, "in pieces of %zu:\n%s\nwhole:\n%s\n", run.fPiece, pieces.c_str(), whole.c_str());
            abort();
        }
        page.Clear();
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
