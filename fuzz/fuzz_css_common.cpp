// Fuzz targets of the style sheets: the shared start, checks and stand-ins.
#include "fuzz/fuzz_css_common.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/netdoc/tova_netdoc_decode.h"
#include "tova/libxml/tova_xml_tokenizer.h"

namespace {
alignas(16) uint8_t gArea[8 * 1024 * 1024];
}

bool CSSFuzz_Start()
{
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
    CSSFuzz_Check(memcmp(&before, &after, sizeof before) == 0, "tank", "usage changed");
}

// The value makers resolve URLs through the markup utilities; here a URL is its text.
int32_t WWWUtil_MakeURL(TURLString* out_url, const char* text, int32_t length, int32_t, int32_t, TURLString,
                        const URLSchemeInfo*, int32_t* out_charset)
{
    *out_charset = 0;
    *out_url = FixedString_NewSS(text, length);
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// The attribute scanner and the reference decoder live beside the markup
// utilities that the lexer's multiply-divide comes with; no style sheet reaches them.
int32_t XMLTokenizer_ReadAttr(TXMLAttrCursor*, tova_bool, int32_t, int32_t*, int32_t*) { abort(); }
int32_t TContentParser_DecodeText(void*, char*, const char*, int32_t, int32_t, int32_t, int32_t) { abort(); }

// ---- Peers -----------------------------------------------------------------------------
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }
