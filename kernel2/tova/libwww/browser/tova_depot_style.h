// The page depot's style sheets: a LINK's sheet or a STYLE element's text
// loads as a tree of sheet records, one for each "@import", and is parsed
// into the page's style-sheet dictionary once every sheet of the tree has
// arrived, the imported sheets before the sheet that imports them. One such
// chain at a time: the page maker repeats its call while it gets -2.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

struct TPageDepot;

// The pane settings (word B) that turn sheets off: linked sheets (as the page
// maker reads it), imports, and STYLE elements.
enum : uint32_t {
    TOVA_SETTINGS_NO_LINKED_SHEETS = 0x20,
    TOVA_SETTINGS_NO_IMPORTS = 0x40,
    TOVA_SETTINGS_NO_STYLE_ELEMENTS = 0x80,
};

// An item of the depot's style-sheet chain.
struct TPageSheetRecord {
    TURLString fURL;       // a reference of its own; nil for a STYLE root
    tova_pix fInclusion;   // nil for a STYLE root
    tova_vhandle fText;    // nil until the sheet has arrived
    int32_t fTextLength;
    int32_t fCharSet;
};

// 0 with the bound inclusion, -6 without memory, -8 when there is nothing to load.
int32_t TPageDepot_RequestStyleSheet(TPageDepot* depot, TURLString url, tova_pix* out_inclusion);
// 0 (nothing to do, or done), -2 (still loading: call again) or an error.
int32_t TPageDepot_ApplyLinkedSheet(TPageDepot* depot, TURLString url);
// 0 (applied), -2 (imports still loading: call again), -6.
int32_t TPageDepot_ApplyStyleText(TPageDepot* depot, const char* text, int32_t length, TURLString base);
// 1, or 0 without memory; the imports of the text become children of the record.
tova_bool TPageDepot_ScanImports(TPageDepot* depot, tova_pix record, const char* text, int32_t length,
                                 TURLString base);
// 0 when the chain is parsed and gone, -2 while a sheet loads, -6.
int32_t TPageDepot_StepSheetChain(TPageDepot* depot, TURLString base);
void TPageDepot_TidySheetChain(TPageDepot* depot);
tova_bool TPageDepot_MediaMatches(TPageDepot* depot, uint32_t media_mask);

}  // namespace tova2
