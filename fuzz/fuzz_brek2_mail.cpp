// Fuzz target of the second line's operator mail-address recogniser and its
// mailbox scanners: any plain text of a page or a card. The text is walked
// as the plain-text tokenizer walks it, from token to token; a token or a
// skip outside the window, a walk that makes no progress, or a scan whose
// spans leave the text aborts.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "package/brek2/package/tova_tokenizer_ptext_brek2.h"

using namespace tova2;

// The reader framework asks the time; the walk never waits.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

bool Inside(const tova_slice& s, const char* from, const char* to)
{
    return s.len >= 0 && s.s >= from && s.s + s.len <= to;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const int32_t length = int32_t(size > 4096 ? 4096 : size);
    const char* end = text + length;
    TMailAddressRecogniser cls;
    TBrek2MailTokenizer_Initialize(&cls);
    for (const int32_t options : {0, TOVA_BREK2_MAIL_ANY_FIELD}) {
        cls.fFlags = options;
        cls.fMaxLength = options ? -1 : TOVA_BREK2_MAIL_MAX_TOKEN;
        const char* at = text;
        while (at < end) {
            const TBrek2TextWindow window{at, end, tova_true};
            tova_slice token{nullptr, 0};
            const int32_t r = TBrek2MailTokenizer_Recognize(&cls, &window, &token);
            if (r == 1 || (r != 0 && r != 2) || !Inside(token, at, end)) abort();
            if (r == 0 && token.len <= 0) abort();
            if (cls.fMaxLength > 0 && r == 0 && token.len > cls.fMaxLength) abort();
            const char* next = token.s + token.len;
            if (next <= at) abort();
            at = next;
            // The same window cut short may only wait for more, never overrun.
            const TBrek2TextWindow cut{window.fStart, window.fStart + (end - window.fStart) / 2, tova_false};
            tova_slice part{nullptr, 0};
            const int32_t c = TBrek2MailTokenizer_Recognize(&cls, &cut, &part);
            if (c != 1 && !Inside(part, cut.fStart, cut.fEnd)) abort();
        }
    }
    for (const uint32_t flags : {0u, 4u, 8u, 0x1000000Cu}) {
        for (const tova_bool complete : {tova_false, tova_true}) {
            TBrek2MailScan scan{{text, length}, {}, {}, 0};
            const int32_t r = TBrek2Mailbox_ScanList(&scan, complete, flags);
            if (r < 0 || r > 2 || !Inside(scan.fRest, text, end)) abort();
            if (r != 1 && !Inside(scan.fMailbox, text, end)) abort();
            TBrek2MailScan one{{text, length}, {}, {}, 0};
            if (TBrek2Mailbox_Scan(&one, complete, flags) == 0 &&
                (!Inside(one.fAddrSpec, text, end) || one.fAddrSpec.len <= 0))
                abort();
        }
    }
    return 0;
}
