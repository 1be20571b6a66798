// Fuzz target of the compact HTML parser: any content parsed as HTML in a
// compact browsing mode, whole and again arriving a few bytes at a time.
//
// Input: one option byte, then the content. Bits 0-1 pick the mode (1, 2, 3,
// and 1 again), bit 2 the pane setting that drops tables, bit 3 the handset
// XHTML type in place of HTML, bits 6-7 the piece size of the second run (1,
// 3, 17 or 256 bytes). Both runs must finish with the same tree and leave the
// tank as it was; a failed check aborts.
#include "fuzz/fuzz_html_common.h"
#include "tova/libwww/netdoc/tova_tinyhtml_parser.h"

namespace {

constexpr int32_t kModes[] = {1, 2, 3, 1};

}  // namespace

// A fixed tick: the runs whole and in pieces must see the same time.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzHTML_WholeAndInPieces(data, size, [](HTMLParseHarness& page, HTMLParseOptions& run, uint8_t options,
                                                    const std::string&) {
        TinyHTMLParser_Install(page.ParserClass());
        page.Pane()->fBrowsingMode = kModes[options & 3];
        run.fType = (options & 8) ? TOVA_MIMEID_WAP_XHTML : TOVA_MIMEID_TEXT_HTML;
        run.fCharSet = TOVA_CHARSET_UTF_8;
        if (options & 4)
            run.fOptionWords[2] = TOVA_PANE_OPT2_TABLES_OFF;
        return true;
    });
}
