// Vector-animation plug-in: the animation class the plug-in host shows
// movies with, and the procedures it calls on an instance.
#pragma once

#include <climits>

#include "package/tova/package/libfl3/flash_plugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

struct TBrowser;
struct TBrowserWindow;
struct TAWSEvent;

inline constexpr int32_t kFlashLite_HeapBytes = 0xC0000;
inline constexpr int32_t kFlashLite_WindowCounts = 8;
inline constexpr uint32_t kFlashLite_AllParams = 0x3FFF;

// Placeholder icons: 0 not allowed here, 1 failed, 2 no movie.
enum : int32_t { kFlashIcon_NotAllowed = 0, kFlashIcon_Failed = 1, kFlashIcon_NoMovie = 2 };
// A browser window whose mode has any of these bits shows no plug-ins.
inline constexpr uint32_t kFlashLite_NoPluginsModeBits = 0x7;
// A NUL-ended copy of length bytes of text, in the kernel's memory (freed
// with tova_std_memory_free); nullptr when memory runs out.
char* TFlashLite_Copy(const char* text, size_t length);
// A colour name of the style sheets' table (any case), or "#" with exactly
// six hexadecimal digits, as 0xRRGGBB; false for anything else.
bool TFlashLite_ReadColour(const char* value, uint32_t* out);

struct TFlashLiteWindowCount {
    TBrowserWindow* fWindow;
    int32_t fCount;
};

struct TFlashLiteClass {
    int32_t fHostPixelFormat;
    uintptr_t fUserValue;
    uint32_t fOptions;
    TFlashLiteWindowCount fCounts[kFlashLite_WindowCounts];
    char* fUserAgent;
    int32_t fWindowLimit;
    int32_t fContentLimit;
    int16_t fDefaultLoop;
    int16_t fDefaultQuality;
    int32_t fGeneration;
    uint32_t fURLPermission;
    uint32_t fStreamPermission;
    int32_t fFocusItems[3];
    tova_bool fVisibilitySwitch;
    uint32_t fRequestOptions;
    int32_t fLoadOption;
    // Which parameters are honoured as param children and as attributes,
    // and whether the first param child of a name wins (0) or the last.
    uint32_t fParamMask;
    uint32_t fAttributeMask;
    int32_t fPrecedence;
    // Procedures, each may be nil.
    int32_t (*fNotifyProc)(uintptr_t user, TFlashLitePlugin* instance, int32_t code);
    int32_t (*fHeapAllocateProc)(TFlashLitePlugin* instance, int32_t size, void** outBlock);
    void (*fHeapFreeProc)(TFlashLitePlugin* instance, void* block);
    int32_t (*fHeapSizeProc)(TFlashLitePlugin* instance);
    void (*fAfterFrameProc)(TFlashLitePlugin* instance);
    tova_bool (*fStartedProc)(TFlashLitePlugin* instance);
    void (*fBeforeFirstFrameProc)(TFlashLitePlugin* instance);
    tova_bool (*fSourceCheckProc)(TFlashLitePlugin* instance, const char* movieURL, const char* baseURL);
    void (*fTimerProc)(TFlashLitePlugin* instance);
    // Asks the host whether the movie may go online; the answer comes as
    // TFlashLitePlugin_SetNetworkMode.
    void (*fNetworkAskProc)(uintptr_t user, TFlashLitePlugin* instance);
    // The class's check of a script call; a refusal ends the call without a result.
    tova_bool (*fScriptCheckProc)(TFlashLitePlugin* instance);
    // A player's error, after the player was interrupted for the codes it cannot play on after.
    void (*fErrorProc)(uintptr_t user, TFlashLitePlugin* instance, int32_t code);
    // The player asks the user for a text: the first text, the second (or an
    // empty one of the first's encoding), their lengths, and the player's two values.
    void (*fTextInputProc)(uintptr_t user, TFlashLitePlugin* instance, const struct FLTextRecord* first,
                           uint32_t firstLength, const struct FLTextRecord* second, uint32_t secondLength,
                           int16_t a, int16_t b);
    // The operator's rule on a new instance, after its notify 17: nonzero
    // refuses it a player (it shows the placeholder).
    int32_t (*fNewRuleProc)(TFlashLitePlugin* instance);
    // Bytes of a player's stream arrived from the content: the content the
    // request brought, with the stream's record.
    void (*fStreamDataProc)(TFlashLitePlugin* instance, const TFlashLiteStream* stream, struct TContent* content);
    // The movie's own data has arrived whole, before it is loaded.
    void (*fMovieArrivedProc)(TFlashLitePlugin* instance);
    // The class's live records.
    TFlashLitePlugin* fInstances;
    // The host's service table, handed to every player made (nil: none).
    struct FLHostServiceTable* fHostServices;
    // Draws the movie's focus frame: the window's and the paint's drawables,
    // the frame's inner rectangle relative to the window, its width. Nil:
    // the pane draws its own focus ring there.
    void (*fFocusFrameProc)(void* windowDrawable, void* paintDrawable, const TRect* rect, int32_t width);
    // The one block the class's players share, and how many hold it.
    void* fSharedBlock;
    int32_t fSharedCount;
};

