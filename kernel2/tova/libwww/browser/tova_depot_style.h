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
struct TPageOutline;
struct TCSSLookUpReader;
struct TElementStyleEdit;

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

// ---- The rules that apply to an element ------------------------------------------------------
// What relative URLs of the page's declarations resolve against: the base of
// the network document the page is made from (its BASE element's, else its
// content's), else the pane's content URL; nil without either.
TURLString TPageDepot_DocumentBaseURL(TPageDepot* depot);
// 1 with the rule set of the element (its attributes give its style
// attribute), 0 with none when no declaration applies or the page has no
// style sheets.
tova_bool TPageDepot_MatchStyleRules(TPageDepot* depot, TPageOutline* tree, tova_pix element, tova_pix attributes,
                                     tova_pix* out_rules);
// Opens a lookup of the declarations that apply to the element in the pseudo
// state (0: none), over its rule set kept in the element item (matched the
// first time). 0 when nothing applies: the lookup then yields nothing. Every
// lookup is ended, whatever it answered.
tova_bool TPageDepot_BeginRuleLookup(TPageDepot* depot, TPageOutline* tree, tova_pix element, uint32_t pseudo,
                                     TCSSLookUpReader* out_lookup);
void TPageDepot_EndRuleLookup(TPageDepot* depot, TCSSLookUpReader* lookup);
// Copies the element's declarations of the level into the style under edit:
// level 0 to 2 an origin's (default, user, author) outside any pseudo state;
// -1 those of every origin that hold in the pseudo state.
void TPageDepot_ApplyMatchedDeclarations(TPageDepot* depot, TElementStyleEdit* style, TPageOutline* tree,
                                         tova_pix element, int32_t level, uint32_t pseudo);

}  // namespace tova2
