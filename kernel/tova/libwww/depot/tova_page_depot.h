// Page depot: the run-time store of the page a pane shows, and the class
// record that the depots of one browser share.
//
// The depot is one tree bag: every record it keeps is an item of it, under the
// root item of its kind, named by pix and pinned only for one access, because
// the tank moves blocks at any allocating call. The depot owns everything
// under its roots and frees it at tidy; records that refer into other stores
// (layout items, document-tree items, panes) hold handles and own nothing.
#pragma once

#include <climits>

#include "tova/libcodec/tova_decoder.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/layout/tova_editor_pixtable.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

struct TPageDepot;
struct TPageDepotClass;
struct TPageDepotExtensionSlot;
struct TPageScriptEngineClass;
struct TNSPlugin;
struct TVirusChecker;
struct TNetDoc;

// ---- Depot flags ------------------------------------------------------------------------------
enum : uint32_t {
    TOVA_DEPOT_STARTED = 0x1,
    TOVA_DEPOT_REFRESH_ARMED = 0x2,
    TOVA_DEPOT_STOPPED = 0x4,
    TOVA_DEPOT_BLINK_PHASE = 0x8,
    TOVA_DEPOT_FORMS_MODIFIED = 0x10,
    TOVA_DEPOT_NO_AUTO_REFRESH = 0x20,
    TOVA_DEPOT_SUBRESOURCES_ALLOWED = 0x40,
    TOVA_DEPOT_IMAGE_EVENTS = 0x80,
    TOVA_DEPOT_NOFOLLOW = 0x100,
    TOVA_DEPOT_HAS_IMAGES = 0x200,
    TOVA_DEPOT_HAS_STYLES = 0x400,
    TOVA_DEPOT_HAS_SCRIPTS = 0x800,
    TOVA_DEPOT_HAS_PLUGINS = 0x1000,
    TOVA_DEPOT_NO_FOCUS = 0x2000,
    TOVA_DEPOT_NO_LOADING_PLACEHOLDER = 0x4000,
    TOVA_DEPOT_CAPTURE_LISTENERS = 0x8000,
    TOVA_DEPOT_REFRESH_AT_ONCE = 0x10000,
    TOVA_DEPOT_ANIMATIONS_PAUSED = 0x20000,
    TOVA_DEPOT_BLINK_HELD = 0x40000,
    TOVA_DEPOT_MARQUEES_HELD = 0x80000,
    TOVA_DEPOT_RESIZE_IMAGES = 0x100000,
    TOVA_DEPOT_KEPT = 0x200000,
    TOVA_DEPOT_LOAD_STATE = 0x400000,
    TOVA_DEPOT_LOAD_SENT = 0x800000,
    TOVA_DEPOT_DROP_IDLE_SCRIPTS = 0x1000000,
    TOVA_DEPOT_PAGE_STYLES_OFF = 0x2000000,
    TOVA_DEPOT_FORCE_STYLE_CHANGES = 0x4000000,
    TOVA_DEPOT_FOCUS_STALE = 0x8000000,
    TOVA_DEPOT_FOCUS_BOUNDS_PENDING = 0x10000000,
    TOVA_DEPOT_NO_HOST_WINDOW = 0x20000000,
    // The page wraps one content of the pane's (a picture shown on its own):
    // its picture is the pane's content, not fetched again.
    TOVA_DEPOT_MEDIA_DOCUMENT = 0x40000000,
    // The page is one content a plug-in shows over the whole view: its
    // instance runs full-page and its source may be the page's own URL.
    TOVA_DEPOT_FULLPAGE_PLUGIN = 0x80000000,
};

// Style flags (fStyleFlag).
enum : uint32_t {
    // The body's style has begun: from here on a page laid out without its
    // sheets can be restyled once they are in.
    TOVA_DEPOT_STYLE_BODY_SEEN = 0x01,
    // The page is laid out without its own sheets until they are all in.
    TOVA_DEPOT_STYLES_PENDING = 0x08,
    // A sheet changed what applies after the page's layout began.
    TOVA_DEPOT_STYLE_RESTYLE = 0x40,
    // Sheets came or went with document changes: the whole page is made again.
    TOVA_DEPOT_STYLE_SHEETS_CHANGED = 0x80,
};

