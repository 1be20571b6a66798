// Content parser: character-reference decoding through the character-data formatter.
#include "tova/libwww/netdoc/tova_netdoc_decode.h"

#include "tova/libwww/netdoc/tova_cdata.h"

namespace {

constexpr uint32_t kLastCode = 0x10FFFF;

// A reference that names no character (&#0;, a number beyond the last
// character) fails alone: the formatter then keeps it as the page wrote it,
// and the value's other references are decoded all the same.
int32_t DecodeReference(TCDataFormatter* formatter, char* out, const char* name, int32_t length, tova_bool terminated,
                        int32_t charset, uint32_t flags)
{
    uint32_t code = 0;
    if (!TCDataFormatter_ResolveReference(formatter, name, length, terminated, &code, flags) || code > kLastCode)
        return -1;
    return TCDataFormatter_FormatChar(formatter, out, code, charset, flags);
}

}  // namespace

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
    formatter.fFormatHook = DecodeReference;
    const uint32_t rules = mode >= 0 && mode < TOVA_CDATA_CONTEXT_COUNT ? cls.fFlags[mode] : 0;
    // Values are decoded the way a browser reads them: HTML reference syntax, and
    // an ampersand that starts no known reference is an ampersand.
    const uint32_t flags = rules | TOVA_CDATA_RESOLVE | TOVA_CDATA_LENIENT | TOVA_CDATA_HTML;
    const int32_t result =
        TCDataFormatter_FormatText(&formatter, buffer, text, length, source_charset, target_charset, flags);
    TCDataFormatter_Tidy(&formatter);
    return result;
}
