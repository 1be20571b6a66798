// Layout editor: the layout tree of one page in one pane, and the layout class
// record that the browser keeps for the editors of all its panes.
//
// The editor is embedded in its pane's page layout and never allocated on its
// own. Items are pix of the editor's tree; they are pinned only for one test or
// update and never across a call that may allocate, because the tank moves
// blocks. Formatting, drawing and events live in the modules that name them;
// this one holds the record, its life per page, the class defaults and the
// display fix-up.
#pragma once

#include <climits>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/layout/tova_editor_pixtable.h"
#include "tova/libwww/layout/tova_editor_style.h"

struct TBrowserPane;
struct TPageDepot;
struct TPageLayout;
struct TNetDoc;
struct TPageEditor;
struct TStyleReader;
struct TElementStyleStore;

// ---- Layout class record -------------------------------------------------------------------
// The display fix-up may change display, position and float (style enum tokens).
using TPageEditorFixDisplayProc = void (*)(TPageEditor* editor, int32_t* io_display, int32_t* io_position,
                                           int32_t* io_float, int32_t overflow);
using TPageEditorVisibilityProc = int32_t (*)(TPageEditor* editor, tova_pix item, const TStyleReader* reader);
// The event target of a document element's layout item (io_element; nil: the
// element has none, and one is made when `make` is set), made when missing and
// `make` is set; nil for none.
using TPageEditorEventTargetProc = tova_pix (*)(TPageEditor* editor, tova_pix* io_element, tova_pix doc_element,
                                                tova_bool make);
// Before the document undoes what it parsed ahead of a script: the format
// walks must not stop on layout items that the page maker takes away.
using TPageEditorResetContextsProc = void (*)(TPageEditor* editor, tova_pix item);
using TPageEditorClassProc = void (*)();
struct TPageEditor;
// A front end's own pointer kinds: over the hit item (nil none) and its
// element, or over a native control's event.
using TPageEditorPointerProc = int32_t (*)(TPageEditor* editor, tova_pix item, tova_pix element,
                                           tova_bool from_control);
struct TPageEditorReplacedSize;
// The host's say in an image's sizes: its CSS sizes before they resolve, its resolved size.
using TPageEditorImageSizeProc = void (*)(TPageEditor* editor, TPageEditorReplacedSize* io_size);
// The room of fixed-position boxes, in place of the view's.
using TPageEditorViewSizeProc = void (*)(TPageEditor* editor, int32_t* io_width, int32_t* io_height);
// The colours of a focused link or of selected text: the text colour and the
// colour behind it, both in and out.
using TPageEditorColorProc = void (*)(TPageEditor* editor, tova_pix inline_item, uint32_t* io_text,
                                      uint32_t* io_background);

enum : uint32_t {
    TOVA_EDITORCLASS_FLAG_PREF_MASK = 0x0F,  // from a browser preference
    // A press moves the hover to what it hits first; a release clears it.
    TOVA_EDITORCLASS_FLAG_HOVER_TRACKING = 0x01,
    TOVA_EDITORCLASS_FLAG_10 = 0x10,         // from another preference
    TOVA_EDITORCLASS_FLAG_20 = 0x20,         // operator mode
    // An element whose focus the restyle decided keeps its own focus bits:
    // a focused container's pass to it no more.
    TOVA_EDITORCLASS_FLAG_OWN_FOCUS_BITS = 0x100,
    TOVA_EDITORCLASS_FLAG_200 = 0x200,       // operator mode
    TOVA_EDITORCLASS_FLAG_FULL_RELAYOUT = 0x80000000,
};

// The older handsets' rules of boxes (TPageEditorClass::fOlderBoxes); each
// bit off keeps the master's way.
enum : uint32_t {
    // Blocks: whole percentages, the right margin takes the rest, min and max
    // widths clamp without solving the margins again, relative offsets from
    // left and top only, no default height for a vertical marquee.
    TOVA_EDITORCLASS_BOXES_BLOCKS = 0x1,
    // Tables: no min or max sizes, percentages of the whole parent's width.
    TOVA_EDITORCLASS_BOXES_TABLES = 0x2,
    // Table parts only under the part that holds them, in key order under
    // the table; inline marks always as high as the font.
    TOVA_EDITORCLASS_BOXES_APPEND = 0x4,
    // Drawing: no outlines, no clipping by overflow; a found text's start
    // brought to the middle of the view.
    TOVA_EDITORCLASS_BOXES_DRAW = 0x8,
};