// Stop flags of TPageDepot_Stop.
enum : uint32_t {
    TOVA_DEPOT_STOP_RESTART = 0x40000,
    TOVA_DEPOT_STOP_LOADS = 0x80000,
    TOVA_DEPOT_STOP_VIRUS_CHECKS = 0x40000000,
};

// Class options (fFlag of the class).
enum : uint32_t {
    TOVA_DEPOTCLASS_NO_AUTO_REFRESH = 0x1,
    TOVA_DEPOTCLASS_NO_INPUT_RECALL = 0x2,
    // Embeds and plug-in objects with a tabbable attribute are focus targets.
    TOVA_DEPOTCLASS_FOCUSABLE_PLUGINS = 0x08,
    TOVA_DEPOTCLASS_DEFAULT_OPTIONS = 0x40,
    TOVA_DEPOTCLASS_STILL_HIDDEN_MARQUEES = 0x80,
    // A change of an element's hover, active or focus state restyles what its
    // state reaches beyond the element itself (descendants, later siblings).
    TOVA_DEPOTCLASS_DESCENDANT_RESTYLE = 0x100,
    // Marquees that the page's own style makes (not the default sheet's) are flagged so.
    TOVA_DEPOTCLASS_FLAG_STYLED_MARQUEES = 0x200,
    TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK = 0x400,
    TOVA_DEPOTCLASS_FIXED_FONT_SIZES = 0x4000,
    TOVA_DEPOTCLASS_CSS_TYPES_ONLY = 0x8000,
};

// ---- Class record -----------------------------------------------------------------------------
inline constexpr int32_t TOVA_DEPOTCLASS_DECODERS = 16;
inline constexpr int32_t TOVA_DEPOTCLASS_FREE_DECODER = -2;
inline constexpr int32_t TOVA_DEPOT_EXTENSION_STATE = 268;

struct TPageDepotDecoderEntry {
    int32_t fMimeType;  // -2 free
    TImageDecoderClass* fDecoderClass;
};

// The style dictionaries' class: the procedure the browser passes, and the
// dictionaries' name mode.
using TPageDepotDictProc = void (*)(TCSSDict* dict);
struct TPageDepotDictClass {
    TPageDepotDictProc fProc;
    tova_bool fNamesAsStrings;
};

struct TContentRequest;
struct TContent;
// Checks an inclusion URL against the page URL: 1 allows the request.
using TPageDepotURLCheckProc = int32_t (*)(TBrowserPane* pane, uint32_t request_url, uint32_t document_url);
// Opens the content of an inclusion in place of the network; 0 or an error.
// Opens the content of an inclusion (kind: its type; extra: its expected
// type). 0 with no content means the load waits elsewhere and the
// procedure has marked the inclusion (TOVA_PAGEINCL_FLAG_QUEUED).
using TPageDepotContentRequestProc = int32_t (*)(TPageDepot* depot, TContentRequest* request, int32_t kind,
                                                 tova_pix inclusion, int32_t extra, TContent** out_content);
// Supplies the content of an inclusion in place of its own, nil for none.
using TPageDepotInclusionContentProc = TContent* (*)(TPageDepot* depot, tova_pix inclusion);
using TPageDepotClassProc = void (*)();
// Told of each event whose default action has finished, with the class's
// argument for it.
using TPageDepotAfterEventProc = void (*)(TPageDepot* depot, const struct TPageEventRecord* event, void* argument);
// Whether the inclusion may be chosen in the image-select mode.
using TPageDepotSelectProc = tova_bool (*)(TPageDepot* depot, tova_pix inclusion);
// A page image's alternative text and its character set in place of its own
// (nil: none); the class keeps the text alive while the depot draws.
using TPageDepotAltTextProc = TFixedString (*)(TPageDepot* depot, tova_pix page_image, int32_t* out_charset);
// Whether a placeholder is drawn for the page image, in place of the pane's
// options (its box must still be large enough for one).
using TPageDepotPlaceholderProc = tova_bool (*)(TPageDepot* depot, tova_pix page_image);
// The data of a picture the user picked (a content the caller owns), in
// place of a copy of the inclusion's own content; nil for none.
using TPageDepotImageDataProc = TContent* (*)(TPageDepot* depot, tova_pix inclusion);
// Builds the focus orders in place of the built-in building: links the
// targets and gives the four ends (primary first and last, then the
// alternative order's).
using TPageDepotFocusOrderProc = void (*)(TPageDepot* depot, tova_pix out_ends[4]);
// Chooses the focus a page without one starts with, in place of the built-in choice.
using TPageDepotFocusInitialProc = void (*)(TPageDepot* depot);

