// The viewer's text features: a time-sliced search through the glue with
// its result sent to the host, a text selection spanned between two points,
// the selected text and the document-information strings in the character
// set asked for, and the link-selection calls of the host.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

#include "tova_pdfutil_standin.h"

namespace tova2 {

// Flag bit of TPDFUtil_StartSearch: search only the laid-out pages.
inline constexpr uint32_t TOVA_PDFUTIL_SEARCH_LAID_OUT = 0x10;

// ---- Search -------------------------------------------------------------------------------
// text: `length` bytes in `charset`. 0 started; -8 an empty text or one
// that does not convert; -1 the laid-out pages' bytes are not there yet;
// -6 without memory; or the glue's error.
int32_t TPDFUtil_StartSearch(TPDFUtil* self, const char* text, int32_t length, int32_t charset, uint32_t flags);
// Sets *io_next to 0 while the search wants another step.
int32_t TPDFUtil_SearchStep(TPDFUtil* self, int32_t* io_next);
void TPDFUtil_AbortSearch(TPDFUtil* self);
// Tells the host the search ended without a hit, then aborts it.
void TPDFUtil_CancelSearch(TPDFUtil* self);
void TPDFUtil_ClearSearch(TPDFUtil* self);

// ---- Selection ----------------------------------------------------------------------------
// Pane coordinates. 0, -5 outside the pages, -1 without the page's bytes,
// or the glue's error.
int32_t TPDFUtil_SelectStart(TPDFUtil* self, int32_t x, int32_t y);
// -1 without an anchor.
int32_t TPDFUtil_SelectTo(TPDFUtil* self, int32_t x, int32_t y);
tova_bool TPDFUtil_HasSelection(TPDFUtil* self);
int32_t TPDFUtil_EndSelection(TPDFUtil* self);
void TPDFUtil_ClearSelection(TPDFUtil* self);
// A new string in `charset` (the set used out): -1 invalid document, -5 no
// selection, -6 the conversion failed, or the glue's error.
int32_t TPDFUtil_SelectedText(TPDFUtil* self, int32_t charset, TString* out_string, int32_t* out_charset);
int32_t TPDFUtil_DocInfoString(TPDFUtil* self, const char* key, int32_t charset, TString* out_string,
                               int32_t* out_charset);

// ---- Link mode ----------------------------------------------------------------------------
int32_t TPDFUtil_LinkModeOn(TPDFUtil* self);
int32_t TPDFUtil_LinkModeOff(TPDFUtil* self);
int32_t TPDFUtil_LinkModeNavigate(TPDFUtil* self);
void TPDFUtil_PresetLinkModeOff(TPDFUtil* self);
tova_bool TPDFUtil_IsLinkMode(TPDFUtil* self);
// 2: the previous link, else the next; the first without a selection.
void TPDFUtil_MoveLinkSelection(TPDFUtil* self, int32_t direction);
int32_t TPDFUtil_FollowSelectedLink(TPDFUtil* self);
void TPDFUtil_LinkMoveLimits(TPDFUtil* self, tova_bool* out_previous, tova_bool* out_next);
tova_bool TPDFUtil_HasLinkAtFocus(TPDFUtil* self);
// View coordinates; -5 when no link lies there.
int32_t TPDFUtil_SelectLinkAt(TPDFUtil* self, int32_t x, int32_t y);

}  // namespace tova2
