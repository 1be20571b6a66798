// Fuzz target of the second line's operator mail deserializer: whatever the
// mail gateway (or anyone who answers in its place) sends as the response
// to a receive.
//
// Input: one byte of options, then the response. Options: bits 0-5 the
// bytes given per step (0: all at once), bits 6-7 the part procedure's
// answer (0, -1, 1 once then 0, -3 once then 0). A stuck deserializer, an
// answer outside its codes, counters read before the head, or memory still
// held afterwards aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_tova2_usage.h"
#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_brek_proc.h"
#include "tova/libtova/memory/tova_memory.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

using namespace tova2;

using fuzz_tova2::TakeUsage;
using fuzz_tova2::Usage;

int gMode = 0;
int gRepeats = 0;

int32_t Answer(TBREKMailDeserializeRecord*, void*, int32_t event, TFixedString)
{
    if (event == TOVA_BREKMAIL_EVENT_COMPLETE || event == TOVA_BREKMAIL_EVENT_FINISHED)
        return 0;
    switch (gMode) {
    case 1: return -1;
    case 2: return gRepeats++ == 0 ? 1 : 0;
    case 3: return gRepeats++ == 0 ? -3 : 0;
    default: return 0;
    }
}

void Run(const uint8_t* text, size_t length, size_t step)
{
    TMailClass mails{};
    if (!TBREKMailClass_Initialize(&mails))
        return;
    static THStreamOps ops;
    if (ops.fLockBuf == nullptr)
        THMemStream_InitOps(&ops);
    const THStream in = THStream_NewMemory(&ops, 4096);
    const TMailDeserialize deserializer = in ? TBREKMailDeserialize_New() : tova_handle_nil;
    if (deserializer) {
        TMailDeserialize_SetMailClass(deserializer, &mails);
        TMailDeserialize_SetStream(deserializer, in);
        TBREKMailDeserialize_SetPartProc(deserializer, Answer, nullptr);
        size_t given = 0;
        int32_t result = TOVA_E_WOULDBLOCK;
        for (size_t calls = 0; result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP; ++calls) {
            if (calls > 8 * length + 1000) {
                fprintf(stderr, "deserializer stuck\n");
                abort();
            }
            if (given < length) {
                const size_t want = step == 0 || step > length - given ? length - given : step;
                int32_t written = 0;
                THStream_Write(in, text + given, int32_t(want), tova_false, &written);
                given += size_t(written);
            }
            if (given == length) {
                int32_t none = 0;
                THStream_Write(in, nullptr, 0, tova_true, &none);
            }
            int32_t first = 0, second = 0;
            const int32_t counted = TBREKMailDeserialize_Counters(deserializer, &first, &second);
            if (counted != TOVA_E_OK && counted != TOVA_E_WOULDBLOCK)
                abort();
            result = TMailDeserialize_Progress(deserializer);
        }
        if (result != TOVA_E_OK && result != TOVA_E_GENERIC && result != TOVA_E_NOMEM && result != TOVA_E_INVAL) {
            fprintf(stderr, "deserializer answered %d\n", int(result));
            abort();
        }
        if (result == TOVA_E_OK) {
            // A second message on the kept deserializer, as the session reads them.
            TBREKMailDeserialize_Reset(deserializer);
        }
    }
    TMailDeserialize_Delete(deserializer);
    THStream_Delete(in);
    TBREKMailClass_Finalize(&mails);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 16384)
        return 0;
    gMode = data[0] >> 6;
    gRepeats = 0;
    const Usage before = TakeUsage();
    Run(data + 1, size - 1, data[0] & 0x3F);
    const Usage after = TakeUsage();
    if (after != before) {
        fprintf(stderr, "memory leaked: blocks %d to %d, fragments %d to %d, handles %d to %d\n", before.fBlocks,
                after.fBlocks, before.fFragments, after.fFragments, before.fHandles, after.fHandles);
        abort();
    }
    return 0;
}