// The extension's procedures; a procedure left nil does nothing (wake
// procedures then count as INT_MAX, checks and attributes as allowed).
struct TPageDepotExtension {
    tova_bool (*fSetUp)(const TPageDepotExtension* extension, void* argument);
    void (*fEnd)(const TPageDepotExtension* extension);
    void (*fFinalize)(const TPageDepotExtension* extension);
    void (*fPaneGone)(TBrowserPane* pane, tova_bool dropping);
    void (*fCheckNetDoc)(void* net_document, int32_t value, int32_t* out_allow);
    void (*fNetDocChanged)(void* net_document, tova_pix item, void* argument);
    int32_t (*fAllowAttribute)(const void* attribute, tova_pix item);
    int32_t (*fNextWake)();
    int32_t (*fNextIdleWake)();
    int32_t (*fProgress)(TPageDepot* depot, TPageDepotExtensionSlot* slot, void* argument);
    void (*fReset)(TPageDepot* depot, TPageDepotExtensionSlot* slot);
    tova_bool (*fActivate)(TPageDepot* depot, TPageDepotExtensionSlot* slot);
    void (*fTidy)(TPageDepot* depot, TPageDepotExtensionSlot* slot);
    // A navigator value changed (its text, nil for none); false when the
    // extension cannot take it.
    tova_bool (*fSetNavigatorValue)(int32_t attribute, const char* text);
};

struct TPageDepotClassExtension {
    const TPageDepotExtension* fProcs;
    int32_t fEnabled;
};

// The class words the browser's preferences hand to every depot, by the
// preference that sets each; the depots read them where they use them.
struct TPageDepotClassValues {
    int32_t fOption;   // preference 1
    int32_t fValueB;   // 53
    int32_t fValueC;   // 54
    int32_t fValueD;   // 55
    int32_t fValueE;   // 56
    int32_t fValueF;   // 69
    int32_t fMode;     // 73: 1 when the preference is 2, else 0
    int32_t fValueG;   // 89
    int32_t fValueH;   // 92
    int32_t fValueI;   // 93
    int32_t fValueJ;   // 94
    int32_t fValueK;   // 97
    int32_t fValueL;   // 98
    int32_t fValueM;   // 108
};

