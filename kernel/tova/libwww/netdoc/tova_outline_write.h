// Markup documents: the outline written back as HTML or XML text between two of its items.
//
// Both writers walk the tree in document order and leave out what scripts
// may not read yet (items at or after the DOM's readable limit: their
// children are still visited). The HTML writer writes HTML elements and
// attributes only; the XML writer writes elements of every language with
// their namespace prefixes and declares each namespace once, on the
// outermost element or attribute that needs it while that one is open.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/netdoc/tova_outline.h"

enum : uint32_t {
    TOVA_OUTLINEWRITE_EMPTYTAGS = 0x01,  // HTML: elements without an end tag end their start tag with " />"
    TOVA_OUTLINEWRITE_OUTER = 0x02,      // the first item's start and the last item's end are written too
    TOVA_OUTLINEWRITE_TEXTONLY = 0x04,   // no element tags, comments or processing instructions
    TOVA_OUTLINEWRITE_RAWTEXT = 0x08,    // texts unescaped
    TOVA_OUTLINEWRITE_BARECDATA = 0x10,  // CDATA sections without their markers, and no processing instructions
};

// Attributes a caller keeps for elements beyond their outline lists (a
// script's that the page maker would not take in): each start tag the
// writers write gets the element's after its own, put through the sink.
struct TOutlineAttrSink;
struct TOutlineWriteExtras {
    tova_bool (*fAttributes)(void* context, TPageOutline* outline, tova_pix element, TOutlineAttrSink* sink);
    void* fContext;
    // The outline's values written in the set of its texts, for a reader of
    // the texts' set; else as the outline keeps them.
    tova_bool fValuesInTextSet = tova_false;
    // Whether the outline's attribute of the name (of no namespace) is
    // written; false for one the caller's own attributes stand for. Nil:
    // every one is.
    tova_bool (*fWritesOwn)(void* context, TPageOutline* outline, tova_pix element, const char* name,
                            int32_t length) = nullptr;
};
// " name" and the value as the writer writes its own (on an HTML element
// in lower case, as the page's are); false when an append failed.
tova_bool TOutlineAttrSink_Put(TOutlineAttrSink* sink, const char* name, int32_t name_length, const char* value,
                               int32_t value_length);

// Writes the items from `first` (entered) to `last` (left) in document
// order, `last` lying at or after `first`, into a new string. A nil `last`
// is `first`, or for a form element its end marker (the form's content
// follows it as siblings). TOVA_E_OK with the string, TOVA_E_NOMEM with
// nothing made (also for an HTML element whose name cannot be read).
int32_t TPageOutline_WriteHTML(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TString* out);
// The same in XML: an element whose name cannot be read is left out, its content is not.
int32_t TPageOutline_WriteXML(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TString* out);
// Either, each start tag with the caller's attributes after the outline's.
int32_t TPageOutline_WriteWith(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, tova_bool xml,
                               const TOutlineWriteExtras* extras, TString* out);

// The writers' pieces on a string the caller writes through its own cookie;
// false when an append failed (the string keeps what was appended before).
// A text, escaped unless `raw`.
tova_bool iTPageOutline_WriteEscaped(TPageOutline* outline, const char* text, int32_t length, TString string,
                                     TStringCookie* cookie, tova_bool raw);
// The range of a text, comment or CDATA item.
tova_bool iTPageOutline_WriteItemText(TPageOutline* outline, tova_pix item, TString string, TStringCookie* cookie,
                                      tova_bool raw);
// One start (TOVA_DOWN) or end (TOVA_UP) tag of the HTML writer; an element
// without an end tag ends its start tag with " />" in the empty form.
tova_bool iTPageOutline_WriteHTMLTag(TPageOutline* outline, tova_pix element, TString string, TStringCookie* cookie,
                                     int32_t direction, tova_bool end_tag, tova_bool empty_form);
// The HTML attributes of an attribute chain, each after a space.
tova_bool iTPageOutline_WriteHTMLAttrs(TPageOutline* outline, tova_pix first, TString string, TStringCookie* cookie);
// One processing instruction (nothing with the text-only or bare-CDATA flag).
tova_bool iTPageOutline_WriteXMLPI(TPageOutline* outline, tova_pix item, TString string, TStringCookie* cookie,
                                   uint32_t flags);
