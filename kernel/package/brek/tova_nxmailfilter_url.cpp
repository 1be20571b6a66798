// Operator content services: the HTML-mail filter's URL comparison.
#include "generation.h"
#include "package/brek/tova_nxmailfilter.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// The most of a mail link the Shift_JIS mail handsets compare.
constexpr int32_t kMailLinkCut = 260;

constexpr uint32_t kAllButFragment = TOVA_URLCMP_SCHEME | TOVA_URLCMP_USER | TOVA_URLCMP_HOST | TOVA_URLCMP_PORT |
                                     TOVA_URLCMP_PATH | TOVA_URLCMP_QUERY;
constexpr uint32_t kAllParts = kAllButFragment | TOVA_URLCMP_FRAGMENT;

}  // namespace

int32_t TNxMailFilter_IsSameURL(TURLString stored, const char* text, int32_t length)
{
    if (!stored || !text || length < 0)
        return 0;
    if (Kernel_Generation().fMailFilterShiftJISRefs)
        return TURLString_CompareSS(stored, text, length < kMailLinkCut ? length : kMailLinkCut, kAllButFragment);
    if (TURLString_CompareSS(stored, text, length, kAllParts))
        return 1;
    if (TFixedString_Length(stored) == 0 || length == 0)
        return 0;
    // A link written with escapes names the same part as its plain form.
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    char* plain = static_cast<char*>(tova_std_memory_alloc(length));
    if (!plain)
        return 0;
    const int32_t n = tova_url_format_unescape_ss(plain, text, length);
    const int32_t same = TURLString_CompareSS(stored, plain, n, kAllParts);
    tova_std_memory_free(plain);
    return same;
}
