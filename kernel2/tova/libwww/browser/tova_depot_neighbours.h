// Stand-ins for what the page depot reaches of the parts not built yet: the
// style-sheet dictionary, element styles, forms, images and scripts of the
// depot, fonts and style sheets, timers and refresh, page events, plug-in
// streams, the host's windows of embedded objects, the requests of the network, and the URL checker of the virus check. Each is
// the simplest form that behaves towards the depot as its part will: nothing
// is parsed, decoded, drawn or timed, and every step is done at once.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

struct TPageDepot;
struct TPageInclusion;
struct TContent;
struct TContentRequest;
struct TBrowserPane;
struct TScanChecker;
struct TVirusCheckerFactory;
struct TVirusCheckLog;
struct TPageDepotEvent;

// ---- Style-sheet dictionary and element styles ------------------------------------------
// The depot's own forms of the two until it holds the style-sheet chain's
// dictionary and the element style store (which are built apart, named
// TCSSDict and TElementStyleStore).
struct TDepotCSSDictClass {
    intptr_t fValues[2];
    tova_bool fReady;
};
void TDepotCSSDictClass_Initialize(TDepotCSSDictClass* cls, intptr_t value1, intptr_t value2);
void TDepotCSSDictClass_Finalize(TDepotCSSDictClass* cls);
struct TDepotCSSDict {
    TDepotCSSDictClass* fClass;
    TPageDepot* fDepot;
    tova_handle fRules;  // nil none
};
tova_bool TDepotCSSDict_Setup(TDepotCSSDict* dict, TDepotCSSDictClass* cls, TPageDepot* depot);
void TDepotCSSDict_Tidy(TDepotCSSDict* dict);
tova_bool TDepotCSSDict_LinkVisited(TPageDepot* depot, TFixedString url);
struct TDepotStyleStore {
    TDepotCSSDict* fDict;
    intptr_t fValue;
    tova_handle fStyles;  // nil none
};
tova_bool TDepotStyleStore_Initialize(TDepotStyleStore* store, TDepotCSSDict* dict, intptr_t value);
void TDepotStyleStore_Tidy(TDepotStyleStore* store);

// ---- Forms, images and scripts of the depot ----------------------------------------------
tova_bool TPageDepot_FormsInitialize(TPageDepot* depot);
// Releases the strings of every form and input and destroys the inputs' host windows.
void TPageDepot_TidyForms(TPageDepot* depot);
void TPageDepot_HideFormWindowsOutside(TPageDepot* depot, const int32_t rect[4]);
// The image inclusion's own fields after its base.
struct TPageImageFields {
    int32_t fMode;  // 1: matched by the content word, else by the type word
    int32_t fContentWord;
    int32_t fTypeWord;
    int32_t fImage[8];
};
// A pending browsing-mode change of the pane's window.
void TPageDepot_ApplyModeChange(TPageDepot* depot);
// What a module's activation is given of the pane's document: its tree and a further value.
void* TPageDepot_DocumentTree(TPageDepot* depot);
intptr_t TPageDepot_DocumentValue(TPageDepot* depot);
// Clears bit 0x10 of the document's flag word (a script's pending item was dropped).
void TPageDepot_ClearDocumentScriptFlag(TPageDepot* depot);

