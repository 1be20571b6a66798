// CSS text of style values: stored declarations and style tuples written back
// as the text a script reads (keywords, numbers with units, colours, URLs,
// rectangles, decorations), shorthands composed from their parts; and the
// text of one property of an element's style attribute.
//
// Every operation that makes a string returns a new one, or nil when memory
// ran out (what it had built is freed).
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/css/tova_css_lookup.h"

// Matched declarations are a sorted cascade of a lookup context: its entries
// are read in order, each naming a declaration of the dictionary.

// ---- One value -----------------------------------------------------------------------------------
// Appends the text of a tuple; false when the string cannot grow (or the
// tuple is a colour of no known kind).
tova_bool TCSSDict_ValueText(TString string, TStringCookie* cookie, const TStyleTuple* tuple,
                             tova_bool lenient_scale);
// The text of one tuple as a new string; nil when memory ran out.
TString TCSSDict_TupleText(const TStyleTuple* tuple, tova_bool lenient_scale);
// Thousandths as "2", "1.500", "-0.250".
tova_bool TCSSDict_AppendFixedPoint(TString string, TStringCookie* cookie, int32_t thousandths);
tova_bool TCSSDict_AppendUnit(TString string, TStringCookie* cookie, int32_t unit);
tova_bool TCSSDict_AppendClipRect(TString string, TStringCookie* cookie, const TStyleTuple* tuple);
tova_bool TCSSDict_AppendTextDecoration(TString string, TStringCookie* cookie, uint32_t bits);
tova_bool TCSSDict_AppendColor(TString string, TStringCookie* cookie, const TStyleTuple* tuple);

// ---- Declarations and properties ------------------------------------------------------------------
// "name: value; " for every declaration but shorthand defaults, " !important" where it is.
TString TCSSDict_DeclarationsText(TCSSDict* dict, const TCSSCascade* list);
// One property's text, a shorthand composed from its parts. Size keywords
// are written on the scale given: that of the parser that read the
// declarations, which a shared dictionary cannot tell by itself.
TString TCSSDict_PropertyText(TCSSDict* dict, const TCSSCascade* list, int32_t property, tova_bool lenient_scale);
// The value text of the property's declaration that wins in the cascade.
TString TCSSDict_SinglePropertyText(TCSSDict* dict, const TCSSCascade* list, int32_t property,
                                    tova_bool lenient_scale);
// Four sides (top, right, bottom, left) shortened to as few values as say them.
TString TCSSDict_FourSidesText(TCSSDict* dict, const TCSSCascade* list, const int32_t properties[4],
                               tova_bool lenient_scale);
TString TCSSDict_ThreePartText(TCSSDict* dict, const TCSSCascade* list, const int32_t properties[3],
                               tova_bool lenient_scale);
// Joins the non-empty texts; the separator before text i is separators[i] (a
// space when nil), written only after an earlier text.
TString TCSSDict_JoinTexts(const TString* texts, int32_t count, const char* separators);
TString TCSSDict_BackgroundText(TCSSDict* dict, const TCSSCascade* list, tova_bool lenient_scale);
TString TCSSDict_FontText(TCSSDict* dict, const TCSSCascade* list, tova_bool lenient_scale);
TString TCSSDict_BorderText(TCSSDict* dict, const TCSSCascade* list, tova_bool lenient_scale);

// Every present value of a stored style, "  name: value;" CR LF each.
TString TElementStyle_ToCSSText(TElementStyleStore* store, const TElementStyleRef* style);

// ---- Style attribute ---------------------------------------------------------------------------------
// What the style-attribute operations read of a document.
struct TCSSStyleDocument {
    TPageOutline* fTree;
    TURLString fBaseURL;  // nil: the document's own URL
    TURLString fURL;
    tova_bool fLenient;  // the document renders in quirks mode
};

// The text of one property of an element's style attribute, read with the
// browser's spare parser under the depot's class: 0 with a new string, -6
// when no text was made.
int32_t TCSSParser_GetStyleAttributeProperty(TCSSParserOwner* depot, const TCSSStyleDocument* document,
                                             tova_pix element, int32_t property, TString* out_text);
