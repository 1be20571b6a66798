// Operator animation package: the operator's variant of the animation class,
// its record of each instance and the gated control operations the host
// layer calls.
#pragma once

#include "package/tova/package/libfl3/flash_glue.h"
#include "tova/libinet/tova_urlstring.h"

struct FLPlayer;
struct FLGetURLRequest;
struct FLStreamURL;
struct BREK2GlueFlashRecord;
struct TBrowserPane;
struct TBrowser;
struct TBrowserWindow;

// Colour flags of the operator record.
enum : uint32_t {
    kBrekFlashColour_Opaque = 0x1,
    kBrekFlashColour_Redraw = 0x2,
    kBrekFlashColour_Element = 0x4,
    kBrekFlashColour_InBlock = 0x8,
    kBrekFlashColour_BlockKinds = 0x70,
};
inline constexpr uint32_t kBrekFlash_NoColour = 0xFF000000;
inline constexpr int32_t kBrekFlash_NoNotify = 16;
// Notify codes of the operator's own.
inline constexpr int32_t kBrekFlash_NotifyStart = 37;

// A content that grew past the size its type allows fails with this code.
inline constexpr int32_t kBrekFlash_SizeOver = -600;
// The browser's error notice of a movie cut off for its size.
inline constexpr int32_t kBrekFlash_NoticeSizeOver = 12;

// The gate of the player's URL streams in the builds that have one: one
// stream per user event, and one cross-domain policy request that goes where
// the event's data came from.
struct TBREK2FlashState {
    uint32_t fLastEventId;     // the newest user event a request named; 0 before the first
    uint16_t fPolicyStreamId;  // the admitted policy request's stream; 0 none
    uint16_t fEventStreamId;   // the current event's admitted stream; 0 none
    // What arrived on the event stream (a reference held); nil until then and
    // once it admitted its policy request.
    TURLString fEventURL;
};

// What the operator keeps for one instance, from notify 17 to the instance's end.
struct TFlashLitePluginBREK {
    int32_t fErrorStop;
    int32_t fSaveDataEventId;
    int32_t fRestartWhenVisible;
    BREK2GlueFlashRecord* fHostRecord;
    int32_t fStartWhenVisible;
    int32_t fStartPending;
    int32_t fResumeLater;
    int32_t fNotifyCode;
    uint32_t fColourFlags;
    tova_pix fBackgroundElement;
    uint32_t fBackgroundColour;
    int32_t fInputOpen;
    int32_t fSizeError;
    int32_t fMaxStorage;  // KB, 0 none
    int32_t fBgAlpha;
    int32_t fForwardLock;
    // The flags of the background composed beneath a see-through movie.
    uint32_t fAnimBackground;
    int32_t fSizeLimit;
    // What the movie's requests of the current SaveData event brought.
    int32_t fSizeInfoInitialised;
    int32_t fSizeInfoDone;
    int32_t fSizeInfoCount;
    int32_t fSizeInfoRoom;
    // A tank block of fSizeInfoRoom entries: an event may bring any number of answers.
    struct TContent** fSizeInfo;
    TBREK2FlashState fGate;
};

// The host layer's procedures and values in the operator class.
struct TFlashLiteClassBREKHost {
    int32_t (*fNotifyProc)(uintptr_t user, TFlashLitePlugin* instance, int32_t code);
    void (*fErrorProc)(uintptr_t user, TFlashLitePlugin* instance, int32_t code);
    void (*fNetworkAskProc)(uintptr_t user, TFlashLitePlugin* instance);
    int32_t (*fHeapAllocateProc)(TFlashLitePlugin* instance, int32_t size, void** outBlock);
    void (*fHeapFreeProc)(TFlashLitePlugin* instance, void* block);
    int32_t (*fHeapSizeProc)(TFlashLitePlugin* instance);
    void (*fFocusFrameProc)(TFlashLitePlugin* instance, tova_bool on);
    int32_t fValues[5];
    int32_t fPagePointer;
};