// Fields in the order of the class record.
struct TPageDepotClass {
    TWWWPixelMapModule fPixelMapModule;  // the shared pixel map
    TWWWImageModule fImageModule;        // the shared image
    TPageDepotDecoderEntry fDecoders[TOVA_DEPOTCLASS_DECODERS];
    TPageDepotDictClass fDictClass;
    void* fOwner;
    int32_t fDecoderCount;
    int32_t fImageValues[7];
    int32_t fImageDecodeBudget;  // ms of decoding per progress step
    int32_t fActiveDecoders;
    int32_t fActiveAnimeDecoders;
    int32_t fFocusRingWidths[5];
    uint32_t fFlag;
    TWWWImage fSpecialImages[3];
    TPageDepotURLCheckProc fURLCheckProc;
    // The seven words the browser and the operator extensions set. The first
    // is the depot flags the operator set-up gives every page.
    uint32_t fOperatorDepotFlags;
    TPageDepotSelectProc fImageSelectProc;    // nil: a picture with a frame, or a finished content
    TPageDepotSelectProc fPluginSelectProc;   // nil: plug-in inclusions are not chosen
    TPageDepotAltTextProc fAltTextProc;          // nil: the page image's own text
    TPageDepotPlaceholderProc fPlaceholderProc;  // nil: the pane's placeholder options decide
    int32_t fPlaceholderKind;  // KERNEL_PLACEHOLDER_* of the kernel's generation: how placeholders are sized and drawn
    // The BREK06-2nd handsets' way of dropping an event target: the focus
    // ends that named it are cleared without the orders being made again.
    tova_bool fTargetDropKeepsOrders;
    tova_bool fInputFormatBytes;  // format masks go over the entered bytes (WWWUtil_CheckInputFormatBytes)
    // The BREK08-2nd handsets' frames (a frame may repeat an enclosing page
    // to TOVA_FRAME_REPEAT_LIMIT pages deep, no display flags from the
    // settings, inline frames sized in percent of the view) and table cells
    // (an image large from 10 pixels a side, none counted).
    tova_bool fFramesOlder;
    tova_bool fCellImagesOlder;
    // The brek2 operator package's links: a target name that no pane has
    // loads the link into its own pane, as no link opens a window there.
    tova_bool fLinksStayInWindow;
    TPageDepotFocusOrderProc fFocusOrderProc;      // nil: the built-in orders
    TPageDepotFocusInitialProc fFocusInitialProc;  // nil: TPageDepot_FocusInitial
    TPageDepotContentRequestProc fContentRequestProc;
    TPageDepotAfterEventProc fAfterEventProc;  // nil: none
    void* fAfterEventArgument;
    TPageDepotClassProc fScriptProc;
    // Queues a page's user scripts when its page starts (TPageDepot_RunUserScript):
    // 0 when it queued them, non-zero when it has none; nil: pages have none.
    int32_t (*fUserScriptsProc)(struct TPageScriptContext* context);
    int32_t fExtensionCount;
    TPageDepotClassExtension fExtension;
    TPageDepotClassProc fStyleCompareProc;
    uint32_t fStyleOption;
    uintptr_t fFormProcs[2];
    TPageDepotClassProc fStyleStepProc;
    uintptr_t fWords2[2];
    TPageDepotInclusionContentProc fInclusionContentProc;
    TPageDepotClassValues fValues;
    // What pages' scripts read of the navigator, by attribute (1 to 15; 0,
    // the user agent, is the HTTP side's): strings the class owns, none unset.
    tova_vhandle fNavigatorValues[16];
    TPageDepotImageDataProc fImageDataProc;  // nil: a copy of the inclusion's content
    // The one engine place. Nothing the depots decide reads it yet: pages
    // run no script through it.
    TPageScriptEngineClass* fEngineClass;
    int32_t fEngineEnabled;
};

void TPageDepotClass_Initialize(TPageDepotClass* klass, void* owner, TPageDepotDictProc dict_proc);
// Stores a preference's value in the class word it sets; false for a
// preference that sets none.
tova_bool TPageDepotClass_SetPrefValue(TPageDepotClass* klass, int32_t pref, int32_t value);
int32_t TPageDepotClass_RegisterDecoder(TPageDepotClass* klass, int32_t mime_type, TImageDecoderClass* decoder_class);
const TPageDepotDecoderEntry* ImageDecoderTable_Find(const TPageDepotClass* klass, int32_t mime_type);
// off non-zero removes the URL check, zero restores the built-in one.
void TPageDepotClass_SetURLCheck(TPageDepotClass* klass, int32_t off);
int32_t TPageDepot_BuiltInURLCheck(TBrowserPane* pane, uint32_t request_url, uint32_t document_url);
int32_t TPageDepotClass_AddExtension(TPageDepotClass* klass, const TPageDepotExtension* extension, void* argument);
void TPageDepotClass_EnableExtension(TPageDepotClass* klass, const TPageDepotExtension* extension, int32_t on);
void TPageDepotClass_EndExtensions(TPageDepotClass* klass);
void TPageDepotClass_Finalize(TPageDepotClass* klass);
// Runs the engine class's set-up with the plug-in host and, when it answers
// true, takes the class into the engine place, enabled: 1. 0 when the place
// is taken, the class has no set-up or its set-up fails.
int32_t TPageDepotClass_RegisterEngine(TPageDepotClass* klass, TPageScriptEngineClass* engine, TNSPlugin* plugins);
// Empties the engine place (the engine class itself is its owner's).
void TPageDepotClass_UnregisterEngine(TPageDepotClass* klass);
// Tells the enabled extension a navigator value (attribute 0 to 15, the
// text or nil); true when it took it or no extension listens.
tova_bool TPageDepotClass_SetNavigatorValue(TPageDepotClass* klass, int32_t attribute, const char* text);