// Fields in order, with the defaults that TPageEditor_InitClass gives them.
// Words that only the layout styles, the front end and the operator
// extensions read keep the names of what they default to.
struct TPageEditorClass {
    void* fOwner;                // the browser's layout service, set right after the defaults
    const void* fLayoutTable;    // handed to the layout styles, which install it with their procedures
    uint32_t fFlags;
    int32_t fDistance;           // compared squared with the squared pointer movement
    TPageEditorClassProc fStyleProcs[6];  // set by the layout styles' initialiser
    TPageEditorClassProc fOperatorProc;   // set by the operator extensions
    int32_t fWords1[2];
    TPageEditorPointerProc fPointerProc;  // set by the front end, which keeps the previous one
    int32_t fWord2;
    TPageEditorFixDisplayProc fFixDisplay;
    TPageEditorVisibilityProc fVisibilityOf;
    int32_t fWords3[2];
    int32_t fEditorMaxStayTimeFG;  // ms of one formatting slice in the foreground; never negative
    int32_t fEditorMaxStayTimeBG;
    tova_handle fHandles[2];
    int32_t fMarqueeDefault;  // 6: the fifth word of a marquee made without a template
    int32_t fReplacedWidth;   // 300
    int32_t fReplacedHeight;  // 150
    int32_t fOperatorSizes[2];  // 192, 192; 0, 0 in one operator mode
    // An image grid squeezed below this share of its width (percent) is a small one.
    int32_t fImageGridPercent;  // 70
    // The shared default box style records, by kind.
    const TEditorStyleExHeader* fDefaultStyleEx[TOVA_EDITOR_STYLEEX_KINDS];
    // What the document asks for its scripts' event targets; through the class,
    // so that the document reaches the layout tree without linking it.
    TPageEditorEventTargetProc fEventTargetOf;
    TPageEditorResetContextsProc fResetFormatContexts;
    // Drawing's colours of focused links and selected text; nil keeps its own.
    TPageEditorColorProc fFocusColorProc;
    TPageEditorColorProc fSelectionColorProc;
    TPageEditorViewSizeProc fViewSizeOf;  // nil: the view's size
    TPageEditorImageSizeProc fScaleImageSize;   // nil: the pane's image magnification
    TPageEditorImageSizeProc fAdjustImageSize;  // nil: the page's largest image size
    // Boxes, tables, appends and drawing of the older handsets
    // (TOVA_EDITORCLASS_BOXES_*); 0 the master's. The browser set-up takes it
    // from the kernel's generation.
    uint32_t fOlderBoxes;
    // Lines, list markers, content and table widths and replaced sizes of an
    // older build: TOVA_EDITOR_OLDER_* bits (0: the newest handsets' way).
    uint32_t fOlderLineRules;
    // The BREK08-2nd handsets' pointer: the layout itself clicks on a
    // release that ended no drag (whatever the depot's own click), and the
    // pointer is the hand over links and linked pictures, else the arrow,
    // whatever the cursor style. False: the newest handsets' way.
    tova_bool fOlderInput;
};

enum : uint32_t {
    TOVA_EDITOR_OLDER_MARKER_GAP = 0x1,     // an inside list marker keeps the marker gap after it
    TOVA_EDITOR_OLDER_ALIGN = 0x2,          // only text-align center and right move a line
    TOVA_EDITOR_OLDER_SPAN_AUTO = 0x4,      // a spanning cell's extra maximum goes to its auto columns
    TOVA_EDITOR_OLDER_BAND_CENTRED = 0x8,   // a band of a folded table row is always centred
    TOVA_EDITOR_OLDER_REPLACED_MINMAX = 0x10,  // images follow no min or max sizes, other replaced
                                               // objects no min-width or max-width
    TOVA_EDITOR_OLDER_NO_FIXED_TABLES = 0x20,  // table-layout fixed lays a table out as auto
    TOVA_EDITOR_OLDER_MEASURE_TRAILING = 0x40,  // a measured line keeps its trailing space
    TOVA_EDITOR_OLDER_MEASURE_BLOCK_NOWRAP = 0x80,  // measured text wraps by its block's white-space alone
};


// Fills the class with its defaults (the browser's start-up).
void TPageEditor_InitClass(TPageEditorClass* klass);

