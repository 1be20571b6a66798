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

// Writes the items from `first` (entered) to `last` (left) in document
// order, `last` lying at or after `first`, into a new string. A nil `last`
// is `first`, or for a form element its end marker (the form's content
// follows it as siblings). TOVA_E_OK with the string, TOVA_E_NOMEM with
// nothing made (also for an HTML element whose name cannot be read).
int32_t TPageOutline_WriteHTML(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TString* out);
// The same in XML: an element whose name cannot be read is left out, its content is not.
int32_t TPageOutline_WriteXML(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TString* out);