void TPageDepotClass_PaneGone(TPageDepotClass* klass, TBrowserPane* pane, tova_bool dropping);
void TPageDepotClass_CheckNetDoc(TPageDepotClass* klass, void* net_document, int32_t value, int32_t* out_allow);
void TPageDepotClass_NetDocChanged(TPageDepotClass* klass, void* net_document, tova_pix item, void* argument);
// The document's outline is about to change at the item (and at the second,
// nil for none): the enabled engine's live lists that cover them forget
// their items.
void TPageDepotClass_OutlineWillChange(TPageDepotClass* klass, TNetDoc* document, tova_pix item, tova_pix second);
int32_t TPageDepotClass_AllowAttribute(TPageDepotClass* klass, const void* attribute, tova_pix item);
int32_t TPageDepotClass_NextWake(TPageDepotClass* klass);
int32_t TPageDepotClass_NextIdleWake(TPageDepotClass* klass);
// The class's share of a browser step: its page timers before the windows
// advance, what they wait for after them (INT_MAX when nothing waits).
int32_t TPageDepot_Progress(TPageDepotClass* klass);
int32_t TPageDepot_SecondProgress(TPageDepotClass* klass);
// A memory shortage's release: the decoded pictures of the page that lie
// outside the rectangle give back their frames (an empty rectangle stands
// for the pane's view: what is shown stays). Whether decoded data went.
tova_bool TPageDepot_ReleaseImages(TPageDepot* depot, const TRect* rect, tova_bool animations_only);

// ---- Depot ----------------------------------------------------------------------------------------
struct TPageDepotExtensionSlot {
    const TPageDepotExtension* fProcs;
    int32_t fActive;
    uint8_t fState[TOVA_DEPOT_EXTENSION_STATE];  // the extension's own
};


// Virus-check flags (fVirusCheckFlag).
enum : uint32_t {
    TOVA_DEPOT_VIRUS_NO_MORE_NOTICES = 0x1,
    TOVA_DEPOT_VIRUS_URLS_HELD = 0x2,
    TOVA_DEPOT_VIRUS_NOTICE_PENDING = 0x4,
    TOVA_DEPOT_VIRUS_CHECK_ENDED = 0x8,
    TOVA_DEPOT_VIRUS_NOTICES_DONE = 0x10,
    TOVA_DEPOT_VIRUS_CHECK_FAILED = 0x20,
    TOVA_DEPOT_VIRUS_IN_PROGRESS = 0x40,
    TOVA_DEPOT_VIRUS_STOPPED = 0x80,
};
// An answer to an inclusion's virus notice that selects no inclusion: what
// was held stays held (-1, levels and 0 open some, 11 silences the rest).
inline constexpr int32_t TOVA_DEPOT_VIRUS_ANSWER_NONE = -2;

// The host's word on the page's scripts (fScriptPermission).
enum : uint32_t {
    TOVA_DEPOT_SCRIPTS_ASKED = 0x1,
    TOVA_DEPOT_SCRIPTS_ALLOWED = 0x2,
    TOVA_DEPOT_SCRIPTS_REFUSED = 0x4,
};

// What the browser and the pane set for the page's images (their own
// records hold none of it yet): the depot binding gives the start values.
struct TPageDepotImageSettings {
    int32_t fDecodeMode;     // 0 at once, 1 when displayed, 2 displayed or the page loaded
    int32_t fRequestMargin;  // -1 requested while the page is made, else px around the view
    int32_t fDecodeMargin;   // INT_MIN none
    tova_bool fFirstFrameOnly;  // the browser or the pane shows no animations
    uint32_t fImagesOff;     // 0x1 inline, 0x2 backgrounds, 0x4 list-style images
    int32_t fMagnification;  // 256ths
    int32_t fPaneMaxWidth;   // the pane's decode limits (0 none)
    int32_t fPaneMaxHeight;
    int32_t fFittedMaxWidth;  // caps the width in the fitted display mode (0 none)
    tova_bool fFitted;
    int32_t fLayoutMaxWidth;  // the layout's size limits of images (INT_MAX none)
    int32_t fLayoutMaxHeight;
    int32_t fScalingBudget;  // pixels one scaled map may hold, 0 no limit (see the drawing)
    tova_bool fScaleCopies;  // scaled copies are made at the drawn size before drawing
    int32_t fImageStep;      // 1 while an image step or draw runs
    int32_t fPlaceholderMargin;   // px around the placeholder icon
    int32_t fPlaceholderMinSize;  // px a box needs to show a placeholder icon
    uint32_t fPlaceholderOptions;  // see TPageDepot_ImagePlaceholderSize
};

