// What the style-sheet targets without a document tree share: the reading of
// a style attribute's declarations, and the style lookup, which reads the
// attributes of a tree and which these targets never call.
#include <cstdlib>

#include "fuzz/fuzz_css_common.h"
#include "tova/libwww/css/tova_csstext.h"

tova_pix CSSFuzz_ReadAttribute(TCSSParser* p, const char* text, int32_t length)
{
    TCSSParser_SetText(p, text, length, p->fCharset);
    p->fOrigin = TOVA_CSS_STYLE_TYPE_STYLEATTR;
    p->fCurSpecificity = 0x03010000u;
    tova_pix list = 0;
    while (p->fRest > 0) {
        const int32_t rest = p->fRest;
        const uint8_t c = uint8_t(p->fCursor[0]);
        if (c == ';' || c == '}' || (tova_ctype_table[c] & TOVA_CTYPE_SPACE))
            TCSSParser_Advance(p, 1);
        else
            TCSSParser_ParseDeclaration(p, &list);
        CSSFuzz_Check(p->fRest >= 0 && p->fCursor + p->fRest == text + length, "style attribute",
                      "cursor left the text");
        if (p->fRest == rest) TCSSParser_Advance(p, 1);
    }
    TCSSParser_SetText(p, nullptr, 0, p->fCharset);
    return list;
}

void TCSSLookupContext_Initialize(TCSSLookupContext*, TCSSDict*) { abort(); }
void TCSSLookupContext_Tidy(TCSSLookupContext*) { abort(); }
int32_t TCSSLookup_AddDeclarations(TCSSLookupContext*, tova_pix, uint32_t, int32_t, TPageOutline*, tova_pix) { abort(); }
void TCSSLookup_SortEntries(TCSSLookupContext*) { abort(); }
tova_bool TCSSLookup_ReadStyleAttribute(TCSSParser*, TPageOutline*, TURLString, tova_pix, TCSSLookupContext*,
                                        tova_pix*, int32_t*, int32_t)
{
    abort();
}