void TFlashLiteClass_Initialize(TFlashLiteClass* cls);
void TFlashLiteClass_Finalize(TFlashLiteClass* cls);
// Registers the animation class with the browser's plug-in host, with the
// generic plug-in procedures; 0 when the host refuses it.
tova_bool TNSPlugin_RegisterFlashLiteClass(TNSPluginRegistry* registry, TFlashLiteClass* cls);
// The same with the procedure table given (the generic one, or the
// operator's that wraps it). A registry keeps one animation class entry:
// a later class takes it over once the one before has no instance left.
tova_bool TNSPlugin_RegisterFlashLiteNPClass(TNSPluginRegistry* registry, TFlashLiteClass* cls,
                                             const NPPluginFuncs* funcs);
// The registry cannot forget a class: the class's instances end and its
// type and class identifier are switched off until it is registered again.
void TNSPlugin_UnregisterFlashLiteClass(TNSPluginRegistry* registry, TFlashLiteClass* cls);
const NPPluginFuncs* TFlashLitePlugin_NPPFuncs();
// The generic plug-in procedures of an instance of that form.
NPError flNPP_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                  NPSavedData* saved);
NPError flNPP_Destroy(NPP instance, NPSavedData** save);
NPError flNPP_SetWindow(NPP instance, NPWindow* window);
NPError flNPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
int32_t flNPP_WriteReady(NPP instance, NPStream* stream);
int32_t flNPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
NPError flNPP_DestroyStream(NPP instance, NPStream* stream, NPError reason);
int16_t flNPP_HandleEvent(NPP instance, void* event);
void flNPP_URLNotify(NPP instance, const char* url, NPError reason, void* notifyData);
// The class's getvalue: for variable 100 the script bridge is given the
// movie's script object; any other variable is answered with nothing.
NPError TFlashLitePlugin_GetScriptObject(NPP instance, int32_t variable, void* value);
// Gives a player the page its movie plays in (nothing without a player).
void TFlashLitePlugin_SetScriptContext(TFlashLitePlugin* self);
// Whether the movie's script access lets its page script it (and so run the movie's script URLs).
tova_bool TFlashLitePlugin_PageMayScript(const TFlashLitePlugin* self);
// The record of a plug-in host instance of the animation class, nil for another.
TFlashLitePlugin* TFlashLitePlugin_OfInstance(TPageDepot* depot, tova_pix instance);