// Where the depot's debug texts go (restyle traces, style dumps); nil output prints nothing.
struct TPageDepotDebugPrinter {
    void (*fOutput)(void* user, const char* text);
    void* fUser;
};

// The inclusions whose steps may still have work, in the order they joined:
// an inclusion joins when its record is written and leaves once a step finds
// it settled, so that a page's steps cost what is still loading, decoding or
// animating rather than every inclusion it ever had. A picture whose content
// has brought nothing yet waits on its entry (fWaitingFor) and is stepped
// again once the content has bytes or has ended, or its record is written: a
// page of many pictures that load a few at a time does not step the others
// each time. An entry of nil is one that was removed. Lost: the tank had no
// room for the list, and the steps walk every inclusion until the bag goes.
struct TPageDepotStepEntry {
    tova_pix fPix;
    const struct TContent* fWaitingFor;  // nil: stepped each time
};
struct TPageDepotStepList {
    TPageDepotStepEntry* fItems;
    int32_t fCount;
    int32_t fCapacity;
    tova_bool fLost;
    // The last of the page's first inclusions found loading nothing (each
    // marked so): none of them can load again before its record is written or
    // it goes, which forgets the mark's run. Nil: none known. The question
    // whether sub-resources load, asked at every step, starts after it.
    tova_pix fNotLoadingTo;
};

// What the window's progress figures learnt of the page's first inclusions:
// the run of them from the first up to fLast, each without a content or with
// one whose end was counted off, their loads' figures summed with a load
// they share counted once (each such load marked fToken). None of those
// figures changes before an inclusion of the run has its content let go or
// replaced, or goes, which forgets the run (TBrowserWindow_ForgetCountedRun):
// a page of many pictures that arrive one by one is not counted over whole
// at every step. fToken 0: no run.
struct TPageDepotCountedRun {
    tova_pix fRoot;  // the inclusion root it was learnt under
    tova_pix fLast;
    uint32_t fToken;
    int32_t fAnnouncedCount;
    int32_t fUnannouncedCount;
    int64_t fSendTotal;
    int64_t fSentBytes;
    int64_t fAnnouncedReceived;
    int64_t fAnnouncedLength;
    int64_t fUnannouncedReceived;
};

// How many records of a kind hold each key (a URL's handle, an element's
// key), so that a question for a key none holds needs no walk. A record
// whose key finds no room in the tally is not made.
struct TPageDepotTally {
    TPixTable fCounts;
};
// False when a new key found no room (the tally is unchanged).
[[nodiscard]] tova_bool TPageDepotTally_Add(TPageDepotTally* tally, uint32_t key);
void TPageDepotTally_Remove(TPageDepotTally* tally, uint32_t key);
tova_bool TPageDepotTally_MayHold(TPageDepotTally* tally, uint32_t key);
void TPageDepotTally_Free(TPageDepotTally* tally);
// The tally key of an element key.
uint32_t TPageDepotTally_KeyOf(uintptr_t key);

struct TPageDepotOptionMemo {
    tova_pix fSelect;
    tova_pix fOption;  // nil: nothing known
    int32_t fIndex;
    uint32_t fChanges;
};

