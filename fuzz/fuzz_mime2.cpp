// Fuzz target of the second line's MIME parser and generator: whatever a
// mail server or a page sends as a MIME message.
//
// Input: one byte of options, then the message. Options: bit 0 reference
// mode (else the parser's own buffer), bit 1 bodies decoded, bits 2-7 the
// bytes given per call (0: the whole message at once). The tree that comes
// out is written back by the generator into a small stream that is drained
// between steps (a piece larger than the stream ends the run). A stuck
// parser or generator, an answer outside their
// codes, a failed check or memory still held afterwards aborts.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_tova2_usage.h"
#include "package/tova/package/mime/tova_mime_gen.h"
#include "package/tova/package/mime/tova_mime_nparser.h"
#include "tova/libtova/memory/tova_memory.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

using namespace tova2;

using fuzz_tova2::TakeUsage;
using fuzz_tova2::Usage;

bool Give(TMIMEParser parser, bool reference, const uint8_t* text, size_t from, size_t to, bool end)
{
    if (reference) return TMIMEParser_SetSrc(parser, reinterpret_cast<const char*>(text), int32_t(to), end) != 0;
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(parser));
    TMIMEBuffer* b = &r->fBuffer;
    const int32_t need = b->fOffset + b->fLength + int32_t(to - from);
    bool ok = true;
    if (need > b->fCapacity) {
        ok = tova_std_vhandle_realloc(b->fStore, need) != 0;
        if (ok) b->fCapacity = need;
    }
    if (ok) {
        char* p = static_cast<char*>(tova_std_vhandle_lock(b->fStore));
        if (to > from) std::memcpy(p + b->fOffset + b->fLength, text + from, to - from);
        tova_std_vhandle_unlock(b->fStore);
        b->fLength += int32_t(to - from);
        b->fEndOfData = end ? tova_true : tova_false;
    }
    tova_std_handle_unlock(parser);
    return ok;
}

void Generate(TMIMEData data, size_t limit)
{
    static THStreamOps ops;
    if (ops.fLockBuf == nullptr) THMemStream_InitOps(&ops);
    const TMIMEGenerator gen = TMIMEGenerator_New(&iTmlGenerator);
    const THStream out = gen ? THStream_NewMemory(&ops, 120) : tova_handle_nil;
    if (out && TMIMEGenerator_SetMIMEData(gen, data) && TMIMEGenerator_SetStream(gen, out)) {
        int32_t result = -2;
        // A header line longer than the stream can never be written (there is
        // no folding): many calls in a row that write nothing into the empty
        // stream end the run.
        int32_t idle = 0;
        for (size_t calls = 0; result == -2 && idle < 64; ++calls) {
            if (calls > limit) {
                fprintf(stderr, "generator stuck\n");
                abort();
            }
            result = TMIMEGenerator_Progress(gen);
            char buffer[256];
            int32_t n = 0, total = 0;
            do {
                n = 0;
                THStream_Read(out, buffer, int32_t(sizeof buffer), &n);
                total += n;
            } while (n > 0);
            idle = total > 0 ? 0 : idle + 1;
        }
        if (result != 0 && result != -1 && result != -2 && result != TOVA_E_NOMEM && result != TOVA_E_INVAL) {
            fprintf(stderr, "generator answered %d\n", int(result));
            abort();
        }
    }
    THStream_Delete(out);
    TMIMEGenerator_Delete(gen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 16384) return 0;
    const uint8_t options = data[0];
    const bool reference = (options & 1) != 0;
    const uint32_t flags = (reference ? TOVA_MIMEParser_OPTION_REFERENCE : 0u) |
                           ((options & 2) != 0 ? TOVA_MIMEParser_OPTION_DECODE : 0u);
    const size_t step = options >> 2;
    const uint8_t* text = data + 1;
    const size_t length = size - 1;
    const Usage before = TakeUsage();
    {
        MIMEData tree{};
        if (MIMEData_Initialize(&tree)) {
            const TMIMEParser parser = TMIMEParser_New(&iTNmlMIMEParser, &tree, flags);
            if (parser) {
                size_t given = step == 0 ? length : (step < length ? step : length);
                bool fed = Give(parser, reference, text, 0, given, given == length);
                int32_t result = -2;
                size_t idle = 0;
                while (fed && result == -2) {
                    result = TMIMEParser_Progress(parser);
                    if (result != -2) break;
                    if (given < length) {
                        const size_t from = given;
                        given = given + step < length ? given + step : length;
                        fed = Give(parser, reference, text, from, given, given == length);
                    } else if (++idle > 4 * length + 100) {
                        fprintf(stderr, "parser stuck in state %d\n", int(TMIMEParser_State(parser)));
                        abort();
                    }
                }
                if (fed && result != 0 && result != -1 && result != TOVA_E_NOMEM && result != TOVA_E_INVAL) {
                    fprintf(stderr, "parser answered %d\n", int(result));
                    abort();
                }
                const TMIMEData message = TMIMEParser_TakeMIMEData(parser);
                TMIMEParser_Delete(parser);
                if (message) {
                    Generate(message, 8 * length + 1000);
                    TMIMEData_Delete(message);
                }
            }
            MIMEData_Finalize(&tree);
        }
    }
    const Usage after = TakeUsage();
    if (after != before) {
        fprintf(stderr, "memory leaked: blocks %d to %d, fragments %d to %d, handles %d to %d\n", before.fBlocks,
                after.fBlocks, before.fFragments, after.fFragments, before.fHandles, after.fHandles);
        abort();
    }
    return 0;
}
