// Markup documents: the outline written back as HTML between two of its items.
//
// This is the least writer the browser's exports need (a selection copied as
// HTML): HTML elements with their attributes, texts escaped, comments and
// CDATA sections; processing instructions and the DOM's readable limit are
// not looked at.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/netdoc/tova_outline.h"

enum : uint32_t {
    TOVA_OUTLINEWRITE_OUTER = 0x02,     // the first item's start and the last item's end are written too
    TOVA_OUTLINEWRITE_TEXTONLY = 0x04,  // no element tags and no comments
    TOVA_OUTLINEWRITE_RAWTEXT = 0x08,   // texts unescaped
    TOVA_OUTLINEWRITE_BARECDATA = 0x10, // CDATA sections without their markers
};

// Writes the items from `first` (entered) to `last` (left; nil: `first`)
// in document order, `last` lying at or after `first`, into a new string.
// TOVA_E_OK with the string, TOVA_E_NOMEM with nothing made.
int32_t TPageOutline_WriteHTML(TPageOutline* self, tova_pix first, tova_pix last, uint32_t flags, TString* out);