// Zeroes the class, applies the generic defaults, lets an inline animation
// ask getURL from its timeline and asks no fresh copies of requests.
void TFlashLiteClass_BREKInitialize(TFlashLiteClass* cls);
void TFlashLiteClass_BREKFinalize(TFlashLiteClass* cls);
// The host block the host start-up fills, of the class registered last.
TFlashLiteClassBREKHost* TFlashLiteClass_BREKHost(TFlashLiteClass* cls);
// Registers the operator class with the browser's plug-in host, the class
// record in its user data and the host's procedures wrapped. 1 or 0.
tova_bool TNSPlugin_RegisterBREKFlashLiteClass(TNSPluginRegistry* registry, TFlashLiteClass* cls);
// The operator's plug-in procedures, for the class in the plug-in API's form
// (TNSPlugin_RegisterFlashLiteNPClass): each wraps the generic one.
const NPPluginFuncs* TFlashLitePlugin_BREK_NPPFuncs();
NPError brekNPP_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                    NPSavedData* saved);
NPError brekNPP_Destroy(NPP instance, NPSavedData** save);
NPError brekNPP_SetWindow(NPP instance, NPWindow* window);
NPError brekNPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
NPError brekNPP_DestroyStream(NPP instance, NPStream* stream, NPError reason);
void brekNPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname);
int32_t brekNPP_WriteReady(NPP instance, NPStream* stream);
int32_t brekNPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
int16_t brekNPP_HandleEvent(NPP instance, void* event);
void brekNPP_URLNotify(NPP instance, const char* url, NPError reason, void* notifyData);
NPError brekNPP_GetValue(NPP instance, int32_t variable, void* value);
// Takes the class out again (the browser's end).
void TNSPlugin_UnregisterBREKFlashLiteClass(TNSPluginRegistry* registry, TFlashLiteClass* cls);

// The class's notify procedure while the operator class is in use.
int32_t TFlashLitePlugin_BREK_Notify(uintptr_t user, TFlashLitePlugin* instance, int32_t code);
// Makes the operator record (notify 17): 0, or -6 without memory.
int32_t TFlashLitePlugin_BREK_New(TFlashLitePlugin* instance);
// Frees it (the instance's end).
void TFlashLitePlugin_BREK_Delete(TFlashLitePlugin* instance);
TFlashLitePluginBREK* TFlashLitePlugin_BREK_Record(const TFlashLitePlugin* instance);

