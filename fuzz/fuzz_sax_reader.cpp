// Fuzz target of the SAX XML reader: one document read whole and again
// arriving in pieces, each piece in a new block of exactly the bytes so far.
//
// Input: one option byte, then the document. Bit 0 ignore-grammer-error, bit
// 1 permit-invalid-reference, bits 2-3 the document's character set (UTF-8,
// Shift_JIS, EUC-JP, ISO-8859-1), bits 4-6 the piece size (1, 2, 3, 5, 8, 13,
// 64, 257). Both reads must give the same events, the same end and the same
// error at the same place, and leave the tank as it was; a failed check aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_peers.h"
#include "sax_trace.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

constexpr int32_t kCharSets[] = {TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP,
                                 TOVA_CHARSET_ISO_8859_1};
constexpr int32_t kPieces[] = {1, 2, 3, 5, 8, 13, 64, 257};

}  // namespace

// A fixed tick: a time slice must not end at different places in the two reads.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string document;
    if (!FuzzOptionByteAndBody(data, size, 65535, gArea, int32_t(sizeof gArea), &bits, &document))
        return 0;
    SaxOptions options;
    options.fIgnoreGrammerError = bits & 1;
    options.fPermitInvalidReference = (bits >> 1) & 1;
    options.fCharSet = kCharSets[(bits >> 2) & 3];
    options.fFreshBuffers = true;
    const TTankUsage before = FuzzTankUsage();
    {
        const SaxTrace whole = SaxParse(document, 0, options);
        const SaxTrace pieces = SaxParse(document, kPieces[(bits >> 4) & 7], options);
        if (whole.fResult == TOVA_XMLREADER_MORE || whole.fResult == TOVA_XMLREADER_ERROR)
            abort();  // a document that has ended ends, well formed or not
        if (whole.fEvents != pieces.fEvents || whole.fResult != pieces.fResult || whole.fError != pieces.fError ||
            whole.fLine != pieces.fLine || whole.fColumn != pieces.fColumn) {
            fprintf(stderr, "whole (%d, %s at %d:%d):\n%s\nin pieces (%d, %s at %d:%d):\n%s\n", whole.fResult,
                    whole.fError.c_str(), whole.fLine, whole.fColumn, whole.fEvents.c_str(), pieces.fResult,
                    pieces.fError.c_str(), pieces.fLine, pieces.fColumn, pieces.fEvents.c_str());
            abort();
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
