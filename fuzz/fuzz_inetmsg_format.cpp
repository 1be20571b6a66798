// Fuzz target of the internet-message formatter: a message cut into tokens by
// the tokenizer and written back through the writer, twice.
//
// Input: one byte of options, then the message. Options: bits 0-3 the mode
// flags of tokenizer and formatter, bit 4 no checks, bits 5-7 the small
// threshold of the second writing (1 to 8 bytes). The first writing uses the
// writer's own buffer and an output that takes everything; the second a tiny
// threshold and an output that takes one to three bytes a call and would block
// on every third call. Both must end alike and, when they finish, give the same
// text. Any difference, failed check, leak or sanitizer report aborts.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/reader/tova_inetmsg.h"
#include "tova/libtova/reader/tova_inetmsg_format.h"
#include "tova/libtova/reader/tova_writer.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

[[noreturn]] void Fail(const char* why)
{
    fprintf(stderr, "%s\n", why);
    abort();
}

struct Collector {
    TReaderHandler fBase;
    std::vector<TInetMsgToken> fTokens;
};

int32_t Keep(TReaderHandler*, TReaderToken* token, void* user)
{
    static_cast<Collector*>(user)->fTokens.push_back(*reinterpret_cast<const TInetMsgToken*>(token));
    return 0;
}

struct Generator {
    TWriterGenerator fBase;
    const std::vector<TInetMsgToken>* fTokens;
    size_t fNext;
};

int32_t Generate(TWriterGenerator* g)
{
    auto* self = static_cast<Generator*>(g->fUserData);
    if (self->fNext >= self->fTokens->size())
        Fail("generator asked past its last item");
    ++self->fNext;
    return self->fNext == self->fTokens->size() ? TOVA_E_EOF : TOVA_E_OK;
}

void* Lock(TWriterGenerator* g, tova_bool lock)
{
    auto* self = static_cast<Generator*>(g->fUserData);
    return lock ? const_cast<TInetMsgToken*>(&(*self->fTokens)[self->fNext - 1]) : nullptr;
}

struct Output {
    TWriterOutput fBase;
    std::string fText;
    int32_t fCalls;
    bool fSlow;
};

int32_t Write(void* user, const void* bytes, int32_t length, int32_t* out_written)
{
    auto* self = static_cast<Output*>(user);
    *out_written = 0;
    ++self->fCalls;
    if (length < 0)
        Fail("negative write");
    if (self->fSlow && self->fCalls % 3 == 0)
        return TOVA_E_WOULDBLOCK;
    const int32_t n = self->fSlow ? (length < 1 + self->fCalls % 3 ? length : 1 + self->fCalls % 3) : length;
    self->fText.append(static_cast<const char*>(bytes), size_t(n));
    *out_written = n;
    return TOVA_E_OK;
}

int32_t WriteTokens(const std::vector<TInetMsgToken>& tokens, const TInetMsgFormatterClass* cls, int32_t threshold,
                    bool slow, std::string* out)
{
    Generator generator{{}, &tokens, 0};
    TWriterGenerator_Init(&generator.fBase, &generator, Generate, Lock);
    TInetMsgFormatter formatter;
    if (!InetMsgFormatter_Init(&formatter, cls))
        Fail("formatter refused its class");
    Output output{{}, {}, 0, slow};
    TWriterOutput_Init(&output.fBase, &output, Write);
    TWriter writer;
    if (!TWriter_Init(&writer, &generator.fBase, &formatter.fBase))
        Fail("no writer");
    if (threshold > 0)
        writer.fBuffer.fThreshold = threshold;
    int32_t result = TOVA_E_WOULDBLOCK;
    for (int32_t runs = 0; result == TOVA_E_WOULDBLOCK; ++runs) {
        if (runs > 1000000)
            Fail("writer makes no progress");
        result = TWriter_Run(&writer, &output.fBase, -1);
    }
    if (result != TOVA_E_EOF && result != TOVA_E_GENERIC)
        Fail("unexpected run result");
    TWriter_Tidy(&writer);
    TWriterFormatter_Tidy(&formatter.fBase);
    *out = output.fText;
    return result;
}

}  // namespace

// ---- Peers -----------------------------------------------------------------------------
// The rest are in fuzz_peers.cpp.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool started = FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea));
    if (!started || size < 1 || size > 8192)
        return 0;
    const uint8_t options = data[0];
    const char* message = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);

    const TTankUsage before = FuzzTankUsage();
    {
        TInetMsgTokenizerClass cls;
        InetMsgTokenizer_Initialize(&cls);
        cls.fFlags = options & 0x0F;
        TInetMsgTokenizer tokenizer{};
        if (!TTokenizer_Init(&tokenizer.fBase, &cls.fBase))
            Fail("no tokenizer");
        TReaderHandlerClass handler_class;
        TReaderHandlerClass_Init(&handler_class, Keep);
        Collector collector;
        TReaderHandler_Init(&collector.fBase, &handler_class);
        TReader reader;
        TReader_Init(&reader, &tokenizer.fBase, &collector.fBase, &collector);
        TReaderInput input;
        TReaderInput_Initialize(&input, message, length, -1, tova_true);
        int32_t r = TOVA_READER_CONTINUE;
        while (r == TOVA_READER_CONTINUE)
            r = TReader_Parse(&reader, &input, -1);
        if (r != TOVA_READER_DONE && r != TOVA_READER_NOMEM)
            Fail("tokenizer did not finish");
        TTokenizer_Tidy(&tokenizer.fBase);

        if (!collector.fTokens.empty()) {
            TInetMsgFormatterClass format_class;
            InetMsgFormatterClass_Initialize(&format_class);
            format_class.fModeFlags = options & 0x0F;
            format_class.fCheckFlags = (options & 0x10) ? TOVA_INETMSGFMT_F_NO_CHECK : 0;
            std::string whole;
            std::string pieces;
            const int32_t a = WriteTokens(collector.fTokens, &format_class, 0, false, &whole);
            const int32_t b = WriteTokens(collector.fTokens, &format_class, 1 + (options >> 5), true, &pieces);
            if (a != b)
                Fail("the two writings end differently");
            if (a == TOVA_E_EOF && whole != pieces)
                Fail("the two writings differ");
            if ((options & 0x10) && a != TOVA_E_EOF)
                Fail("unchecked tokens were refused");
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
