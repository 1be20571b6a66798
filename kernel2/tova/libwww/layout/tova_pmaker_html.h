// The HTML page maker: turns a pane's document tree, while the parser still
// builds it, into the pane's layout tree in three pipelined passes (load,
// prepare, layout), each walking the tree depth-first behind the one before
// it and within the browser's time slice, and computes every element's style
// from its built-in default, its presentational attributes and the page's
// style sheets.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

struct TCSSParser;
struct TNetDoc;
struct TBrowserPane;
struct TPageLayout;
struct TPageDepot;
struct TContentRequest;
struct THTMLPageMaker;
struct THTMLPageMakerClass;
struct TPageInputInfo;

// The element whose style is made: its document tree and item.
struct THTMLElementData {
    TPageOutline* fTree;
    tova_pix fElement;
};
// What the element's layout already holds when its style is made again.
struct THTMLElementMake {
    tova_bool fHasLayoutItem;
    tova_bool fHasTarget;
    uint32_t fEventTargetFlag;
};

// ---- Instance flags ---------------------------------------------------------------------
enum : uint32_t {
    TOVA_PAGEMAKER_FLAG_STOPPED = 0x1,
    TOVA_PAGEMAKER_FLAG_FAILED = 0x2,
    TOVA_PAGEMAKER_FLAG_STARTED = 0x4,
    TOVA_PAGEMAKER_FLAG_LOAD_DONE = 0x8,
    TOVA_PAGEMAKER_FLAG_FRAMESET = 0x20,
    TOVA_PAGEMAKER_FLAG_IN_HEAD = 0x40,
    TOVA_PAGEMAKER_FLAG_NO_TEXT = 0x80,
    TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_LAYOUT = 0x100,
    TOVA_PAGEMAKER_FLAG_SKIP_OBJECT_CONTENT_PREPARE = 0x200,
    TOVA_PAGEMAKER_FLAG_LABEL_WITHOUT_FOR = 0x400,
    TOVA_PAGEMAKER_FLAG_KEEP_NO_TEXT = 0x800,
};

// Class flags (fFlags of the class).
enum : uint32_t {
    TOVA_PAGEMAKER_CLASS_DERIVED = 0x1,
    TOVA_PAGEMAKER_CLASS_OBJECT_SUBDOCUMENT = 0x2,
    TOVA_PAGEMAKER_CLASS_BGSOUND = 0x4,
    // The handsets without scripts: noscript gets no display of its own.
    TOVA_PAGEMAKER_CLASS_NO_SCRIPTS = 0x8,
};

// Results of a progress step.
enum : int32_t {
    TOVA_PAGEMAKER_MORE = 0,
    TOVA_PAGEMAKER_DONE = 1,
    TOVA_PAGEMAKER_ERROR = 3,
};

// Pass procedure results beyond 0 (success).
enum : int32_t {
    TOVA_PAGEMAKER_PASS_FAIL = -1,
    TOVA_PAGEMAKER_PASS_WAIT = -2,
    TOVA_PAGEMAKER_PASS_NOMEM = -6,
};

inline constexpr int32_t TOVA_PAGEMAKER_LAYOUT_VALUES = 21;
inline constexpr int32_t TOVA_PAGEMAKER_HTML_TYPE = 3;
// Class words 11 to 31 by their word number.
inline constexpr int32_t TOVA_PAGEMAKER_WORD_FIRST_VALUE = 11;
inline constexpr int32_t TOVA_PAGEMAKER_WORD_DD_MARGIN = 31;
// Words 11 to 14 are the blockquote margins (top, right, bottom, left) the
// browser's preferences set.
inline constexpr int32_t TOVA_PAGEMAKER_WORD_BLOCKQUOTE = 11;

// ---- Class record -----------------------------------------------------------------------
using TPageMakerPassProc = int32_t (*)(THTMLPageMaker* maker, tova_pix item, void* locked);
struct TPageMakerPass {
    TPageMakerPassProc fRootEnter;
    TPageMakerPassProc fRootLeave;
    TPageMakerPassProc fTextEnter;
    TPageMakerPassProc fTextLeave;
    TPageMakerPassProc fElementEnter;
    TPageMakerPassProc fElementLeave;
};

using TPageMakerFinishProc = void (*)(THTMLPageMaker* maker, int32_t mode);
using TPageMakerInitProc = tova_bool (*)(THTMLPageMaker* maker, const THTMLPageMakerClass* cls, TNetDoc* netdoc,
                                         TBrowserPane* pane);