struct TPageDepot {
    TTree fTree;  // first: the depot is its item bag
    TPageDepotClass* fClass;
    uint32_t fFlag;
    uint32_t fStyleFlag;
    TBrowserPane* fPane;
    tova_pix fStringPoolRoot;
    tova_pix fFontRoot;
    tova_pix fInclusionRoot;  // kept across a restart
    TPageDepotStepList fStepList;  // kept with the inclusions
    TPageDepotCountedRun fCountedRun;  // forgotten with the step list
    TPageDepotTally fInclusionURLs;  // the inclusions by URL, kept with them
    tova_pix fFocusTargetRoot;
    tova_pix fLabelRoot;
    tova_pix fFormRoot;
    tova_pix fEmbedRoot;
    tova_pix fFrameRoot;
    tova_pix fPageStyleRoot;
    tova_pix fLooseStyleRoot;
    tova_pix fImageEntryRoot;
    tova_pix fCurrentImageEntry;  // not a root
    // The image entries by element key. A key's slot also keeps in fB the
    // entry that was alone under it when made, until that entry goes: a
    // picture and its key find their entry without a walk over all of them
    // (a page of pictures torn down cost pictures squared).
    TPageDepotTally fImageEntryKeys;
    // The inline page images by key, under any inclusion: a page image made
    // for a key none holds needs no walk over its inclusion's others (a page
    // of many pictures of one source cost pictures squared).
    TPageDepotTally fPageImageKeys;
    // Counts the page images taken from their inclusions (removed or moved
    // under another): a walk of an inclusion's page images that sends each an
    // event goes on from where it stood while this stands.
    uint32_t fPageImageDetaches;
    // The marquee records by element key: a marquee registered for the first
    // time needs no walk over the others (a nest of marquees cost its depth squared).
    TPageDepotTally fMarqueeKeys;
    tova_pix fEventQueueRoot;
    tova_pix fScriptRoot;
    tova_pix fTimerQueueRoot;
    // The last scheduled timer of the queue when last known, the place a
    // timer due after all the others goes (tova_page_depot_timer.cpp).
    tova_pix fLastScheduledTimer;
    tova_pix fTimedTextRoot;
    tova_pix fMarqueeRoot;
    tova_pix fMapEntryRoot;  // the page's image maps (tova_page_depot_map.h)
    // The targets that keep the listeners scripts register, by outline item
    // (tova_depot_listener.h): apart from the focus targets.
    tova_pix fListenerTargetRoot;
    // Both find their tables at a fixed distance from themselves: a depot is
    // used where it was bound and never copied.
    TCSSDict fStyleDict;
    TElementStyleStore fElementStyle;
    int32_t fRefreshStart;  // tick
    uint32_t fDoneTime;     // tick at which the page was complete; 0 before
    int32_t fRefreshDelay;  // ms, -1 none
    TFixedString fRefreshURL;
    tova_pix fSavedFocusTargets[4];
    int32_t fDecodeCount;
    // Contents asked for since the pane's step last looked: the content
    // module must run again before it can hear of them.
    int32_t fNewRequests;
    // A page image changed where no layout can say which boxes show it:
    // the pane's view is drawn again.
    int32_t fRedrawWanted;
    // A page image took an element after its picture's load or error had
    // gone: the element hears it at the depot's next step.
    tova_bool fImageEventsOwed;
    int32_t fImageState[3];
    TPageDepotExtensionSlot fExtension;
    TRequestOrigin fRequestOrigin;
    uint32_t fVirusCheckFlag;
    TVirusChecker* fVirusChecker;
    tova_pix fVirusNoticeCursor;
    uint32_t fScriptPermission;  // TOVA_DEPOT_SCRIPTS_*
    uint32_t fChangedSettings;   // TPageDepot_NoteSettingsChanged
    // The browser's colours of the system colours, by system-colour id; nil: the built-in values.
    const uint32_t* fSystemColors;
    tova_pix fDefaultFontPix;
    uintptr_t fDefaultFontMetrics;  // the default font's host font, for fast measuring
    tova_pix fSubPaneRoot;
    // Which of the initialised stores the next tidy must finalise.
    uint8_t fDictUp;
    uint8_t fStoreUp;
    TPageStyleSelection fStyleSelection;  // what the pane decides about the page's styles
    TPageDepotImageSettings fImageSettings;
    const struct TPageEventTree* fEventTree;  // the layout's, nil none (tova_depot_listener.h)
    // The pane's style hook for state changes, installed by the page's maker:
    // styles a document element and what it holds again under a pseudo-class
    // set; false when memory ran out. Nil: states restyle nothing.
    tova_bool (*fStateRestyle)(void* user, tova_pix doc_element, uint32_t pseudo);
    void* fStateRestyleUser;
    tova_pix fRunningEvent;     // the queue entry being dispatched, nil none
    tova_pix fRunningListener;  // the listener running, nil once it has gone
    tova_pix fFocusEnds[4];     // the ends of the focus orders
    tova_pix fStockImages[3];   // inclusions that never load: no source, empty source, not loaded
    // The browser's focus settings: the order mode (TOVA_FOCUSORDER_*) and
    // whether positive tab indexes go first.
    uint32_t fFocusOrderMode;
    tova_bool fTabIndexOrder;
    // Focusable elements of the page with a positive tab index: without any
    // the tab-index order is the document order.
    int32_t fPositiveTabIndexes;
    // The option whose index was last worked out, with the tree's change
    // count then: a walk over a select's options asks each one's index in
    // turn, which without it costs options squared (a select of 5,000 took
    // 18 s to make).
    TPageDepotOptionMemo fOptionMemo;
    TPageDepotDebugPrinter fDebugPrinter;
};