// The handset's display fix-up and visibility answer, the class's defaults.
void TPageEditor_FixDisplay(TPageEditor* editor, int32_t* io_display, int32_t* io_position, int32_t* io_float,
                            int32_t overflow);
int32_t TPageEditor_VisibilityOf(TPageEditor* editor, tova_pix item, const TStyleReader* reader);

// ---- Format state of a context --------------------------------------------------------------
enum : uint32_t {
    TOVA_EDITOR_FORMATCTX_ROWMARK = 0x01,
    TOVA_EDITOR_FORMATCTX_DIRTY = 0x02,
    TOVA_EDITOR_FORMATCTX_NEEDFORMAT = 0x04,
    TOVA_EDITOR_FORMATCTX_APPENDED = 0x08,
    TOVA_EDITOR_FORMATCTX_APPENDED_IN_TOPTABLE = 0x10,
};

struct TPageEditorFormatCtx {
    uint32_t fFlag;
    TTreeTraverse fWalk;  // over the float base; nil pix when not started or finished
    tova_pix fNextPixInParagraph;
    int32_t fWrapState[10];
    int32_t fDirtyFromY;  // INT_MAX none
    tova_pix fTopTablePix;
    TTreeTraverse fWidthWalk;
    tova_pix fSizedFloatBase;  // the float base whose width pass the walk has just finished
    int32_t fSizedWidth;       // a marquee's: the widest line of its content
    int32_t fRowMarks[2];
    int32_t fRowMarkValue;
    tova_pix fPendingFloatBase;
};

// ---- Editor ---------------------------------------------------------------------------------
enum : uint32_t {
    TOVA_EDITOR_PAGEMAKING = 0x1,  // a step of the page maker runs
    TOVA_EDITOR_CONTEXTINSERTED = 0x2,
    // Since the press the pointer moved far enough to count as a drag.
    TOVA_EDITOR_DRAGGED = 0x8,
    TOVA_EDITOR_PAGEFINISHED = 0x20,
    TOVA_EDITOR_FORMATAPPENDEDDONE = 0x40,
    // The page's frames or framesets changed since the frame layout last
    // finished: the page maker's done step lets it finish once more.
    TOVA_EDITOR_FRAMESCHANGED = 0x80,
    TOVA_EDITOR_DRAWING = 0x100,
    TOVA_EDITOR_FORMAT_BLOCKED = 0x200,
    TOVA_EDITOR_TOPTABLE_WIDTHPASS = 0x400,
    TOVA_EDITOR_MARKDIRTYONAPPEND = 0x800,
    TOVA_EDITOR_DEBUG_FRAMES = 0x1000,  // every block drawn with a frame that tells its kind
    TOVA_EDITOR_ROOTBOXCREATED = 0x2000,
    TOVA_EDITOR_LAYOUTMODE_A = 0x4000,
    TOVA_EDITOR_LAYOUTMODE_B = 0x8000,
    TOVA_EDITOR_BLOCKINSERTED = 0x10000,
    TOVA_EDITOR_REMAKING_RANGE = 0x100000,  // a range of a made page is made again
    // Formatting ran out of memory: the page shows what was laid out, and
    // its browser tells the page was cut.
    TOVA_EDITOR_FORMAT_FAILED = 0x200000,
    // Set only while a restyle walks a subtree: the style applications leave
    // what a redraw or a reposition cannot change.
    TOVA_EDITOR_RESTYLE_REDRAW = 0x40000,
    TOVA_EDITOR_RESTYLE_REPOSITION = 0x80000,
    TOVA_EDITOR_FULL_RELAYOUT = 0x80000000,
};

inline constexpr int32_t TOVA_EDITOR_ITEM_COUNTS = 45;  // item types 0-43 and the overhang records

struct TPageEditorSelectionEnd {
    tova_pix fItem;
    int32_t fOffsets[2];
};

