// Fuzz target of the mail-box parser, the reader of a stored operator mail
// that the card viewer and the mail box hand a mail's MIME text to: the text
// is parsed and every query of the parse record asked, each part and header
// at its index and one past the last, into buffers both large and small.
//
// Input: one byte of options, then the mail's text. Options: bits 0-1 the
// part limit (0 none, else 1 to 3); bit 2 gives the mail an X-Keywords value,
// bit 3 the headers it names. A text handed out that does not lie in the
// mail's body, the message's digest or the record's decoded flash body, a
// negative length, a write past a caller's buffer, a leak or a sanitizer
// report aborts.
#include <cstring>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "package/brek/libbrek/brek_mail_parser.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

// Reported by design: a parser refusing events after it failed, a multipart
// without its boundary.
bool Expected(const char* expression) { return expression && std::string(expression) == "tova_false"; }

struct Bounds {
    const char* fBody;
    int32_t fLength;
};

void CheckText(const TBREKParsedMail& parsed, const Bounds& body, const char* text, int32_t length)
{
    if (length < 0) FuzzFail("negative length");
    if (!text || length == 0) return;
    const bool in_body = text >= body.fBody && text + length <= body.fBody + body.fLength;
    const bool in_decoded = parsed.fDecoded && text >= parsed.fDecoded;
    // Header and parameter values lie in the message's digest, which the
    // record keeps locked.
    int32_t used = 0;
    const char* digest = parsed.fMessage ? TMIMEData_RefDigest(parsed.fMessage, 0, &used) : nullptr;
    const bool in_digest = digest && text >= digest && text + length <= digest + used;
    if (digest) TMIMEData_UnrefDigest(parsed.fMessage, 0);
    if (!in_body && !in_decoded && !in_digest) FuzzFail("a text outside the mail's body and message");
}

// A small buffer with a guard byte behind the room given.
template <typename Query>
void Copied(Query query)
{
    char small[5];
    small[4] = '#';
    int32_t length = 4;
    if (query(small, &length) == 0 && length < -1) FuzzFail("negative length");
    if (small[4] != '#') FuzzFail("written past the caller's room");
    char large[512];
    length = int32_t(sizeof large);
    query(large, &length);
    length = 0;
    query(nullptr, &length);
}

void AskEverything(TBREKParsedMail* parsed, const Bounds& body)
{
    int32_t kind = 0, length = 0, trailer_length = 0;
    const char* text = nullptr;
    const char* trailer = nullptr;
    if (BREKMailUtil_GetBodyText(parsed, &kind, &text, &length, &trailer, &trailer_length) == 0) {
        CheckText(*parsed, body, text, length);
        CheckText(*parsed, body, trailer, trailer_length);
    }
    if (BREKMailUtil_MainText(parsed, &kind, &text, &length) == 0) CheckText(*parsed, body, text, length);
    if (BREKMailUtil_FlashName(parsed, &text, &length, &kind) == 0) CheckText(*parsed, body, text, length);
    for (int32_t i = 0; BREKMailUtil_TextPart(parsed, i, &text, &length) == 0; ++i) CheckText(*parsed, body, text, length);
    for (int32_t list = 2; list <= 3; ++list) {
        const int32_t count = list == 2 ? BREKMailUtil_AttachmentCount(parsed) : BREKMailUtil_InlineCount(parsed);
        for (int32_t i = 0; i <= count; ++i) {
            Copied([&](char* buffer, int32_t* inout) {
                return list == 2 ? BREKMailUtil_AttachmentData(parsed, i, buffer, inout, &kind)
                                 : BREKMailUtil_InlineData(parsed, i, buffer, inout, &kind);
            });
            char bytes[6][5];
            for (auto& b : bytes) b[4] = '#';
            TBREKMailAttachmentInfo a{{bytes[0], 4}, {bytes[1], 4}, {bytes[2], 4},
                                      {bytes[3], 4}, {bytes[4], 4}, {bytes[5], 4}};
            TBREKMailInlineInfo in{{bytes[0], 4}, {bytes[1], 4}, {bytes[2], 4}};
            if (list == 2) BREKMailUtil_AttachmentInfo(parsed, i, &a);
            else BREKMailUtil_InlineInfo(parsed, i, &in);
            for (auto& b : bytes)
                if (b[4] != '#') FuzzFail("info written past the caller's room");
        }
    }
    for (int32_t which = 0; which <= 5; ++which)
        for (const char* name : {"Content-Type", "Content-ID", "X-Cg"})
            Copied([&](char* buffer, int32_t* inout) {
                return BREKMailUtil_PartHeaderValue(parsed, which, 0, name, int32_t(strlen(name)), buffer, inout,
                                                    which & 1);
            });
    for (int32_t i = 0; i < 12; ++i) {
        int32_t flag = 0;
        Copied([&](char* buffer, int32_t* inout) { return BREKMailUtil_Recipient(parsed, i, &kind, buffer, inout, &flag); });
        Copied([&](char* buffer, int32_t* inout) { return BREKMailUtil_FreewordPart(parsed, i, buffer, inout); });
    }
    int32_t flag = 0;
    Copied([&](char* buffer, int32_t* inout) { return BREKMailUtil_Sender(parsed, buffer, inout, &flag); });
    Copied([&](char* buffer, int32_t* inout) { return BREKMailUtil_HeaderXS(parsed, buffer, inout); });
    Copied([&](char* buffer, int32_t* inout) { return BREKMailUtil_HeaderXD(parsed, buffer, inout); });
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string text;
    if (!FuzzOptionByteAndBody(data, size, 16384, gArea, int32_t(sizeof gArea), &bits, &text)) return 0;
    FuzzSetAssertFilter(Expected);
    const TTankUsage before = FuzzTankUsage();
    {
        TMailClass klass{};
        if (TBREKMailClass_Initialize(&klass)) {
            TMail mail = TMail_New(&klass);
            TBREKParsedMail parsed{};
            const tova_vhandle block = tova_std_vhandle_alloc(text.empty() ? 1 : int32_t(text.size()));
            if (mail && block && BREKMailUtil_InitParsed(&parsed) == 0) {
                if (!text.empty()) {
                    memcpy(tova_std_vhandle_lock(block), text.data(), text.size());
                    tova_std_vhandle_unlock(block);
                }
                TBREKMail_SetBody(mail, block, int32_t(text.size()));
                if (bits & 4) TBREKMail_SetHeader(mail, BREK_MAIL_X_KEYWORDS, "FR0/TO,CF1/CC CN2 BC", 20, tova_true);
                if (bits & 8) {
                    TBREKMail_SetHeader(mail, BREK_MAIL_X_CF1, "a@x", 3, tova_true);
                    TBREKMail_SetHeader(mail, BREK_MAIL_X_CFN1 + 1, " name ", 6, tova_true);
                    TBREKMail_SetHeader(mail, BREK_MAIL_X_FN, "from", 4, tova_true);
                }
                parsed.fPartLimit = (bits & 3) ? (bits & 3) : -1;
                int32_t length = 0;
                const char* bytes = TBREKMail_RefBody(mail, 0, &length);
                const Bounds body{bytes, length};
                TBREKMail_UnrefBody(mail, 0);
                if (BREKMailUtil_ParseMail(&parsed, mail) == 0) AskEverything(&parsed, body);
                BREKMailUtil_FinalizeParsed(&parsed);
            } else if (block) {
                tova_std_vhandle_free(block);
            }
            if (mail) TBREKMail_Delete(mail);
            TBREKMailClass_Finalize(&klass);
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