// Page string pool kinds.
enum : int32_t {
    TOVA_DEPOT_POOL_FREE = 0,
    TOVA_DEPOT_POOL_HANDLE = 1,
    TOVA_DEPOT_POOL_STRING = 2,
    TOVA_DEPOT_POOL_URL = 3,
};

void TPageDepot_BindClass(TPageDepot* depot, TPageDepotClass* klass, TBrowserPane* pane);
[[nodiscard]] int32_t TPageDepot_Initialize(TPageDepot* depot, int32_t restart);
void TPageDepot_Tidy(TPageDepot* depot, int32_t keep);
void TPageDepot_Stop(TPageDepot* depot, uint32_t stop_flags);
// The pane's settings changed before its page is made again (the change
// bits of TBrowserPane_SyncSettings): kept in fChangedSettings for the
// page's parts that read them.
void TPageDepot_NoteSettingsChanged(TPageDepot* depot, uint32_t changes);
// The page is complete now.
void TPageDepot_RecordDoneTime(TPageDepot* depot);
// Whether the page's sub-resources are all in: 0 when they are (pictures and
// sheets that do not apply never count), -2 while one is on its way, -3 (the
// check aborted) in its place once the depot is stopped. With skip_deferred
// a load that waits for the host's answer counts as in.
int32_t TPageDepot_AllInclusionsReady(TPageDepot* depot, tova_bool skip_deferred);
int32_t TPageDepot_Progress(TPageDepot* depot, int32_t quick);
// Aborts the unfinished loads of the kinds in the mask and withdraws their
// questions to the host (every one of the pane's when the mask has every kind).
void TPageDepot_AbortInclusions(TPageDepot* depot, uint32_t type_mask);
void TPageDepot_AbortSubPaneLoads(TPageDepot* depot);
int32_t TPageDepot_KeepValue(TPageDepot* depot, int32_t kind, uint32_t value);
TFixedString TPageDepot_KeepString(TPageDepot* depot, const char* text, int32_t length);
// An attribute's URL text made absolute against base as the page means it;
// the URL's query character set in out_charset. Nil URL on failure.
int32_t TPageDepot_MakeAttributeURL(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                    TURLString* out_url, int32_t* out_charset);
int32_t TPageDepot_KeepResolvedURL(TPageDepot* depot, uint32_t base_url, const char* text, int32_t length,
                                   uint32_t* out_url);
void TPageDepot_StartRefresh(TPageDepot* depot);
void TPageDepot_SetRequestOrigin(TPageDepot* depot, const TRequestOrigin* origin);
void TPageDepot_NoOp(TPageDepot* depot);
// After a format pass: form inputs, inclusion positions and plug-in windows
// follow the layout (none of them exists before the depot's frames, forms and
// plug-ins are built).
void TPageDepot_UpdateAfterFormat(TPageDepot* depot);
// A link from the depot to a child pane whose content it may abort; nil when no memory.
tova_pix TPageDepot_AddSubPane(TPageDepot* depot, TFixedString name, TBrowserPane* child);

// The character-set id of a browser language set (-1 outside 0 to 15).
int32_t TPageDepot_LanguageSetCharset(int32_t language_set);
// The character set of the pane's document (which: 0 as received, 1 internal);
// without a document the browser's default one, so that requests always name one.
int32_t TPageDepot_DocumentCharset(const TPageDepot* depot, int32_t which);
// The character set of the page's request URLs: the document's as received,
// the Unicode sets sent as UTF-8.
int32_t TPageDepot_RequestCharset(const TPageDepot* depot);

// The extension slot.
int32_t TPageDepot_ExtensionProgress(TPageDepot* depot, void* argument);
TPageDepotExtensionSlot* TPageDepot_FindExtension(TPageDepot* depot, int32_t script_type, tova_bool activate);
void TPageDepot_ExtensionReset(TPageDepot* depot);

// Tick differences are signed 32-bit: the tick may wrap.
inline int32_t TPageDepot_TickDiff(uint32_t later, uint32_t earlier) { return int32_t(later - earlier); }

// The alternative text a page image keeps (nil without one).
TFixedString TPageDepot_PageImageAltText(TPageDepot* depot, tova_pix page_image);
