// Page styles: the page's style sheets as the page depot keeps them, one item
// per style element (embedded), linked sheet and @import (imported), which of
// them apply by media and title, and the sliced step that loads linked and
// imported sheets and parses every applying sheet in document order.
//
// A sheet is parsed in two calls: the first may add imports below it, which
// are loaded and parsed before the second. A later sheet never goes before an
// earlier one that still loads, so the cascade sees the sheets in page order.
#pragma once

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tova_base.h"

struct TContentSnifferConfig;
struct TCSSLookup;
struct TCSSParser;
struct TPageDepot;
struct TPageOutline;

enum : uint32_t {
    TOVA_PAGESTYLE_SRC_EMBEDDED = 0,
    TOVA_PAGESTYLE_SRC_LINKED = 1,
    TOVA_PAGESTYLE_SRC_IMPORTED = 2,
    TOVA_PAGESTYLE_SRC_MASK = 0xF,
    TOVA_PAGESTYLE_VISITED = 0x10,
    TOVA_PAGESTYLE_APPLIES = 0x20,
    TOVA_PAGESTYLE_ALTERNATE = 0x40,
    TOVA_PAGESTYLE_DISABLED = 0x80,
    TOVA_PAGESTYLE_COMPLETE = 0x100,
};

enum : int32_t {
    TOVA_PAGESTYLE_STATE_NONE = 0,
    TOVA_PAGESTYLE_STATE_LOAD = 1,
    TOVA_PAGESTYLE_STATE_WAIT_IMPORT = 2,
    TOVA_PAGESTYLE_STATE_IMPORTS_OPEN = 3,
    TOVA_PAGESTYLE_STATE_DONE = 4,
};

struct TPageStyle {
    uint32_t fPageStyleFlag;
    int32_t fStyleState;
    tova_pix fElement;  // the style or link element; an imported style's rule position
    uint32_t fMedia;    // bit 0: all media
    TFixedString fURL;
    TFixedString fTitle;  // nil when untitled
    tova_pix fInclusion;  // a linked or imported style's inclusion, nil none
    uint32_t fRuleMedia;
};

// One call of the style-sheet parser over a sheet's text in its character
// set; the rule media it reports are added to the style's. A nonzero answer
// other than -2 stops the step.
using TPageStyleParseProc = int32_t (*)(void* user, TPageDepot* depot, tova_pix style, const char* text,
                                        int32_t length, int32_t charset, tova_bool first_part,
                                        uint32_t* out_rule_media);
// The text of an embedded style's element; false when it has none.
using TPageStyleTextProc = tova_bool (*)(void* user, TPageDepot* depot, tova_pix element, const char** out_text,
                                         int32_t* out_length);

// Pane options that turn sources off.
enum : uint32_t {
    TOVA_PAGESTYLE_OPT_LINKED_OFF = 0x80,
    TOVA_PAGESTYLE_OPT_IMPORTED_OFF = 0x100,
    TOVA_PAGESTYLE_OPT_EMBEDDED_OFF = 0x200,
};

// What the pane decides about its page's styles, and how sheets are parsed.
struct TPageStyleSelection {
    uint32_t fOptions;       // TOVA_PAGESTYLE_OPT_*
    uint32_t fTitleBits;     // which untitled, selected and not-selected sheets apply
    TFixedString fPreferred;  // the preferred title, nil none
    TFixedString fSelected;   // the user's selection, nil none
    uint32_t fMedia;          // the pane's current media bits, bit 0 all
    uint32_t fEvaluatedMedia;  // the media the styles were last evaluated for
    int32_t fBudget;          // milliseconds per step; negative: no limit
    TPageStyleParseProc fParse;
    TPageStyleTextProc fText;
    void* fUser;
    // Reads a loaded sheet's own character set; nil: sheets are read in the document's.
    const TContentSnifferConfig* fSniffer;
    // Looks the dictionary's rules up and reads style attributes; nil: no lookups.
    TCSSParser* fParser;
};

// 0 with the new style (nil from a depot that was never started), -6 out of memory.
int32_t TPageDepot_AddEmbeddedStyle(TPageDepot* depot, tova_pix element, uint32_t media, TFixedString title,
                                    uint32_t flags, tova_pix* out_style);
int32_t TPageDepot_AddLinkedStyle(TPageDepot* depot, tova_pix element, TFixedString url, uint32_t media,
                                  TFixedString title, uint32_t flags, tova_pix* out_style);
