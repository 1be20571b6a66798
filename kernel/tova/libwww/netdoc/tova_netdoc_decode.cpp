// Content parser: character-reference decoding through the character-data formatter.
#include "tova/libwww/netdoc/tova_netdoc_decode.h"

#include "tova/libtova/i18n/tova_i18n_unicode.h"
#include "tova/libwww/netdoc/tova_cdata.h"

namespace {

struct DecodeState {
    int32_t fSourceCharSet;  // the value's own set: the page's
};

int32_t DecodeReference(TCDataFormatter* formatter, char* out, const char* name, int32_t length, tova_bool terminated,
                        int32_t charset, uint32_t flags)
{
    uint32_t code = 0;
    if (!TCDataFormatter_ResolveReference(formatter, name, length, terminated, &code, flags))
        return -1;
    // As in the page's text (the formatter reads a Shift_JIS value as UTF-8,
    // so the value's own set is the one kept here).
    const auto* state = static_cast<const DecodeState*>(formatter->fUserData);
    code = Pictogram_ReferenceCode(name, length, state->fSourceCharSet, code);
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
    DecodeState state{source_charset};
    TCDataFormatter formatter;
    TCDataFormatter_Init(&formatter, &cls, &state);
    formatter.fResolveHook = TCDataFormatter_HTMLEntityHook;
    formatter.fFormatHook = DecodeReference;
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