using TPageMakerProgressProc = int32_t (*)(THTMLPageMaker* maker);
using TPageMakerStopProc = void (*)(THTMLPageMaker* maker);
using TPageMakerStyleProc = int32_t (*)(THTMLPageMaker* maker, const THTMLElementData* data,
                                        const THTMLElementMake* make, TElementStyleEdit* edit);
using THTMLPageMakerRequestFilterProc = int32_t (*)(THTMLPageMaker* maker, const TContentRequest* request);
using TPageMakerLinkFilterProc = tova_bool (*)(THTMLPageMaker* maker, tova_pix element, void* locked,
                                               TURLString url);
using TPageMakerRefreshProc = tova_bool (*)(THTMLPageMaker* maker, int32_t delay, int32_t url_position,
                                            const char* header, int32_t length);
using TPageMakerDocumentDoneProc = void (*)(THTMLPageMaker* maker);
// The input mode (1 to 4) of a text control about to be made, from its
// element and the attributes and style read into `info`; 0 leaves it none.
using TPageMakerInputModeProc = int32_t (*)(THTMLPageMaker* maker, tova_pix element, const TPageInputInfo* info);

struct THTMLPageMakerClass {
    void* fReserved0;
    TPageMakerFinishProc fFinishProc;
    TPageMakerInitProc fInitProc;
    TPageMakerProgressProc fProgressProc;
    TPageMakerStopProc fStopProc;
    TPageMakerStyleProc fElementStyleProc;
    THTMLPageMakerRequestFilterProc fRequestFilterProc;
    TPageMakerLinkFilterProc fLinkFilterProc;
    TPageMakerRefreshProc fRefreshProc;
    uint32_t fFlags;
    void* fReserved10;
    int32_t fLayoutValues[TOVA_PAGEMAKER_LAYOUT_VALUES];  // class words 11 to 31
    void* fReserved32;
    void* fReserved33;
    TPageMakerPass fLoadPass;
    TPageMakerPass fPreparePass;
    TPageMakerPass fLayoutPass;
    TPageMakerStyleProc fDefaultStyleProc;
    int32_t fMakerType;
    TPageMakerDocumentDoneProc fDocumentDoneProc;
    TPageMakerInputModeProc fInputModeProc;  // nil: controls get no input mode
};

extern const int32_t cTova_PageMakerLayoutValues[TOVA_PAGEMAKER_LAYOUT_VALUES];

// The browser's preferences 12, 11, 9 and 10, in that order, as the class
// words 11 to 14.
void THTMLPageMaker_SetPreferenceValues(THTMLPageMakerClass* cls, const int32_t values[4]);

// The class word `word` (11 to 31) of the layout values.
int32_t THTMLPageMaker_LayoutValue(const THTMLPageMaker* maker, int32_t word);

// ---- Instance ---------------------------------------------------------------------------
struct TPageMakerMark {
    tova_pix fPix;  // nil: empty
    int32_t fDirection;
};

struct THTMLPageMaker {
    const THTMLPageMakerClass* fClass;
    TNetDoc* fNetDoc;
    TPageOutline* fOutline;
    TBrowserPane* fPagePane;
    TPageLayout* fLayout;
    int32_t fMakerPaneValue;
    int32_t fMakerWindowValue;
    TPageEditor* fEditor;
    uint32_t fFlags;
    int32_t fMakerState;
    TTreeTraverse fLoadCursor;
    TTreeTraverse fPrepareCursor;
    TTreeTraverse fLayoutCursor;
    TPageMakerMark fLoadMark;
    TPageMakerMark fPrepareMark;
    int32_t fPrepareHold;
    int32_t fLoadHold;
    uint32_t fNextFormatTick;
    int32_t fPendingLoads;
    int32_t fLinkState;
    uint32_t fBaseFontColor;
    int32_t fMakerType;
    uint32_t fTextColor;

    // What the caller wires in before the first progress step: the
    // browser's page-making slice (ms, negative unlimited), whether the
    // document has ended (both end flags of the network document, for a
    // maker without one), and the text store the layout tree names spans
    // of (the document tree's buffer).
    int32_t fTimeSlice;
    tova_bool fDocumentEnded;
    TEditorDocument fText;