// ---- The layout's boxes, as the depot's timers and focus targets read them ------------------
// The layout (which the depot cannot link) installs its procedures here;
// none installed: no item has a box, and nothing is drawn or told.
struct TDepotMarqueeBox {
    int32_t fDisplay;  // the marquee box's display value
    int32_t fBehaviour;
    int32_t fDirection;
    int32_t fLoop;
    int32_t fScrollAmount;  // pixels per step
    int32_t fScrollDelay;   // milliseconds between steps
    // The box origin (left and top plus border and padding) in the space of
    // the content's offsets, and that space's place on the page.
    int32_t fOriginX, fOriginY;
    int32_t fPageX, fPageY;
    int32_t fInnerWidth, fInnerHeight;  // less borders and paddings
    int32_t fContentWidth, fContentHeight;
    int32_t fContentX, fContentY;  // the content's offsets now
    TRect fInnerRect;              // the marquee's inner box, page coordinates
    TRect fBoxRect;                // the marquee element's box, page coordinates
};
struct TDepotFocusBoxInfo {
    TRect fBox;            // page coordinates
    uint32_t fFrameKinds;  // 0x1, 0x2, 0x4, 0x8
    int32_t fFocusX;       // 0x80000000: none
    int32_t fFocusY;
    tova_bool fScrolling;
};
struct TDepotLayoutProcs {
    // TPageEditor_BoxMetrics and TPageEditor_InlineStyle of the content's boxes; 0 without a box.
    tova_bool (*fMarqueeBox)(TBrowserPane* pane, tova_pix element_item, TDepotMarqueeBox* out);
    void (*fMoveContent)(TBrowserPane* pane, tova_pix element_item, int32_t x, int32_t y);
    int32_t (*fMarqueeInset)(TBrowserPane* pane, tova_pix element_item);    // TPageEditor_MarqueeInset
    uint32_t (*fItemTypeID)(TBrowserPane* pane, tova_pix item);            // TPageEditor_ItemTypeID
    tova_pix (*fElementBoxPix)(TBrowserPane* pane, tova_pix item);         // TPageEditor_ElementBoxPix
    tova_pix (*fParagraphOf)(TBrowserPane* pane, tova_pix paragraph_box);  // the paragraph of a paragraph box
    tova_pix (*fFindAncestorByType)(TBrowserPane* pane, tova_pix item, uint32_t type);
    tova_pix (*fBoxElement)(TBrowserPane* pane, tova_pix box);  // the element item a box belongs to
    void (*fBlinkRect)(TBrowserPane* pane, tova_pix element, TRect* out);   // TPageEditor_BlinkRect
    void (*fSetBlinkState)(TBrowserPane* pane, tova_pix item, int32_t value);  // TPageEditor_SetBlinkState
    // The layout tree's walk for page events: an item's parent (none for the
    // root, which has no type), the first child of the root (the document
    // element), the element's event target (none), and the event's default
    // action (TPageEditor_DefaultAction: 1 when finished).
    tova_pix (*fParent)(TBrowserPane* pane, tova_pix item);
    tova_pix (*fRootChild)(TBrowserPane* pane);
    tova_pix (*fEventTargetOf)(TBrowserPane* pane, tova_pix item);
    int32_t (*fDefaultAction)(TBrowserPane* pane, const TPageDepotEvent* event);
    // An image item's shown size and its image's own size (0 when unknown).
    void (*fImageSizes)(TBrowserPane* pane, tova_pix item, int32_t out_shown[2], int32_t out_own[2]);
    // TPageEditor_FocusBoxInfo: 0, or -2 while formatting is not done.
    int32_t (*fFocusBoxInfo)(TBrowserPane* pane, tova_pix item, tova_bool whole_tree, TDepotFocusBoxInfo* out);
    tova_bool (*fItemBoxRect)(TBrowserPane* pane, tova_pix item, tova_bool whole_tree, TRect* out);  // page
    tova_bool (*fFrameRect)(TBrowserPane* pane, tova_pix item, TRect* out);                          // TPageEditor_FrameRect
    // TPageEditor_ImageBox with the image's rectangle on the page; none without one.
    tova_pix (*fImageBox)(TBrowserPane* pane, tova_pix item, TRect* out_rect);
    // TPageEditor_ImageFrameRect: the frame and its border width.
    tova_bool (*fImageFrameRect)(TBrowserPane* pane, tova_pix image_box, TRect* out, int32_t* out_border);
    // The padding of an image box: top, right, bottom, left (none: 0 each).
    void (*fImagePadding)(TBrowserPane* pane, tova_pix image_box, int32_t out[4]);
    // An image of the item has its size (the older handsets' late image): for
    // an item whose size was open (a page image whose size flags hold neither
    // bit of 0x6, a marker whose size is still 0) the layout clears its
    // block's formatted bit, marks its tree for formatting and answers 1.
    tova_bool (*fImageArrived)(TBrowserPane* pane, tova_pix item, int32_t page_image_type);
    int32_t (*fVisibility)(TBrowserPane* pane, tova_pix box);  // the box style's visibility value
    void (*fScrollToRect)(TBrowserPane* pane, const TRect* rect);  // TPageLayout_ScrollToRect
    tova_pix (*fEntryItem)(TBrowserPane* pane, tova_pix item, int32_t level);  // layout items 1-3 steps away
    // TPageEditor_FocusEntryRect: a focus entry's rectangle on the page; 0 without one.
    tova_bool (*fFocusEntryRect)(TBrowserPane* pane, tova_pix item, TRect* out);
    // TPageEditor_RedrawItem of an element whose style changed.
    void (*fRedrawItem)(TBrowserPane* pane, tova_pix item);
};

// ---- The element styles of targets in a state ------------------------------------------------
// The element-style store, the page maker's element-style hook and the
// dictionary's state rules as a target's state restyle reaches them; none
// installed: no style changes.
struct TDepotStyleProcs {
    // The element's style edited for the state word (the page maker's hook,
    // else the dictionary's declarations of the mask); 1 when it changed.
    tova_bool (*fRestyle)(TPageDepot* depot, tova_pix item, uint32_t state, uint32_t state_mask);
    // The link's text-decoration value (style property 69) set; 1 when it changed.
    tova_bool (*fSetTextDecoration)(TPageDepot* depot, tova_pix item, int32_t value);
    // TCSSDict_HasStateRules with the pseudo index.
    tova_bool (*fHasStateRules)(TPageDepot* depot, uint32_t state_mask, int32_t pseudo);
};
extern const TDepotStyleProcs* gTova2DepotStyle;
extern const TDepotLayoutProcs* gTova2DepotLayout;

