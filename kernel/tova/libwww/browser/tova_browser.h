// Browser core: the browser record, its windows, commands, preferences and
// the host procedures it is given at start.
//
// This is the interface the kernel's host layer drives. The insides are the
// least that lets a browser start, load (a load completes at the next step of
// the main loop), post its commands to the host and end; the page machinery
// replaces them without changing the callers.
#pragma once

#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_paneclass.h"
#include "tova/libwww/browser/tova_browser_visit.h"
#include "tova/libinet/channel/tova_localchannel.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_multicontent_mimemp.h"
#include "tova/libinet/content/tova_pagesavecontent.h"
#include "tova/libinet/content/tova_streamcontent.h"
#include "tova/libinet/content/tova_usercontent.h"
#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libssl/tova_ssl.h"
#include "tova/libssl/tova_ssl_hooks.h"
#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/browser/tova_browser_data.h"
#include "tova/libwww/browser/tova_helperapp.h"
#include "tova/libwww/browser/tova_browser_mimetable.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"

struct TPostData;

struct TBrowser;
struct TBrowserWindow;
struct TBrowserPane;
struct TPageDepot;
struct TPageLayout;
struct TBrowserFontProcs;
struct TPageMaker;
struct TPageScriptContext;
struct TPageItemReleaseTable;
struct TPageObserverTable;
struct TPageStyleSheets;
struct TPL;
struct TPLToolkit;
struct TWWWPixelMapModule;
struct TBrowserPageClasses;
struct TBrowserPageParts;
struct TBrowserDisplayFonts;

// ---- Request origins -----------------------------------------------------------------
// What caused a request (a user event, a script, a page's own load), carried
// by value with the request and the commands it passes through. The first
// kind and value keep the origin set first; later settings change only the
// kind, value and item.
struct TRequestOrigin {
    int16_t fKind;  // non-zero: set
    int16_t fFirstKind;
    int32_t fValue;
    uint32_t fFirstValue;
    tova_pix fItem;
    int32_t fExtra;
};
// A request's origin kind: a followed anchor, whose document element is fItem.
inline constexpr int32_t TOVA_ORIGIN_ANCHOR = 1;
void TRequestOrigin_Clear(TRequestOrigin* origin);
// Copies the source, or clears the target without one.
void TRequestOrigin_Copy(TRequestOrigin* to, const TRequestOrigin* from);
void TRequestOrigin_Set(TRequestOrigin* origin, int32_t kind, int32_t value, tova_pix item);

// ---- Panes and contents ------------------------------------------------------------
// The pane's own content record is the type of a page shown without a load
// (a saved copy): while fHasContent is set its requested type is what the
// pane shows, whatever content was loaded before.

// What the page depot and the layout read of a pane: its parent, the depot
// and layout of its started page and its flag words, kept by the pane's life;
// and option words that 0 leaves at the page's own behaviour (the window's
// settings do not reach them yet). A zeroed record is a pane without a page.
struct TBrowserPanePage {
    TBrowserPane* fParent;
    TPageDepot* fPageDepot;
    TPageLayout* fPageLayout;
    uint32_t fOptions;        // 0x200 page styles as sent, 0x800 scripts off, 0x1000 scripts forbidden
    uint32_t fFlags;          // 0x200 notices done, 0x4000 busy, 0x80000 requests by the pane itself,
                              // 0x2000000 title changes refused
    uint32_t fLoadOptions;    // inclusion kinds the host is asked about, besides the window's mask
    uint32_t fRequestOptions;
    int32_t fDocContentBy;
    uint32_t fLayoutOptions;  // 0x20 positions kept static, 0x40 visibility kept visible
    int32_t fStyleHook;       // 0 none, 1 present but empty, 2 present with procedures
    tova_bool fVirusExempt;   // the pane's content is not checked for viruses
    uint32_t fDocURL;         // the document's URL (an interned URL string), 0 none
    uint32_t fMagFlags;       // bit 0 the first factor applies, bit 1 the second
    int32_t fMagFactor[2];    // in 256ths
    int32_t fFontSizeMin;     // pixels, 0 none
    int32_t fFontSizeMax;     // pixels, 0 none
    int32_t fMinTextContrast;  // the least luminance distance of text from its backdrop; 0 or less: off
    uint32_t fFlags2;          // 0x2000 blinking suppressed, TOVA_PANE_FLAGS2_* below
};

enum : uint32_t {
    // The next interim format of the page formats what is pending even when
    // the view is filled (used up by that format).
    TOVA_PANE_FLAGS2_FORMAT_FORCE = 0x8000,
    // The page is made again for its sheets: that make waits for them.
    TOVA_PANE_FLAGS2_REMADE_FOR_SHEETS = 0x4000,
};
// Pane option (fOptions): a frameset document is formatted while it is made.
inline constexpr uint32_t TOVA_PANE_OPTION_FRAMESET_INTERIM = 0x400;

// A window's display settings, 30 words (tova_browser_window.h fills them
// from the preferences, or partly from a parent window).
struct TBrowserWindowSettings {
    uint32_t fDisplayFlags;  // flag word 1
    uint32_t fStyleFlags;    // flag word 2
    int32_t fScale[3];       // 1/256 units: text, image and the third factor
    uint32_t fCSSMediaTypes;
    uint32_t fCSSMediaDerived;
    int32_t fMode;           // 2 changes the derived flags
    // The table-layout word, which panes take as the margin around the view
    // within which images are loaded; below 0 none are loaded by margin.
    int32_t fImageLoadMargin;
    int32_t fAutoLoadImageBound;
    int32_t fFontSizeBase;   // a 16-bit signed value
    int32_t fDispensableImageBound;
    int32_t fWindowValueA;
    int32_t fWindowValueB;
    int32_t fWindowValueC;
    int32_t fInclusionQueryMask;
    int32_t fFocusMode;      // 16 or 1
    // The layout word, derived: 0x08 and 0x80 with fit into pane, 0x20 and
    // 0x40 with text-size mode 2; 0x100 asks new panes for plain settings.
    uint32_t fLayoutFlags;
    int32_t fReserved[12];   // 0, 0, 0, 0, 5, 10, 0, INT_MAX, 0, 0, 0, 0
};
static_assert(sizeof(TBrowserWindowSettings) == 30 * 4, "thirty words");

