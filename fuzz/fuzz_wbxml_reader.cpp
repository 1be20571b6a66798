// Fuzz target of the binary XML reader over the WBXML tokenizer: one
// document read whole and again arriving in pieces, each piece in a new
// block of exactly the bytes so far, with the test kit's codes as resolver.
//
// Input: one option byte, then the document. Bit 0 ignore-grammer-error,
// bits 1-3 the piece size (1, 2, 3, 5, 8, 13, 64, 257). Both reads must give
// the same tree, the same end and the same error, a document that has ended
// must end, and the tank must be left as it was; a failed check aborts.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_peers.h"
#include "wbxml_support.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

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
    WBXMLReadOptions options;
    options.fRecover = bits & 1;
    const TTankUsage before = FuzzTankUsage();
    {
        const WBXMLRead whole = WBXMLReadBytes(document, WBXMLTestCodes(), options);
        options.fPiece = kPieces[(bits >> 1) & 7];
        const WBXMLRead pieces = WBXMLReadBytes(document, WBXMLTestCodes(), options);
        if (whole.fResult == TOVA_XMLREADER_MORE || whole.fResult == TOVA_XMLREADER_ERROR)
            abort();  // a document that has ended ends, well formed or not
        if (whole.fTree != pieces.fTree || whole.fResult != pieces.fResult || whole.fError != pieces.fError ||
            whole.fPIs != pieces.fPIs) {
            fprintf(stderr, "whole (%d, %s):\n%s\nin pieces (%d, %s):\n%s\n", whole.fResult, whole.fError.c_str(),
                    whole.fTree.c_str(), pieces.fResult, pieces.fError.c_str(), pieces.fTree.c_str());
            abort();
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
