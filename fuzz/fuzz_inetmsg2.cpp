// Fuzz target of the second line's internet-message tokenizer and of its
// address and parameter scanners.
//
// Input: one byte of options, then the message. Options: bit 0 strict line
// breaks, bit 1 the header skipped with the boundary "b" pushed, bits 2-4 the
// size of the pieces the message arrives in (1 to 8 times 7 bytes). Each
// field's boundary parameter is pushed, as the owner does; every field value
// is also read as an address list and the message as parameters. Every token
// must lie in the message; a crash, a hang, a reader error or memory still
// held afterwards aborts.
#include <cstdio>
#include <cstdlib>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/reader/tova_tokenizer_inetmsg.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

struct FuzzSink {
    tova2::TTokenSink fBase;
    tova2::TInetMsgTokenizer* fTokenizer;
    const char* fData;
    int32_t fSize;
};

void CheckInside(const FuzzSink* sink, const tova2::tova_slice& s)
{
    if (s.len == 0)
        return;
    if (s.len < 0 || s.s < sink->fData || s.s + s.len > sink->fData + sink->fSize)
        abort();
}

int32_t TakeToken(tova2::TTokenSink* base, tova2::TReaderToken* t, void*)
{
    using namespace tova2;
    auto* sink = reinterpret_cast<FuzzSink*>(base);
    auto* token = reinterpret_cast<TInetMsgToken*>(t);
    CheckInside(sink, t->fWhole);
    CheckInside(sink, token->fName);
    CheckInside(sink, token->fValue);
    if (t->fID == TOVA_MIMEMSGTKN_TYPE_FIELD || t->fID == TOVA_MIMEMSGTKN_TYPE_LAST_FIELD) {
        tova_slice ss[3] = {token->fValue, {nullptr, 0}, {nullptr, 0}};
        (void)TInetMsgTokenizer_ScanAddressList(ss, tova_true, 0);
        ss[0] = token->fValue;
        while (TInetMsgTokenizer_ScanParameter(ss, tova_true, 0) == TOVA_INETMSG_FOUND) {
            if (ss[2].len == 8 && tova_mem_compare(ss[2].s, "boundary", 8) == 0 && ss[1].len > 0 &&
                sink->fTokenizer->fStack.fDepth < 40)
                (void)TInetMsgTokenizer_PushBoundary(sink->fTokenizer, ss[1].s, ss[1].len);
        }
    }
    return TOVA_SINK_TAKEN;
}

const tova2::TTokenSinkProcs cProcs = {TakeToken};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 8192)
        return 0;
    const uint8_t options = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    const int32_t piece = 7 * (((options >> 2) & 7) + 1);
    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    {
        TInetMsgTokenizerClass cls;
        InetMsgTokenizer_Initialize(&cls);
        cls.fFlags = (options & 1) ? TOVA_INETMSG_F_STRICT : 0;
        TInetMsgTokenizer tokenizer{};
        if (TTokenizer_Initialize(&tokenizer.fBase, &cls.fBase)) {
            if (options & 2) {
                (void)TInetMsgTokenizer_PushBoundary(&tokenizer, "b", 1);
                TInetMsgTokenizer_SkipHeader(&tokenizer);
            }
            FuzzSink sink{{&cProcs}, &tokenizer, text, length};
            TReader reader;
            TReader_Initialize(&reader, &tokenizer.fBase, &sink.fBase, nullptr);
            TReaderInput input;
            TReaderInput_Setup(&input, text, 0, 0, tova_false);
            int32_t result = TOVA_READER_CONSUMED;
            for (int32_t have = 0; result == TOVA_READER_CONSUMED;) {
                const int32_t before = input.fPosition;
                const tova_bool grew = have < length || !input.fEOF;
                if (grew) {
                    have = have + piece < length ? have + piece : length;
                    TReaderInput_Extend(&input, text, have, have == length ? tova_true : tova_false);
                }
                result = TReader_ReadInput(&reader, &input, -1);
                // With every byte there, each call must move on.
                if (result == TOVA_READER_CONSUMED && !grew && input.fPosition == before)
                    abort();
            }
            if (result != TOVA_READER_END)
                abort();
            TTokenizer_CallTidy(&tokenizer.fBase);
        }
        tova_slice ss[3] = {{text, length}, {nullptr, 0}, {nullptr, 0}};
        while (ss[0].len > 0 && TInetMsgTokenizer_ScanParameter(ss, tova_true, options & 3) == TOVA_INETMSG_FOUND) {
        }
        ss[0] = tova_slice{text, length};
        (void)TInetMsgTokenizer_ScanAddressList(ss, (options & 0x20) ? tova_true : tova_false,
                                                TOVA_INETMSG_F_NEED_AT | TOVA_INETMSG_F_NO_CFWS);
    }
    if (tova_memory_state().fRemainingBlocks != free_before) {
        fprintf(stderr, "memory leaked (%d, %d)\n", free_before, tova_memory_state().fRemainingBlocks);
        abort();
    }
    return 0;
}

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }
