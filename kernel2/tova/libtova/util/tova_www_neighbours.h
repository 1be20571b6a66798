// What the markup utilities use of the browser core and the markup code,
// which are not built for this kernel yet: each service in
// the simplest form that does its job, for the utilities and their tests.
// The records hold only the fields these utilities read.
#pragma once

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/token/tova_token.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

// ---- Browser core ----------------------------------------------------------------------

// The pane document's own set (which 0) or its internal one (which 1); -1
// when the pane has no document.
int32_t TBrowserPane_DocCharSet(const TBrowserPane* pane, int32_t which);

// The time one main-loop run may take, which every network document copies.
struct TBrowserLoopLimit {
    int32_t fMilliseconds;
};
void TBrowserMain_SetLoopLimitTime(int32_t* loop_time, const TBrowserLoopLimit* limit);

// ---- Markup ----------------------------------------------------------------------------

// A named colour of the colour-name table (names compared ignoring case).
struct TColorNameToken {
    TToken fToken;
    uint32_t fColor;  // 0xRRGGBB
};
const TColorNameToken* ColorName_LookupName(const char* name, int32_t length);

// Attribute texts with their character references resolved: bytes written
// into `out`, or needed when `out` is nil; negative when the text cannot be
// decoded (a negative length, an unterminated numeric reference). This form
// knows the five XML entities and numeric references; a code the target set
// cannot hold (anything above 0x7F outside UTF-8) is dropped.
int32_t THTMLCharRefDecoder(void* context, char* out, const char* text, int32_t length, int32_t source_charset,
                            int32_t target_charset, int32_t mode);


// The HTML parser: what the wrapper page's feed reaches of it. The byte
// parser takes at most fFeedBudget bytes a call (0: all) into fDocumentText
// and fails with -1 when fFailFeed is set, as a broken document would.
struct THTMLParser {
    TString fWrapperText;     // nil when no wrapper page
    int32_t fWrapperParsed;   // bytes of it already parsed
    TString fDocumentText;    // what the byte parser took
    int32_t fFeedBudget;
    tova_bool fFailFeed;
    tova_bool fEnded;
    tova_bool fDestroyed;
};
int32_t THTMLParserFeed(THTMLParser* parser, const char* bytes, int32_t length, tova_bool more_pending,
                        tova_bool last_piece);
void THTMLParserEnd(THTMLParser* parser);
void THTMLParserDestroy(THTMLParser* parser);

// Network documents (tova/libwww/netdoc/tova_netdoc.h).
struct TNetDoc;

}  // namespace tova2
