// Fuzz targets of the style sheets: the shared start, checks and parser.
#include "fuzz/fuzz_css_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {
alignas(16) uint8_t gArea[8 * 1024 * 1024];
}

bool CSSFuzz_Start()
{
    // The static's initialiser runs on the first call only, and its result is kept: after a failed
    // tank start each later call answers false again without a retry, and the fixed strings are
    // left uninitialised.
    static const bool started = [] {
        if (!tova_std_memory_initialize(gArea, sizeof gArea)) return false;
        FixedString_Initialize();
        return true;
    }();
    return started;
}

int32_t CSSFuzz_CharSet(uint8_t options)
{
    static constexpr int32_t kCharSets[] = {TOVA_CHARSET_US_ASCII, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8,
                                            TOVA_CHARSET_US_ASCII};
    // The shift leaves 0 to 3, so the table needs four entries: 0x80 gives 2, UTF-8, and the spare
    // value 3 falls back to US-ASCII.
    return kCharSets[options >> 6];
}

void CSSFuzz_Check(bool ok, const char* target, const char* what)
{
    if (ok) return;
    fprintf(stderr, "%s: %s\n", target, what);
    abort();
}

TTankUsage CSSFuzz_Usage()
{
    TTankUsage usage;
    tova_std_memory_debug_usage(&usage);
    return usage;
}

void CSSFuzz_CheckUsage(const TTankUsage& before)
{
    const TTankUsage after = CSSFuzz_Usage();
    // The whole structure is compared byte for byte, so a difference in either direction aborts.
    CSSFuzz_Check(memcmp(&before, &after, sizeof before) == 0, "tank", "usage changed");
}
