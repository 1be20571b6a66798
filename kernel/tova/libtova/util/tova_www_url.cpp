// Markup utilities: URL attribute values.
#include "tova/libtova/util/tova_www_url.h"

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/netdoc/tova_netdoc_decode.h"

namespace {

// What the decoder is asked for: references resolved, the text in UTF-8.
constexpr int32_t kURLDecodeMode = 7;
constexpr int32_t kMaxInt = 0x7FFFFFFF;

// Whether decoding would give the text back as it is: printable ASCII without
// references in a set where those bytes are always characters of their own.
// The decoder's measure is a bound of the longest character per byte, which
// for a long value asks for several times its size.
bool DecodesToItself(const char* text, int32_t length, int32_t charset)
{
    const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
    if (info == nullptr || (info->fFlags & (TOVA_CHARSET_FLAG_ISO2022 | TOVA_CHARSET_FLAG_NOT_ASCII_SAFE)))
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (const auto b = uint8_t(text[i]); b <= 0x20 || b >= 0x7F || b == '&')
            return false;
    return true;
}

}  // namespace

int32_t WWWUtil_MakeURL(TURLString* out_url, const char* text, int32_t length, int32_t text_charset,
                        int32_t document_charset, TURLString base, const URLSchemeInfo* registry,
                        int32_t* out_charset)
{
    int32_t query_charset;
    if (CharSetInfo_GetLangSet(document_charset) == TOVA_I18N_LANGSET_UNIVERSAL)
        query_charset = TOVA_CHARSET_UTF_8;
    else
        query_charset = document_charset < 0 ? TOVA_CHARSET_US_ASCII : document_charset;
    return URLString_MakeI18NAbsoluteURL(base, text, length, text_charset, query_charset, registry, out_url,
                                         out_charset);
}

int32_t WWWUtil_MakeURLFromText(TURLString* out_url, const char* text, int32_t length, int32_t charset,
                                TURLString base, const TBrowserPane* pane, const URLSchemeInfo* registry,
                                int32_t* out_charset)
{
    // The page's own set still decides the query's set.
    const int32_t document_charset = charset;
    charset = CharSet_ReadAs(charset);
    if (length > 0 && DecodesToItself(text, length, charset))
        return WWWUtil_MakeURL(out_url, text, length, TOVA_CHARSET_UTF_8,
                               pane != nullptr ? TBrowserPane_Charset(pane, 0) : document_charset, base, registry,
                               out_charset);
    const int32_t needed =
        TContentParser_DecodeText(nullptr, nullptr, text, length, TOVA_CHARSET_UTF_8, charset, kURLDecodeMode);
    if (needed < 0)
        return TOVA_E_INVAL;
    // One byte more for the terminator must still be a size.
    if (needed == kMaxInt)
        return TOVA_E_NOMEM;
    auto* block = static_cast<char*>(tova_std_memory_alloc(needed + 1));
    if (block == nullptr)
        return TOVA_E_NOMEM;
    const int32_t written =
        TContentParser_DecodeText(nullptr, block, text, length, TOVA_CHARSET_UTF_8, charset, kURLDecodeMode);
    // A second pass that disagrees with the first would have run past the block.
    if (written < 0 || written > needed) {
        tova_std_memory_free(block);
        return TOVA_E_INVAL;
    }
    block[written] = 0;
    const int32_t result = WWWUtil_MakeURL(out_url, block, written, TOVA_CHARSET_UTF_8,
                                           pane != nullptr ? TBrowserPane_Charset(pane, 0) : document_charset, base,
                                           registry, out_charset);
    tova_std_memory_free(block);
    return result;
}