// ---- Inside the plug-in ----------------------------------------------------
// Held around a browser function the plug-in calls on its own (a timer, a
// request of the host layer's answer): outside a host call the NPP no longer
// points at a locked instance record, so the instance is locked for it.
// NPP() is nil when the instance has no live place in the host.
class TFlashLiteHostCall {
public:
    explicit TFlashLiteHostCall(TFlashLitePlugin* self);
    ~TFlashLiteHostCall();
    TFlashLiteHostCall(const TFlashLiteHostCall&) = delete;
    TFlashLiteHostCall& operator=(const TFlashLiteHostCall&) = delete;
    NPP NPP_() const { return fView.fNPP; }

private:
    TNSPlugin* fRegistry = nullptr;
    tova_pix fInstance = tova_pix_nil;
    TNSPlugin_LockView fView{};
};
// The milliseconds of the browser's tick.
uint32_t TFlashLitePlugin_Now(const TFlashLitePlugin* self);
// The instance timer: armed `ms` from now, or stopped.
void TFlashLitePlugin_SetTimer(TFlashLitePlugin* self, int32_t ms);
void TFlashLitePlugin_ClearTimer(TFlashLitePlugin* self);
int32_t TFlashLitePlugin_Notify(TFlashLitePlugin* self, int32_t code);
// The class's user value that the host procedures are given first: the
// word of the instance's plug-in class as the host last set it (its setter
// writes only that word, also while players run); an instance of the
// kernel's form, which has no plug-in class, gets its class's own value.
uintptr_t TFlashLitePlugin_UserValue(const TFlashLitePlugin* self);
// Makes the player: 0 made, -1 failed, -2 try again soon, -3 no memory now.
int32_t TFlashLitePlugin_MakePlayer(TFlashLitePlugin* self);
void TFlashLitePlugin_ReleasePlayer(TFlashLitePlugin* self);
// Makes and starts a player after a deferral (restore: without the started check).
int32_t TFlashLitePlugin_Start(TFlashLitePlugin* self, tova_bool restore);
tova_bool TFlashLitePlugin_LoadMovie(TFlashLitePlugin* self);
void TFlashLitePlugin_FreePicture(TFlashLitePlugin* self);
void TFlashLitePlugin_ShowPlaceholder(TFlashLitePlugin* self, int32_t icon);
void TFlashLitePlugin_Invalidate(TFlashLitePlugin* self);
// The frame loop.
tova_bool TFlashLitePlugin_MakeFrameBuffer(TFlashLitePlugin* self);
tova_bool TFlashLitePlugin_FirstFrame(TFlashLitePlugin* self);
void TFlashLitePlugin_FrameStep(TFlashLitePlugin* self);
void TFlashLitePlugin_TimerTick(TFlashLitePlugin* self);
// The tick with the play states (bits 1 << state) in which a movie out of
// view is paused; the tick above pauses a playing movie only.
void TFlashLitePlugin_TimerStep(TFlashLitePlugin* self, uint32_t hiddenPauseStates);
// Painting's parts. The visible rectangle as the page now stands (false
// without a page or window); the player draws its window again and renders
// once; the part of the picture inside the clip (false when they do not
// meet); the failed movie's placeholder box.
tova_bool TFlashLitePlugin_VisibleRect(TFlashLitePlugin* self, TRect* out);
// Whether any of the movie's rectangle shows through the pane's view and its enclosing frames.
tova_bool TFlashLitePlugin_InView(const TFlashLitePlugin* self);
void TFlashLitePlugin_RefreshDisplay(TFlashLitePlugin* self);
// Zooms the player by a percentage of its present zoom about the window's
// centre (0 unzooms; 100 applies the present zoom again), redrawing the
// instance when asked. 0 without a player or window.
tova_bool TFlashLitePlugin_Zoom(TFlashLitePlugin* self, int32_t percent, tova_bool redraw);
tova_bool TFlashLitePlugin_DrawPicture(TFlashLitePlugin* self, void* dc, const TRect& clip);
void TFlashLitePlugin_DrawFailed(TFlashLitePlugin* self, void* dc, const TRect& clip);
// A paint event's box becomes the instance's window; the clip is the box
// inside the pane. 1 when the window changed.
tova_bool TFlashLitePlugin_PaintWindow(TFlashLitePlugin* self, const TAWSEvent* event, TRect* outClip);
int32_t TFlashLitePlugin_SetWindow(TFlashLitePlugin* self, const TFlashLiteWindow* window);
int32_t flNPP_HandleEvent(TFlashLitePlugin* self, const TAWSEvent* event);
tova_bool TFlashLitePlugin_QueueEvent(TFlashLitePlugin* self, uint32_t a, uint32_t b, uint16_t c);
void TFlashLitePlugin_DropEvents(TFlashLitePlugin* self, uint32_t a);
void TFlashLitePlugin_ClearEvents(TFlashLitePlugin* self);
// The player's URL requests and streams.
struct FLGetURLRequest;
struct FLStreamURL;
int16_t TFlashLitePlugin_SIGetURL(TFlashLitePlugin* self, const FLGetURLRequest* request);
int16_t TFlashLitePlugin_SIOpenURLStream(TFlashLitePlugin* self, const FLStreamURL* url, uint16_t id);
// The player's requests as they are sent: the URL resolved against the
// page's document, to the instance as a stream (told of its end with the
// notify data, when given) or, with a target, into that pane. A GET of a
// movie is not counted as a plug-in's request; a user-initiated request is
// the user's. The first GET of a URL may bypass the caches (the class's
// request options and the pane decide), later ones of it never do. A POST
// reads its buffer as header lines, an empty line and the body, and adds
// the header block's headers. 0 sent, 5 out of memory, 1 otherwise.
// A player stream listed for the id and its request sent: in the player's
// opener's form (a POST with the header block when the record has data), or
// a local page's (a POST when the record asks one, of its data as it
// stands, the user's when its origin is). 1 sent, 0 not (nothing listed).
enum class TFlashLiteStreamForm { kPlayer, kLocalPage };
int16_t TFlashLitePlugin_OpenStream(TFlashLitePlugin* self, const char* url, uint16_t id, const FLStreamURL* record,
                                    TFlashLiteStreamForm form);
