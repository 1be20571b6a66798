// HTML page maker: the page maker of HTML/CSS documents. It works behind the
// parser in three walks over the document tree in document order (scan, style,
// layout), each held back by the frontier of the one before, in time slices.
//
// The page maker decides what each element becomes; the pane's layout editor
// makes the items (a page maker given layout operations of its own hands them
// there instead), and the page's styles are reached through an operation
// record. A hook answer -2 makes its walk visit the same item again later.
#pragma once

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "tova/libwww/netdoc/tova_html_words.h"

struct THTMLPageMaker;
struct TNetDoc;
struct TPageEditor;

// ---- Hook tables ----------------------------------------------------------------------------------
// A start visit comes before the item's children, an end visit after them.
using THTMLPageMakerHook = int32_t (*)(THTMLPageMaker* self, tova_pix item);
struct THTMLHookTable {
    THTMLPageMakerHook fRootStart;
    THTMLPageMakerHook fRootEnd;
    THTMLPageMakerHook fTextStart;
    THTMLPageMakerHook fTextEnd;
    THTMLPageMakerHook fElementStart;
    THTMLPageMakerHook fElementEnd;
};

// ---- What the page maker asks of the layout tree and the page's styles ------------------------------
struct THTMLLayoutOps {
    void* fUser;
    // Each places a layout item under the parent's layout item (nil: the root) and answers false without
    // memory. The layout word comes in as the item the element already has (made for its scripts before it
    // was laid out; nil none), which is to be placed rather than a new one made, and goes out as its item.
    tova_bool (*fAppendElementBox)(void* user, tova_pix parent_layout, tova_pix element, TElementStyleRef style,
                                   tova_pix* out_layout);
    tova_bool (*fAppendBody)(void* user, tova_pix element, TElementStyleRef canvas, TElementStyleRef body,
                             tova_pix* out_layout);
    tova_bool (*fAppendListItem)(void* user, tova_pix parent_layout, tova_pix element, TElementStyleRef style,
                                 int32_t number, tova_pix* out_layout);
    // variant: TOVA_OUTLINE_VARIANT_NBSP, _SHY or 0 for plain text.
    tova_bool (*fAppendText)(void* user, tova_pix parent_layout, uint32_t variant, int32_t offset, int32_t length,
                             tova_pix* out_layout);
    tova_bool (*fCloseElement)(void* user, tova_pix layout);
    // The body box's flags 0x800 (background from the body) and 0x1000 (overflow from the body).
    void (*fSetBodyBoxFlags)(void* user, tova_pix layout, uint32_t flags);
    // The computed style of a layout item, for its children to inherit.
    TElementStyleRef (*fStyleOf)(void* user, tova_pix layout);
    // Optional. A table part's box with what the table attributes say: TABLE
    // frame sides and rules; TD and TH row span, column span and the
    // nowrap-with-width flag; COL and COLGROUP span and relative width.
    tova_bool (*fAppendTablePart)(void* user, tova_pix parent_layout, tova_pix element, TElementStyleRef style,
                                  const int32_t* words, int32_t count, tova_pix* out_layout);
    // Optional. What a cell holds (its content bits), at the cell's end tag.
    void (*fSetCellContent)(void* user, tova_pix layout, uint32_t flags);
    // Optional. The image item of an img shown by the page image; nil
    // places an element box instead.
    tova_bool (*fAppendImage)(void* user, tova_pix parent_layout, tova_pix element, TElementStyleRef style,
                              tova_pix page_image, tova_pix* out_layout);
};

struct THTMLStyleOps {
    void* fUser;
    // The element's default styles (origin 32); nil writes none.
    tova_bool (*fElementDefaults)(void* user, THTMLPageMaker* maker, tova_pix element, TStyleWriter* writer);
    // The presentational attributes (origin 96); nil writes none.
    tova_bool (*fAttributeStyle)(void* user, THTMLPageMaker* maker, tova_pix element, TStyleWriter* writer);
    // The page's matching declarations whose specificity top byte lies in [low, high].
    tova_bool (*fApplyByLevel)(void* user, TStyleWriter* writer, uint32_t match, int32_t low, int32_t high);
    // The handle of the style-sheet rules that match an element; 0 none.
    tova_bool (*fMatch)(void* user, tova_pix element, uint32_t* out_match);
    // 0 when the page's style sheets are ready, -2 while they load.
    int32_t (*fSheetsReady)(void* user);
    // While set the page is laid out without its own style sheets.
    tova_bool fStylesPending;
    // Optional. Whether the rules of a match use the pseudo-class of a state token (3 hover, 4 active).
    tova_bool (*fUsesState)(void* user, uint32_t match, int32_t state);
    // Optional. 0 when the sheet of a link or style element is ready (or it has none), -2 while it loads
    // or waits to be read.
    int32_t (*fElementSheetReady)(void* user, tova_pix element);
    // Optional (nil: the sheets alone count). 0 when every sub-resource of the
    // page is in (with skip_deferred, loads that wait for the host's answer
    // aside), -2 while one is on its way, -3 when the wait was given up.
    int32_t (*fSubresourcesReady)(void* user, tova_bool skip_deferred);
};

struct TPageDepot;
// The by-level operation over a page depot's style dictionary (the user word is the depot).
tova_bool HTMLPageMaker_DepotApplyByLevel(void* depot, TStyleWriter* writer, uint32_t match, int32_t low,
                                          int32_t high);
// The uses-state operation over a page depot's style dictionary.
tova_bool HTMLPageMaker_DepotUsesState(void* depot, uint32_t match, int32_t state);

// ---- Class record ---------------------------------------------------------------------------------
enum : uint32_t {
    TOVA_HTMLPMAKER_OBJECT_DOCUMENTS = 0x02,
    TOVA_HTMLPMAKER_BGSOUND = 0x04,
    TOVA_HTMLPMAKER_WAP_ACCESSKEY = 0x08,
    // The BREK08-2nd handsets' default element styles: block, heading, list
    // and button spacings in plain pixels, none of the page flags' extras.
    TOVA_HTMLPMAKER_PIXEL_DEFAULTS = 0x10,
    // The BREK08-2nd handsets' document changes: while the page is made,
    // fresh nodes may still be appended to the root, html, head or body;
    // no change may move those four; only a short list of attributes may
    // change on a made page.
    TOVA_HTMLPMAKER_OLDER_MUTATION = 0x20,
};
inline constexpr int32_t TOVA_PAGEMAKER_HTML_CSS = 3;
inline constexpr int32_t TOVA_HTMLPMAKER_LENGTHS1 = 48;
inline constexpr int32_t TOVA_HTMLPMAKER_LENGTHS2 = 54;

// One of the four style values the browser's preferences set: the value and
// the two words that go with it, cleared whenever a value is set.
struct THTMLStyleValue {
    int32_t fValue;  // -1 until set
    int32_t fCompanion[2];
};
inline constexpr int32_t TOVA_HTMLPMAKER_STYLE_VALUES = 4;

