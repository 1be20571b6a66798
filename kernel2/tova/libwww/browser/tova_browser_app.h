// The browser instance: the one record that owns a browsing session, its
// set-up and tear-down, the setters the host calls once at start-up, the
// host's timer services, the local-parameter records and the memory
// new-handler that turns an exhausted heap into a memory-crisis notice.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/browser/tova_browser_pref.h"
#include "tova/libwww/browser/tova_browser_pref_neighbours.h"
#include "tova/libwww/browser/tova_browser_netstore_neighbours.h"
#include "tova/libwww/browser/tova_browser_visit.h"
#include "tova/libwww/browser/tova_depot_js.h"

namespace tova2 {

struct TBrowserPane;
struct TBrowserPaneClass;

inline constexpr int32_t TBROWSER_RESERVE_BYTES = 28672;
inline constexpr int32_t TBROWSER_AWS_SLOTS = 3;
inline constexpr int32_t TBROWSER_LANGSET_JAPANESE = 1;

// MIME type ids of the built-in image decoders.
enum : int32_t { TBROWSER_MIME_GIF = 1, TBROWSER_MIME_JPEG = 2, TBROWSER_MIME_PNG = 3, TBROWSER_MIME_BMP = 5 };

enum : uint32_t {
    TBROWSER_FLAG_IN_PROGRESS = 0x1,       // a progress step of the whole browser runs
    TBROWSER_FLAG_PROGRESS_NOTICES = 0x4,  // progress notices are posted
};

// ---- Host timer services ----------------------------------------------------------------
using TBrowserTimerProc = void (*)(void* argument);
struct TBrowserTimerImpl;
// A timer id, 0 when the host has none to give.
using TBrowserSetTimerProc = int32_t (*)(TBrowserTimerImpl* impl, int32_t delay, TBrowserTimerProc callback,
                                         void* argument);
using TBrowserKillTimerProc = int32_t (*)(TBrowserTimerImpl* impl, int32_t id);
struct TBrowserTimerImpl {
    TBrowserSetTimerProc fSetTimer;
    TBrowserKillTimerProc fKillTimer;
    void* fData;
};
// 0 (the record untouched) when a procedure is missing.
tova_bool TBrowserTimerImpl_Initialize(TBrowserTimerImpl* self, TBrowserSetTimerProc in_settimer,
                                       TBrowserKillTimerProc in_killtimer, void* in_data);

using TBrowserWakeUpProc = int32_t (*)(void* data);
using TBrowserContentDispatchProc = int32_t (*)(TBrowser* browser, TBrowserPane* pane);
// A replacement of up to 3 bytes for a character the page's character set
// lacks (kind: the set's group); 1 when there is one.
using TBrowserCharacterFallbackProc = int32_t (*)(int32_t character, int32_t kind, char out_text[3],
                                                  int32_t* out_length);

struct TBrowserDisplayInterface;
struct TBrowserAWSPair {
    const void* fDisplay;
    const void* fInput;
    // What the windows of the slot call for their panes, kept apart from the
    // host's display table: that table is no record of this kind, and
    // windows made without one call nothing.
    const TBrowserDisplayInterface* fWindowDisplay;
};

// ---- Local-parameter records --------------------------------------------------------------
struct TLocalParamRecord;
using TLocalParamTidyProc = void (*)(TBrowser* browser, TLocalParamRecord* record);
using TLocalParamCopyProc = void (*)(TBrowser* browser, TLocalParamRecord* to, const TLocalParamRecord* from);
// The head of every record; the payload follows it.
struct TLocalParamRecord {
    int32_t fId;
    TLocalParamTidyProc fTidy;
    uint32_t fFlags;
    int32_t fSize;
    TLocalParamCopyProc fCopy;
};
inline constexpr int32_t TLOCALPARAM_DOM_DIALOG = 30000;

// ---- Rules of the older handsets (fRules) --------------------------------------------------
// 0 keeps the newest handsets' way; the host's set-up gives the build's.
enum : uint32_t {
    // No script engine: the script dialogs' commands are nobody's and their
    // replies run nothing; the open-target reply resumes no script.
    TOVA_BROWSER_RULE_NO_SCRIPTS = 0x1,
    // No browsing modes: panes take none from their window, the history
    // records and restores none.
    TOVA_BROWSER_RULE_NO_MODES = 0x2,
    // A re-made inline frame shares the contents its container kept, found
    // by its frame path or its document's URL, instead of taking them over.
    TOVA_BROWSER_RULE_SHARED_IFRAMES = 0x4,
    // Style look-ups resolve against the pane's main content, never the
    // document's own base content.
    TOVA_BROWSER_RULE_STYLE_BASE_PANE = 0x8,
};

// ---- The instance -----------------------------------------------------------------------
// Members of other parts are their stand-ins until those parts are built.
struct TBrowser {
    uint32_t fFlags;
    TBrowserContentDispatchProc fContentDispatch;
    TTree fLocalParams;  // the local-parameter tree
    tova_bool fTreeReady;
    // The contents' hub with its channels and size limits, made at the start
    // over the browser's MIME registry and scheme class.
    TContentHub fContentHub;
    TTree fMIMETree;  // the registry's own tree
    tova_bool fMIMETreeReady;
    MIMEInfo fMIMEInfo;
    tova_bool fContentHubReady;
    TContentTypeHook fContentTypeHook;  // the host's, none: the hub's own
    THTTPChannelHooks fHTTP;
    TBrowserCharacterFallbackProc fCharacterFallback;
    int32_t fLangSet;
    TBrowserWindowRing fWindows;
    TBrowserWindowRing fViewerWindows;
    TBrowserAWSPair fAWS[TBROWSER_AWS_SLOTS];
    TPageDepotClass fDepotClass;
    tova_bool fDepotClassReady;
    TImageDecoderClass fGIF;
    TImageDecoderClass fJPEG;
    TImageDecoderClass fPNG;
    TImageDecoderClass fBMP;
    TBrowserCommandList fCommandList;
    tova_bool fCommandListReady;
    TBrowserPref fPref;
    TBrowserPrefTargets fPrefTargets;  // what applying preferences reaches
    TSSLLibrary fSSL;  // the stream class's, set up with the tick count
    tova_bool fSSLReady;
    int32_t fMemoryGuard;
    tova_handle fReserve;  // the 28,672 bytes given back when a window must be cleared
    tova_pix fRoot;
    TBrowserWakeUpProc fWakeUp;
    void* fWakeUpData;
    TVirusCheckerFactory* fVirusCheckerFactory;
    tova_bool fHelperNotices;  // the helper applications' notice switch
    int32_t fLongestStep;  // milliseconds
    int32_t fLongestDraw;  // of a page layout view, milliseconds
    int32_t fReserved;
    tova_bool fNewHandlerSet;
    const struct TPageSaveProcs* fPageSaveProcs;   // the saved-page procedures, nil when none
    struct TPageSaveContentClass* fPageSaveClass;  // the saved-page content class, nil when none
    URLSchemeInfo fSchemes;  // no tree until one is set up: the built-in schemes only
    // The visits of the ordinary windows' class, kept here until the window
    // classes are built.
    TBrowserVisitClass fVisitClass;
    TBrowserVisit fVisits;
    tova_bool fVisitsReady;
    struct THelperApp* fHelperApp;                // the helper applications, nil none
    struct TContentHandlerTable* fHandlerTable;  // the content handler table, nil none
    uint32_t fMode;  // the browser mode word (0, 0x400 and 0x1c00 are its own kinds)
    TBrowserWindowDefaults fWindowDefaults;  // what the preferences give a new window
    tova_handle fWorkBuffer;                 // made when the first root pane shows a page
    TBrowserPaneClass* fPaneClass;           // with the preallocated pane records after it
    TBrowserWindowClass fWindowClass;
    TBrowserWindowClass fViewerClass;
    tova_bool fWindowClassesReady;
    // The browser's browsing-mode setting, and the HTML class that picks the
    // full or the compact parser by a pane's mode (nil until set up).
    int32_t fBrowsingMode;
    struct TBrowsingModeParserClass* fBrowsingModeParser;
    // The layout trees' editor preferences and the page script engine's
    // class record, both filled at the start.
    TPageEditorPref fEditorPref;
    struct TDepotJSClass* fScriptClass;  // nil until made
    // The operator package's members, made by its set-up (nil: not attached).
    struct TBrowserBrek2* fBrek2;
    // The plug-in registry the host made for the browser (nil none), and the
    // host's hook called whenever an animation is started.
    struct TNSPlugin* fNSPlugin;
    void (*fAnimationStartedProc)(uintptr_t user);
    uintptr_t fAnimationStartedUser;
    // The oldest build's unlinked pane parameter list items, taken again
    // before new ones are made (nil none).
    struct TPaneLocalParamItem* fFreeParamItems;
    uint32_t fRules;        // TOVA_BROWSER_RULE_*
    uint32_t fEditorRules;  // TOVA_EDITOR_RULE_* the layout trees take at set-up
    // 1 while a viewer holds a temporary band pixel map.
    int32_t fTempBufferFlag;
};

// The engine's global state before any browser is made.
void Tova_Initialize();
void Tova_Finalize();

// 1 with every member set up. On a failed step what the earlier steps built
// is taken down again, so that a failed start leaves nothing behind.
tova_bool TBrowser_StandardInitialize(TBrowser* browser);
void TBrowser_StandardFinalize(TBrowser* browser);
// The service package's start-up hook: nothing to do.
tova_bool TBrowser_SP_Initialize();

tova_bool TBrowser_RegisterChannel(TBrowser* browser, int32_t in_id, void* in_channel);
void TBrowser_UnregisterChannel(TBrowser* browser, int32_t in_id);
void TBrowser_SetAWSInterfaceX(TBrowser* browser, int32_t in_index, const void* in_display, const void* in_input);
void TBrowser_SetAWSInterface(TBrowser* browser, const void* in_display, const void* in_input);
void TBrowser_SetWindowDisplayInterface(TBrowser* browser, int32_t in_index, const TBrowserDisplayInterface* in_display);
// The host's dialogs of the network: each returns the browser.
TBrowser* TBrowser_EnableRedirectDialog(TBrowser* browser);
TBrowser* TBrowser_EnableAuthDialog(TBrowser* browser);
TBrowser* TBrowser_EnableConnectDialog(TBrowser* browser);
TBrowser* TBrowser_EnablePostDialog(TBrowser* browser);
TBrowser* TBrowser_EnableServerCertConfirmDialog(TBrowser* browser);
TBrowser* TBrowser_EnableClientCertSelectDialog(TBrowser* browser);

// Makes built-in image `index` (0 to 2) from encoded bytes of the MIME type;
// the old image of that index stays when anything fails.
tova_bool TBrowser_SetImage(TBrowser* browser, int32_t index, int32_t mime_id, const uint8_t* bytes, int32_t length);
// The two placeholder pictures, 16 pixels wide, as images 0 and 1; 1 when both were made.
tova_bool TBrowser_SetDefaultImage(TBrowser* browser);
// Maps a pixel-map type of the image module to the host's native type.
void TBrowser_SetNativePixelMapType(TBrowser* browser, int32_t in_org_type, int32_t in_native_type);
// The content class's size limit of a content type (replacing the type's
// earlier one; the call changes nothing when the class has no slot left).
void TBrowser_SetContentSizeLimit(TBrowser* browser, int32_t in_type, int32_t in_bytes);
// -1 when none was set.
int32_t TBrowser_ContentSizeLimit(const TBrowser* browser, int32_t in_type);
void TBrowser_SetCharacterFallback(TBrowser* browser, TBrowserCharacterFallbackProc proc);

void TBrowser_SetWakeUpCallback(TBrowser* browser, TBrowserWakeUpProc proc, void* data);
// The callback's result; 0 when none is set.
int32_t TBrowser_CallWakeUp(TBrowser* browser);
// The previous value.
int32_t TBrowser_SetTempBufferFlag(TBrowser* browser, int32_t value);
// The previous state.
int32_t TBrowser_SetMemoryGuard(TBrowser* browser, int32_t state);
TVirusCheckerFactory* TBrowser_SetVirusCheckerFactory(TBrowser* browser, TVirusCheckerFactory* factory);
// Gives the reserve block back to the heap; whether it was still held.
tova_bool TBrowser_ReleaseReserve(TBrowser* browser);

// The engine heap's new-handler: 1 makes the heap retry, 0 fails the allocation.
tova_bool TBrowser_RecoverMemory(TBrowser* browser, int32_t in_requested);

// The item of the holder's first child record of the id; nil when none.
tova_pix TBrowser_LookupLocalParam(TBrowser* browser, int32_t in_id, tova_pix in_holder);
// Tree items lie on 4-byte bounds (the 32-bit layout of the variable bag); a
// record holds addresses, so its item has this much more room and the record
// lies on the item's first 8-byte bound.
inline constexpr int32_t TBROWSER_LOCALPARAM_SLACK = int32_t(alignof(TLocalParamRecord)) - 4;
TLocalParamRecord* TBrowser_LocalParamIn(void* locked_item);
// Replaces a record of the same id (tidied first); the new item, nil without memory.
tova_pix TBrowser_StoreLocalParam(TBrowser* browser, const TLocalParamRecord* in_record, int32_t in_size,
                                  tova_pix in_holder);
void TBrowser_DropLocalParam(TBrowser* browser, tova_pix in_item);
void TBrowser_DropLocalParams(TBrowser* browser, tova_pix in_holder);
// A new empty holder under the parent; nil without memory.
tova_pix TBrowser_AddLocalParamNode(TBrowser* browser, tova_pix in_parent);
// Drops the holder's records and removes it from the tree.
void TBrowser_RemoveLocalParamNode(TBrowser* browser, tova_pix in_holder);

}  // namespace tova2