inline constexpr int32_t kFlashLite_HeaderBlock = 4;  // headers a POST's block may add
struct TNPNFunc_Header;
int32_t TFlashLitePlugin_RequestGET(TFlashLitePlugin* self, const char* url, const char* target, void* notifyData,
                                    const char* userAgent, tova_bool load, tova_bool userInitiated, tova_bool movie);
int32_t TFlashLitePlugin_RequestPOST(TFlashLitePlugin* self, const char* url, const char* target, uint32_t length,
                                     const char* buffer, tova_bool file, void* notifyData, const char* userAgent,
                                     const TNPNFunc_Header* block, int32_t blockCount, tova_bool userInitiated);
// The movie's FSCommand reaches the page's "<object name>_DoFSCommand"
// handler; 1 when sent, 0 without an object name.
struct FLTextRecord;
// The player's script call runs in the page as a "javascript:" URL of the
// page's own frame, while the browser lets pages run scripts: 1 when the
// request was taken.
int16_t TFlashLitePlugin_RunScriptURL(TFlashLitePlugin* self, const char* script);
int16_t TFlashLitePlugin_SIDoFSCommand(TFlashLitePlugin* self, const FLTextRecord* command,
                                       const FLTextRecord* arguments, const void* request);
// The player no longer wants its stream of that id: a held request is
// dropped; a stream waiting for its answer or with a buffer at the player
// is marked and ends at its next step; one receiving, ended or parked goes
// now (its plug-in stream let go as a user's break). The player is told nothing.
void TFlashLitePlugin_SICancelURLStream(TFlashLitePlugin* self, uint16_t id);
int32_t TFlashLitePlugin_GetNetworkMode(const TFlashLitePlugin* self);
void TFlashLitePlugin_SetNetworkMode(TFlashLitePlugin* self, int32_t mode);
// A plug-in stream of the instance that feeds a player stream: the bytes
// it may take now (the room in the player's buffer, 0 while the player has
// none), its bytes at their offset (the count taken, -1 when the stream is
// to end), its end (reason as the host tells it: false for a stream no
// player stream is fed by).
inline constexpr int32_t kFlashLite_MovieWriteReady = 65536;
int32_t TFlashLitePlugin_StreamWriteReady(TFlashLitePlugin* self, tova_pix stream);
int32_t TFlashLitePlugin_StreamWrite(TFlashLitePlugin* self, tova_pix stream, int32_t offset, const char* data,
                                     int32_t length);
tova_bool TFlashLitePlugin_StreamEnd(TFlashLitePlugin* self, tova_pix stream, int32_t reason);
// On the instance's tick: parked streams hand what their content still
// holds for the player to the buffers it has handed out since.
void TFlashLitePlugin_ServeParkedStreams(TFlashLitePlugin* self);
// For the plug-in API's form: the notify word a player stream's request
// carries, the plug-in stream it opened, and its notification.
void* TFlashLitePlugin_StreamNotifyData(const TFlashLiteStream* stream);
// 0 when the answer's status ended the stream at once (the plug-in stream is refused).
tova_bool TFlashLitePlugin_StreamOpened(TFlashLitePlugin* self, void* notifyData, tova_pix stream);
void TFlashLitePlugin_StreamNotified(TFlashLitePlugin* self, void* notifyData, int32_t reason);
// The player stream a request's notify word names while it waits for its
// plug-in stream, nil for none (or one of an earlier player).
TFlashLiteStream* TFlashLitePlugin_StreamOfNotifyData(TFlashLitePlugin* self, void* notifyData);
// Whether a plug-in stream brings the movie itself: the embed's own data or
// the stream the movie parameter asked for.
tova_bool TFlashLitePlugin_IsMovieNPStream(TFlashLitePlugin* self, const NPStream* stream);
void TFlashLitePlugin_DropStreams(TFlashLitePlugin* self);
void TFlashLitePlugin_FreePending(TFlashLitePlugin* self);