struct TBrowserHistoryEntry;
// The widget toolkit's scroll bars of a pane (tova_plate_components.h).
struct TPWSScrollBarState {
    int32_t fShown;
    int32_t fPosition[2];
    int32_t fPage[2];
    int32_t fTotal[2];
};
struct TBrowserPane {
    TBrowserWindow* fWindow;
    void* fHostWindow;  // the host's drawing pane object; none until set
    // The host's drawing pane the pane shows in (TBrowserPane_AttachHostPane),
    // none until attached; how often the host resized it; whether its frames scroll.
    void* fHostPane;
    int32_t fResizes;
    tova_bool fFramesScroll;
    TContent fContent;
    int32_t fHasContent;
    int32_t fScrollX;
    int32_t fScrollY;
    int32_t fScrollExtentY;  // the laid-out height the layout reports (a saved copy brings its own); 0 not known
    // The view point of the last press on the page, which a drag is measured from.
    int32_t fPressX, fPressY;
    TBrowserPanePage fPage;
    // What the documents of the pane keep in it (tova_browser_pane.h).
    TContent* fPageContent;  // the document's content, owned; none before a load
    TPageMaker* fPageMaker;
    TPageScriptContext* fScriptContext;
    // The window binding of the pane's scripts (the script engine's); nil none.
    struct TDOMBind* fScriptWindow;
    uint32_t fOptionWords[14];
    // What the host shows in the pane: 1 a snippet card, 2 an HTML mail, else a page.
    int32_t fKindWord;
    // Browsing mode (TOVA_BROWSING_MODE_*, 0 in builds without modes) of the
    // page the pane shows, its state toward a change of mode
    // (TOVA_BROWSING_STATE_*) and the mode it reloads in once changed.
    int32_t fBrowsingMode;
    int32_t fBrowsingModeState;
    int32_t fDecidedBrowsingMode;
    TPageStyleSheets* fStyleSheets;
    uint32_t fMediaSet;  // bit n for media token n (bit 0 all)
    // The user's choice of the page's styles, kept across the page's re-making:
    // the title of the titled sheets chosen (nil: the page's preferred ones) and
    // the media styled for (0: the handset's own).
    TFixedString fStyleTitle;
    uint32_t fStyleMedia;
    char* fTitle;        // the pane's copy, NUL-terminated; nil before a title is set
    int32_t fTitleCharSet;
    int32_t fFrameMode;   // 0 not told yet, 1 no frameset, 2 a frameset document
    // The frame of the parent's page this pane shows (nil: none) and what its
    // attributes ask of every page shown in it: body margins (-1 the page's
    // own) and scrolling (2 yes, 4 no, 0 auto), kept while fHasFrameSpacing.
    tova_pix fPageFramePix;
    tova_pix fFrameElementPix;
    tova_bool fHasFrameSpacing;
    int32_t fFrameMargins[2];
    int32_t fFrameScrolling;
    char* fRequestedURL;  // the last location asked of the pane
    // A source text the host set for the pane's page, standing for its
    // content's text (tova_page_save.h); nil none. Fixed memory of the tank.
    char* fSourceText;
    int32_t fSourceLength;
    uint32_t fPaneMode;   // 0x4 pointer mode: the focus follows the virtual pointer's targets
    // What the front end reads and writes of a pane (tova_browser_pane.h);
    // the pane's flags and parent are in its page record.
    tova_handle fPlate;  // the toolkit's pane plate, nil until the toolkit makes one
    tova_handle fFramePlate;  // a root pane's frame plate (the window plate holding fPlate), nil without one
    int32_t fWantedViewWidth;  // the view size the pane asks for; -1 none
    int32_t fWantedViewHeight;
    tova_bool fViewChangePending;
    // The display wrappers' state (tova_browser_display.h).
    TRect fViewRect;
    TRect fClipRect;
    int32_t fPaintHoldCount;
    // The pane tree and the content switch (tova_browser_panetree.h); the
    // parent is the page record's.
    TBrowserPane* fFirstChild;
    TBrowserPane* fNextSibling;
    int32_t fDepth;          // 1 for a root
    uint32_t fNextFlag;      // flags that come with the next content
    TContent* fNextContent;  // the content being loaded, owned
    // The document the pane builds from its next and its current content, by
    // the first evaluator word the MIME handler table gave (0: by the type).
    uintptr_t fNextDocument;
    uintptr_t fDocument;
    int32_t fUnloadListeners;
    int32_t fUnloadEvents;   // unload events sent to the page
    int32_t fUnloadValue;    // the value the last of them carried
    int32_t fUnloadReason;   // why the running unload was fired (2: the window closes)
    // The pane whose unload was fired over this one, and on that pane the
    // handlers still to finish before its content may go.
    TBrowserPane* fUnloadStartPane;
    int32_t fUnloadPending;
    tova_bool fPoolRecord;   // a record of the browser's pool
    TFixedString fNameStr;   // the frame's or window's name, none
    TBrowserPane* fOpener;   // a window's root pane: the pane whose link opened it, none
    tova_pix fFramePix;      // a frame's record in its frameset's (or an inline frame's parent's) depot, none
    // Two fixed strings of the page, released when its page goes, and the
    // pane's image value (0: the panes' default, 195).
    TFixedString fBaseString;
    TFixedString fAltString;
    int32_t fImageValue;
    TBrowserPageParts* fParts;  // the page machinery while the pane is started (tova_browser_page.h)
    TBrowserPageParts* fSpareParts;  // a reset page's record, kept for the pane's next page
    // The pending positions (and the layout's position-pending bit) a
    // renovating reset read from the pane's layout, put back into the layout
    // of the pane's next page (fKeptPositionSet 0x1 first, 0x2 second).
    int32_t fKeptPositions[2][3];
    uint32_t fKeptPositionSet;
    uint32_t fKeptLayoutFlags;
    TRequestOrigin fOrigin;      // what caused the current content's request
    TRequestOrigin fNextOrigin;  // and the next content's
    int32_t fContentSecure;      // the last security state reported for the content, -1 none
    int32_t fNextContentSecure;  // and for the next content
    // A renovated page that keeps its position scrolls back there once it is made again.
    tova_bool fPendingScroll;
    int32_t fPendingScrollX;
    int32_t fPendingScrollY;
    // The view goes to the place the content's fragment names once the page is made (when no position is pending).
    tova_bool fFragmentPending;
    tova_pix fHistoryEntry;  // the history entry being loaded (an item of the window's history), nil none
    // The next content whose arrival is a new step of the window's history
    // (a page a link, a form or the window's location asked for), none.
    const struct TContent* fHistoryStepContent;
    // The character sets a renovation keeping positions hands to the
    // documents' sniffers, for the frames the pane holds (tova_browser_renovate.h).
    tova_bool fHasRenovateValues;
    int32_t fRenovateValues[2];
    // The pane's life (tova_browser_panelife.h): its copy of the window's
    // settings, the listener that comes with its content, its frame's source
    // URL and place in the frameset, the automatic reload, the local
    // parameters of the current and the next content, and the longest
    // progress steps of the depot, the network documents, the page maker and
    // the layout.
    TBrowserWindowSettings fSettings;
    const struct TBrowserPaneListener* fListener;
    const struct TBrowserPaneListener* fNextListener;
    tova_bool fPlainSettings;  // the settings are forced plain (TBrowserPane_ForcePlain)
    // The pane shows a third party's markup under the address of the page
    // that holds it (a feed item's content): none of its pages runs scripts.
    tova_bool fScriptsOff;
    TFixedString fSourceURL;
    // What the page's scripts set as its state: a URL (none) and a word.
    TFixedString fStateURL;
    int32_t fStateWord;
    int32_t fChildIndex;
    int32_t fRefreshTick;
    uint32_t fReloadState;  // 0x1 the page is loaded, 0x2 the reload timer runs
    int32_t fReloadMode;
    uint32_t fReloadStart;
    int32_t fReloadDelay;  // milliseconds, -1 off
    tova_pix fNextLocalParams;
    tova_pix fLocalParams;
    int32_t fStepDepth;
    int32_t fStepDurations[4];
    // The depot's record of the page's focus targets (tova_depot_event.h),
    // owned; made when first asked for, nil before.
    struct TPageFocusState* fFocusState;
    // The toolkit's scroll bars, kept once the toolkit has shown or set one.
    TPWSScrollBarState fScrollBars;
    tova_bool fHasScrollBars;
};

TContent* TBrowser_PaneContent(TBrowser* browser, TBrowserPane* pane);
// Shows a page of the type without a load (as a saved copy does): the pane's content is of that type from now on.
void TBrowserPane_SetContentType(TBrowserPane* pane, int32_t type);
// The character set the pane's document arrived in (which = 0) or its
// internal one (1), from its network document: the document tree's once it
// took them, else what the parser reads now; -1 without a document.
int32_t TBrowserPane_Charset(const TBrowserPane* pane, int32_t which);
void TBrowser_PaneResetAnimation(TBrowser* browser, TBrowserPane* pane);
void TBrowser_PaneScrollBy(TBrowser* browser, TBrowserPane* pane, int32_t dx, int32_t dy);
// Asks the host for a new window for a pane's link (the URL string, or none,
// is handed to the host's procedure as text); the new root pane or none.
TBrowserPane* TBrowserPane_NewWindow(TBrowserPane* pane, const char* name, TString url, int32_t kind);

// ---- Windows ------------------------------------------------------------------------
enum : int32_t { kBrowserWindow_TextCapacity = 1024 };
// Bits of a window's flag word that have no module of their own.
enum : uint32_t {
    kBrowserWindow_Suspended = 0x01,             // the end of a page neither scrolls nor draws
    kBrowserWindow_NoProgressiveDisplay = 0x02,  // the page is shown only when it is complete
    kBrowserWindow_Made = 0x400,                 // every part of the window was made
    kBrowserWindow_CutAtSizeLimit = 0x800,       // the load under way was cut at the page-size limit
    kBrowserWindow_DocumentArrived = 0x1000,     // a document of the load under way has begun to arrive
    kBrowserWindow_LoadErrorUntold = 0x2000,     // a load failed and no memory was left to post its notice
};