struct TPageEditor {
    TTree fTree;  // first: the editor is the tree
    const TPageEditorClass* fClass;
    uint32_t fEditorFlag;
    uint32_t fStyleFlag;  // switches of the page's styling that the pane flips
    // The host control that takes the focus once the drawing that showed it
    // is over: its focus reaches the page, which may draw again.
    void* fFocusAfterDraw;
    TNetDoc* fNetDoc;  // the page maker's network document
    TBrowserPane* fPane;
    void* fPaneWord;     // taken from the pane for the style and wrapping code
    void* fBrowserWord;  // taken from the pane's browser
    tova_pix fContextRoot;
    tova_pix fElementRoot;
    // While a range of a made page is made again: the element or text-node
    // item that new items of the same parent go before, so that the element
    // items keep document order; nil appends them.
    tova_pix fPlaceBefore;
    TPageLayout* fPageLayout;
    TPageDepot* fPageDepot;
    tova_pix fPointerElement;
    int32_t fPointerPress;
    TPageEditorSelectionEnd fSelection[2];  // anchor, focus
    int32_t fDragSelecting;                 // 1 while the pointer is down for a text-selecting drag
    // Since the press: the element pressed on (the pane keeps the point).
    tova_pix fAnchorElement;
    tova_pix fActiveScroll;                 // the SCROLL item of the scroll box the keys scroll, nil none
    int32_t fScrollDrag;                    // 1 or 2 while the pointer drags its vertical or horizontal thumb
    int32_t fScrollDragGrab;                // where in the thumb the pointer took it
    // The plug-in instance that holds the page's input focus (nil none) and
    // the two words it asked for the focus with, for the host to place it.
    struct {
        tova_pix fInstance;
        uintptr_t fItem;
        uintptr_t fData;
    } fFocusedPlugin;
    tova_pix fCursorPageInputPix;
    int32_t fCursorCount;
    int32_t fCursorPosition;  // -2 unset
    uint32_t fCursorRef;
    tova_pix fFormattingContext;
    struct TPageEventTree* fEventTree;  // the page depot's view of the layout tree, nil none
    int32_t fDirtyContexts;
    // The last format slice ended for its time with formatting left, not
    // where the page made so far ends.
    tova_bool fSliceOutOfTime;
    TPageEditorFormatCtx fFormatCtx;
    TPageEditorStyleEx fStyleEx;
    int32_t fFitWidth;  // -1 none
    // The paragraph whose text changed from one of its lines on: its next
    // wrap starts at that line's first item and y, while it keeps the width
    // its lines before were made for. A nil paragraph: none.
    struct {
        tova_pix fParagraph;
        tova_pix fItem;
        int32_t fY;
        int32_t fWidth;
    } fRewrap;
    uint32_t* fItemCounts;  // TOVA_EDITOR_ITEM_COUNTS, nil when statistics are not kept
    const struct TPageEditorTextSource* fTextSource;  // what line wrapping reads and measures text with
    int32_t fMarkerGap;  // pixels between an outside list marker and its text
    // Content measures taken under the same number still stand; every start
    // of a formatting walk takes a new one. 0 is never a pass.
    uint32_t fMeasurePass;
    // Document-order comparisons made to place contexts among their
    // siblings: each costs the depth of the elements' nesting.
    uint32_t fContextOrderCompares;
    // The runs of inline-level elements that container walks went up, while
    // the page is made: element -> where its run stops, its first inline
    // (TPageEditor_FindContainerBlock). fContainerPath holds a walk's run.
    TPixTable fContainerRuns;
    TPixTable fInlineBlocks;   // inline -> the block above its chain (TPageEditor_BlockAboveInline)
    // The element TPageEditor_BlockElementAncestor was last asked for and its
    // answer: elements nested deep are asked for each below the one before.
    // One answer and no table, which would take the tank's room from the
    // page's own records.
    tova_pix fBlockAsked;
    tova_pix fBlockAnswer;
    // Block -> the child its content bottom was last taken up to, and the
    // bottom of the content before that child (TPageEditor_ContentBottom),
    // while one formatting walk goes on without a dirty mark.
    TPixTable fContentBottoms;
    // Float base -> what the width pass of a box around it found for it (a
    // marquee's widest line, or that a float's mark holds its widths), while
    // no mark or append changes what is under it.
    TPixTable fNestMeasures;
    // The last append marked (TPageEditor_MarkAppendDirty): every float base
    // above fPix up to fContext, its context, had its cached layout dropped,
    // and fContext is marked appended; fInTop tells whether fTop, the
    // context's top table then, lies on that path. It holds while no
    // formatting began (fFormats) and no item left its parent (fDetaches):
    // the next append below fPix climbs no further, where each append of a
    // deep nest would climb the whole nest.
    struct {
        tova_pix fPix, fContext, fTop;
        bool fInTop;
        uint32_t fFormats, fDetaches;
    } fAppendMark;
    // The last climb of TPageEditor_InvalidateElementContext: every float
    // base from fPix up to fContext, its context, had its cached layout
    // dropped. It holds while no formatting began and fPix has the ancestors
    // it had (TTree_AncestorsHold): an element deeper in the same nest climbs
    // only up to it.
    struct {
        tova_pix fPix, fContext;
        uint32_t fFormats;
        TTreeAncestry fWhen;
    } fContextDropMark;
    uint32_t fFormatsBegun;
    tova_pix* fContainerPath;  // element and inline box, two words each
    int32_t fContainerPathCapacity;
    // The parameters of the embed whose box is being appended, for its
    // plug-in's instance (TPageEditor_SetEmbedItem); nil otherwise.
    const struct TPluginParams* fEmbedParams;
    // The first picture of a page too wide for the screen sets the ratio the
    // screen fit shrinks it by (TPageEditor_ApplyImageSize): while the switch
    // is on, each new page waits for it (pending bit 0x1) until a picture
    // with its spacing reaches the threshold width.
    struct {
        tova_bool fOn;
        uint32_t fFlag;
        int32_t fThreshold;
        int32_t fRatio[2];  // new width over old, -1 unset
    } fImageFit;
};