// -8 when the URL is the parent's or one of its ancestors' (an import cycle), when the
// parent lies 16 imports deep, or when the page holds 256 imported sheets.
int32_t TPageDepot_AddImportedStyle(TPageDepot* depot, tova_pix parent, tova_pix position, TFixedString url,
                                    uint32_t media, uint32_t flags, tova_pix* out_style);
void TPageDepot_RefreshPageStyle(TPageDepot* depot, tova_pix style, tova_bool recompute);
// The page's own styles stand for the default sheet: the dictionary is read
// again without it (before any box is laid out). False without memory.
tova_bool TPageDepot_LeaveOutDefaultSheet(TPageDepot* depot);
void TPageDepot_MarkStyleComplete(TPageDepot* depot, tova_pix style);
// A style whose element left the document: it keeps its sheet under the loose styles.
void TPageDepot_DetachPageStyle(TPageDepot* depot, tova_pix style);
void TPageDepot_ChainLooseStyle(TPageDepot* depot, tova_pix style);
// The top-level style of a style or link element, among the page's or the
// loose ones; nil when the element has none.
tova_pix TPageDepot_FindElementStyle(TPageDepot* depot, tova_pix element);
// The element of `style` joined the document: the style goes in front of
// `next` among the page's styles (nil: last), with its text complete; the
// caller finds `next` (FindStyleAfter) with the joining styles loose, so
// that none is compared with its own element's new place. Both this and a
// style going loose mark the sheets changed.
void TPageDepot_PlacePageStyle(TPageDepot* depot, tova_pix style, tova_pix next);
void TPageDepot_LoosenPageStyle(TPageDepot* depot, tova_pix style);
// Whether the style was made from these values (the visited and applies bits aside).
tova_bool TPageDepot_PageStyleEquals(TPageDepot* depot, tova_pix style, tova_pix element, TFixedString url,
                                     uint32_t media, TFixedString title, uint32_t flags);
// 0 nothing pending, -2 while an applying sheet loads or waits for its imports, -3 a loaded sheet waits to be parsed.
int32_t TPageDepot_StyleReady(TPageDepot* depot, tova_pix style);
int32_t TPageDepot_AllStylesReady(TPageDepot* depot, tova_bool skip_disabled);
// A step's answer: nothing is to do until a sheet that still loads comes.
inline constexpr int32_t TOVA_DEPOT_STYLE_STEP_WAITING = 2;
// One step of the page-style work: 1 finished, 0 more to do, TOVA_DEPOT_STYLE_STEP_WAITING, 3 out of memory.
int32_t TPageDepot_StyleStep(TPageDepot* depot);
// The dictionary reset to the default sheets, page styles switched on, every
// style evaluated again and the step run, with the step's answer; -6 when memory runs out. The
// elements' matches point into the reset dictionary: they are to be made again.
int32_t TPageDepot_ReevaluatePageStyles(TPageDepot* depot);
TPageStyle TPageDepot_ReadPageStyle(TPageDepot* depot, tova_pix style);
// The first style of the page whose element does not come before the node in
// the document, nil when none.
tova_pix TPageDepot_FindStyleAfter(TPageDepot* depot, TPageOutline* document, tova_pix node);
// The dictionary's match result of an element, its style attribute read
// against `base` (nil: the document URL); false when memory ran out.
tova_bool TPageDepot_QueryStyles(TPageDepot* depot, TPageOutline* document, TURLString base, tova_pix element,
                                 tova_pix* out_result);
// One property's text as the page's sheets and the element's style
// attribute give it (see TCSSLookup_ElementPropertyText): 0 with a new
// string, -6 when none was made.
int32_t TPageDepot_StylePropertyText(TPageDepot* depot, TPageOutline* document, TURLString base, tova_pix element,
                                     int32_t property, TString* out_text);
// A running lookup over a match result in an element state, ended by EndLookupStyles.
tova_bool TPageDepot_LookupStyles(TPageDepot* depot, tova_pix result, uint32_t state, TCSSLookup* out_lookup);
void TPageDepot_EndLookupStyles(TPageDepot* depot, TCSSLookup* lookup);
struct TStyleWriter;
// The page style dictionary's declarations of a match result into a style writer:
// of one sheet origin (all for -1) with the writer's origin, or by specificity
// level with the style origin of each declaration's sheet.
void TPageDepot_ApplyPageStyles(TPageDepot* depot, TStyleWriter* writer, tova_pix result, int32_t origin);
void TPageDepot_ApplyPageStylesInRange(TPageDepot* depot, TStyleWriter* writer, tova_pix result, int32_t low,
                                       int32_t high);
// Releases the names every page style holds (the items go with the depot's tree).
void TPageDepot_TidyPageStyles(TPageDepot* depot);
