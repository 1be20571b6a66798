// Content parser: character-reference decoding through the character-data formatter.
#include "tova/libwww/netdoc/tova_netdoc_decode.h"

#include "tova/libwww/netdoc/tova_cdata.h"

int32_t TContentParser_DecodeText(void* owner, char* buffer, const char* text, int32_t length, int32_t target_charset,
                                  int32_t source_charset, int32_t mode)
{
    if (text == nullptr || length <= 0)
        return 0;
    TCDataFormatterClass cls;
    CDataFormatterClass_Initialize(&cls, owner);
    TCDataFormatter formatter;
    TCDataFormatter_Init(&formatter, &cls, owner);
    formatter.fResolveHook = TCDataFormatter_HTMLEntityHook;
    const uint32_t rules = mode >= 0 && mode < TOVA_CDATA_CONTEXT_COUNT ? cls.fFlags[mode] : 0;
    // Values are decoded the way a browser reads them: HTML reference syntax, and
    // an ampersand that starts no known reference is an ampersand. A reference
    // to no character (&#0;) fails alone and stays as written; one beyond the
    // last character is U+FFFD, as in the page's text.
    const uint32_t flags = rules | TOVA_CDATA_RESOLVE | TOVA_CDATA_LENIENT | TOVA_CDATA_HTML;
    const int32_t result =
        TCDataFormatter_FormatText(&formatter, buffer, text, length, source_charset, target_charset, flags);
    TCDataFormatter_Tidy(&formatter);
    return result;
}