// A window's progress figures, nine words as the progress notice carries them.
struct TBrowserProgress {
    int32_t fFlags;  // 0x1 every document complete, 0x2 every one laid out, 0x4 none waiting: 7 done
    int32_t fSendTotal;
    int32_t fSentBytes;
    int32_t fAnnouncedCount;     // specs with an announced length
    int32_t fAnnouncedReceived;  // their bytes so far
    int32_t fAnnouncedLength;    // the sum of their announced lengths
    int32_t fUnannouncedCount;
    int32_t fUnannouncedReceived;
    int32_t fPercentage;  // 0 to 100
};

// A window class (one for browser windows, one for viewer windows): the
// record size of its windows, the page-size limit they start with and the
// procedures by which the class's windows differ (tova_browser_window.h).
struct TPageFocusTarget;
struct TBrowserWindowClass {
    TBrowserHistoryClass* fHistoryClass;  // the browser's
    int32_t fReserved[2];  // -1
    int32_t fMaxPageSize;  // copied into new windows; -1 no limit
    int32_t fWindowSize;   // bytes of a window record, at least a TBrowserWindow
    // After the base set-up (none: nothing more); false deletes the new window.
    tova_bool (*fInitProc)(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser, void* hostWindow,
                           void* frame, void* pane, const TBrowserWindow* parent, int32_t device);
    void (*fTidyProc)(TBrowserWindow* window);  // while a window is deleted, none: nothing
    // In place of the default focus notification, none: the default.
    void (*fFocusNotifyProc)(TBrowserWindow* window, TBrowserPane* newPane, TPageFocusTarget* newTarget,
                             TBrowserPane* oldPane, TPageFocusTarget* oldTarget);
    tova_bool (*fProgressUpdateProc)(TBrowserWindow* window);
    void (*fProgressInfoProc)(TBrowserWindow* window, TBrowserProgress* progress);
    // The visited-link store of the class's windows (its class none: a class that keeps none).
    TBrowserVisit fVisits;
    // The head of the ring of this class's windows, none while the class has none.
    TBrowserWindow* fBrowserWindow;
};

// A window's magnified-drawing object: the size it draws for (0 before one
// is set) and the rectangle of the root pane last painted (tova_browser_winframe.h).
struct TBrowserMagDraw {
    int32_t fWidth;
    int32_t fHeight;
    TRect fPaintRect;
};

// The viewer bit of a window's flag word (fWindowFlags): a viewer window
// neither saves its pages nor keeps a history of them.
inline constexpr uint32_t TOVA_WINDOW_FLAG_VIEWER = 0x8u;

struct TBrowserWindow {
    TBrowserWindowClass* fClass;
    int32_t fMaxPageSize;
    TBrowser* fBrowser;
    void* fHostWindowObject;
    void* fFrame;
    void* fPane;
    int32_t fViewer;  // 1 for a viewer window
    uint32_t fState;  // bit 0: error notices suppressed
    int32_t fAutoSetFocus;
    int32_t fVPMode;
    TBrowserHistory fHistory;
    TBrowserPane fRootPane;
    TBrowserWindow* fNext;         // the next window of the class's ring, the window itself when alone
    TBrowserWindow* fBrowserNext;  // the next window of the browser, of either class
    // The number a host's 32-bit reply word names the window's root pane by
    // (never 0, never reused while the browser lives).
    int32_t fPaneHandle;
    TBrowserPane* fSelectedPane;
    int32_t fDocumentProgress;  // loads counted in the window's document progress
    int32_t fDocumentReadingCount;  // document contents being read
    uint32_t fWindowFlags;          // 0x4 the window flag option, 0x8 viewer, 0x10 a document is read; see above
    uint32_t fViewFlags;            // 4: the toolkit's view size stands (tova_browser_pane.h)
    uint32_t fModeBits;             // the three low mode bits the host reads (TBrowser_WindowSetModeBits)
    int32_t fBrowsingMode;          // the browsing mode new panes and pages of the window take
    TBrowserProgress fProgress;     // the figures last told to the host
    TBrowserPane* fFocusedPane;  // none: the root pane has the focus
    TPL* fPL;                    // the window's plate context, none without the toolkit
    TBrowserMagDraw fMagDraw;
    tova_pix fTreeItem;          // the holder of the window's local parameters in the browser's item tree
    TOpaqueList fDebugURLList;   // emptied by whoever fills it before the window goes
    int32_t fPaneCount;
    int32_t fMaxPanes;      // 10
    int32_t fMaxPaneDepth;  // 10
    // Asked while the window's documents load whether its panes may step; none: always.
    tova_bool (*fMayProgress)(TBrowserWindow* window);
    TBrowserWindowSettings fSettings;
    TBrowserPane* fHighlightPane;
    int32_t fSelectionCleared;  // cleared whenever a pane is selected
    // The pane whose text the window's selection and search operations use
    // (none: the root pane), and the pane whose page last had text selected.
    TBrowserPane* fTextPane;
    TBrowserPane* fSelectingPane;
    // The pane whose editor holds the text input the pointer or cursor is over.
    TBrowserPane* fTextInputPane;
    // The pane whose page holds the element the pointer is over (its
    // editor's pointer element), nil before the pointer came onto a page.
    TBrowserPane* fHoverPane;
    // The pane selected before the selection went, the pane the focus starts
    // in and the top pane (tova_browser_panelife.h).
    TBrowserPane* fPrevSelectedPane;
    TBrowserPane* fFirstFocusPane;
    TBrowserPane* fTopPane;
    int32_t fDisplayDevice;     // the device whose display and embed interfaces the window draws through
    TBrowserPane* fActionPane;  // the pane whose layout holds the next action event's target, none
    uint32_t fVisitOption;      // 0x2 visits are recorded though the window defers its loads
    int32_t fDisplayHeight;     // the height its page is laid out for (tova_page_save.h); 0 not set
    // What the window's scripts set as its status and default status texts
    // (only kept: the status line does not show them); none when unset.
    TFixedString fScriptStatus[2];
};

// The display device of ordinary windows.
inline constexpr int32_t TOVA_AWS_DEVICE_DISPLAY = 0;
// A window of the class over the host's window value and its two host
// windows, its settings inherited from the parent where the browser's masks
// say (none: the browser's own), drawing through the device's interfaces;
// none when the browser holds as many panes as it may (error notice 3), when
// memory runs out (all that was made goes) or when the class's set-up says no.
TBrowserWindow* TBrowserWindow_New(TBrowserWindowClass* klass, TBrowser* browser, void* hostWindow, void* frame,
                                   void* pane, const TBrowserWindow* parent, int32_t device);
// Everything of a window's going but the freeing of its record, plates and
// context; TBrowserWindow_Delete does both.
void TBrowserWindow_Tidy(TBrowserWindow* window);
void TBrowserWindow_Delete(TBrowserWindow* window);
TBrowserWindow* TBrowser_WindowNew(TBrowser* browser, void* hostWindow, void* frame, void* pane);
TBrowserWindow* TBrowser_WindowNewWithInherit(TBrowser* browser, void* hostWindow, void* frame, void* pane,
                                              TBrowserWindow* inheritFrom);
TBrowserWindow* TBrowser_NewViewerWindow(TBrowser* browser, void* hostWindow, void* frame, void* pane);
void TBrowser_WindowDelete(TBrowser* browser, TBrowserWindow* window);
void TBrowser_WindowSetProgressiveDisplayMode(TBrowser* browser, TBrowserWindow* window, int32_t on);
void TBrowser_WindowSetAutoSetFocus(TBrowser* browser, TBrowserWindow* window, int32_t on);
// The three low mode bits of the window (others given are dropped); the host
// is woken to read them.
void TBrowser_WindowSetModeBits(TBrowser* browser, TBrowserWindow* window, uint32_t bits);
inline uint32_t TBrowser_WindowModeBits(const TBrowserWindow* window) { return window->fModeBits; }
TBrowserPane* TBrowser_WindowRootPane(TBrowser* browser, TBrowserWindow* window);
// Asks the root pane to load the URL text (in the charset, -1 the language
// set's; the originating content, whose page is the request's referer, or
// none; the request flags): the result of the pane's request, or 0 when the
// URL is unusable (an error notice of kind 5 tells the host) or no request
// could be made.
int32_t TBrowser_WindowSetLocationX(TBrowser* browser, TBrowserWindow* window, const char* url, TContent* origin,
                                    uint32_t flags, int32_t charset);
// A link of the page of `origin` followed in the whole window, as a new
// location that carries its anchor; a link that no channel loads is still
// asked of the host (which handles mail and phone links itself).
int32_t TBrowser_WindowFollowLink(TBrowser* browser, TBrowserWindow* window, const char* url, TContent* origin,
                                  const TRequestOrigin* anchor);
