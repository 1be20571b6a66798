// The page depot: the run-time store of the page a pane shows (its
// inclusions, interned strings, named anchors, host windows of embedded
// objects and the depot module's per-page state), and the depot class that
// every depot of one browser shares.
//
// Every record a depot owns is an item of its one tree, chained under one of
// the depot's list roots. Items are addressed by handles and copied in and
// out while they are read or written: the memory tank may move them between
// calls, and the tree's items are only 4-byte aligned.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"

namespace tova2 {

struct TBrowserPane;
struct TBrowserProgressInfo;
struct TContent;
struct TContentRequest;
struct TScanChecker;
struct TCSSParser;
struct TImageDecoderClass;
struct TPageDepot;

// ---- Depot flags (fFlag) ------------------------------------------------------------------
enum : uint32_t {
    TOVA_DEPOT_STARTED = 0x1,
    TOVA_DEPOT_REFRESH_PENDING = 0x2,
    TOVA_DEPOT_STOPPED = 0x4,
    TOVA_DEPOT_BLINK_PHASE = 0x8,
    // Refresh suppressed; the pane also sets it when it disables the page's scripts.
    TOVA_DEPOT_NO_REFRESH = 0x20,
    TOVA_DEPOT_USES_IMAGE = 0x200,
    TOVA_DEPOT_LOADS_STYLESHEET = 0x400,
    TOVA_DEPOT_LOADS_SCRIPT = 0x800,
    TOVA_DEPOT_USES_NSP_STREAM = 0x1000,
    TOVA_DEPOT_TARGETS_UNCHAINED = 0x2000,  // new event targets stay out of the focus chains
    TOVA_DEPOT_HAS_CAPTURE = 0x8000,        // a capture listener was chained
    TOVA_DEPOT_REFRESH_VARIANT = 0x10000,   // the refresh request's flags variant
    TOVA_DEPOT_BLINK_OFF = 0x40000,
    TOVA_DEPOT_MARQUEES_FROZEN = 0x80000,
};

// The browser's flag that marks a running module step.
inline constexpr uint32_t TOVA_BROWSER_IN_SCRIPTPROGRESS = 0x2;
inline constexpr int32_t TOVA_DEPOT_NO_WAIT = 0x7FFFFFFF;

// ---- Inclusions ----------------------------------------------------------------------------
enum : int16_t {
    TOVA_PAGEINCL_TYPE_IMAGE = 0,
    TOVA_PAGEINCL_TYPE_NSP_STREAM = 1,
    TOVA_PAGEINCL_TYPE_STYLESHEET = 2,
    TOVA_PAGEINCL_TYPE_SCRIPT = 3,
    TOVA_PAGEINCL_TYPE_OBJECT = 4,  // frame, object or sound content; its kind comes with the content
    TOVA_PAGEINCL_TYPE_PROC = 5,
    TOVA_PAGEINCL_TYPE_NONE = 6,  // never made
};
enum : uint32_t {
    TOVA_PAGEINCL_FLAG_END_COUNTED = 0x1,
    TOVA_PAGEINCL_FLAG_NOT_SAVED = 0x2,
    TOVA_PAGEINCL_FLAG_NOT_SUMMED = 0x4,
    TOVA_PAGEINCL_FLAG_WAIT_REPLY = 0x8,
    TOVA_PAGEINCL_FLAG_WAIT_SHARE = 0x10,
};
enum : uint32_t {
    TOVA_PAGEINCL_VIRUS_LEVEL = 0xF,
    TOVA_PAGEINCL_REREQUESTED = 0x10,
    TOVA_PAGEINCL_POSTED_DETECTVIRUS = 0x20,
};
// Share modes of TPageDepot_RequestInclusion.
enum : int32_t {
    TOVA_DEPOT_REQINCL_SHARE = 0,       // an equal request gets the inclusion made first
    TOVA_DEPOT_REQINCL_SHARE_CONT = 1,  // an equal request gets an inclusion of its own over a copy of the content
    TOVA_DEPOT_REQINCL_NEW = 2,         // every request loads on its own
};

// The base of every inclusion record; the kind's own fields follow it.
struct TPageInclusion {
    int16_t fRequestedType;  // fixes the record's size
    int16_t fInclusionType;  // -1 until bound
    TFixedString fURL;       // interned: equal handles are equal URLs
    TContent* fContent;
    uint32_t fFlag;
    uint32_t fVirusFlag;
    uint32_t fRequestFlags;  // kept so that the load can be made again
};
using TPageInclusionReleaseProc = void (*)(void* argument);
struct TPageProcInclusion {
    TPageInclusion fBase;
    void* fArgument;
    TPageInclusionReleaseProc fRelease;
};
inline int32_t TPageInclusion_VirusLevel(const TPageInclusion* incl)
{
    return int32_t(incl->fVirusFlag & TOVA_PAGEINCL_VIRUS_LEVEL);
}
inline tova_bool TPageInclusion_IsWaitForReply(const TPageInclusion* incl)
{
    return (incl->fFlag & TOVA_PAGEINCL_FLAG_WAIT_REPLY) != 0;
}

// The depot's virus word.
enum : uint32_t {
    TOVA_DEPOT_VIRUS_ANSWERED_ALL = 0x1,
    TOVA_DEPOT_VIRUS_STOPPED = 0x2,
    TOVA_DEPOT_VIRUS_REPORT_PENDING = 0x4,
    TOVA_DEPOT_VIRUS_LOG_POSTED = 0x8,
    TOVA_DEPOT_VIRUS_OVER = 0x10,
    TOVA_DEPOT_VIRUS_FAILED = 0x20,
    TOVA_DEPOT_VIRUS_HOLDS_PROGRESS = 0x40,
};
// The user's answer that refuses this and every later finding of the page.
inline constexpr int32_t TOVA_DEPOT_VIRUS_ANSWER_ALL = 11;

// ---- Depot modules ---------------------------------------------------------------------------
struct TPageDepotModule;
struct TPageDepotModuleState;
struct TPageScriptEvent;
// The script engine's class procedures, slots 64 to 81 of its class record.
struct TPageDepotModuleProcs {
    tova_bool (*fAttach)(TPageDepotModule* module, intptr_t a, intptr_t b, intptr_t c);  // 64
    tova_bool (*fUserAgent)(TPageDepotModule* module, const char* text);
    tova_bool (*fPackageText1)(TPageDepotModule* module, const char* text);
    tova_bool (*fPackageText2)(TPageDepotModule* module, const char* text);
    void (*fFinalize)(TPageDepotModule* module);
    void (*fPaneNotice)(TPageDepotModule* module, TBrowserPane* pane, int32_t flag);
    tova_bool (*fActivate)(TPageDepotModuleState* state, void* doc_tree, intptr_t doc_value, TBrowserPane* pane);
    // 71: a URL script's code (0 when it does not compile).
    intptr_t (*fCompileScheme)(TPageDepotModuleState* state, const char* text, int32_t length, intptr_t value,
                               const intptr_t* request);
    int32_t (*fProgress)(TPageDepotModuleState* state, int32_t final);
    // 73: ends a URL script's code (the pending item is one).
    void (*fReleasePending)(TPageDepotModuleState* state, tova_pix item);
    void (*fTidyState)(TPageDepotModuleState* state);
    // 75, 76: the script object of an event target, and its release.
    intptr_t (*fTargetObject)(TPageDepotModuleState* state, uintptr_t target_item);
    void (*fReleaseTargetObject)(TPageDepotModuleState* state, intptr_t object);
    // 77, 78: a handler's code from its text or function; its end (1 when it returned false).
    intptr_t (*fCompileHandler)(TPageDepotModuleState* state, const TPageScriptEvent* record, const char* text,
                                int32_t length, intptr_t function, tova_pix listener);
    tova_bool (*fEndHandler)(TPageDepotModuleState* state, intptr_t code);
    // 79: whether a code is still to be run.
    int32_t (*fCheckPending)(TPageDepotModuleState* state, tova_pix item);
    void (*fReleaseListenerScript)(TPageDepotModuleState* state, void* procedure);  // 80
    void (*fReset)(TPageDepotModuleState* state);                                   // 81: tidies the binding
};
// The class side of a depot module: its id first; a module embeds it at its start.
struct TPageDepotModule {
    int32_t fId;
    intptr_t fCleared[2];
    intptr_t fValue;
    intptr_t fSecondValue;
    TPageDepotModuleProcs fProcs;
};
void TPageDepotModule_Initialize(TPageDepotModule* module, intptr_t value, intptr_t second_value,
                                 const TPageDepotModuleProcs* procs);

inline constexpr int32_t TOVA_DEPOT_MODULE_DATA = 16;  // words of the module's own data
struct TPageDepotModuleState {
    TPageDepotModule* fModule;
    tova_bool fActivated;
    tova_pix fPendingItem;
    intptr_t fData[TOVA_DEPOT_MODULE_DATA];
};

// ---- The depot class ----------------------------------------------------------------------
inline constexpr int32_t TPAGEDEPOT_DECODER_SLOTS = 16;
inline constexpr int32_t TPAGEDEPOT_DECODER_FREE = -2;
inline constexpr int32_t TPAGEDEPOT_IMAGES = 3;
inline constexpr int32_t TPAGEDEPOT_MODULES = 1;
inline constexpr uint32_t TPAGEDEPOT_FEATURE_NO_REFRESH = 0x1;

struct TPageDepotDecoder {
    int32_t fMimeId;  // TPAGEDEPOT_DECODER_FREE: the pair is free
    const TImageDecoderClass* fClass;
};
struct TPageDepotModuleEntry {
    TPageDepotModule* fModule;
    int32_t fEnabled;
};
using TPageDepotMixedContentProc = int32_t (*)(TBrowserPane* pane, TFixedString incl_url, TFixedString page_url);
// A key event as the script layer hands it to the key-code procedure.
inline constexpr int32_t TOVA_PAGEDEPOT_KEY_CHARACTER = 23;
struct TPageDepotKeyEvent {
    int32_t fKind;  // TOVA_PAGEDEPOT_KEY_CHARACTER: character input
    int32_t fCharacter;
    int32_t fKeyValue;
    uint32_t fModifiers;
};
using TPageDepotKeyCodeProc = void (*)(const TPageDepotKeyEvent* event, int32_t* out_key, int32_t* out_char,
                                       uint32_t* out_modifiers);
using TPageDepotLinkStateProc = tova_bool (*)(TPageDepot* depot, TFixedString url);
using TPageDepotFocusProc = intptr_t (*)(TPageDepot* depot, intptr_t value);
using TPageDepotAfterEventProc = void (*)(TPageDepot* depot, void* argument);

// The image limits of the depot class.
struct TPageDepotImageLimits {
    int32_t fMaxDecoders;      // 0: no limit
    int32_t fMaxWidth;         // negative: the screen width; 0: none
    int32_t fMaxHeight;        // negative: the screen height; 0: none
    int32_t fMaxImagePixels;   // larger images fail; negative: none
    int32_t fMaxDecodePixels;  // larger decodes are halved; negative: none
    int32_t fMaxDelay;         // below 1: none
    int32_t fMinDelay;         // below 1: none
};
struct TPageDepotClass {
    TWWWPixelMapOptions fPixelMapOptions;
    TWWWImageSettings fImageSettings;
    TPageDepotDecoder fDecoders[TPAGEDEPOT_DECODER_SLOTS];
    TDepotCSSDictClass fDictClass;
    uint32_t fFlag;
    int32_t fDecoderCount;
    int32_t fImageLoading[7];
    int32_t fActiveAnimeDecoders;
    int32_t fActiveDecoders;
    int32_t fFocusFrameWidths[4];
    int32_t fWord128;
    uint32_t fFeature;
    tova_handle fImages[TPAGEDEPOT_IMAGES];  // the placeholder images
    TPageDepotMixedContentProc fMixedContent;  // none while the check is off
    TPageDepotFocusProc fFocusChain;
    TPageDepotFocusProc fInitialFocus;
    TPageDepotAfterEventProc fAfterEvent;
    void* fAfterEventArgument;
    TPageDepotKeyCodeProc fKeyCode;
    int32_t fModuleCount;
    TPageDepotModuleEntry fModules[TPAGEDEPOT_MODULES];
    TPageDepotLinkStateProc fLinkState;
    intptr_t fStyleStoreValue;
    TPageDepotImageLimits fImageLimits;
    // The older handsets' look-ups of element styles resolve against the
    // pane's main content, never the document's own base (the browser's
    // TOVA_BROWSER_RULE_STYLE_BASE_PANE).
    tova_bool fStyleBaseFromPane;
    // The BREK05-1st handsets' depot: focus frames by control class, no
    // script wake-up from a dispatch, a late image re-formats its block, no
    // progress held by the virus check, the older boundary and input types.
    tova_bool fOlderRules;
};

void TPageDepotClass_Initialize(TPageDepotClass* cls, uint32_t flag, intptr_t dict_value1, intptr_t dict_value2);
void TPageDepotClass_Finalize(TPageDepotClass* cls);
// 0 when sixteen decoders are registered already.
tova_bool TPageDepotClass_AddDecoder(TPageDepotClass* cls, int32_t mime_id, const TImageDecoderClass* decoder);
const TPageDepotDecoder* TPageDepotClass_FindDecoder(const TPageDepotClass* cls, int32_t mime_id);
void TPageDepotClass_SetMixedContentCheck(TPageDepotClass* cls, tova_bool off);
tova_bool TPageDepotClass_AddModule(TPageDepotClass* cls, TPageDepotModule* module, intptr_t a, intptr_t b,
                                    intptr_t c);
// The module's index, or the module count when it is not installed.
int32_t TPageDepotClass_EnableModule(TPageDepotClass* cls, TPageDepotModule* module, int32_t enabled);
tova_bool TPageDepotClass_SetUserAgent(TPageDepotClass* cls, const char* text);
tova_bool TPageDepotClass_SetPackageText1(TPageDepotClass* cls, const char* text);
tova_bool TPageDepotClass_SetPackageText2(TPageDepotClass* cls, const char* text);
// The default key-code procedure.
void TPageDepot_DefaultKeyCode(const TPageDepotKeyEvent* event, int32_t* out_key, int32_t* out_char,
                               uint32_t* out_modifiers);

// ---- The depot --------------------------------------------------------------------------------
struct TPageFormStore;
struct TPageDepot {
    TTree fTree;
    TPageDepotClass* fClass;
    uint32_t fFlag;
    TBrowserPane* fPane;
    tova_pix fSlotRoot;
    tova_pix fFontRoot;
    tova_pix fInclusionRoot;  // kept over a re-layout
    tova_pix fFocusTargetRoot;
    tova_pix fAnchorRoot;
    tova_pix fFormRoot;
    tova_pix fEmbedWindowRoot;
    tova_pix fStyleSheetChain;
    tova_pix fFocusEntryRoot;
    int32_t fFocusEntryWord;
    tova_pix fEventQueueRoot;
    tova_pix fFurtherRoot;
    tova_pix fTimerRoot;
    tova_pix fBlinkRoot;
    tova_pix fMarqueeRoot;
    TDepotCSSDict fDict;
    TDepotStyleStore fStyleStore;
    int32_t fRefreshStart;
    int32_t fRefreshDelay;
    TFixedString fRefreshURL;
    tova_pix fFocusOrder[4];
    tova_pix fDocumentTarget;
    tova_pix fImageInclusions[3];
    TPageDepotModuleState fModuleStates[TPAGEDEPOT_MODULES];
    intptr_t fRequestContext[2];
    uint32_t fVirusFlag;
    TScanChecker* fChecker;
    tova_pix fVirusCursor;
    // The page's form store in document order, as the window history reads
    // it until the forms' own records are kept in the depot.
    const TPageFormStore* fForms;
    int32_t fFormCount;
    TCSSParser* fCSSParser;  // the page's style sheets, nil until they are read
    // The printer of the layout's style dumps (printf-like), nil: no dumps.
    void (*fDebugProc)(const char* format, ...);
    tova_pix fDeferredScriptRoot;  // URL scripts waiting for the document, none until the first
    // The network document the page is made from, whose base the page's
    // rules resolve against; its page maker sets it, nil none.
    struct TNetDoc* fNetDoc;
    // The older handsets' formatting requests of late images, one per image
    // inclusion whose layout items had an open size.
    int32_t fFormatRequests;
};

// Whether the depot's class takes the BREK05-1st handsets' rules.
inline bool TPageDepot_OlderRules(const TPageDepot* depot)
{
    return depot && depot->fClass && depot->fClass->fOlderRules;
}

void TPageDepot_Bind(TPageDepot* depot, TPageDepotClass* cls, TBrowserPane* pane);
// keep: the page is built again from the same store (its inclusions stay).
tova_bool TPageDepot_Setup(TPageDepot* depot, tova_bool keep);
void TPageDepot_Tidy(TPageDepot* depot, tova_bool keep);
// The milliseconds until the depot needs its next step, TOVA_DEPOT_NO_WAIT for none.
int32_t TPageDepot_Progress(TPageDepot* depot, tova_bool safe);
void TPageDepot_StopInclusions(TPageDepot* depot, tova_bool mark_only);
void TPageDepot_NotifyModules(TPageDepotClass* cls, TBrowserPane* pane, int32_t forget);
void TPageDepot_ResetModules(TPageDepot* depot);
int32_t TPageDepot_StepModules(TPageDepot* depot, int32_t final);
TPageDepotModuleState* TPageDepot_Module(TPageDepot* depot, int32_t id, tova_bool activate);
void TPageDepot_SetRequestContext(TPageDepot* depot, intptr_t value1, intptr_t value2);
inline tova_bool TPageDepot_IsStarted(const TPageDepot* depot) { return (depot->fFlag & TOVA_DEPOT_STARTED) != 0; }

// ---- Slots, anchors, host windows --------------------------------------------------------
enum : uint8_t { TOVA_DEPOT_SLOT_FREE = 0, TOVA_DEPOT_SLOT_STRING = 1, TOVA_DEPOT_SLOT_INTERNED = 2, TOVA_DEPOT_SLOT_URL = 3 };
inline constexpr int32_t TOVA_DEPOT_SLOTS_PER_CHUNK = 16;
// An interned string kept until tidy, none without memory.
TFixedString TPageDepot_InternString(TPageDepot* depot, const char* text, int32_t length);
// Keeps a string handle until tidy (then freed); 0 without memory (the string is freed then).
tova_bool TPageDepot_KeepString(TPageDepot* depot, TString string);
// 0 with the URL (kept until tidy), -6 without memory, or the resolution's error.
int32_t TPageDepot_ResolveURL(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                              TFixedString* out_url);

struct TPageAnchor {
    uint32_t fKindMask;
    TFixedString fName;
    tova_pix fTarget;
    intptr_t fExtra;
};
tova_pix TPageDepot_AddAnchor(TPageDepot* depot, const char* name, int32_t length, uint32_t kind_mask,
                              tova_pix target);
tova_pix TPageDepot_AddAnchorEx(TPageDepot* depot, const char* name, int32_t length, uint32_t kind_mask,
                                tova_pix target, intptr_t extra);
tova_pix TPageDepot_FindAnchor(TPageDepot* depot, const char* name, int32_t length, uint32_t mask);
tova_pix TPageDepot_FindAnchorString(TPageDepot* depot, TString name, uint32_t mask);
// The anchor's record; 0 when the handle is none.
tova_bool TPageDepot_ReadAnchor(TPageDepot* depot, tova_pix handle, TPageAnchor* out);

enum : uint32_t { TOVA_EMBEDWIN_SHOWN = 0x1 };
struct TPageEmbedWindow {
    uint32_t fFlags;
    int32_t fWidth;
    int32_t fHeight;
    intptr_t fWindow;  // 0 when the host refused
    intptr_t fHostValue;
    intptr_t fUser;
    int32_t fBox[4];  // the layout box in page coordinates: left, top, right, bottom
};
tova_pix TPageDepot_NewEmbedWindow(TPageDepot* depot, int32_t width, int32_t height, intptr_t user);
void TPageDepot_HideEmbedWindow(TPageDepot* depot, tova_pix handle);
void TPageDepot_HideWindowsOutside(TPageDepot* depot);
tova_bool TPageDepot_ReadEmbedWindow(TPageDepot* depot, tova_pix handle, TPageEmbedWindow* out);
void TPageDepot_WriteEmbedWindow(TPageDepot* depot, tova_pix handle, const TPageEmbedWindow* record);

// ---- Inclusions ------------------------------------------------------------------------------
// Copies of an inclusion's base in and out of its item (0 for none).
tova_bool TPageDepot_ReadInclusion(TPageDepot* depot, tova_pix handle, TPageInclusion* out);
void TPageDepot_WriteInclusion(TPageDepot* depot, tova_pix handle, const TPageInclusion* incl);
// The record size of a type's inclusion, 0 outside 0-5.
int32_t TPageInclusion_RecordSize(int32_t type);

int32_t TPageDepot_NewInclusion(TPageDepot* depot, int32_t type, TFixedString url, TContent* content, uint32_t flag,
                                tova_pix* out_handle);
int32_t TPageDepot_RequestInclusion(TPageDepot* depot, TContentRequest* request, int32_t type, int32_t kind,
                                    int32_t share_mode, tova_pix* out_handle);
tova_pix TPageDepot_FindInclusionByURL(TPageDepot* depot, int32_t type, TFixedString url, tova_bool loose);
enum : int32_t {
    TOVA_PAGEINCL_MATCH_TYPE = 0,
    TOVA_PAGEINCL_MATCH_LOOSE = 1,
    TOVA_PAGEINCL_MATCH_IMAGE = 2,
    TOVA_PAGEINCL_MATCH_SHARE = 3,
};
struct TPageInclusionMatch {
    int32_t fMode;
    TFixedString fURL;
    int32_t fType;  // mode 2: the wanted type word (or content word, by the image's mode)
    TContent* fContent;
};
tova_pix TPageDepot_MatchInclusion(TPageDepot* depot, tova_pix start, const TPageInclusionMatch* match);
using TPageInclusionPredicate = tova_bool (*)(tova_pix handle, const TPageInclusion* incl, void* user);
tova_pix TPageDepot_SearchInclusion(TPageDepot* depot, tova_pix start, TPageInclusionPredicate predicate,
                                    void* user);
tova_bool TPageDepot_BindInclusionType(TPageDepot* depot, tova_pix handle, int32_t type);
tova_bool TPageDepot_ShareInclusionContent(TPageDepot* depot, tova_pix handle);
int32_t TPageDepot_RerequestInclusion(TPageDepot* depot, tova_pix handle, uint32_t request_flags);
void TPageDepot_TidyInclusion(TPageDepot* depot, tova_pix handle);
void TPageDepot_TidyInclusions(TPageDepot* depot, tova_bool keep);
// A procedure inclusion: its release procedure runs with its argument at tidy.
int32_t TPageDepot_NewProcInclusion(TPageDepot* depot, TPageInclusionReleaseProc release, void* argument,
                                    tova_pix* out_handle);
// Requests the URL as an inclusion of the type, shared with an equal one,
// and binds it: the request's result, or -6 or -8 when no request is made.
int32_t TPageDepot_RequestAndBind(TPageDepot* depot, TURLString url, uint32_t flags, int32_t charset, int16_t type,
                                  int32_t kind, tova_pix* out_handle);
int32_t TPageDepot_RequestScript(TPageDepot* depot, TURLString url, tova_pix* out_handle);
int32_t TPageDepot_RequestObject(TPageDepot* depot, TURLString base, const char* text, int32_t length,
                                 tova_pix* out_handle);
void TPageDepot_SumInclusionProgress(TPageDepot* depot, TBrowserProgressInfo* record);
int32_t TPageDepot_CheckMixedContent(TBrowserPane* pane, TFixedString incl_url, TFixedString page_url);
// The character set of the URLs the depot builds requests with.
int32_t TPageDepot_URLCharSet(TPageDepot* depot);
// A GET request for the URL over the hub of the depot's pane (its opener
// context): the network's set-up result, TOVA_E_INVAL without a pane.
int32_t TPageDepot_SetupRequest(TPageDepot* depot, TContentRequest* request, TURLString url, uint32_t flags,
                                int32_t charset);

// ---- The virus check of inclusions -----------------------------------------------------------
void TPageDepot_StartVirusCheck(TPageDepot* depot, tova_bool keep);
void TPageDepot_EndVirusCheck(TPageDepot* depot, tova_bool keep);
// 0 clean, a positive virus level, or a negative failure.
int32_t TPageDepot_CheckInclusionURL(TPageDepot* depot, const TContentRequest* request);
// The older handsets' check of the page's own data: a block of its main
// content to the checker; 0 or the checker's answer, -1 once it failed.
// Without a checker there is nothing to wait for.
int32_t TPageDepot_WriteVirusData(TPageDepot* depot, const void* bytes, int32_t length, tova_bool final);
int32_t TPageDepot_PostNextVirus(TPageDepot* depot);
int32_t TPageDepot_PostVirusLog(TPageDepot* depot);
void TPageDepot_VirusReply(TPageDepot* depot, TFixedString url, int32_t answer);

}  // namespace tova2
