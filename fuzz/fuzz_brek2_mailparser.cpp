// Fuzz target of the second line's mail data: a stored mail as anyone may
// have sent it, read into its parts, its roles, bodies and inline parts.
//
// Input: one byte of options, then the mail's MIME text. Options: bit 0 sets
// an "X-Keywords" header of the first 32 bytes after the options byte, bits
// 1-4 the most parts read (15: unlimited), bits 5-7 the buffer size for the
// copied values (0 to 7 times 9 bytes). A copy beyond a buffer, an answer
// outside its codes or memory still held afterwards aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_tova2_usage.h"
#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "package/brek2/package/tova_brek_mail_parser.h"
#include "tova/libtova/memory/tova_memory.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

using namespace tova2;

using fuzz_tova2::TakeUsage;
using fuzz_tova2::Usage;

void Check(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

// Guard bytes after the room a copy may use.
constexpr int kGuard = 8;

void Read(TBrekMailData* data, int32_t room)
{
    char buffer[63 + kGuard];
    memset(buffer, 0x5A, sizeof buffer);
    const auto guarded = [&] {
        for (int i = room; i < room + kGuard; ++i)
            if (buffer[i] != 0x5A)
                return false;
        return true;
    };
    int32_t cls = 0, n = -1, m = -1;
    const char *text = nullptr, *second = nullptr;
    const int32_t bodies = TBrekMailData_Bodies(data, &cls, &text, &n, &second, &m);
    Check(bodies == 0 || bodies == -1, "bodies answered another code");
    if (bodies == 0) {
        Check(text && n >= 0, "a body without text");
        Check(!second || m >= 0, "a second text without length");
    }
    static const char* const kNames[] = {"Content-Type", "X-Cg", "Subject", "content-id"};
    for (int32_t scope = 0; scope <= 4; ++scope)
        for (const char* name : kNames) {
            int32_t length = room;
            const int32_t r = TBrekMailData_Header(data, scope, 0, name, int32_t(strlen(name)), buffer, &length,
                                                   scope & 1);
            Check(r == 0 || r == -1, "header answered another code");
            Check(r != 0 || length >= 0, "a negative header length");
            Check(guarded(), "a header copy ran past its buffer");
        }
    const int32_t count = TBrekMailData_InlineCount(data);
    for (int32_t i = 0; i <= count; ++i) {
        int32_t length = room, kind = -1;
        const int32_t r = TBrekMailData_InlineBytes(data, i, buffer, &length, &kind);
        Check(r == (i < count ? 0 : -1), "inline bytes answered another code");
        Check(guarded(), "an inline copy ran past its buffer");
        char cg[5 + kGuard], name[5 + kGuard], id[5 + kGuard];
        memset(cg, 0x5A, sizeof cg);
        memset(name, 0x5A, sizeof name);
        memset(id, 0x5A, sizeof id);
        TBrekMailInlineInfo info{cg, 5, name, 5, id, 5};
        Check(TBrekMailData_InlineInfo(data, i, &info) == (i < count ? 0 : -1), "inline info answered another code");
        for (int g = 5; g < 5 + kGuard; ++g)
            Check(cg[g] == 0x5A && name[g] == 0x5A && id[g] == 0x5A, "an info copy ran past its buffer");
    }
}

void Run(const uint8_t* text, size_t length, uint8_t options)
{
    TMailClass mails{};
    if (!TBREKMailClass_Initialize(&mails))
        return;
    const tova_handle mail = TMail_New(&mails);
    const tova_vhandle bytes = mail ? tova_std_vhandle_alloc(int32_t(length)) : tova_vhandle_nil;
    if (bytes) {
        if (length > 0) {
            memcpy(tova_std_vhandle_lock(bytes), text, length);
            tova_std_vhandle_unlock(bytes);
        }
        TBREKMail_SetBody(mail, bytes, int32_t(length));
        if (options & 1)
            TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, reinterpret_cast<const char*>(text),
                                int32_t(length < 32 ? length : 32), tova_true);
        TBrekMailData data{};
        TBrekMailData_Initialize(&data);
        const int32_t parts = (options >> 1) & 15;
        data.fMaxParts = parts == 15 ? -1 : parts;
        const int32_t r = TBrekMailData_Parse(&data, mail);
        Check(r == 0 || r == -1 || r == -6, "parse answered another code");
        Read(&data, (options >> 5) * 9);
        TBrekMailData_Finalize(&data);
    }
    if (mail)
        TMail_Delete(mail);
    TBREKMailClass_Finalize(&mails);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 16384)
        return 0;
    const Usage before = TakeUsage();
    Run(data + 1, size - 1, data[0]);
    const Usage after = TakeUsage();
    if (after != before) {
        fprintf(stderr, "memory leaked: blocks %d to %d, fragments %d to %d, handles %d to %d\n", before.fBlocks,
                after.fBlocks, before.fFragments, after.fFragments, before.fHandles, after.fHandles);
        abort();
    }
    return 0;
}