void TBrowser_WindowAbort(TBrowser* browser, TBrowserWindow* window);
// The page-size limit of the browser windows in bytes (below 0: none): the
// windows made from now on and those that exist take it; viewer windows keep theirs.
void TBrowser_SetMaxPageSize(TBrowser* browser, int32_t bytes);
// The home page a script's home() loads (none: home() does nothing); a
// copy is kept. 0, or TOVA_E_NOMEM with the page before kept.
int32_t TBrowser_SetHomePageURL(TBrowser* browser, const char* url, int32_t length);
// The access-key setting (off at start: a key presses the button it finds)
// and whether the pages report the pointer's shape to the display (on at start).
void TBrowser_SetAccessKeyActivates(TBrowser* browser, tova_bool focus_only);
void TBrowser_SetPointerReporting(TBrowser* browser, tova_bool report);
int32_t TBrowser_WindowReload(TBrowser* browser, TBrowserWindow* window, int32_t mode);
void TBrowser_WindowHistoryBackForw(TBrowser* browser, TBrowserWindow* window, int32_t steps);
// The same, for a move the host let go: each listed pane is asked with its
// record's request flags (the history class's cache mode among them).
struct TBrowserHistoryPaneEntry;
void iTBrowser_WindowHistoryGo(TBrowser* browser, TBrowserWindow* window, int32_t steps,
                               const TBrowserHistoryPaneEntry* list, int32_t count);
// Loads the window's current history entry in its root pane, as a step of the history; 1 requested.
int32_t TBrowser_WindowLoadHistoryEntry(TBrowser* browser, TBrowserWindow* window);
// 1 when the history has an entry at the offset (negative behind, positive
// ahead of the current one) with its URL and title (texts owned by the window).
int32_t TBrowser_WindowHistoryEntry(TBrowser* browser, TBrowserWindow* window, int32_t offset, const char** url,
                                    const char** title);
// The character set of the title TBrowser_WindowHistoryEntry gives at the
// offset (a kept entry's title comes back in a set of its own); -1 unknown.
int32_t TBrowser_WindowHistoryEntryTitleCharSet(TBrowser* browser, TBrowserWindow* window, int32_t offset);
// The root pane's title and URL; texts owned by the window, empty when none.
const char* TBrowser_WindowRootPaneTitle(TBrowser* browser, TBrowserWindow* window);
const char* TBrowser_WindowRootPaneURL(TBrowser* browser, TBrowserWindow* window);
// One progress step; 2147483647 when the window is idle.
int32_t TBrowser_WindowProgress(TBrowser* browser, TBrowserWindow* window);
int32_t TBrowser_NumOfProgressingWindows(TBrowser* browser);
// Recovery after a memory shortage: gives the reserve block back once and
// shows an empty document under the root pane's URL; 1, or 0 when there is
// no reserve left or nothing to clear. The steps it runs are bounded, so a
// window whose panes may not step does not hold it for ever.
int32_t TBrowser_WindowClear(TBrowser* browser, TBrowserWindow* window);
// The recovery after a memory shortage, deferred: what a window shows
// (a page the tank gave out on, shown as far as it came) stays until the
// next load of a root pane, which then first gives the page's memory back
// (TBrowser_WindowClear, or once the reserve is gone the page alone), so
// that a page that filled the tank never blocks the load after it.
void TBrowser_RecoverMemoryAtNextLoad(TBrowser* browser);
// Run at the start of a root pane's confirmed load; 1 when memory was given back.
int32_t TBrowser_ClearForNextLoad(TBrowser* browser, TBrowserWindow* window);
// Makes the browser's reserve again when it was given back (nothing without memory).
void TBrowser_MakeReserveBlock(TBrowser* browser);

// ---- Frames (the frame focus moves: tova_browser_winframe.h) -------------------------
// Selects a frame of the window through the window's own select (none: back
// to the whole window); 1 when the window took it.
int32_t TBrowser_WindowSelectPane(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane);
TBrowserPane* TBrowser_WindowSelectedPane(TBrowser* browser, TBrowserWindow* window);

// ---- Focus ---------------------------------------------------------------------------
// The host's view of a window's focus: the focused target of the window's
// focused pane (none), that pane (the root pane while no frame has it) and
// the height of its laid-out page (0 before).
struct TFocusMoveInfo {
    TPageFocusTarget* fTarget;
    TBrowserPane* fPane;
    int32_t fPageHeight;
};
void TBrowser_FocusMoveInfo(TBrowser* browser, TBrowserPane* pane, TFocusMoveInfo* info, int32_t direction,
                            int32_t reserved);
// The page element behind a focus target taken from the pane's page: 1 with
// the record filled, 0 with it empty for none or another page's target.
int32_t TBrowser_PanePageElementInfoByEventTarget(TBrowser* browser, TBrowserPane* pane, TPageFocusTarget* target,
                                                  TPageElementInfo* info);

// ---- Commands ------------------------------------------------------------------------
// A command is a fixed-size record copied by value into and out of the
// browser's queue (tova_browser_cmd.h). Its code is fType (-1 once tidied);
// the flat fields are what the host layer reads of every code, the `u`
// payload what the core's own makers and replies carry.
enum : uint32_t {
    kBrowserCommand_Cancelled = 0x1,  // marked cancelled; a reply only tidies it
    kBrowserCommand_UserReply = 2,    // a data command: owns a copy of its data block
    kBrowserCommand_User = 4,         // a user command: borrows its data
};
enum : int32_t { kBrowserCommand_TextCapacity = 256 };

// The codes of the commands the core posts (fType). A user command carries
// its poster's own code (101 and up), never one of these.
enum : int32_t {
    TOVA_BROWSER_CMD_LOAD = 0,
    TOVA_BROWSER_CMD_INCLUSION = 1,
    TOVA_BROWSER_CMD_HISTORYMOVE = 2,
    TOVA_BROWSER_CMD_COOKIEDIALOG = 3,
    TOVA_BROWSER_CMD_CONNECTDIALOG = 4,
    TOVA_BROWSER_CMD_REDIRECTDIALOG = 5,
    TOVA_BROWSER_CMD_POSTDIALOG = 6,
    TOVA_BROWSER_CMD_AUTHDIALOG = 7,
    TOVA_BROWSER_CMD_SERVERCERTDIALOG = 8,
    TOVA_BROWSER_CMD_CLIENTCERTDIALOG = 9,
    TOVA_BROWSER_CMD_SCRIPTDIALOG = 10,
    TOVA_BROWSER_CMD_ALERT = 11,
    TOVA_BROWSER_CMD_CONFIRM = 12,
    TOVA_BROWSER_CMD_PROMPT = 13,
    TOVA_BROWSER_CMD_XMLHTTPREQUEST = 14,
    TOVA_BROWSER_CMD_OPENWINDOW = 15,
    TOVA_BROWSER_CMD_CLOSEWINDOW = 16,
    TOVA_BROWSER_CMD_PLUGINREQUEST = 17,
    TOVA_BROWSER_CMD_RENOVATE = 18,
    TOVA_BROWSER_CMD_HELPERSTART = 19,
    TOVA_BROWSER_CMD_HELPERDONE = 20,
    TOVA_BROWSER_CMD_HELPERPROGRESS = 21,
    TOVA_BROWSER_CMD_CLOSENOW = 22,
    TOVA_BROWSER_CMD_STREAMSTATE = 23,
    TOVA_BROWSER_CMD_SECURESTATE = 24,
    TOVA_BROWSER_CMD_CONTENTCHANGED = 25,
    TOVA_BROWSER_CMD_DOCPROGRESS = 26,
    TOVA_BROWSER_CMD_PANENOTICE = 27,
    TOVA_BROWSER_CMD_PROGRESSINFO = 28,
    TOVA_BROWSER_CMD_LOADERROR = 29,
    TOVA_BROWSER_CMD_XMLERROR = 30,
    // 31 is not used.
    TOVA_BROWSER_CMD_ERRORNOTICE = 32,
    TOVA_BROWSER_CMD_FORMCHECK = 33,
    TOVA_BROWSER_CMD_SETLOCATION = 34,
    TOVA_BROWSER_CMD_VIEWERLINK = 35,
    TOVA_BROWSER_CMD_VIRUSDETECTED = 36,
    TOVA_BROWSER_CMD_VIRUSCHECK = 37,
    TOVA_BROWSER_CMD_VIRUSERROR = 38,
};