struct THTMLPageMakerClass {
    TPageMakerClass fBase;
    uint32_t fMakerFlag;
    // Length constants as (value, divisor, unit) triples.
    int32_t fLengths1[TOVA_HTMLPMAKER_LENGTHS1];
    int32_t fLengths2[TOVA_HTMLPMAKER_LENGTHS2];
    THTMLHookTable fScan;
    THTMLHookTable fStyle;
    THTMLHookTable fLayout;
    int32_t fPageMakerType;
    void (*fDoneHook)(THTMLPageMaker* self);
    // Nil or false: the link keeps its URL; false drops it.
    tova_bool (*fLinkFilter)(THTMLPageMaker* self, tova_pix anchor, TFixedString url);
    // Whether the browser has visited the URL; nil: no link counts as visited.
    tova_bool (*fLinkVisited)(THTMLPageMaker* self, TFixedString url);
    THTMLStyleValue fStyleValues[TOVA_HTMLPMAKER_STYLE_VALUES];
    // Hands a script element's text to the depot's script record.
    int32_t (*fScriptText)(THTMLPageMaker* self, tova_pix element, struct TPageScript* script, int32_t mode);
    // The owner's binding of an element to what scripts see of it; nil: none.
    void (*fBindProc)(THTMLPageMaker* self, tova_pix element);
    // The element-style slot of a derived page maker; nil: THTMLPageMaker_ElementStyle.
    tova_bool (*fElementStyle)(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
    // The built-in look of an element of a derived page maker; nil: HTMLPageMaker_ApplyDefaultStyle.
    tova_bool (*fElementDefaultStyle)(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
};

// `lengths` is a first length-default block of 48 words, nil for the built-in one.
void HTMLPageMaker_Initialize(THTMLPageMakerClass* cls, const int32_t* lengths);
// The class record holds nothing of its own to release.
void HTMLPageMaker_Finalize(THTMLPageMakerClass* cls);
// Style value 0 to 3 (A to D) becomes the value, its companions cleared; a
// negative value or another index leaves the class as it is.
void HTMLPageMaker_SetStyleValue(THTMLPageMakerClass* cls, int32_t which, int32_t value);

// ---- Walk state and instance ----------------------------------------------------------------------
enum : uint32_t {
    TOVA_HTMLSTATE_DONE = 0x01,
    TOVA_HTMLSTATE_BEGUN = 0x04,
    TOVA_HTMLSTATE_SCAN_COMPLETE = 0x08,
    // An object or applet shown otherwise than by its content: the scan and
    // the style walk skip that content until its end.
    TOVA_HTMLSTATE_SCAN_SKIP = 0x20,
    TOVA_HTMLSTATE_STYLE_SKIP = 0x40,
    TOVA_HTMLSTATE_IN_BODY = 0x80,
    TOVA_HTMLSTATE_NO_TEXT = 0x100,
    TOVA_HTMLSTATE_SKIP_CONTENT = 0x200,  // an object shown otherwise: its fallback content gets no layout
    TOVA_HTMLSTATE_IN_LABEL = 0x400,  // the next form control binds to the open label
    TOVA_HTMLSTATE_KEEP_NO_TEXT = 0x800,
    TOVA_HTMLSTATE_OPTIONS_OUT = 0x1000,  // options left a select that stays: it is put right afterwards
    TOVA_HTMLSTATE_IN_HEAD = 0x8000,
};

enum : int32_t {
    TOVA_HTMLPHASE_BEGIN = 0,
    TOVA_HTMLPHASE_SCAN = 1,
    TOVA_HTMLPHASE_STYLE = 2,
    TOVA_HTMLPHASE_LAYOUT = 3,
    TOVA_HTMLPHASE_CHECK = 4,
};

struct THTMLFrontier {
    tova_pix fItem;  // nil: not set
    int32_t fDirection;
};

struct THTMLPageMakerState {
    uint32_t fStateFlag;
    int32_t fPhase;
    TTreeTraverse fScanWalk;
    TTreeTraverse fStyleWalk;
    TTreeTraverse fLayoutWalk;
    THTMLFrontier fScanFrontier;
    THTMLFrontier fStyleFrontier;
    int32_t fStyleHold;
    int32_t fScanHold;
    uint32_t fLinkState;
    uint32_t fBaseFontColor;
    int32_t fPageMakerType;
    uint32_t fRootTextColor;
    int32_t fBaseFontSize;  // 1 to 7, from basefont
    tova_pix fSkipRoot;     // the object whose content is skipped
    // The sibling range a partial re-make makes, nil none: the walks stop at
    // its end, and its items are placed before what follows it.
    tova_pix fPartialStartPix;
    tova_pix fPartialEndPix;
    // The paragraph a partial re-make opened to add to, closed again at its end; nil none.
    tova_pix fPartialOpenedPix;
    // The place the range's nodes came from, put right at its end as well; nil none.
    tova_pix fSecondParentPix;
    // The sibling range whose layout is being taken down, nil none, and the
    // walk that takes it down (each item as it is left, children first).
    tova_pix fUnformatStartPix;
    tova_pix fUnformatEndPix;
    TTreeTraverse fUnformatWalk;
    // What the requests made while this state runs carry (a partial re-make's
    // the change's, so that what a script's change asks for is the script's).
    TRequestOrigin fRequestOrigin;
};

// Where the layout walk places what it makes: before the layout item that
// follows the range being made (nil: at the end), with the block it goes into
// and the box it goes before, as the layout tree takes them.
struct THTMLInsertion {
    tova_pix fNext;
    tova_pix fContainer;
    tova_pix fBefore;
};

// How an object element is shown, by the element whose behaviour it takes.
enum : int32_t {
    TOVA_HTMLOBJECT_FALLBACK = 0,
    TOVA_HTMLOBJECT_EMBED = 32,
    TOVA_HTMLOBJECT_FRAME = 49,
    TOVA_HTMLOBJECT_IMAGE = 51,
    TOVA_HTMLOBJECT_DOCUMENT = 68,
};

enum : uint32_t {
    TOVA_HTMLPMAKER_FAILED = 0x02,
    TOVA_HTMLPMAKER_FRAMESET = 0x10,
    TOVA_HTMLPMAKER_LAYOUT_MODE_A = 0x2000,  // the document tree's quirks mode
};

// The body box's flags.
enum : uint32_t {
    TOVA_BODYBOX_BACKGROUND_FROM_BODY = 0x800,
    TOVA_BODYBOX_OVERFLOW_FROM_BODY = 0x1000,
};

// The document changes of scripts, queued as mutate items and worked off
// first in each progress step: the change is applied to the document tree
// there, and the layout follows it (THTMLMutateManager_Step).
enum : int32_t {
    TOVA_HTMLMUTATE_INSERT = 0,
    TOVA_HTMLMUTATE_REPLACE = 1,
    TOVA_HTMLMUTATE_REPLACE_ELEMENT = 2,
    TOVA_HTMLMUTATE_REMOVE = 3,
    TOVA_HTMLMUTATE_STYLE = 4,
};
// Flags of a mutate item: re-check images and plug-in objects, re-apply the page styles.
enum : uint32_t { TOVA_HTMLMUTATE_FLAG_OBJECTS = 0x08, TOVA_HTMLMUTATE_FLAG_PAGESTYLES = 0x10 };
struct THTMLMutateItem {
    int32_t fType;
    int32_t fPosition;  // replace-element items: where the new nodes go (TOVA_NETDOC_RANGE_*)
    uint32_t fFlags;
    int32_t fStage;
    tova_pix fParentPix;
    tova_pix fBeforeThisPix;   // nil: at the end of the parent
    tova_pix fChildStartPix;   // first new node (style items: the element)
    tova_pix fChildEndPix;     // last new node, a sibling of the first
    tova_pix fOldStartPix;     // first node to go
    tova_pix fOldEndPix;       // last node to go, a sibling of the first
    tova_pix fPartialRootPix;  // fragments: the temporary root that holds the parsed nodes
    // Set while the item is worked off in place: the parent the new nodes
    // came from and the parent of the nodes removed, refreshed after the change.
    tova_pix fOriginalRootPix;
    tova_pix fTargetRootPix;
    tova_pix fRequester;
    // The script's or event's on whose behalf the change is made: what the
    // range made again asks for is asked on its behalf.
    TRequestOrigin fOrigin;
};
struct THTMLMutationManager {
    TTree fQueue;  // the root's children are the queued items, oldest first
    tova_bool fUp;
};
// The changes a made page took, by the path they took: 1 redraw, 2
// reposition, 3 reformat, 4 re-make (index 0: changes that needed nothing).
inline constexpr int32_t TOVA_HTMLPMAKER_CHANGE_PATHS = 5;

tova_bool THTMLMutateManager_Initialize(THTMLMutationManager* manager);
void THTMLMutateManager_Finalize(THTMLMutationManager* manager);
tova_bool THTMLMutateManager_IsEmpty(THTMLMutationManager* manager);
// Writes the queue to the debug output.
void THTMLMutateManager_Dump(THTMLPageMaker* self);
// The network document's notices (slots item moved, detached, deleted): the
// page styles of style and link elements follow their elements into and out
// of the document; 0.
int32_t THTMLPageMaker_ChainChildNotice(TPageMaker* base, tova_pix parent, tova_pix before, tova_pix item);
int32_t THTMLPageMaker_DetachItem(TPageMaker* base, tova_pix item);
int32_t THTMLPageMaker_ReleaseItem(TPageMaker* base, tova_pix item);
// A text of `parent` comes, goes or changes: when `parent` is a style
// element of the page, the page's sheets are read again with its new text.
void THTMLPageMaker_SheetTextChanging(THTMLPageMaker* self, tova_pix parent);
// The next outline item after `at` in document order without leaving `root`'s subtree.
tova_pix THTMLPageMaker_NextInDocument(TTree* tree, tova_pix at, tova_pix root);
// The page's frame: the document root and its html, head and body elements.
tova_bool THTMLPageMaker_IsPageFrame(THTMLPageMaker* self, tova_pix item);
// Whether an item of the sibling range first to last, or one below them, is
// of the page's frame.
tova_bool THTMLPageMaker_RangeHoldsPageFrame(THTMLPageMaker* self, tova_pix first, tova_pix last);
// What the older handsets insert while the page maker is busy: a range of
// fresh nodes (still among the unchained ones) appended to the page's frame.
tova_bool THTMLPageMaker_InsertNodesWhileBusy(THTMLPageMaker* self, tova_pix parent, tova_pix before, tova_pix first);
// The older handsets' short list of attributes a made page follows: true
// when the attribute (lower-case name) may change on the element of the
// token; button and input elements may change type only while they have no
// form input. Any other change is not supported there.
tova_bool THTMLPageMaker_ChangeAttributeKnown(THTMLPageMaker* self, tova_pix element, int32_t token,
                                              const char* name, int32_t length);
// The same, passing over the item's children.
tova_pix THTMLPageMaker_NextPastChildren(TTree* tree, tova_pix at, tova_pix root);

struct THTMLPageMaker {
    TPageMaker fBase;
    uint32_t fFlag;
    uint32_t fLastFormatTime;
    THTMLPageMakerState* fCurrentState;  // the primary state, or the partial one while a range is made again
    THTMLPageMakerState fPrimaryState;
    THTMLPageMakerState fPartialState;
    THTMLInsertion fInsertion;
    const THTMLLayoutOps* fLayout;  // nil: the items go into the layout editor
    TPageEditor* fEditor;           // nil: the pane's
    const THTMLStyleOps* fStyles;
    TElementStyleStore* fStore;
    int32_t* fTimeSlice;  // the browser's page-making slice in ms; nil or negative: no limit
    int32_t fFontHeights[8];  // pixel heights of the page's size steps 1 to 7 (index 0 unused)
    tova_pix fAttrElement;    // the element whose attributes are being written
    struct THTMLKeptString* fKept;  // names the page's styles refer to, released when page making ends
    THTMLMutationManager fMutations;
    uint32_t fChangePaths[TOVA_HTMLPMAKER_CHANGE_PATHS];
    // The re-makes among them that took down and made again only the range
    // they changed (the others lay the whole page out again).
    uint32_t fInPlaceChanges;
    // A form or a form's end mark came or went in place: from this item on,
    // the controls join their forms again once the change's range is made.
    tova_pix fRejoinFormsFrom;
    // A map or what it holds came or went in place: the maps give their
    // areas again once the change's range is made.
    tova_bool fRebindMaps;
    // The page was done once: making it again after a change ends without
    // telling the page's scripts and the depot that it is complete again.
    tova_bool fDoneOnce;
    // A walk of this step stopped at an element that waits for what another
    // load brings (a picture, a sheet): that load's step, not this one, moves it.
    tova_bool fWalkWaited;
    // A restyle found a box that changes its display: only a new make of the
    // page builds it again, which its pane does after the page maker's step.
    tova_bool fRemakeWanted;
    // The pane's content when the page was made to wrap it (a picture shown
    // on its own), not owned; nil for any other page.
    struct TContent* fDocumentContent;
    // While a focused link's restyle styles what it holds as if the link had
    // no focus, that link; nil otherwise.
    tova_pix fFocusHidden;
    // A viewer content's page: the token of the item element (or -1) that
    // the scan, style and layout walks are in, by walk.
    int32_t fViewerItemKind[3];
    // What the last climb of each kind found above an item, while the item's
    // ancestors hold (TTree_AncestorsHold): each append deep in a nest asks
    // after the last one's parent, and its climb stops there.
    struct {
        tova_pix fItem;
        uint32_t fFlags;  // THTMLPageMaker_ContextFlags before its last step
        TTreeAncestry fWhen;
    } fContextMark;
    struct {
        tova_pix fItem;
        tova_pix fBody;
        bool fInBody;  // whether a place in the item is in the body (PlaceInBody)
        TTreeAncestry fWhen;
    } fBodyMark;
    struct {
        tova_pix fItem;
        tova_pix fCell;  // the cell the item is in, nil when none or a table comes first
        TTreeAncestry fWhen;
    } fCellMark;
};

inline THTMLPageMaker* HTMLPageMaker_From(TPageMaker* base) { return reinterpret_cast<THTMLPageMaker*>(base); }
inline const THTMLPageMakerClass* THTMLPageMaker_Class(const THTMLPageMaker* self)
{
    return reinterpret_cast<const THTMLPageMakerClass*>(self->fBase.fClass);
}
TNetDoc* THTMLPageMaker_NetDoc(const THTMLPageMaker* self);
// The layout editor the items go into: the instance's, else the pane's page layout's; nil none.
TPageEditor* THTMLPageMaker_Editor(const THTMLPageMaker* self);
// Every start makes the layout tree's element root, before the root element's
// style gives it its box: events, focus and hit tests of a page not laid out
// yet find their element there. False only without memory; true when the
// items go elsewhere than the editor.
tova_bool THTMLPageMaker_MakeElementRoot(THTMLPageMaker* self);
// The page's depot: the editor's, else the pane's; nil none.
TPageDepot* THTMLPageMaker_Depot(const THTMLPageMaker* self);
TPageOutline* THTMLPageMaker_Outline(const THTMLPageMaker* self);

void THTMLPageMaker_InitState(THTMLPageMaker* self, THTMLPageMakerState* state);
// Phase 0: the walks begin once the document tree is ready, the editor
// taking the document's mode; false while it is not (a network document that
// ended without a tree makes the state done).
tova_bool THTMLPageMaker_BeginPage(THTMLPageMaker* self, THTMLPageMakerState* state);
// The three walks of a step, each up to its limit: the document's last
// readable position (or the end of a range made again), the scan frontier,
// the style frontier. Each advances the frontier of the next unless held;
// the time slice counts from `start` (negative: no limit). False when a
// hook failed.
tova_bool THTMLPageMaker_ScanWalk(THTMLPageMaker* self, uint32_t start, int32_t slice);
// One visit of a walk: the table's hook for the item's type and direction
// (TOVA_DOWN start, else end); 0 when the table has none.
int32_t THTMLPageMaker_CallHook(THTMLPageMaker* self, const THTMLHookTable* table, tova_pix item, int32_t direction);
// Also ends a page's wait for its sheets once the body has begun and they are in.
tova_bool THTMLPageMaker_StyleWalk(THTMLPageMaker* self, uint32_t start, int32_t slice);
tova_bool THTMLPageMaker_LayoutWalk(THTMLPageMaker* self, uint32_t start, int32_t slice);
// The page's end, when the layout walk passed the document's end: frames
// finished, a late body restyled, the document-level settings, then (once)
// the done hook, the depot's scripts and images told, a waiting script
// queued. False on failure.
tova_bool THTMLPageMaker_Done(THTMLPageMaker* self);
// The parser's characters appended to a laid-out text, or the text moved in
// the document's text: a longer text is wrapped again (through the text
// replacement); a moved one reads its characters from where they are now.
// Always 0 but for the replacement's failure.
int32_t THTMLPageMaker_TextAppended(TPageMaker* base, tova_pix item, int32_t offset, int32_t length,
                                    int32_t previous_offset, int32_t previous_length);
// Whether the page is laid out without its own sheets for now: the style
// operations say so, or the page depot waits for the sheets as a whole.
tova_bool THTMLPageMaker_StylesPending(THTMLPageMaker* self);
// The style operations' answer on the page's sub-resources: 0 in, -2 on
// their way, -3 the wait given up.
int32_t THTMLPageMaker_SubresourcesReady(THTMLPageMaker* self, tova_bool skip_deferred);
// The page made again with the page's styles as they are now, from the html
// element or as a whole (flag 2). Least form of both: every element is
// matched again and the laid-out page restyled where it stands; a box that
// changes its display sets fRemakeWanted. 0, or TOVA_E_NOMEM.
int32_t THTMLPageMaker_RemakeFrom(THTMLPageMaker* self, tova_pix html, int32_t flag);
int32_t THTMLPageMaker_RemakeAll(THTMLPageMaker* self, tova_pix item, int32_t flag);
// The view formatted while the page is still being made, at most once a
// second and not once the view is filled, unless the pane forces it (the
// force is used up). 1 when nothing was due, else the format's answer.
int32_t THTMLPageMaker_InterimFormat(THTMLPageMaker* self);
// How long what waits for the layout may rest before it is formatted: the
// milliseconds until the next interim format is due where only that format
// can lay out more (the page maker has made all that is parsed, and the
// layout's own steps have nothing to format, as for a page shown whole),
// else 0: the next step may.
int32_t THTMLPageMaker_InterimFormatWait(THTMLPageMaker* self);
// Works off the queued document changes: each is applied to the document
// tree, the page's layout taken down and the walks sent back to the change,
// so that the progress steps that follow lay the page out again. 0 when the
// queue is empty, -6 without memory.
int32_t THTMLMutateManager_Step(THTMLPageMaker* self);
// The queue worked off at once, unless a progress step runs (its start
// does it then); a failure marks page making failed. 0 or -6.
int32_t THTMLPageMaker_WorkOffChanges(THTMLPageMaker* self);
// Fills the class's slots of document changes, attribute changes, restyle
// requests and the pending-change queries.
void THTMLPageMaker_InstallMutationSlots(TPageMakerClass* cls);
// The state bits that the place of a parent gives its content (in the body,
// in the head, text not laid out, fallback content passed over).
uint32_t THTMLPageMaker_ContextFlags(THTMLPageMaker* self, tova_pix parent);
// The outermost element around the parent whose content the layout walk
// does not lay out as the page's (a select, a text area, an object or
// applet shown otherwise), nil none: the walk skips content up to its end.
tova_pix THTMLPageMaker_ContextSkipRoot(THTMLPageMaker* self, tova_pix parent);
// Moves the state's walks that have passed the position (an item and a
// side) back to just before it, with the state bits of the place; the layout
// is not touched.
void THTMLPageMaker_RewindState(THTMLPageMaker* self, THTMLPageMakerState* state, tova_pix item, int32_t side);
// The position just before (item, side) in document order: the end of the
// previous sibling, else the parent's start (for an end: the last child's
// end, else the item's start); nil before the document's start.
void THTMLPageMaker_PositionBefore(TTree* tree, tova_pix* io_item, int32_t* io_side);
// Whether a walk has visited the position already (or stands at it).
tova_bool THTMLPageMaker_WalkPassed(TTree* tree, const TTreeTraverse* walk, tova_pix item, int32_t side);
// The page's boxes taken down as a document change takes them down (the
// element items stay, unplaced); false without memory.
tova_bool THTMLPageMaker_TakeDownLayout(THTMLPageMaker* self);
// A page whose making ran short of memory is laid out afresh at the next
// change its document gets; true when the making is sound (again), false
// while the memory still falls short.
tova_bool THTMLPageMaker_Recover(THTMLPageMaker* self);
// After a change in place, once its range is made: the controls after a
// form that came or went join the forms the document now gives them, and
// maps whose areas changed give them again. False without memory.
tova_bool THTMLPageMaker_FinishChangeInPlace(THTMLPageMaker* self);
// With the boxes taken down: the walks back to the position, the layout
// walk to the body's start at the latest.
void THTMLPageMaker_RewindToChange(THTMLPageMaker* self, tova_pix item, int32_t side);
// The parser re-reads from an earlier position (an item and a side): the
// walks that passed it go back, and the layout made after it is taken down
// first. Without bit TOVA_OUTLINE_DOCTREEREADY in the flags, walks that began
// go back to the document's start. Queued style items that the rewind makes
// needless are dropped, their flags applied. False without memory.
tova_bool THTMLPageMaker_RewindState2(THTMLPageMaker* self, THTMLPageMakerState* state, uint32_t flags,
                                      tova_pix item, int32_t side);
// The class slot over it: the items after the last kept one go.
int32_t THTMLPageMaker_RewindForReparse(TPageMaker* base, uint32_t tree_flags, tova_pix last_kept,
                                        tova_bool kept_is_parent);
// Drops the queued style items of elements that end after the position (it
// moves back to the start of one that begins before it) and a partial
// re-make the position reaches; their flags join io_flags. Whether any went.
tova_bool THTMLPageMaker_ZapStyleMutations(THTMLPageMaker* self, tova_pix* io_item, int32_t* io_side,
                                           uint32_t* io_flags);
// A change's flags: TOVA_HTMLMUTATE_FLAG_OBJECTS takes the window's settings
// again and sweeps the page's objects; TOVA_HTMLMUTATE_FLAG_PAGESTYLES
// evaluates the page styles again and marks the sheets changed. False
// without memory.
tova_bool THTMLPageMaker_ApplyMutationFlags(THTMLPageMaker* self, uint32_t flags);
// The page's images after the window's settings changed (bit 0: image
// display): every use of an image goes when its display changed or it waits
// to be opened; an image left with data is kept to decode again, one
// without is released. Bit 1 (plug-ins): every plug-in instance and embed
// record of the page goes.
void THTMLPageMaker_SweepDepotObjects(THTMLPageMaker* self, uint32_t changed);
// Restyles the element (with `subtree`, every element under it too) and acts
// on the largest change the new styles make: 0, or -6 without memory.
int32_t THTMLPageMaker_ChangeAttributeStyle(THTMLPageMaker* self, tova_pix element, tova_bool subtree);
// A partial re-make of the siblings start to end (one parent), which the
// document changes of scripts ask for once the page was made past them: the
// progress steps make the range with the partial state, placing it before
// what follows it, and then go back to the primary state. False (nothing
// begun) while another runs or when the range has no one parent.
// `second_parent` is put right as well at the end (the place the nodes came
// from, nil none; its select with `options_out`).
tova_bool THTMLPageMaker_BeginPartialFormat(THTMLPageMaker* self, tova_pix start, tova_pix end,
                                           tova_pix second_parent, tova_bool options_out,
                                           const TRequestOrigin* origin);
// Ends a partial re-make: the primary state is current again and the range
// cleared; answers whether further document changes are pending.
tova_bool THTMLPageMaker_EndPartialFormat(THTMLPageMaker* self);
// Drops a partial re-make without finishing what it made: the paragraph it
// opened stays open and nothing around the range is refreshed, for a walk
// that makes the range again anyway (a rewind, or the whole page made again).
void THTMLPageMaker_AbortPartialFormat(THTMLPageMaker* self);
// The layout box that what the partial re-make adds after the range's last
// item `end` goes before: the first box after it among its siblings, else
// the content generated after its parent, else an inline parent's closing
// mark; nil when it is appended to its parent's box.
tova_pix THTMLPageMaker_FindAppendPoint(THTMLPageMaker* self, tova_pix end);
// The layout item that follows the item's: that of the first sibling after
// it that has one, else the content generated after its parent; nil none.
tova_pix THTMLPageMaker_NextEditorItem(THTMLPageMaker* self, tova_pix item);
// The layout item of an element or of a text or CDATA node, nil for others.
tova_pix THTMLPageMaker_EditorItem(THTMLPageMaker* self, tova_pix item);

// ---- Unformat (tova_htmlpmaker_unformat.cpp) -----------------------------------------------------
// Whether the layout of the sibling range start to end can be taken down
// item by item and made again in place: every box in it is of a kind the
// layout tree takes apart, and neither the range nor the place it is in
// needs more than its own boxes made again (list numbers, select options,
// table parts, generated content, frames and objects need the page made
// again). On a page still being made the layout walk has gone past the range.
tova_bool THTMLPageMaker_CanUnformat(THTMLPageMaker* self, tova_pix start, tova_pix end);
// The same for the range alone, wherever it stands (new nodes not yet in the document).
tova_bool THTMLPageMaker_RangeOfOwnBoxes(THTMLPageMaker* self, tova_pix start, tova_pix end);
// Where a position stands to the layout walk of the whole page while no
// range is coming down or being made again: behind it (laid out; all of a
// made page), ahead of it (the walk is still to lay it out), else neither.
enum {
    TOVA_HTMLLAYOUT_NEITHER = 0,
    TOVA_HTMLLAYOUT_BEHIND = 1,
    TOVA_HTMLLAYOUT_AHEAD = 2,
};
int32_t THTMLPageMaker_LayoutOrder(THTMLPageMaker* self, tova_pix item, int32_t side);
// Whether new content under `parent` (before `before`, nil at the end) can be
// made in place by a partial re-make: the layout walk has left the parent.
tova_bool THTMLPageMaker_CanFormatPartially(THTMLPageMaker* self, tova_pix parent, tova_pix before);
// Whether new content under `parent` (before `before`, nil at the end) is
// laid out by the walk of the whole page as it comes to it: the page is still
// being made and the walk has yet to reach the place, which is in the body
// and in no control that has made its content already.
tova_bool THTMLPageMaker_LaidOutOnTheWay(THTMLPageMaker* self, tova_pix parent, tova_pix before);
// Starts taking down the layout of the sibling range start to end (no other
// may run); false when the range has no one parent.
tova_bool THTMLPageMaker_BeginUnformat(THTMLPageMaker* self, THTMLPageMakerState* state, tova_pix context_parent,
                                       tova_pix start, tova_pix end);
// Goes on taking the range down, each element and text node as the walk
// leaves it; 0 when done, TOVA_E_WOULDBLOCK when the slice (ms, negative no
// limit) ran out first. The element items stay, out of the layout tree and
// without boxes; the text nodes' items go.
int32_t THTMLPageMaker_UnformatStep(THTMLPageMaker* self, THTMLPageMakerState* state, int32_t slice);
// For the parser's re-read from (item, side): the layout made after the
// position is taken down walking back from where the layout walk stands,
// the boxes of the place's ancestors opened again to be added to, and what
// lies before it kept. False (nothing taken down) when what lies after it is
// not all of kinds taken down one by one.
tova_bool THTMLPageMaker_UnformatBack(THTMLPageMaker* self, THTMLPageMakerState* state, tova_pix item, int32_t side);
// Stops a running unformat; what was taken down stays down.
void THTMLPageMaker_AbortUnformat(THTMLPageMaker* self, THTMLPageMakerState* state);
void THTMLPageMaker_UnformatElementContent(THTMLPageMaker* self, tova_pix element);
void THTMLPageMaker_UnformatElement(THTMLPageMaker* self, tova_pix element);
void THTMLPageMaker_UnformatText(THTMLPageMaker* self, tova_pix item);
// The element's generated content before (or after) it goes: its generated
// element items with their text, whose characters the document's text
// gives back; nothing when it has none.
void THTMLPageMaker_RemoveGeneratedContent(THTMLPageMaker* self, tova_pix layout, tova_bool before);
// The formatting context that holds the item's layout is formatted again;
// with `sync_selects` first the options and the select around the item
// show what they hold now. With `from`, a node below `item` where what was
// made again begins, the floats and cells before it keep their layouts;
// with `from_only` those after it too (a node beside what a removal took
// away, whose later siblings lose nothing). False without memory.
tova_bool THTMLPageMaker_RefreshAround(THTMLPageMaker* self, tova_pix item, tova_bool sync_selects,
                                       tova_pix from, tova_bool from_only = tova_false);
// The items of the list around `item` (the item itself when it is one)
// numbered again as far as the layout walk has made them, nested lists
// passed over; with `all`, every list further out too. A marker whose number
// changed has its context formatted again.
void THTMLPageMaker_RenumberLists(THTMLPageMaker* self, tova_pix item, tova_bool all);
// fInsertion for a visit of the layout walk: reset, and for a child of the
// partial range's parent the place before what follows the range.
void THTMLPageMaker_SetInsertion(THTMLPageMaker* self, tova_pix item);
// The text of a script element, with the document's character set, to the
// depot's script record (mode 1: whole, its state 3; else 4). -5 without a
// record or without text, -6 without memory, else the depot's answer.
int32_t THTMLPageMaker_ScriptText(THTMLPageMaker* self, tova_pix element, struct TPageScript* script, int32_t mode);
// Builds an element's style into `out_ref` on its parent's: origin 192, the class's element-style slot.
tova_bool TPageMaker_BuildElementStyle(THTMLPageMaker* self, tova_pix element, TElementStyleRef parent,
                                       TElementStyleRef* out_ref);
// The element's layout item recorded in its document-tree item (the layout
// item holds the element and its kind from its append on).
void TPageMaker_RecordElementInfo(THTMLPageMaker* self, tova_pix element, tova_pix layout);
// The value range in the document's text of an attribute (by its token) of
// an HTML element; false when the item is no HTML element, has no such
// attribute or has it without a value.
tova_bool TPageMaker_HTMLAttribute(THTMLPageMaker* self, tova_pix element, int32_t attribute, int32_t* out_offset,
                                   int32_t* out_length);
// The handle of the style-sheet rules that match the element: 0 with it;
// TOVA_E_NOTFOUND with 0 when the page has no rules to match; TOVA_E_NOMEM
// with 0 when memory ran out.
int32_t THTMLPageMaker_ElementStyleMatch(THTMLPageMaker* self, tova_pix element, uint32_t* out_match);
// The element-style slot: defaults, the default and user sheets, presentational
// attributes, the author sheets and important declarations, the late defaults.
tova_bool THTMLPageMaker_ElementStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
tova_bool THTMLPageMaker_Start(TPageMaker* base);
int32_t THTMLPageMaker_Progress(TPageMaker* base);
// A fixed string that the page's styles may refer to: styles hold string ids without
// references, so the page maker keeps one until page making ends. Nil without memory.
TFixedString THTMLPageMaker_KeepString(THTMLPageMaker* self, const char* text, int32_t length);
void THTMLPageMaker_ReleaseStrings(THTMLPageMaker* self);
// The layout item of the nearest ancestor element that has one, nil none;
// that element in `out_owner` when given.
tova_pix THTMLPageMaker_AncestorBox(THTMLPageMaker* self, tova_pix item, tova_pix* out_owner = nullptr);
// Whether the element is one the markup gives no content (an image, a line
// break, a rule, a control): what a script puts under it has no place in
// its box and is not laid out.
tova_bool THTMLPageMaker_HoldsNoContent(THTMLPageMaker* self, tova_pix element);
tova_pix THTMLPageMaker_LayoutItemOf(THTMLPageMaker* self, tova_pix element);
void THTMLPageMaker_HoldScanFrontier(THTMLPageMaker* self, tova_bool raise);
void THTMLPageMaker_HoldStyleFrontier(THTMLPageMaker* self, tova_bool raise);
// The page maker's word of an element item by index (0 the style match, 1 the next
// list-item number of a list) or of a text item (0 its layout item), 0 when the
// item carries no such word.
uintptr_t THTMLPageMaker_ElementWord(THTMLPageMaker* self, tova_pix element, int32_t index);
void THTMLPageMaker_SetElementWord(THTMLPageMaker* self, tova_pix element, int32_t index, uintptr_t value);

// ---- Element default styles and presentational attributes (tova_htmlpmaker_styles.cpp) -------------
// The built-in look of the element's type; true unless memory ran out.
tova_bool HTMLPageMaker_ApplyDefaultStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
// A colour as the value of one property in a rule of the page's style dictionary.
struct THTMLColorRule {
    int32_t fElement;   // HTML token, -1 any element
    int32_t fPseudo;    // pseudo-class token, -1 none
    int32_t fProperty;  // property id
    uint32_t fColor;
    uint32_t fSpecificity;
};
// The rules into the page's style dictionary; false without memory (the
// rules before the failing one stay).
tova_bool HTMLPageMaker_AddColorRules(THTMLPageMaker* self, const THTMLColorRule* rules, int32_t count);
// The body's link, vlink and alink colours and the base font colour as rules of the
// page's style dictionary, ordered before the page sheets' own; false without memory.
tova_bool HTMLPageMaker_BodyLinkRules(THTMLPageMaker* self, tova_pix body);
// The link, vlink and alink colours of an element as rules of the page's a
// elements; false without memory.
tova_bool HTMLPageMaker_LinkColorRules(THTMLPageMaker* self, tova_pix element);
// A background attribute's URL as the element's background image: resolved
// against the document's base (its own URL when it has none) and kept in the
// page's string pool, which holds the URL as long as the page's styles can
// name it. False only when memory ran out; a URL that does not resolve is ignored.
tova_bool HTMLPageMaker_BackgroundImageStyle(THTMLPageMaker* self, TStyleWriter* writer, const char* value,
                                             int32_t length);
// What the element's presentational attributes mean.
tova_bool HTMLPageMaker_ApplyAttributeStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
// The RGB of a system colour by its name: the page depot's table holds the
// host's colours, else the name's built-in value (0 for a name that is none).
uint32_t HTMLPageMaker_SystemColor(THTMLPageMaker* self, const char* name);
// Runs before the page's rules are applied to a link as its built-in look.
void HTMLPageMaker_LinkStyleHook(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
// Runs before an element's presentational attributes are read, with its element token.
void HTMLPageMaker_AttributeStyleHook(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer, int32_t token);
// A length constant (value, divisor, unit): a float of value × 1000 / divisor, or the integer value.
void THTMLPageMaker_WriteLength(TStyleWriter* writer, int32_t name, const int32_t* triple);

// ---- Layout items of elements (tova_htmlpmaker_items.cpp) ------------------------------------------
int32_t THTMLPageMaker_LayoutElementStart(THTMLPageMaker* self, tova_pix item);
int32_t THTMLPageMaker_LayoutElementEnd(THTMLPageMaker* self, tova_pix item);
// The dispatch of an element's start and end visits by its kind, once the
// insertion point is set: false without memory.
tova_bool THTMLPageMaker_AppendElement(THTMLPageMaker* self, tova_pix item);
tova_bool THTMLPageMaker_CloseElement(THTMLPageMaker* self, tova_pix item);
int32_t THTMLPageMaker_LayoutText(THTMLPageMaker* self, tova_pix item);
// Binds the image map its usemap names to the event target of the element's
// layout item (an image, an image input, an object shown as an image); false
// without memory.
tova_bool THTMLPageMaker_BindImageMap(THTMLPageMaker* self, tova_pix element, tova_pix layout);
// The head's and body's elements that hold no text of the page: meta (its
// robots and http-equiv settings first), title and script. Each appends its
// box in the body only; title and script stop text from being laid out until
// their ends. False without memory.
tova_bool THTMLPageMaker_AppendMeta(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                    TElementStyleRef style);
tova_bool THTMLPageMaker_AppendTitle(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                     TElementStyleRef style);
tova_bool THTMLPageMaker_AppendScript(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                      TElementStyleRef style);
tova_bool THTMLPageMaker_CloseTitle(THTMLPageMaker* self, tova_pix element);
// The element kinds' own appends (false without memory): links and areas
// with their URL, link state and event target; the body with the canvas
// style; lists and list items with their numbers; labels with their
// listener; marquees with their scroll step; blocks of text; images with
// their alt text, image map and ismap link.
tova_bool THTMLPageMaker_AppendAnchor(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout);
tova_bool THTMLPageMaker_AppendBody(THTMLPageMaker* self, tova_pix body, tova_pix parent_layout,
                                    TElementStyleRef body_style);
tova_bool THTMLPageMaker_AppendList(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                    TElementStyleRef style);
// Whether the element is a list (dir, menu, ol, ul).
tova_bool THTMLPageMaker_IsList(THTMLPageMaker* self, tova_pix element);
// A list's counter set to its first ordinal (an ol's start, else 1), which it answers.
int32_t THTMLPageMaker_StartListCounter(THTMLPageMaker* self, tova_pix list);
// The ordinal of the list's next item (its own value, else the list's
// counter; 0 for none below 1), the counter moved past it.
int32_t THTMLPageMaker_NextListOrdinal(THTMLPageMaker* self, tova_pix list, tova_pix item);
tova_bool THTMLPageMaker_AppendListItem(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                        TElementStyleRef style);
tova_bool THTMLPageMaker_AppendLabel(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                     TElementStyleRef style);
tova_bool THTMLPageMaker_AppendMarquee(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                       TElementStyleRef style);
tova_bool THTMLPageMaker_AppendBlockText(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                         TElementStyleRef style);
tova_bool THTMLPageMaker_AppendImage(THTMLPageMaker* self, tova_pix element, tova_pix parent_layout,
                                     TElementStyleRef style, tova_pix use);
// An ismap picture inside a link sends the point clicked with the link.
tova_bool THTMLPageMaker_BindIsmapLink(THTMLPageMaker* self, tova_pix element);
// The image map a map element names, with its areas.
tova_bool THTMLPageMaker_CloseMap(THTMLPageMaker* self, tova_pix element);
// The body box's marks of what the canvas took from the body.
void THTMLPageMaker_SetBodyBoxFlags(THTMLPageMaker* self, tova_pix body, uint32_t flags);
// The content of the element's before (8) or after (7) pseudo-element rules.
tova_bool THTMLPageMaker_GenerateContent(THTMLPageMaker* self, tova_pix element, int32_t pseudo);
// Phase 1: the page's sub-resources are asked for as their elements appear
// (images, embeds, frames, objects, applets); objects learn how they are shown.
int32_t THTMLPageMaker_ScanElementStart(THTMLPageMaker* self, tova_pix item);
// A script element met by the scan walk, or put into the head, that no
// parser set up: it gets its page script (an external one's source asked
// for) and is queued to run once. 0, or TOVA_E_NOMEM.
int32_t THTMLPageMaker_ScanScript(THTMLPageMaker* self, tova_pix item);
int32_t THTMLPageMaker_ScanElementEnd(THTMLPageMaker* self, tova_pix item);
int32_t THTMLPageMaker_StyleElementStart(THTMLPageMaker* self, tova_pix item);
// Access keys: one byte of the single-byte range, white space around it aside (0 none);
// the attribute's (-1 when missing or empty) and the style's (-1 unless the class's
// maker flag has TOVA_HTMLPMAKER_WAP_ACCESSKEY and the style has one; 0 for none).
int32_t THTMLPageMaker_ParseAccessKey(THTMLPageMaker* self, const char* text, int32_t length);
int32_t THTMLPageMaker_AttributeAccessKey(THTMLPageMaker* self, tova_pix element);
int32_t THTMLPageMaker_StyleAccessKey(THTMLPageMaker* self, TElementStyleRef style);
// The ul, ol, dir and menu elements among the item and its ancestors (dl ones out).
int32_t THTMLPageMaker_ListDepth(THTMLPageMaker* self, tova_pix item, int32_t* out_dl_count);
// The item when it is a list, else the nearest list above it; nil when none.
tova_pix THTMLPageMaker_EnclosingList(THTMLPageMaker* self, tova_pix item);
tova_bool THTMLPageMaker_IsInHead(THTMLPageMaker* self, tova_pix item);
int32_t THTMLPageMaker_StyleElementEnd(THTMLPageMaker* self, tova_pix item);
// The ends of the document: the scan is complete and neither frontier is held.
int32_t THTMLPageMaker_ScanRootEnd(THTMLPageMaker* self, tova_pix item);
int32_t THTMLPageMaker_StyleRootEnd(THTMLPageMaker* self, tova_pix item);
// Nothing is due at the layout walk's end of the document: the check phase
// that follows finishes the page.
int32_t THTMLPageMaker_LayoutRootEnd(THTMLPageMaker* self, tova_pix item);
// The late defaults (origin 192): list and dd indents, table alignment, narrow-screen paddings.
void THTMLPageMaker_LateDefaults(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer);
// The canvas style of the page: the html style with the body's background and overflow where html has none.
// The html and body styles of a laid-out page made again (the body's
// attributes changed after it was laid out) and replaced in place; false
// without memory.
tova_bool THTMLPageMaker_RestyleBody(THTMLPageMaker* self);
// A laid-out page restyled in place after its sheets were read again: every
// element is matched again before any style is replaced (the old matches point
// into the dictionary that was reset), then the styles are replaced top-down.
// 0 when done; 1 when a box would change its display, which needs the page made
// again (nothing was replaced then); TOVA_E_NOMEM.
int32_t THTMLPageMaker_RestyleInPlace(THTMLPageMaker* self);
// The restyle of a laid-out element whose dynamic state (the pseudo-class
// set's hover 8, active 0x10, focus 0x20) changed, when rules of those
// pseudo-classes match it: it and the elements it holds are styled again
// with the state, in place. False when memory ran out.
tova_bool THTMLPageMaker_RestyleForState(THTMLPageMaker* self, tova_pix element, uint32_t pseudo);
// The pointer's and focus's states an element of the page has now, as the
// style rules' state bits; 0 for an element not laid out (or of another tree).
uint32_t THTMLPageMaker_ElementDynamicState(THTMLPageMaker* self, TPageOutline* tree, tova_pix element);
// The link state an element of the page is styled in, as the style rules'
// state bits (:link or :visited): its anchor's, or that of the anchor it
// lies in; 0 for an element in no link (or of another tree).
uint32_t THTMLPageMaker_ElementLinkState(THTMLPageMaker* self, TPageOutline* tree, tova_pix element);
// A laid-out anchor's link follows its new href: its target's listener and
// link flags. False without memory.
tova_bool THTMLPageMaker_UpdateHref(THTMLPageMaker* self, tova_pix element);
// A style link's sheet after its rel, media, type or href changed: the
// page's sheet list and the depot's page styles follow, and the sheets are
// marked changed when the page's order of sheets changed. 0, or -6 without
// memory.
int32_t THTMLPageMaker_UpdateLinkStyleSheet(THTMLPageMaker* self, tova_pix link);
// A style element a script put in the document gets the sheet the parser
// gives one at its end tag: nothing when it has one already.
int32_t THTMLPageMaker_AddScriptStyleElement(THTMLPageMaker* self, tova_pix element);
// The character set a form sends in: `received` (the document's) when its
// accept-charset names it or names none the kernel knows, else the first
// one named that it knows.
int32_t THTMLPageMaker_FormCharset(THTMLPageMaker* self, tova_pix form, int32_t received);
// A text area's columns or rows when it gives none: the browser's preference, else 20 and 4.
int32_t THTMLPageMaker_TextAreaDefault(TPageDepot* depot, tova_bool columns);
// A script sets one property of an element's style (element.style.x = v):
// the element's style attribute keeps its other declarations and ends with
// the property's new one (none for an empty value), and the attribute is
// set through the network document, which restyles as any change of it
// does. -10 unless the page maker is an HTML/CSS one with a document, -8
// without a property, -6 without memory, else the attribute's result.
int32_t THTMLPageMaker_SetStyleProperty(THTMLPageMaker* self, tova_pix element, const char* property, int32_t length,
                                        const char* value, int32_t value_length, tova_bool important, int32_t origin);
// The value of the last declaration of the property (any case) in a style
// attribute's text of the set, as the byte range [from, to) without the
// spaces around it; false when none declares it.
tova_bool THTMLPageMaker_FindStyleDeclaration(const char* text, int32_t length, int32_t charset, const char* property,
                                              int32_t property_length, int32_t* out_from, int32_t* out_to);
// The slots of attribute changes (may the attribute change, it changed).
void THTMLPageMaker_InstallAttributeSlots(TPageMakerClass* cls);
// Matches the element (with `subtree`, every element under it too) again,
// builds the styles of those laid out and gives them to their layout items,
// raising the change level and bits; the area to redraw is the first
// element's. False without memory.
tova_bool THTMLPageMaker_CompareRestyle(THTMLPageMaker* self, tova_pix element, tova_bool subtree, int32_t* io_level,
                                        uint32_t* io_bits, struct TRect* out_area);
// Every element of the outline matched against the dictionary as it is now
// (no element keeps an older handle); false when memory ran out, and the
// elements from there on have no match.
tova_bool THTMLPageMaker_MatchAgain(THTMLPageMaker* self);
tova_bool THTMLPageMaker_MergeRootStyles(THTMLPageMaker* self, TElementStyleRef html, TElementStyleRef body,
                                         TElementStyleRef* out_canvas, uint32_t* out_body_flags);

// ---- Plug-in parameters (tova_htmlpmaker_params.cpp) ------------------------------------------------
struct TPluginParams;
struct TOutlineNodeList;
// What a block is built from: the attribute its source comes from ("src";
// an object's "data" is renamed "src"), a fixed type (nil: the "type"
// attribute), whether the class id is named, whether param elements follow.
struct THTMLParamsRecipe {
    const char* fSourceName;
    const char* fType;
    bool fClassID;
    bool fParamElements;
    bool fDataIsSource;
};
// The param elements of an element in document order, those of nested
// objects and applets left out; nil when the item is no element or memory ran out.
TOutlineNodeList* THTMLPageMaker_ParamList(TPageOutline* outline, tova_pix element);
void THTMLPageMaker_ClearParams(TPluginParams* params);
void THTMLPageMaker_FreeParams(TPluginParams* params);
// Allocates for the totals of the counting pass and starts the filling pass;
// false (and all freed) without memory.
tova_bool THTMLPageMaker_AllocParams(TPluginParams* params);
// Count (no buffer yet) or add the element's attributes, or its "PARAM"
// separator and param entries; false without memory.
tova_bool THTMLPageMaker_AddAttributeParams(THTMLPageMaker* self, tova_pix element, TPluginParams* params);
tova_bool THTMLPageMaker_AddParamElements(THTMLPageMaker* self, tova_pix element, TPluginParams* params);
// Both passes; false without memory, with nothing left to free.
tova_bool THTMLPageMaker_BuildParams(THTMLPageMaker* self, tova_pix element, const THTMLParamsRecipe* recipe,
                                     TPluginParams* out_params);
