// Fuzz target of the text link finder: page text in, spans and their URLs out.
//
// Input: one byte of options, then the text. Options: bit 0 UTF-8 in place of
// Shift_JIS, bits 1-5 the kinds enabled, bit 6 small limits, bit 7 the
// single-text checks as well.
// A span outside the text, overlapping or out of order, a span of a kind not
// enabled, a made URL that does not end with the span, or a leak aborts.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_linkfinder.h"

namespace {

alignas(16) uint8_t gArea[2 * 1024 * 1024];

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = tova_std_memory_initialize(gArea, sizeof gArea);
    if (!started || size < 1 || size > 4096)
        return 0;
    const uint8_t options = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    const int32_t kinds = (options >> 1) & kLinkKind_All;

    TTankUsage before;
    tova_std_memory_debug_usage(&before);
    {
        TLinkFinder finder;
        TLinkFinder_Setup(&finder);
        (void)TLinkFinder_AddPhoneScheme(&finder, "tel-av:");
        TLinkReader* reader = nullptr;
        if (!TLinkFinder_NewReader(&reader, &finder))
            abort();
        if (options & 0x40)
            TLinkFinder_SetLimits(reader, 16, 12, 10, 3);
        const int32_t charset = (options & 1) ? TOVA_CHARSET_UTF_8 : TOVA_CHARSET_SHIFT_JIS;
        if (TLinkFinder_ResetReader(reader, text, length, charset, kinds) != 0)
            abort();
        int32_t next = 0;
        TLinkSpan span;
        int32_t r;
        while ((r = TLinkFinder_ReadSpan(reader, &span)) == 1) {
            if (span.fLength <= 0 || span.fOffset < next || span.fOffset + span.fLength > length ||
                span.fStart != text + span.fOffset || !(span.fKind & kinds))
                abort();
            next = span.fOffset + span.fLength;
            char url[64];
            const int32_t n = TLinkFinder_MakeURL(&span, url, int32_t(sizeof url));
            if (n < span.fLength || (n <= 64 && memcmp(url + n - span.fLength, span.fStart, size_t(span.fLength))))
                abort();
        }
        if (r != 0)
            abort();
        if (options & 0x80) {
            for (auto check : {TLinkFinder_IsURL, TLinkFinder_IsPhone, TLinkFinder_IsMail}) {
                const int32_t c = check(reader, text, length);
                if (c != 0 && c != -8)
                    abort();
            }
        }
        TLinkFinder_DeleteReader(reader);
        TLinkFinder_Tidy(&finder);
    }
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    if (memcmp(&before, &after, sizeof before) != 0)
        abort();
    return 0;
}