struct TBrowserReply;
using TBrowserCommandCancelProc = void (*)(struct TBrowserCommand* command);
struct TBrowserCommandMatcher;
// What a user command's poster gives: the reply, tidy and match procedures.
using TBrowserUserReplyProc = int32_t (*)(TBrowser* browser, struct TBrowserCommand* command,
                                          TBrowserReply* reply);
using TBrowserUserTidyProc = void (*)(struct TBrowserCommand* command);
using TBrowserUserMatchProc = tova_bool (*)(const struct TBrowserCommand* command,
                                            const TBrowserCommandMatcher* matcher);

struct TBrowserCommand {
    int32_t fType;
    int32_t fValue;   // the code's value word
    uint32_t fFlags;  // kBrowserCommand_*; bits 8 to 11 the state nibble of queued inclusion loads
    TBrowserCommandCancelProc fCancelProc;  // run once when cancelled or dropped unanswered
    TBrowserWindow* fWindow;
    char fMessage[kBrowserCommand_TextCapacity];  // codes 11 to 13; URL of codes 3, 15 and 29
    char fDefault[kBrowserCommand_TextCapacity];  // code 13; the features a script asks of code 15
    int32_t fWindowParams[4];                     // code 15
    int32_t fContentType;                         // code 17
    int32_t fHelperStream;                        // codes 19 to 21
    int32_t fState;                               // code 26: 1 a load started, 0 it ended
    int32_t fNoticeKind;                          // code 32
    int32_t fErrorCode;                           // code 29; value of codes 32, 36 to 38
    int32_t fNoticeMode;                          // codes 32, 36 to 38: the target kind
    TBrowserPane* fPane;                          // the pane the command is about
    void* fNoticeObject;                          // codes 36 to 38: the content or check log
    TBrowserPane* fRequester;                     // code 0: the requesting pane; 16: the asking pane
    uint32_t fByFlags;                            // codes 0, 1, 29: the request's by-flags
    TFixedString fURL;                            // owned: the code's URL (29, 32, 5's current URL)
    TFixedString fURL2;                           // owned: 5's new URL, 15's referrer
    TRequestOrigin fOrigin;                       // codes 0, 1, 27: what caused the request
    union {
        struct {
            void* fChannel;
            int32_t fStatus;
            intptr_t fChannelValue;
            int32_t fMethod;
            int32_t fVirus;
            // Code 7: the challenge and realm copied, the kept user name and
            // password the host may show (owned vhandles, nil when none).
            int32_t fTarget;
            int32_t fScheme;
            int32_t fProxyPort;
            tova_bool fKeepUser;
            tova_bool fKeepPassword;
            tova_vhandle fChallenge;
            tova_vhandle fRealm;
            tova_vhandle fUser;
            tova_vhandle fPassword;
            TFixedString fProxyHost;
            TPostData* fPostData;  // codes 4 and 6: one reference to the request's data, or none
            struct TVirusCheckLog* fVirusLog;  // code 5: the new URL's check log, owned, or none
        } fRedirect;  // codes 4 to 7: the HTTP channel first
        struct {
            void* fConnection;
            intptr_t fValue;
            TCertList* fList;                  // code 8: owned copy of the server's chain
            struct TClientCertList* fClientList;  // code 9: owned copy of the chains offered
        } fSecure;  // codes 8 and 9
        struct {
            uint32_t fBit;  // 1 shifted by the stream's state kind
        } fStreamState;  // code 23
        struct {
            TFixedString fTarget;  // none for "_blank" and no name
            int32_t fKind;         // 8: opened by a script
            int32_t fCarried;      // a request is carried
            TContentRequest fRequest;       // moved in by the maker; the tidy releases it
            void* fItem;                    // the caller's item
            struct TDOMBind* fScriptWindow;  // kind 8: the script's window binding
            const void* fCacheEntry;        // pinned for the request's URL, or none
        } fOpenWindow;  // code 15
        struct {
            int32_t fStatus;
            int32_t fValue;
            int32_t fHistoryLoad;
        } fLoadError;  // code 29
        struct {
            int32_t fWords[4];  // mode, value and the two values of the renovation parameter
        } fRenovate;  // code 18
        struct {
            TBrowserProgress fFigures;  // the window's, when posted
        } fProgressInfo;  // code 28
        struct {
            int32_t fValue;  // the caller's: 2 when a script asked
        } fCloseWindow;  // code 16; fRequester the asking pane
        struct {
            uintptr_t fInclusion;      // the item in the pane's page depot
            TContentRequest fRequest;  // moved in by the maker; the tidy releases it
            tova_bool fCarried;
            int32_t fExtra;
            const void* fCacheEntry;  // pinned for the request's URL, or none
        } fInclusion;  // code 1
        struct {
            TContentRequest fRequest;  // moved in by the maker; the tidy releases it
            tova_bool fCarried;
            void* fItem;  // the caller's item
            int32_t fVirus;  // 1: the URL's virus check found something
            struct TVirusCheckLog* fVirusLog;  // owned, or none
            const void* fCacheEntry;  // pinned for the request's URL, or none
            tova_bool fHistoryStep;   // the page it brings is a step of the window's history
            tova_pix fHistoryEntry;   // the entry of the window's history it goes to, nil none
        } fLoad;  // code 0
        struct {
            int32_t fStep;                         // negative back, positive forward
            uint32_t fOptions;                     // 0x1 and 0x2 as the history reads them
            tova_pix fCurrent;  // the history's current entry when posted
            int32_t fCount;                        // pane entries
            struct TBrowserHistoryPaneEntry* fEntries;  // owned block; the tidy releases their cache entries
            const void* fTargetCacheEntry;         // one of the entries' cache entries, or none
        } fHistoryMove;  // code 2; fURL the current node's URL, fURL2 the target's
        struct {
            void* fRecord;         // 3 the cookie record, 17 the plug-in bag, 37 the checked content
            uintptr_t fItems[2];   // 17: the instance and stream items
            TString fTexts[3];     // owned: 3 the cookie text; 17 the request URL and texts; 30 the message;
                                   // 33 the stored and entered texts
            int32_t fWords[3];     // 21 received and total lengths; 30 the position; 34 the record's values
            TPostData* fPost;      // 34: owned reference, or none
        } fNotice;  // codes 3, 17, 21, 30, 33, 34, 37
        struct {
            struct TDOMBind* fBinding;  // codes 11 to 13: the script's window binding
            TString fTexts[3];          // owned: the message, then the default or the further texts
            struct TBrowserJSContext* fContext;  // code 14, with the request object it keeps locked
            struct TBrowserJSObject* fObject;
            TContentRequest fRequest;  // code 14: moved in by the maker; the tidy releases it
            tova_bool fCarried;
        } fScript;  // codes 11 to 14
        struct {
            void* fData;
            TBrowserUserReplyProc fReply;
            TBrowserUserTidyProc fTidy;
            TBrowserUserMatchProc fMatch;
        } fUser;  // user and data commands
    } u;
    TBrowserCommand* fNext;  // the poster's own chaining; never read by the queue
};

// The host's reply: the answer and six further words whose meaning the code
// gives (word 1 is fWord2, word 2 fWord3).
struct TBrowserReply {
    int32_t fAnswer;
    const void* fWord2;
    const void* fWord3;
    intptr_t fWords[4];  // words 3 to 6
};
using TBrowserAnswer = TBrowserReply;
// What a host puts in a reply word to name a window's root pane, and back:
// 0 for none, a pane that is no root, or a number no window of the browser has.
int32_t TBrowserPane_ReplyHandle(const TBrowserPane* pane);
TBrowserPane* TBrowser_PaneFromReplyHandle(TBrowser* browser, int32_t handle);

// A handler's procedure gets the handler itself (its fParam is the
// handler's own value), the command and a reply holding the code's defaults.
struct TBrowserCommandHandler;
using TBrowserCommandProc = int32_t (*)(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                        TBrowserAnswer* answer);
struct TBrowserCommandHandler {
    TBrowser* fBrowser;
    TBrowserCommandProc fHandleCommand;
    void* fParam;
};
tova_bool TBrowserCommandHandler_Initialize(TBrowserCommandHandler* handler, TBrowser* browser,
                                            TBrowserCommandProc proc, void* param);