// The marker gap a pane starts with, and the most any setting gives.
// Whether the editor's class has every one of the TOVA_EDITORCLASS_BOXES_* bits set.
inline bool TPageEditor_OlderBoxes(const TPageEditor* editor, uint32_t bits)
{
    return editor && editor->fClass && (editor->fClass->fOlderBoxes & bits) == bits;
}

// Whether the editor's class takes the older handsets' pointer (fOlderInput).
inline bool TPageEditor_OlderInput(const TPageEditor* editor)
{
    return editor && editor->fClass && editor->fClass->fOlderInput;
}

inline constexpr int32_t TOVA_EDITOR_MARKER_GAP_DEFAULT = 4;
inline constexpr int32_t TOVA_EDITOR_MARKER_GAP_MAX = 10;

// Whether the layout tree's class takes the older rule `bit` (TOVA_EDITOR_OLDER_*).
inline bool TPageEditor_OlderLineRule(const TPageEditor* editor, uint32_t bit)
{
    return editor && editor->fClass && (editor->fClass->fOlderLineRules & bit) != 0;
}

// Once with the pane's page layout.
void TPageEditor_Construct(TPageEditor* editor, const TPageEditorClass* klass, TBrowserPane* pane);
// For each page: an empty tree with its ROOT item; false when memory runs out
// (nothing is left set up then).
[[nodiscard]] tova_bool TPageEditor_Initialize(TPageEditor* editor);
void TPageEditor_Finalize(TPageEditor* editor);
void TPageEditor_Destruct(TPageEditor* editor);

// ---- Queries and dirty marking ----------------------------------------------------------------
// The nearest proper ancestor of that type (never the item itself); nil when none.
tova_pix TPageEditor_AncestorOfType(TPageEditor* editor, tova_pix pix, int32_t type);
tova_pix TPageEditor_SelfOrAncestorOfType(TPageEditor* editor, tova_pix pix, int32_t type);
// True when the ancestor is the item or lies on its parent chain.
tova_bool TPageEditor_IsAncestorOf(TPageEditor* editor, tova_pix ancestor, tova_pix pix);
tova_bool TPageEditor_IsElementLaidOut(TPageEditor* editor, tova_pix element);
// Marks the context that an item about to be linked under `parent` makes dirty.
void TPageEditor_MarkAppendDirty(TPageEditor* editor, tova_pix parent);
// The end of the document: formatted at once when nothing waits, then the
// positioning step, and the check that every paragraph was closed.
void TPageEditor_FinishPage(TPageEditor* editor);
// A page whose making stopped before its end (the tank ran out): every
// paragraph still open is closed, so that what was laid out is formatted
// and drawn as it stands.
void TPageEditor_CutPage(TPageEditor* editor);

void TPageEditor_SetLayoutModeA(TPageEditor* editor, tova_bool on);
void TPageEditor_SetLayoutModeB(TPageEditor* editor, tova_bool on);

// The editor's style-extension records (the kind's default for nil).
void* TPageEditor_CopyStyleEx(TPageEditor* editor, tova_pix record, void* buffer, int32_t kind);
tova_bool TPageEditor_StoreStyleEx(TPageEditor* editor, tova_pix* io_field, const void* buffer);

// The style store of the page's element styles (the pane's depot's), nil without a depot.
TElementStyleStore* TPageEditor_StyleStore(TPageEditor* editor);
