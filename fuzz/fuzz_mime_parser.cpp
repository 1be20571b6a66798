// Fuzz target of the MIME parsers and generator: a message parsed whole and
// in chunks must give one tree; what parses is written by the operator
// generator, and that text is read and written once more.
//
// Input: one byte of options, then the message. Options: bit 0 the operator
// grammar, bit 1 source mode, bits 2-7 the seed of the chunk sizes. Any
// difference, stuck parser, failed check, leak or sanitizer report aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_mime_common.h"
#include "fuzz/fuzz_peers.h"
#include "package/brek/libbrek/tova_mime_fgen.h"
#include "package/brek/libbrek/tova_mime_fparser.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

// Reported by design: a parser refusing events after it failed, a maker out
// of room, a multipart without its boundary.
bool Expected(const char* expression) { return expression && std::string(expression) == "tova_false"; }

// The message parsed from `bytes` and written by the operator generator, or
// false when it does not parse or cannot be written.
bool ParseAndWrite(MIMEData* tree, const std::string& bytes, bool operator_grammar, std::string* out_text)
{
    const uint32_t flags = TOVA_MIMEParser_FLAG_COPY;
    TMIMEParser parser = operator_grammar ? TBREKMIMEParser_New(tree, flags) : TNmlMIMEParser_New(tree, flags);
    if (!parser) return false;
    TNmlMIMEParser_PushData(parser, bytes.data(), int32_t(bytes.size()), tova_true);
    int32_t r = TOVA_E_WOULDBLOCK;
    for (int i = 0; i < 200000 && r == TOVA_E_WOULDBLOCK; ++i) r = TNmlMIMEParser_Step(parser, nullptr);
    TMIMEData message = r == 0 ? TMIMEParser_DetachMIMEData(parser) : tova_handle_nil;
    TMIMEParser_Delete(parser);
    if (!message) return false;
    TMIMEGenerator generator = TBREKGenerator_New();
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    bool written = false;
    if (generator && TBREKGenerator_SetData(generator, message) &&
        TBREKGenerator_MakeText(generator, &block, &length) == 0) {
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(block));
        out_text->assign(text, size_t(length));
        tova_std_vhandle_unlock(block);
        tova_std_vhandle_free(block);
        written = true;
    }
    if (generator) TBREKGenerator_Delete(generator);
    TMIMEData_Delete(message);
    return written;
}

// What a message is written as is read and written again. The texts are not
// compared: a header value joined from continuation lines, each split at its
// own semicolons and quotes, keeps quotes and semicolons that the one header
// line it becomes splits anew; the corpus test holds the round trip of
// well-formed messages. Here every run must end, keep the tank whole and
// trip no check.
void WriteBack(MIMEData* tree, const std::string& bytes, bool operator_grammar)
{
    std::string first, second;
    if (!ParseAndWrite(tree, bytes, operator_grammar, &first)) return;
    ParseAndWrite(tree, first, operator_grammar, &second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string body;
    if (!FuzzOptionByteAndBody(data, size, 16384, gArea, int32_t(sizeof gArea), &bits, &body)) return 0;
    FuzzSetAssertFilter(Expected);
    const TTankUsage before = FuzzTankUsage();
    {
        MIMEData tree{};
        if (MIMEData_Initialize(&tree)) {
            const bool op = bits & 1;
            const bool source = bits & 2;
            const uint8_t seed[4] = {uint8_t(bits >> 2), uint8_t(bits * 7), uint8_t(bits ^ 0x5A), 1};
            const std::string whole = FuzzMimeParse(&tree, body, source, op, nullptr, 0);
            const std::string chunked = FuzzMimeParse(&tree, body, source, op, seed, 4);
            const uint8_t one[1] = {0};
            const std::string bytewise = FuzzMimeParse(&tree, body, source, op, one, 1);
            if (whole != chunked || whole != bytewise) {
                fprintf(stderr, "whole:\n%s\nchunked:\n%s\nbytewise:\n%s\n", whole.c_str(), chunked.c_str(),
                        bytewise.c_str());
                abort();
            }
            WriteBack(&tree, body, op);
            MIMEData_Finalize(&tree);
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