void TBrowserCommandHandler_Finalize(TBrowserCommandHandler* handler);

// Queues a copy of the command for the host (texts are cut to fit; what the
// command owns now belongs to the queued copy); 0 when it cannot be queued.
// Wakes the host unless a progress step runs.
tova_bool TBrowser_PostCommand(TBrowser* browser, const TBrowserCommand* command);
int32_t TBrowser_CommandNum(TBrowser* browser);
// Hands every queued command to the handler, oldest first; one it leaves
// unanswered is dropped (tova_browser_cmd.h).
void TBrowser_DispatchCommands(TBrowser* browser, TBrowserCommandHandler* handler);
// Runs the browser side of the answer, tidies the command and wakes the
// host; a cancelled command is only tidied. 1, or 0 when the continuation failed.
int32_t TBrowser_ReplyToCommand(TBrowser* browser, TBrowserCommand* command, const TBrowserAnswer* answer);

// ---- Timers the host gives the core ------------------------------------------------
using TBrowserTimerProc = void (*)(void* argument);
using TBrowserSetTimerProc = int32_t (*)(void* data, int32_t periodMs, TBrowserTimerProc proc, void* argument);
using TBrowserKillTimerProc = int32_t (*)(void* data, int32_t id);
struct TBrowserTimerImpl {
    TBrowserSetTimerProc fSet;
    TBrowserKillTimerProc fKill;
    void* fData;
};
tova_bool TBrowserTimerImpl_Initialize(TBrowserTimerImpl* timer, TBrowserSetTimerProc set,
                                       TBrowserKillTimerProc kill, void* data);
void TBrowserTimerImpl_Finalize(TBrowserTimerImpl* timer);

// ---- Preferences ---------------------------------------------------------------------
// Every tunable is a numbered preference (tova_browser_pref.cpp has the
// table). A set holds values, each reaching the browser only when its flag
// is set. A value word is an integer, or for the text preferences the id of a
// core string (a fixed string for 142 and 155) that the set owns until it is
// finalised; the browser keeps copies of its own.
enum : int32_t { kBrowserPrefSet_Count = 176 };
enum : int32_t {
    kBrowserPref_CanvasMarginHeight = 19,
    kBrowserPref_CanvasMarginWidth = 20,
    kBrowserPref_FileSchemeOff = 33,
    kBrowserPref_Langset = 66,
    kBrowserPref_MagValue = 71,
    kBrowserPref_Magnification = 88,
    kBrowserPref_MaxStreams = 103,
    kBrowserPref_MinProgressWait = 109,
    kBrowserPref_ReportInclusionErrors = 131,  // inclusions' load errors reach the host too
    kBrowserPref_StreamNotifyMask = 132,  // stream states the host hears of (bit = 1 << kind)
    kBrowserPref_ProxyHost = 142,
    kBrowserPref_PageScripts = 146,  // 0: pages run no scripts (the host's Use script setting)
    kBrowserPref_WindowFlagOption = 139,
    kBrowserPref_SSLFlags = 147,
    kBrowserPref_ScriptTimeSlice = 149,
    kBrowserPref_ImageMag = 159,
    kBrowserPref_TextAreaDefaultCols = 160,
    kBrowserPref_TextAreaDefaultRows = 161,
    kBrowserPref_UserAgent = 125,
};
enum class TBrowserPrefKind : int32_t { kInteger, kString, kFixedString };
// The kind of the value at an index (integers outside 0 to 175 as well).
TBrowserPrefKind TBrowserPref_Kind(int32_t index);

struct TBrowserPrefSet {
    int32_t fValues[kBrowserPrefSet_Count];
    int32_t fFlags[kBrowserPrefSet_Count];
};
// Every value 0; every flag set when `markAll` is non-zero.
void TBrowserPrefSet_Initialize(TBrowserPrefSet* set, int32_t markAll);
// Writes the table's defaults and marks them (the unset rows stay unmarked).
void TBrowserPrefSet_SetDefaults(TBrowserPrefSet* set);
// Releases the strings the set holds and clears it.
void TBrowserPrefSet_Finalize(TBrowserPrefSet* set);
// Sets a value and its flag; an index outside 0 to 175 or of another kind
// is refused (false). A text is copied into a string of the index's kind;
// false without memory, the set then unchanged.
tova_bool TBrowserPrefSet_SetInteger(TBrowserPrefSet* set, int32_t index, int32_t value);
tova_bool TBrowserPrefSet_SetText(TBrowserPrefSet* set, int32_t index, const char* text);
// Merges the flagged values into the browser's own and pushes each into the
// part that uses it; out-of-range magnifications and stay times are
// ignored, and a text the browser cannot copy keeps the old one.
void TBrowser_SetPref(TBrowser* browser, const TBrowserPrefSet* set);
// Applies every preference's default (a set filled with the defaults).
void TBrowser_ApplyDefaultPrefs(TBrowser* browser);
void TBrowser_ClearPrefValues(TBrowser* browser);
void TBrowser_ReleasePrefValues(TBrowser* browser);
// The browser's stored values: 0 for an integer never set; the text's length
// (copied, cut to fit and ended in `buffer` when given) or -1 for none.
int32_t TBrowser_PrefInteger(const TBrowser* browser, int32_t index);
int32_t TBrowser_PrefText(const TBrowser* browser, int32_t index, char* buffer, int32_t size);
// The user agent the HTTP side sends from now on; false without memory or HTTP side.
tova_bool TBrowser_SetUserAgent(TBrowser* browser, const char* agent);
// A copy of the text (nil: none) becomes the pages' navigator value of the
// attribute (1 to 15; the user agent, 0, goes through TBrowser_SetUserAgent);
// false when the copy cannot be made (the old value stays) or the scripts'
// side refuses it.
tova_bool TBrowser_SetNavigatorString(TBrowser* browser, int32_t attribute, const char* text);

// What the preferences push into the network side that has no record of its
// own here yet: the HTTP channel's words and the content module's switches.
struct TBrowserNetWords {
    int32_t fStreamCount;   // 1 to 4
    uint32_t fChannelFlags; // 0x1 proxy, 0x4 HTTP/1.1 over proxy, 0x8 referrers, 0x10 option, 0x20 cookies
    uint32_t fContentFlags; // 0x1 no cookies, 0x2 no referrers
    int32_t fSSLFlags;
    uint32_t fDialogSwitch; // 0x01 from a preference, 0x08 redirect dialog, 0x10 authentication dialog
    int32_t fContentValues[3];  // the content module's words D, B and C (preferences 100, 96, 99)
};

// What the widget toolkit does with a display font made for a pane's view
// plate: the plate's context registers it (with the values it was made
// from, so that it can make the font's magnified forms) and forgets it
// before the font goes.
struct TBrowserPlateFontProcs {
    tova_bool (*fRegister)(tova_handle plate, void* font, const void* face, int32_t size, const char* name,
                           const void* style, intptr_t extra);
    void (*fUnregister)(tova_handle plate, void* font);
};

// What the widget toolkit makes for a new window: its plate context, a pane
// plate over the window's drawing host window at the display device, and a
// frame plate (a window plate) over its frame host window that holds the
// pane plate; and how it takes them down again. False leaves nothing made.
struct TBrowserWindowToolkitProcs {
    tova_bool (*fNewWindow)(TBrowserWindow* window, void* frameHost, void* paneHost, int32_t device, TPL** outContext,
                            tova_handle* outPanePlate, tova_handle* outFramePlate);
    void (*fDeleteWindow)(TBrowserWindow* window, TPL* context, tova_handle panePlate, tova_handle framePlate);
    int32_t (*fPaneStateWord)(tova_handle panePlate);  // the toolkit pane's state word; none: 0
    // Paints a frameset's toolkit pane within its rectangle: its frames and borders.
    void (*fPaintFrameSet)(tova_handle panePlate, void* dc, const TRect* rect);
};

// ---- The browser ---------------------------------------------------------------------
// A channel the host registers under a scheme id: a content channel class.
using TBrowserChannel = TContentChannelClass;

