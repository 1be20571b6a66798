// Markup attribute values read for the page maker and the layout: numbers,
// colours, keywords, input types and masks, meta refresh, script types,
// character references and URLs.
//
// Texts come as pointer and byte length; an absent attribute is a nil pointer.
#pragma once

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_www_neighbours.h"

namespace tova2 {

// a x b / x truncated, without overflow: a magnitude past 32 bits saturates
// (2147483647, or the most negative number for a negative result). x must not be 0.
int32_t WWWUtil_ScaleRatio(int32_t a, int32_t b, int32_t x);

inline constexpr uint32_t TOVA_NO_COLOR = 0xFF000000u;
// 0xRRGGBB of a colour name or digits; TOVA_NO_COLOR for an empty text.
uint32_t WWWUtil_ColorFromText(const char* text, int32_t length);

// A walk over the attributes of a tag's text.
struct TWWWAttrScan {
    const char* fRest;
    int32_t fRestLength;
    const char* fName;
    int32_t fNameLength;
    const char* fValue;  // nil for an attribute without '='
    int32_t fValueLength;
};
void WWWUtil_AttrScanBegin(const char* text, int32_t length, TWWWAttrScan* scan);
// 1 with the next attribute's name and value (quotes removed); 0 at the end of the tag.
int32_t WWWUtil_AttrScanNext(TWWWAttrScan* scan);

// The text with its character references decoded from `source_charset` into
// `target_charset`: a new string shrunk to fit, or a NUL-terminated block
// (free it with tova_std_memory_free); nil when the text cannot be decoded
// or memory runs out.
TString WWWUtil_DecodeAttrTS(const char* text, int32_t length, const TBrowserPane* pane, int32_t source_charset,
                             int32_t target_charset, int32_t mode);
char* WWWUtil_DecodeAttrCS(const char* text, int32_t length, const TBrowserPane* pane, int32_t source_charset,
                           int32_t target_charset, int32_t mode);

// The URL of a text against `base` (nil: none). The query's set is the pane
// document's own one when a pane is given, else `charset`; a Unicode set
// becomes UTF-8 and none US-ASCII; the set used goes to out_charset.
int32_t WWWUtil_ResolveURL(TURLString base, const char* text, int32_t length, int32_t charset,
                           const URLSchemeInfo* schemes, const TBrowserPane* pane, TURLString* out_url,
                           int32_t* out_charset);
// The same with the document's set given (-1: none).
int32_t WWWUtil_ResolveURLForDoc(TURLString base, const char* text, int32_t length, int32_t charset,
                                 int32_t doc_charset, const URLSchemeInfo* schemes, TURLString* out_url,
                                 int32_t* out_charset);
// The same after the text's character references are decoded;
// TOVA_E_INVAL when they cannot be, TOVA_E_NOMEM when memory runs out.
int32_t WWWUtil_ResolveURLText(TURLString base, const char* text, int32_t length, int32_t charset,
                               const URLSchemeInfo* schemes, const TBrowserPane* pane, TURLString* out_url,
                               int32_t* out_charset);
// A link text of a pane against the pane's base (or its document's); nil
// when it cannot be resolved.
[[nodiscard]] TURLString WWWUtil_ResolvePaneURLText(const TBrowserPane* pane, const char* text, int32_t length);

// "text" 0, "password" 1, "checkbox" 2, "radio" 3, "submit" 4, "reset" 5,
// "file" 6, "hidden" 7, "image" 8, "button" 9 (any case, trimmed); else 0.
int32_t WWWUtil_InputTypeFromName(const char* text, int32_t length);
// "yes" 2, "no" 4, else 0 (any case).
int32_t WWWUtil_YesNo(const char* text, int32_t length);
// "yes" 1, "no" 0, a number 1 unless it is 0; 1 for nil or no number.
int32_t WWWUtil_YesNoOrNumber(const char* text, int32_t length);
// Bit (id mod 32) of every style-sheet media type named in a comma list.
uint32_t WWWUtil_MediaFlags(const char* text, int32_t length);

// The characters an input format mask describes, -1 for a bad mask.
int32_t WWWUtil_InputFormatLength(const char* mask, int32_t length);
// Whether the string's bytes fit the mask (a bad mask fits everything).
tova_bool WWWUtil_CheckInputFormat(TString string, const char* mask, int32_t length);

// 1 with the delay in milliseconds and the target URL (nil when none); 0
// when no number leads the text. The delay is capped at 2,147,483 seconds.
int32_t WWWUtil_ParseRefresh(const char* text, int32_t length, int32_t* out_milliseconds, tova_slice* out_url);
tova_bool WWWUtil_IsScriptType(const char* text, int32_t length, tova_bool mime);

// Token ids of align keywords.
enum : int32_t {
    TOVA_ALIGN_BASELINE = 13,
    TOVA_ALIGN_BOTTOM = 18,
    TOVA_ALIGN_CENTER = 20,
    TOVA_ALIGN_LEFT = 63,
    TOVA_ALIGN_MIDDLE = 74,
    TOVA_ALIGN_RIGHT = 97,
    TOVA_ALIGN_ABSBOTTOM = 127,
    TOVA_ALIGN_TEXTTOP = 128,
    TOVA_ALIGN_TOP = 131,
    TOVA_ALIGN_NONE = 158,
};
int32_t WWWUtil_AlignFromName(const char* text, int32_t length, tova_bool vertical);
// Bit 0 for the first keyword 99, bit 2 for the second 14, bit 1 for it 37.
int32_t WWWUtil_StyleFlags(int32_t first, int32_t second);

}  // namespace tova2