// ---- The document tree's positions, as the focus targets read them -------------------------
// none installed: no element has a position.
struct TDepotDocumentProcs {
    // The document position of an element item, -1 for none (or another item).
    int32_t (*fPosition)(TBrowserPane* pane, uintptr_t element);
    // The positions of the nearest following and preceding elements that have one, -1 none.
    int32_t (*fFollowing)(TBrowserPane* pane, uintptr_t element);
    int32_t (*fPreceding)(TBrowserPane* pane, uintptr_t element);
    // The document's item count once it is complete, -1 before.
    int32_t (*fCompleteCount)(TBrowserPane* pane);
    // The document's text buffer (none) and its length.
    const char* (*fText)(TBrowserPane* pane, int32_t* out_length);
    // The pane's document tree (the network document's), none without one.
    struct TPageOutline* (*fOutline)(TBrowserPane* pane);
};
extern const TDepotDocumentProcs* gTova2DepotDocument;

// ---- Browser settings the depot's timers and focus read ----------------------------------
// Those not among the preference values: non-zero marquee-visibility runs
// marquees only while they are in view.
// The focus-chain word: 0x1 chooses the direction layout and builds the
// document chain, 0x2 orders the position chain by focus point, 0x4 builds
// both chains; and the tab-order switch.
struct TDepotBrowserSettings {
    int32_t fMarqueeWhileVisible;
    uint32_t fFocusChain;
    int32_t fTabOrder;
};
// none: all 0.
extern const TDepotBrowserSettings* gTova2DepotSettings;

// ---- Event targets, listeners and queued events ---------------------------------------------
// 1 for a page that needs no virus check: a viewer window's (window flag 0x8) or a saved page.
tova_bool TPageDepot_IsLocalPage(const TBrowserPane* pane);
// What the null browser's crawler reads of the page's links until the page
// maker makes them: type 0 ("SRC") is a link, 1 ("ISMAP") a map link.
inline constexpr int32_t TDEPOT_LISTENER_LINK = 0;
struct TDepotLinkView {
    int32_t fType;
    TFixedString fURL;  // nil none
};
// An event target of no element with one listener of the type (0 or 1) for
// the URL; 0 without memory or a started depot.
tova_bool TPageDepot_AddListener(TPageDepot* depot, int32_t type, TFixedString url);
using TDepotListenerVisitProc = void (*)(const TDepotLinkView* listener, void* user);
// Each link and map listener of the page's event targets, in document order.
void TPageDepot_VisitListeners(TPageDepot* depot, TDepotListenerVisitProc visit, void* user);
// The form code's clicks on a radio button and a check box.
void TPageDepot_RadioClick(TPageDepot* depot, intptr_t input);
void TPageDepot_CheckboxClick(TPageDepot* depot, intptr_t input);

// ---- Plug-in streams ------------------------------------------------------------------------
struct TNSPStream {
    int32_t fCounters[2];
    int32_t fReceived;
    int32_t fDeclared;  // -1 none
    tova_bool fDone;
    int32_t fSteps;
};
// The plug-in stream inclusion's own fields after its base.
struct TNSPluginStream;
struct TPageStreamFields {
    TNSPStream* fStream;  // none without a stream
    int32_t fStreamWords[4];
    TNSPluginStream* fPluginStream;  // the plug-in host's stream behind the inclusion, none
};
int32_t TPageDepot_StreamStep(TPageDepot* depot, tova_pix handle, TPageInclusion* incl);
void TPageDepot_TidyPluginInclusions(TPageDepot* depot, tova_bool keep);
void TPageDepot_HidePluginWindowsOutside(TPageDepot* depot, const int32_t rect[4]);

// ---- The host's windows of embedded objects ------------------------------------------------
struct TDepotDisplayProcs {
    // A window of the size at 0, 0; 0 when the host refuses.
    intptr_t (*fCreate)(TBrowserPane* pane, int32_t width, int32_t height, intptr_t* out_second);
    void (*fHide)(TBrowserPane* pane, intptr_t window);
    intptr_t (*fFocused)(TBrowserPane* pane);  // the window the host holds focused, 0 none
};
// The procedures the depot calls; none: every window is refused.
extern const TDepotDisplayProcs* gTova2DepotDisplay;

// ---- URLs and requests ------------------------------------------------------------------------
uint32_t TContentRequest_Flags(const TContentRequest* request);
void TContentRequest_SetFlags(TContentRequest* request, uint32_t flags);

// ---- The URL checker (the scan checker of the saved pages, of kind 1) -----------------------
inline constexpr int32_t TOVA_SCANCHECKER_URL = 1;
// 0 with the checker, or a negative code.
int32_t TScanChecker_New(TVirusCheckerFactory* factory, int32_t kind, TScanChecker** out);
// 0 clean, a positive level, or a negative failure.
int32_t TScanChecker_CheckURL(TScanChecker* checker, const char* url, int32_t length, int32_t charset);
// 0 with the log, or a negative code.
int32_t TScanChecker_GetLog(TScanChecker* checker, TVirusCheckLog** out);
void TScanChecker_Delete(TScanChecker* checker);
tova_bool TBrowser_PostVirusCheckFailure(TBrowserPane* pane, int32_t code, TFixedString url);

}  // namespace tova2