// The command queue (tova_browser_cmd.h): ordinary commands first in, first
// out; urgent ones at the head; fetched commands live in holders until tidied.
struct TBrowserCommandItem;
struct TBrowserCommandHolder {
    TBrowserCommandHolder* fNext;
    TBrowserCommand fCommand;
    tova_bool fBuiltIn;
};
struct TBrowserCommandList {
    TBrowserCommandItem* fFirst;
    TBrowserCommandItem* fLast;
    int32_t fCount;
};
struct TBrowserCommandQueue {
    TBrowser* fBrowser;
    uint16_t fQueueFlags;  // 0x1 a purge waits for the last unlock, 0x2 urgent commands wait
    int16_t fLockCount;
    TBrowserCommandList fQueue;
    TBrowserCommandList fUrgent;
    TBrowserCommandList fFree;
    TBrowserCommandItem* fReserve[2];
    TBrowserCommandHolder* fHolderHead;
    TBrowserCommandHolder* fHolderTail;
    TBrowserCommandHolder fBuiltIn[3];
    tova_bool fReady;
};

// A helper-application command the host registered (tova_browser_winembed.h).
struct TBrowserHelperCommand {
    tova_bool fUsed;
    int32_t fType;         // -2: no type of its own
    tova_bool fTypeAvail;  // the host hears as soon as a stream's type is known
    TString fPattern;      // host suffixes, a copy; nil takes no URL
    tova_pix fEntry;       // its entry among the helper applications
};
enum : int32_t { kBrowserHelperCommand_Capacity = 8 };

// The browser's page-save procedures: what saved pages compare URLs with,
// type their items by and keep alias tables in, and the procedures that
// replace or add to the standard making (nil: the standard one alone).
struct TBrowserPageSaveInfo;
struct TPageSaveProcs {
    URLSchemeInfo* fURLs;
    TMIMEInfo* fMIME;
    TTree* fTree;
    int32_t (*fMakeProc)(TBrowserPageSaveInfo* info, TBrowserPane* pane, int32_t flags);
    void (*fFinalizeProc)(TBrowserPageSaveInfo* info);
    tova_bool (*fFilterProc)(TBrowserPageSaveInfo* info, TContent* content, int32_t flags, tova_bool top);
};
void TPageSaveProcs_Initialize(TPageSaveProcs* procs, TTree* tree, URLSchemeInfo* urls, TMIMEInfo* mime);

// The host's new window for a link of `opener` to the URL (none: no URL, 0 length).
using TBrowserNewWindowProc = TBrowserPane* (*)(void* data, TBrowserPane* opener, const char* url, int32_t length);
using TBrowserCharFallbackProc = int32_t (*)(int32_t codePoint, int32_t charset, const char** text,
                                             int32_t* length);

struct TBrowser {
    int32_t fInitialized;
    int32_t fBuilt;  // how far creation came
    uint32_t fBrowserFlag;  // TOVA_BROWSER_*
    // Bit 0: the operator package runs its first browser mode, in which
    // text fields count their limits in Shift_JIS.
    uint32_t fModeWord;
    int32_t fBrowsingMode;  // the default browsing mode, 0 at start-up
    TBrowserWindow* fWindows;
    int32_t fLastPaneHandle;  // the last root-pane number handed out
    TBrowserVisitClass fVisitClass;
    TBrowserHistoryClass fHistoryClass;
    TBrowserWindowClass fBrowserWindowClass;
    TBrowserWindowClass fViewerWindowClass;
    TBrowserCommandQueue fCommandQueue;
    TMIMEInfo fMIMEInfo;
    URLSchemeInfo fURLSchemeInfo;
    TContentClass fContentClass;  // with the channel table of 8 entries
    // Behind a block of its own: the host layer's network peers and the HTTP
    // side's declare the same peer functions over their own address types.
    struct THTTPChannelClass* fHTTPChannel;
    TFilepChannelClass fFileChannel;
    TAboutChannelClass fAboutChannel;
    // Serves the pending load records of every multi-content kind.
    TContentChannelClass fMultiContentChannel;
    TMIMEMPContentClass fMIMEMPContentClass;
    tova_handle fReserveBlock;      // 7168 bytes given back on a memory shortage
    int32_t fClearAtNextLoad;       // 1 after a memory shortage, until a root pane's next load frees its page
    int32_t fImageUseGuard;         // 1 while the depot draws an image
    TFixedString fExpiredPage;      // "Content is expired" page
    TFixedString fHomePageURL;      // what a script's home() loads; none: nothing
    int32_t fLongestStep;           // progress statistics
    int32_t fStepCount;
    int32_t fLongestPaint;          // ms of the longest paint of a pane's page
    int32_t fPaneNotices;           // the pane-notice switch word
    int32_t fPaneCount;             // live panes of the browser
    TBrowserPane fPanePool[4];      // pane records taken before the tank is asked
    TBrowserPaneClass fPaneClass;
    TSSLClass fSSL;
    TCertList fCertDB;
    TBrowserCharFallbackProc fCharFallback;
    TBrowserNewWindowProc fNewWindowProc;
    void* fNewWindowData;
    int32_t fPixelMapTypes[3];
    TBrowserHelperCommand fHelperCommands[kBrowserHelperCommand_Capacity];
    int32_t fPrefs[kBrowserPrefSet_Count];  // integers and string ids, as in a set
    int32_t fPrefSet[kBrowserPrefSet_Count];
    int32_t fPrefApplications;
    TBrowserNetWords fNet;
    TBrowserAnswer fLastAnswer;  // of the last reply, for whoever inspects it
    int32_t fLastReplyCode;
    int32_t fLanguageSet;              // 1 (Japanese) at set-up
    const void* fVirusCheckerFactory;  // none: nothing is checked
    // The host's colours of the 28 system colours, by system-colour id; none: the built-in values.
    const uint32_t* fSystemColors;
    // The delays (ms) of a marquee whose speed is "fast", "normal" or "slow".
    int32_t fMarqueeSpeedFast;
    int32_t fMarqueeSpeedNormal;
    int32_t fMarqueeSpeedSlow;
    // On: a box that compacting had to shrink keeps none of its side
    // paddings and margins, only its borders. Off when the browser starts.
    tova_bool fCompactDropsSideSpacing;
    // The size of a list bullet (the disc, circle or square style) in a font:
    // false when it cannot tell. None: a bullet is a square half the text's height.
    tova_bool (*fMarkerGlyphProc)(TBrowser* browser, void* font, int32_t type, int32_t* out_width,
                                  int32_t* out_height, int32_t* out_baseline);
    const TBrowserFontProcs* fFontProcs;
    const TPageItemReleaseTable* fItemReleaseListeners;
    const TPageObserverTable* fPageObservers;  // none: nobody is told (tova_depot_script.h)
    const struct TDocOpenerTable* fMIMEHandlers;  // none: nothing opens as a child document
    TPLToolkit** fToolkitHolder;             // the widget toolkit's holder, none before it starts
    const struct TBrowserPlateFontProcs* fPlateFontProcs;  // the toolkit's, none before it starts
    const TBrowserWindowToolkitProcs* fWindowToolkitProcs;  // the toolkit's; none: windows are made without
    // Sets the drawing magnification of a window's toolkit context; the toolkit's, none before it starts.
    void (*fDrawMagnificationProc)(TBrowserWindow* window, int32_t numerator, int32_t denominator);
    const struct TBrowserMagDrawProcs* fMagDrawProcs;  // the front end's, none: nobody is told
    TWWWPixelMapModule* fPixelMapModule;     // the decoded-image module's pixel maps
    const struct TAWSInterface* fAWSDisplay[3];  // the display interface of each device
    const struct TAWSEmbedInterface* fAWSEmbed[3];
    // The records the front end gave for each device, that its interfaces are built from.
    const struct TAWSInterface* fDeviceHostDisplay[3];
    const struct TAWSEmbedInterface* fDeviceHostEmbed[3];
    // What a saved page read back is served from (tova_page_save.h).
    TPageSaveMultiContentClass fPageSaveContentClass;
    // What the operator's viewers hand to viewer windows (tova_viewercontent.h).
    TViewerContentClass fViewerContentClass;
    // The display that shows nothing, while a null window uses it (tova_browser_null.h).
    struct TBrowserNullDisplay* fNullDisplay;
    // The procedure words the core paints and attaches host panes through
    // (tova_browser_pane.h); the toolkit's record or the display interface's words.
    void* const* fCoreDisplay;
    TTree fItems;  // the browser's own small records (tova_browser_cmd.h)
    TPageSaveProcs fPageSaveProcs;
    tova_bool fItemsReady;
    tova_pix fLocalParamRoot;   // the browser's own local parameters
    tova_pix fParamHolderRoot;  // parent of the parameter holders
    void (*fWakeUp)(void* argument);
    void* fWakeUpArgument;
    // The page editor class's default-action hook for page events (tova_depot_event.h).
    int32_t (*fPageEventHook)(void* user, struct TPageEventBag* bag, struct TPageEvent* event, uintptr_t element,
                              uintptr_t embed);
    void* fPageEventHookUser;
    // The access-key setting: a key bound to a submit, reset or image button
    // only moves the focus to it (the button is pressed once focused), rather
    // than pressing it when it holds the focus already.
    tova_bool fAccessKeyActivates;
    // The load posted next brings a new step of its window's history when its
    // page arrives (set only around the call that asks for a location).
    tova_bool fLoadIsHistoryStep;
    // Set, the pages tell the display nothing of the pointer's shape as it moves.
    tova_bool fPointerUnreported;
    // The front end's UI event router of this browser (tova/libsk), none.
    struct TUIEventHandler* fUIEventRouter;
    TBrowserPageClasses* fPageClasses;  // what the panes' pages are made with (tova_browser_page.h)
    // The network's cookie store, which a page's meta Set-Cookie goes to: the
    // store's handler of one Set-Cookie text for a URL (0, or TOVA_E_NOMEM; a text
    // it refuses is dropped) and its store. Nil: such cookies are dropped.
    int32_t (*fMetaCookieProc)(void* store, const char* url, int32_t url_length, const char* text, int32_t length);
    void* fMetaCookieStore;
    TBrowserDisplayFonts* fDisplayFonts;  // the page fonts of the display record (tova_browser_fonts.h)
    // The HTTP memory cache whose entries commands pin for their URLs; none: nothing is pinned.
    const struct TBrowserMemoryCache* fMemoryCache;
    THelperApp fHelperApp;  // the helper applications (tova_helperapp.h)
    TMIMEHandlerTable fMIMEHandlerTable;  // what opens a content by its type (tova_browser_mimebuiltin.h)
    TNSPlugin fPlugins;  // the plug-in host (tova_nsplugin.h): no classes unless one is registered
    void* fPDFViewer;    // the PDF viewer last made, none once it is gone
    TPageScriptEngineClass fScriptEngineClass;  // the pages' script side: what their scripts read
    TPageScriptHost fScriptHost;                // how the pages' threads reach the script engine
    uint32_t fScriptOptions;  // 0x4 document.open() opens for the type it is given, not as HTML
    // The steps a pane takes within its document and to a pending scroll,
    // as the kernel's generation has them (TOVA_PANE_STEPS_*; the host sets it).
    int32_t fPaneSteps;
    // The BREK08-2nd handsets reload a window by a flag (set: mode 1, the
    // request mode 512; clear: mode 2, 768), not by the mode 0, 1 or 2.
    bool fWindowReloadByFlag;
    // The BREK08-2nd handsets load the selected picture whatever kind of
    // target picked it: the mode's left-out kinds are not heard.
    bool fSelectedImageAnyKind;
};