    // The page state the element styles read.
    TCSSParser* fParser;           // the page's style sheets
    TPageDepot* fDepot;            // the pane's depot: interned strings, anchors, inclusions
    int32_t fFrameMarginWidth;     // of the pane's page layout view, -1 none given
    int32_t fFrameMarginHeight;
    int32_t fDefaultMarginWidth;   // the browser's
    int32_t fDefaultMarginHeight;
    uint32_t fPresetTextColor;     // 0xFF000000 none
    int32_t fBaseFontSize;
    const uint32_t* fSystemColors;  // the browser's table by system-colour id, or nil
    TURLString fBaseURL;            // the network document's base, nil none
    TURLString fContentURL;
    uint32_t fPaneSettings;   // the pane's settings flags (0x10 no embeds, 0x20 no frames)
    uint32_t fPaneSettingsB;  // the pane's settings word B (0x1000 scripts hidden)
    tova_bool fScriptsOn;     // the browser's script preference
    uint32_t fPaneScriptBits; // 0x200: scripts disabled in the pane
    int32_t fTableMode;       // the window's table-layout setting (1: flat)
    tova_bool fWrapperDocument;  // the document is the browser's wrapper page of one content
    tova_bool fRightToLeft;   // the style store's text direction

    // What the meta elements and the refresh header reach: the browser's
    // page-maker switches (TOVA_PAGEMAKER_PREF_*) and the network's cookie
    // store (nil: cookies of the page are dropped).
    uint32_t fBrowserFlags;
    struct THTTPCookieJar* fCookieJar;
};

// ---- Class and life cycle -----------------------------------------------------------------
void TPageMakerClass_Clear(THTMLPageMakerClass* cls);
// `values` nil: the default layout values.
void THTMLPageMaker_InitClass(THTMLPageMakerClass* cls, const int32_t* values);

// Stores what the instance works on and answers the class's initialisation.
tova_bool TPageMaker_Initialize(THTMLPageMaker* maker, const THTMLPageMakerClass* cls, TNetDoc* netdoc,
                                TPageOutline* outline, TBrowserPane* pane, TPageEditor* editor);
void TPageMaker_Finalize(THTMLPageMaker* maker, int32_t mode);
// Makes the page again from the same document tree, into a new layout tree.
tova_bool TPageMaker_Restart(THTMLPageMaker* maker);
int32_t TPageMaker_Progress(THTMLPageMaker* maker);
void TPageMaker_Stop(THTMLPageMaker* maker);

tova_bool THTMLPageMaker_InitInstance(THTMLPageMaker* maker, const THTMLPageMakerClass* cls, TNetDoc* netdoc,
                                      TBrowserPane* pane);
int32_t THTMLPageMaker_Progress(THTMLPageMaker* maker);
void THTMLPageMaker_Stop(THTMLPageMaker* maker);
void THTMLPageMaker_HoldLoad(THTMLPageMaker* maker, tova_bool on);
void THTMLPageMaker_HoldPrepare(THTMLPageMaker* maker, tova_bool on);
// The size of a document-tree item: elements keep as many words behind
// their record as the page maker needs of them (the object word, the list
// counter, the object's image: 0 to 3 words).
int32_t THTMLPageMaker_ItemSize(int32_t kind, const TAttrName* name, int32_t size);
int32_t THTMLPageMaker_ElementWordCount(const TAttrName* name);

// ---- Element styles ---------------------------------------------------------------------
int32_t THTMLPageMaker_ElementStyle(THTMLPageMaker* maker, const THTMLElementData* data,
                                    const THTMLElementMake* make, TElementStyleEdit* edit);
// The element's new style into *out_ref (a reference the caller releases),
// inheriting from `parent_ref`; 0 when the style hook failed or the result
// could not be stored.
tova_bool THTMLPageMaker_ComputeStyle(THTMLPageMaker* maker, tova_pix element, tova_pix parent_ref,
                                      tova_pix* out_ref);
// The element's matched rules of one level (origins 0 to 2), or with
// `pseudo` those of that pseudo state only (level -1).
void THTMLPageMaker_ApplyRules(THTMLPageMaker* maker, TElementStyleEdit* edit, tova_pix element, int32_t level,
                               uint32_t pseudo);

// ---- Background sound -------------------------------------------------------------------
// The class the browser's HTML documents are made with.
THTMLPageMakerClass* TBrowser_HTMLPageMakerClass();
void* TBrowser_HTMLEnableBGSound(void* browser);
void* TBrowser_HTMLDisableBGSound(void* browser);

}  // namespace tova2
