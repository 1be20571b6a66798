// Fuzz target of the HTML parser: any content, as HTML, XHTML or the handset
// XHTML type, with frames flattened or not, parsed in its network document
// whole and again arriving a few bytes at a time.
//
// Input: one option byte, then the content. Bits 0-1 pick the type (HTML,
// XHTML, the handset XHTML type, HTML again), bits 2-4 the browser's frame
// options, bit 5 a content sniffed rather than declared UTF-8 (one that starts
// with a UTF-16 byte-order mark is declared UTF-16 in that order), bits 6-7 the
// piece size of the second run (1, 3, 17 or 256 bytes). Both runs must finish
// with the same tree and leave the tank as it was; a failed check aborts.
#include "fuzz/fuzz_html_common.h"

namespace {

constexpr int32_t kTypes[] = {TOVA_MIMEID_TEXT_HTML, TOVA_MIMEID_XHTML, TOVA_MIMEID_WAP_XHTML, TOVA_MIMEID_TEXT_HTML};

}  // namespace

// A fixed tick: the runs whole and in pieces must see the same time.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzHTML_WholeAndInPieces(data, size, [](HTMLParseHarness&, HTMLParseOptions& run, uint8_t options,
                                                    const std::string& body) {
        run.fType = kTypes[options & 3];
        run.fFrameOptions = (options >> 2) & 7;
        run.fCharSet = (options & 0x20) ? -1 : TOVA_CHARSET_UTF_8;
        // Declared, a UTF-16 page must give the same tree whatever splits its characters.
        if ((options & 0x20) && body.size() >= 2 && uint8_t(body[0]) + uint8_t(body[1]) == 0xFF + 0xFE &&
            (uint8_t(body[0]) == 0xFF || uint8_t(body[0]) == 0xFE))
            run.fCharSet = uint8_t(body[0]) == 0xFF ? TOVA_CHARSET_UTF_16LE : TOVA_CHARSET_UTF_16BE;
        // A sniffed character set may be decided on less of a content that arrives in pieces.
        return run.fCharSet >= 0;
    });
}