enum : int32_t {
    TOVA_PANE_STEPS_NEWEST = 0,
    // The older handsets': a move within a deck re-makes it at the stored
    // place (TBrowserPane_MoveInDocumentOlder), and a pending scroll is taken
    // as TPageLayout_KeepPositionOlder takes it.
    TOVA_PANE_STEPS_OLDER = 1,
};

enum : uint32_t {
    TOVA_BROWSER_IN_PROGRESS = 0x01,
    TOVA_BROWSER_IN_SCRIPTPROGRESS = 0x02,
    TOVA_BROWSER_FLAG_NOTIFY_WINDOWPROGRESSINFO = 0x04,
    TOVA_BROWSER_IN_PMAKERPROGRESS = 0x08,
    TOVA_BROWSER_RUN_AGAIN = 0x10,
};

tova_bool TBrowser_StandardInitialize(TBrowser* browser);
void TBrowser_StandardFinalize(TBrowser* browser);
// The same with an SSL class of the host's in place of the browser's own:
// the HTTP side's secure connections use it. The end clears the procedures
// the browser gave that class before the browser goes.
tova_bool TBrowser_ExtSSL_StandardInitialize(TBrowser* browser, TSSLClass* ssl);
void TBrowser_ExtSSL_StandardFinalize(TBrowser* browser);
// The process-wide set-up and end of the browser library: nothing to do; 1.
int32_t TBrowser_SP_Initialize();
void TBrowser_SP_Finalize();
TBrowserChannel* TBrowser_HTTPChannel(TBrowser* browser);
TBrowserChannel* TBrowser_SecondChannel(TBrowser* browser);
// The about: channel, which the host registers under the about scheme.
TBrowserChannel* TBrowser_AboutChannel(TBrowser* browser);
// Puts (id, channel) into the first entry of the 8-entry table that is free
// or holds the id; 0 for id -1, no channel or a full table.
int32_t TBrowser_RegisterChannel(TBrowser* browser, int32_t id, TBrowserChannel* channel);
// The host's socket procedures for the HTTP stream pool's plain and TLS
// streams in place of the built-in ones: the pool's answer, 1 or 0.
struct THTTPTCPStreamClass;
int32_t TBrowser_RegisterTCPInterface(TBrowser* browser, const THTTPTCPStreamClass* procs);
int32_t TBrowser_RegisterSSLInterface(TBrowser* browser, const THTTPTCPStreamClass* procs);
void TBrowser_UnregisterChannel(TBrowser* browser, int32_t id);
void TBrowser_SetContentSizeLimit(TBrowser* browser, int32_t mime, int32_t limit);
// The most bytes one content kept whole may hold in the tank (0: no bound but
// the tank's): a larger document stops arriving there, with the memory error,
// and is shown as far as it came.
void TBrowser_SetContentStoreLimit(TBrowser* browser, int32_t bytes);
int32_t TBrowser_SetImageUseGuard(TBrowser* browser, int32_t value);
TSSLClass* TBrowser_SSLClass(TBrowser* browser);
// The host's socket peers report that `socket` is ready: when it is one of
// the browser's connections, the loop runs its next step at once. Reports
// that come after the connection let the socket go concern nobody.
void TBrowser_SocketReady(TBrowser* browser, int32_t socket);
void TBrowser_SetCharFallbackProc(TBrowser* browser, TBrowserCharFallbackProc proc);
void TBrowser_SetNewWindowProc(TBrowser* browser, TBrowserNewWindowProc proc, void* data);
// The built-in pictures in slot 0 (a page's picture not there) and slot 1
// (its load failed); 1 when both were read, else 0 (a slot that failed keeps
// its picture).
int32_t TBrowser_SetDefaultImage(TBrowser* browser);
void TBrowser_SetNativePixelMapType(TBrowser* browser, int32_t kind, int32_t type);
// The HTTP channel's dialogs become commands to the host (codes 4 to 7),
// whose answers go back to the channel. Redirect and authentication are
// switched by the channel class's flags; the connect and POST confirmations
// share one slot, the last enabled wins.
void TBrowser_EnableRedirectDialog(TBrowser* browser);
void TBrowser_DisableRedirectDialog(TBrowser* browser);
void TBrowser_EnableConnectDialog(TBrowser* browser);
void TBrowser_EnablePostDialog(TBrowser* browser);
void TBrowser_DisableConnectDialog(TBrowser* browser);
void TBrowser_EnableAuthDialog(TBrowser* browser);
void TBrowser_DisableAuthDialog(TBrowser* browser);
// The certificate dialogs go into the HTTP stream library's slots; each
// enable answers the library's result.
tova_bool TBrowser_EnableServerCertConfirmDialog(TBrowser* browser);
void TBrowser_DisableServerCertConfirmDialog(TBrowser* browser);
tova_bool TBrowser_EnableClientCertSelectDialog(TBrowser* browser);
void TBrowser_DisableClientCertSelectDialog(TBrowser* browser);
// The SSL class's certificate database as a list: 0, or -1 without an out.
int32_t TBrowser_OpenCertDB(TBrowser* browser, TCertList** list);
void TBrowser_CloseCertDB(TBrowser* browser, TCertList* list);
// Runs one progress step of every window; nonzero while work remains.
int32_t TBrowser_Progress(TBrowser* browser);
