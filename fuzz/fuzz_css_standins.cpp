// Fuzz targets of the style-sheet lexer and parser: stand-ins for the markup
// utilities their sources bring along. A target that builds the markup
// utilities themselves leaves this file out.
#include <cstdlib>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/netdoc/tova_netdoc_decode.h"
#include "tova/libxml/tova_xml_tokenizer.h"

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