// Gated control operations (out state as the generic ones give it).
tova_bool TFlashLitePlugin_BREK_Play(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_BREK_Pause(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_BREK_Stop(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_BREK_Destroy(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_BREK_Restore(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_BREK_Interrupt(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_BREK_Revert(TFlashLitePlugin* instance);
tova_bool TFlashLitePlugin_BREK_SetInputText(TFlashLitePlugin* instance, const char* text, int32_t length,
                                             int32_t charset);
void TFlashLitePlugin_BREK_StartInputText(TFlashLitePlugin* instance);
void TFlashLitePlugin_BREK_CancelInputText(TFlashLitePlugin* instance);
// A player error: the instance's report, then a stop for the fatal codes.
void TFlashLitePlugin_BREK_NotifyError(FLPlayer* object, int32_t code);
// The movie's FSCommand, for a movie past waiting: 1 when sent to the page.
struct FLTextRecord;
int16_t TFlashLitePlugin_BREK_FSCommand(FLPlayer* object, const FLTextRecord* command, const FLTextRecord* arguments,
                                        const void* request);
// The operator's timer tick of an instance: a movie stopped by a fatal error
// shows its placeholder (or loses its player) and its timer stops; while the
// host collects text for the movie the movie waits; else the generic tick.
void TFlashLitePlugin_BREK_Tick(TFlashLitePlugin* instance);

// The class's check of a page script that drives the movie: the movie
// comes from the page's own site and directory (or the operator's features
// are off). 0 without a browser.
tova_bool TFlashLitePlugin_BREK_SameSite(TFlashLitePlugin* instance);
// The operator's start of a waiting movie that is in view: a movie without
// a player gets one and starts, a paused one the operator did not hold resumes.
void TFlashLitePlugin_BREK_StartRule(TFlashLitePlugin* instance, TBrowser* browser);

// Accessors of the host layer.
BREK2GlueFlashRecord* TFlashLitePlugin_BREK_HostRecord(const TFlashLitePlugin* instance);
void TFlashLitePlugin_BREK_SetHostRecord(TFlashLitePlugin* instance, BREK2GlueFlashRecord* record);
TBrowserPane* TFlashLitePlugin_BREK_Pane(const TFlashLitePlugin* instance);
// The host window of the top pane that shows the instance, nil without one.
void* TFlashLitePlugin_BREK_PageWindow(const TFlashLitePlugin* instance);
// Bit 0x10000 of a page embed's flags word, which the host layer keeps there.
void TFlashLitePlugin_BREK_SetFlag16(TPageDepot* depot, tova_pix embed, tova_bool on);
tova_bool TFlashLitePlugin_BREK_Flag16(TPageDepot* depot, tova_pix embed);
int32_t TFlashLitePlugin_BREK_BgAlpha(const TFlashLitePlugin* instance);
int32_t TFlashLitePlugin_BREK_WindowMode(const TFlashLitePlugin* instance);
int32_t TFlashLitePlugin_BREK_ForwardLock(const TFlashLitePlugin* instance);
int32_t TFlashLitePlugin_BREK_IsDigits(const char* text);
// A metadata number: text of decimal digits alone is read into `into` (1);
// any other text leaves it (0). Past the 32-bit range it reads as INT32_MAX.
int32_t TFlashLitePlugin_BREK_ReadDigits(const char* text, int32_t* into);

// Movie options read once the movie's own data has arrived: its contents
// version and metadata (navigation, storage, background alpha, forward lock).
void TFlashLitePlugin_BREK_ApplyOptions(TFlashLitePlugin* instance, const uint8_t* bytes, int32_t length);
// The page colour behind a movie on the page colour: the nearest background
// of the element or its ancestors, else the page's (0x80FFFFFF without one);
// the colour flags say whether it changed and where it comes from.
void TFlashLitePlugin_BREK_PageColour(TFlashLitePlugin* instance);
// Host service 116: the background beneath a see-through movie is built into
// its frame buffer for the player's dirty rectangles (`record`, `count` of
// them): 0 when it was, else nonzero.
int32_t TFlashLitePlugin_BREK_UpdateBackground(FLPlayer* object, const void* record, int16_t count);
// The block of the body or viewer block around the movie whose parent shows
// a background, its kind in the colour flags; nil: the page's own background.
tova_pix TFlashLitePlugin_BREK_FindDialectBlock(TFlashLitePlugin* instance);
// The operator's paint of the damaged rectangle (pane coordinates): 0
// without a visible rectangle, 1 for an empty one or a waiting movie still
// to be redrawn, else the play state.
int32_t TFlashLitePlugin_BREK_Paint(TFlashLitePlugin* instance, void* drawable, const TRect* damaged);
// The host's text of the focused link's "mailto:" reference (tank block the
// caller frees), nil when the focused element is no mail link.
char* TFlashLitePlugin_BREK_FocusedMailto(TBrowser* browser, TBrowserPane* pane);
// The focus frame drawn around the movie, or not; the movie is drawn again.
void TFlashLitePlugin_BREK_SetFocusFrame(TFlashLitePlugin* instance, tova_bool on);
// The pane's animation whose plug-in instance is the owner item, nil when none.
TFlashLitePlugin* TFlashLitePlugin_BREK_FindInstance(TBrowser* browser, TBrowserPane* pane, tova_pix ownerItem);
tova_pix TFlashLitePlugin_BREK_OwnerItem(const TFlashLitePlugin* instance);
// The movie content of the animation behind a layout's embed item.
struct TPageLayout;
struct TContent* TFlashLitePlugin_BREK_MovieContentOfItem(TPageLayout* layout, tova_pix pluginItem);

// The playback count of a new instance's page (the class's rule after
// notify 17): 0 when it may play, else nonzero (the browser's limit of
// playing animations is reached).
int32_t TFlashLitePlugin_BREK_CountPlayback(TFlashLitePlugin* instance);
// A new browser window opens: the animations of the current one pause.
void TFlashLitePlugin_BREK_PauseForNewWindow(TBrowser* browser, TBrowserWindow* pageWindow);
// Every animation of the pane's window stops; none starts when it comes into view.
void TFlashLitePlugin_BREK_StopAll(TBrowser* browser, TBrowserPane* pane);

// The size-info table: what a movie's requests brought, summed against its limit.
void TFlashLitePlugin_BREK_SizeInfoByUserInitialize(TFlashLitePlugin* instance);
void TFlashLitePlugin_BREK_SizeInfoByUserFinalize(TFlashLitePlugin* instance);
tova_bool TFlashLitePlugin_BREK_SizeInfoByUserAdd(TFlashLitePluginBREK* record, struct TContent* content);
void TFlashLitePlugin_BREK_SizeInfoByUserCheck(TFlashLitePlugin* instance);
// Bytes of the movie's request arrived: the content is listed when the
// request belongs to the current SaveData event, and the sizes are checked.
void TFlashLitePlugin_BREK_StreamData(TFlashLitePlugin* instance, const TFlashLiteStream* stream,
                                      struct TContent* content);
void TFlashLitePlugin_BREK_SizeInfoByUserCheckPane(TBrowserPane* pane);
void TFlashLitePlugin_BREK_SizeInfoByUserCheckAll(TBrowser* browser, TBrowserWindow* window);
// The page's unfinished plug-in requests are aborted (and, for size, the
// user is told once).
void TFlashLitePlugin_BREK_AbortRequests(TFlashLitePlugin* instance);
void TFlashLitePlugin_BREK_AbortForSize(TFlashLitePlugin* instance);
// The streams of the last SaveData event: still requested or delivering
// ones are cancelled, open or finished ones go.
void TFlashLitePlugin_BREK_CancelPreviousURLStream(TFlashLitePlugin* instance);

// The movie's own stream has arrived: its options are read and its size
// limit taken from the browser's limits for its type.
void TFlashLitePlugin_BREK_MovieArrived(TFlashLitePlugin* instance);
void TFlashLitePlugin_BREK_SizeLimitFromSpec(TFlashLitePlugin* instance, TBrowser* browser);

// The key of a movie's shared objects, from its player (with an instance)
// or from its bytes: 1 and a new text (tank block, the caller frees it), or 0.
int32_t TFlashLitePlugin_BREK_SharedObjectGUID(TFlashLitePlugin* instance, const uint8_t* bytes, int32_t length,
                                               char** out);

// The operator's gates on the player's requests: from the page's place only.
tova_bool TFlashLitePlugin_BREK_GetURL(FLPlayer* object, const FLGetURLRequest* request);
tova_bool TFlashLitePlugin_BREK_OpenURLStream(FLPlayer* object, const FLStreamURL* url, uint16_t id);
// The player's script call, for a movie from the page's place only: 1 when
// the page took it.
tova_bool TFlashLitePlugin_BREK_RunScriptURL(FLPlayer* object, const char* script);
// "document." and the movie's object name, made with the allocator; nil
// without one of them or without a name.
char* TFlashLitePlugin_BREK_ObjectReference(FLPlayer* object, void* (*allocate)(size_t));
// A local page's movie opens its streams without the gates of the network.
tova_bool TFlashLitePlugin_BREK_OpenLocalStream(FLPlayer* object, const FLStreamURL* url, uint16_t id);

// The stream gate of the builds that have one (the generation's
// fFlashStreamGate), in place of the operator's gates above. Every player
// stream request: 1 when the stream was opened, 0 when it was refused.
int16_t TFlashLitePlugin_BREK2_SIOpenURLStream(TFlashLitePlugin* instance, const FLStreamURL* url, uint16_t id);
// The gate's new-stream slot: animation data the player cannot show is
// refused (NPERR_GENERIC_ERROR); the data of the event stream leaves its URL
// for the policy request; then the operator's new-stream handling.
NPError TFlashLitePlugin_BREK2_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                         uint16_t* stype);
// The gate's write slot: data whose first bytes came only after its stream
// started is checked as they come, and refused (-1) as the new-stream slot
// would have refused it.
int32_t TFlashLitePlugin_BREK2_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
// The gate's record of an instance, nil without the operator's record.
TBREK2FlashState* TFlashLitePlugin_BREK2_State(const TFlashLitePlugin* instance);
// Whether a policy request goes where the event's data came from: the same
// host (in any case) and port (80 for "http", 443 for "https" when not
// given), and the path "/crossdomain.xml".
tova_bool TFlashLitePlugin_BREK2_IsPolicyOfURL(TURLString eventURL, const FLStreamURL* url);
