// Vector-animation plug-in: the record of one animation instance and the
// operations the host layer, the scripts and the frame loop call on it.
//
// The record drives one player object of the player library. Control
// operations answer as the host layer relies on them: the out-state is the
// play state before the change (written on success and in the states that
// say so), the result 1 when the change was made.
#pragma once

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_metadata.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

struct FLPlayer;
struct TPageDepot;
struct TFlashLiteClass;

// Play states.
enum : int32_t {
    TOVA_FLASHLITE_STATE_NONE = 0,
    TOVA_FLASHLITE_STATE_READY = 1,
    TOVA_FLASHLITE_STATE_PLAYING = 2,
    TOVA_FLASHLITE_STATE_PAUSED = 4,
    TOVA_FLASHLITE_STATE_STOPPED = 5,
    TOVA_FLASHLITE_STATE_DESTROYING = 6,
    TOVA_FLASHLITE_STATE_DESTROYED = 7,
    TOVA_FLASHLITE_STATE_INTERRUPTING = 8,
    TOVA_FLASHLITE_STATE_INTERRUPTED = 9,
    TOVA_FLASHLITE_STATE_FAILED = 10,
    TOVA_FLASHLITE_STATE_RESTORING = 11,
    TOVA_FLASHLITE_STATE_INVALID = 12,
};
// The host layer's names for what it asks of a player.
enum : int32_t {
    kFlashPlayer_None = -1,
    kFlashPlayer_Playing = TOVA_FLASHLITE_STATE_PLAYING,
    kFlashPlayer_Paused = TOVA_FLASHLITE_STATE_PAUSED,
};

// Notify codes the class's notify procedure is told.
enum : int32_t {
    TOVA_FLASHLITE_NOTIFYEX_NEW = 17,
    TOVA_FLASHLITE_NOTIFYEX_INVALID_SWF = 18,
    TOVA_FLASHLITE_NOTIFYEX_PLAYER_CREATED = 19,
    TOVA_FLASHLITE_NOTIFYEX_FIRST_FRAME = 20,
    TOVA_FLASHLITE_NOTIFYEX_BEFORE_FRAME = 21,
    TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME = 22,
    TOVA_FLASHLITE_NOTIFYEX_PLAYER_DESTROY = 23,
    TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY = 24,
    TOVA_FLASHLITE_NOTIFYEX_STREAM_OPENED = 25,
    TOVA_FLASHLITE_NOTIFYEX_STREAM_FINISHED = 26,
    TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR = 27,
    TOVA_FLASHLITE_NOTIFYEX_STREAM_SECURE_REFUSED = 28,
    TOVA_FLASHLITE_NOTIFYEX_URL_REFUSED = 29,
    TOVA_FLASHLITE_NOTIFYEX_STREAM_REFUSED = 30,
    TOVA_FLASHLITE_NOTIFYEX_FRAME_BUFFER = 31,
    TOVA_FLASHLITE_NOTIFYEX_CONTENT_SIZE_OVER = 32,
    TOVA_FLASHLITE_NOTIFYEX_SWF_INFO = 33,
    TOVA_FLASHLITE_NOTIFYEX_URL_SECURE_REFUSED = 34,
    TOVA_FLASHLITE_NOTIFYEX_FRAME_INTERVAL = 35,
};

// Parameter bits, the same in the attribute and the param word.
enum : uint32_t {
    TOVA_FLASHLITE_PARAM_LOOP = 0x1,
    TOVA_FLASHLITE_PARAM_QUALITY = 0x2,
    TOVA_FLASHLITE_PARAM_BGCOLOR = 0x4,
    TOVA_FLASHLITE_PARAM_SCALE = 0x8,
    TOVA_FLASHLITE_PARAM_SALIGN = 0x20,
    TOVA_FLASHLITE_PARAM_BASE = 0x40,
    TOVA_FLASHLITE_PARAM_SCRIPTACCESS = 0x80,
    TOVA_FLASHLITE_PARAM_FLASHVARS = 0x100,
    TOVA_FLASHLITE_PARAM_SRC = 0x200,
    TOVA_FLASHLITE_PARAM_MOVIE = 0x400,
    TOVA_FLASHLITE_PARAM_ID = 0x800,
    TOVA_FLASHLITE_PARAM_NAME = 0x1000,
    TOVA_FLASHLITE_PARAM_WMODE = 0x2000,
    TOVA_FLASHLITE_PARAM_BADCOLOR = 0x4000,
};

// Script access as the page's parameter names it.
enum : int32_t { TOVA_FLASHLITE_ACCESS_ALWAYS = 0, TOVA_FLASHLITE_ACCESS_SAMEDOMAIN = 1, TOVA_FLASHLITE_ACCESS_NEVER = 2 };

// The object's parameters, from its attributes and its param children.
struct TFlashLiteParams {
    uint32_t fBackground;  // 0x00RRGGBB
    int16_t fQuality;      // 0 low, 1 medium, 2 high
    int16_t fLoop;
    int32_t fScale;        // 0 default, 1 noborder, 2 exactfit, 3 noscale
    uint32_t fAlign;       // 1 left, 2 right, 4 top, 8 bottom
    char* fBase;           // tank blocks, nil when not given
    int32_t fScriptAccess;
    char* fFlashVars;      // UTF-8
    char* fMovie;
    char* fObjectName;
    int32_t fWindowMode;   // 0, 1 transparent, 2 window
    uint32_t fAttributeBits;
    uint32_t fParamBits;
};

// A player stream and the plug-in stream that feeds it.
struct TFlashLiteStream {
    tova_pix fStream;      // the plug-in stream, nil before it is made and once it ended parked
    uint16_t fId;
    // 1 requested, 2 open, 3 buffer with the player, 4 cancelled, 5 ended,
    // 6 parked (its plug-in stream ended, the player still reads)
    int32_t fStatus;
    int32_t fGeneration;
    // The receive buffer (an FLStreamBuffer): fReceive while the player has
    // handed one out, nil while it has none.
    void* fBuffer;
    int32_t fDelivered;    // bytes taken from the plug-in stream
    // From the request's origin: the event it belongs to and its code, and
    // the record's stream flag.
    uint32_t fEventId;
    uint16_t fEventCode;
    uint16_t fStreamFlag;
    // The player's receive buffer, copied as it handed it out.
    FLStreamBuffer fReceive{};
    int32_t fReadPosition = 0;  // bytes of the content copied to the player
    // The buffer's mode was 4 when the stream opened: the player reads at its
    // own pace, and the stream stays when its plug-in stream ends.
    tova_bool fParked = 0;
    struct TContent* fContent = nullptr;  // a parked stream's own handle on its content
    uint32_t fExtraValue = 0;             // carried for the player
};

// A request held while the host is asked whether the movie may go online:
// the URL (and target) copied, a stream's id. A getURL keeps a copy of its
// post data and whether the user asked it; a stream the player's record as
// it gave it (the texts it points at are the player's, which keeps them
// until the request goes or is dropped).
struct TFlashLitePending {
    uint16_t fId;
    tova_bool fStream;
    char* fURL;
    char* fTarget;
    char* fPost;
    uint32_t fPostLength;
    tova_bool fUser;
    FLStreamURL fRecord;
};

// A queued input event for the player.
struct TFlashLiteEvent {
    uint32_t fA;
    uint32_t fB;
    uint16_t fC;
};

inline constexpr int32_t kFlashLite_Streams = 8;
inline constexpr int32_t kFlashLite_Events = 16;
inline constexpr int32_t kFlashLite_Pending = 8;
inline constexpr int32_t kFlashInput_Capacity = 256;
// Soft-key events of the handset's two soft keys.
enum : int32_t { kFlashSoftKey_Left = 97, kFlashSoftKey_Right = 99 };
// The largest side of the display rectangle.
inline constexpr int32_t kFlashLite_MaxSide = 8191;

// The plug-in window as the page gives it: where the instance is drawn.
struct TFlashLiteWindow {
    void* fDrawable;
    int32_t fX, fY, fWidth, fHeight;
};

// A URL the instance has asked for, kept for the instance's life.
struct TFlashLiteRequestedURL {
    TFlashLiteRequestedURL* fNext;
    char* fURL;
};

// The picture copied at a new window size, shown until the player has drawn
// at that size; it owns its pixels and gives them back when it goes.
struct TFlashLiteScaledPicture {
    ~TFlashLiteScaledPicture();
    tova_bool fHas = 0;
    TWWWPixelMap fMap{};
};

// A player's request to have an image decoded into a buffer of its own:
// the data stays the player's until the request ends.
struct TFlashLiteImageRequest {
    TFlashLiteImageRequest* fNext;
    int32_t fState;  // 0 new, 1 decoding
    int32_t fId;     // the player's
    struct TImageDecoderClass* fDecoderClass;
    const uint8_t* fData;
    int32_t fLength;
    FLImageBuffer fBuffer;  // as the player filled it
    int32_t fGeneration;    // of the player that asked
    int32_t fWidth, fHeight;
};
// The instance's image requests in their order, the decoder of the first
// and the image it decodes into; all go with the record.
struct TFlashLiteImageRequests {
    ~TFlashLiteImageRequests();
    TFlashLiteImageRequest* fFirst = nullptr;
    tova_handle fDecoder = tova_handle_nil;
    tova_handle fImage = tova_handle_nil;
};

struct TFlashLitePlugin {
    ~TFlashLitePlugin();
    int32_t fPlayerState;  // play state
    tova_bool fAlive;      // the instance's page is still shown
    // The last entered text (zero-ended, cut to fit) and how many arrived.
    char fInputText[kFlashInput_Capacity] = {};
    int32_t fInputLength = 0;
    int32_t fInputCount = 0;
    int32_t fLastSoftKey = 0;
    int32_t fSoftKeyCount = 0;

    TPageDepot* fDepot = nullptr;   // the owner: the page's depot and its instance item
    tova_pix fInstance = tova_pix_nil;
    // An instance of the plug-in API's form of the class: its NPP, nil for the kernel's form.
    struct NPP_t* fNPP = nullptr;
    TFlashLiteClass* fClass = nullptr;
    TFlashLitePlugin* fNext = nullptr;  // the class's list of records
    tova_bool fHasWindow = 0;
    TFlashLiteWindow fWindow{};
    void* fHeap = nullptr;
    int32_t fHeapSize = 0;
    uint32_t fOptions = 0;
    FLPlayer* fPlayer = nullptr;
    tova_bool fMovieValid = 0;
    TFlashLiteParams fParams{};
    int32_t fMovieWidth = 0, fMovieHeight = 0;  // twips
    tova_bool fHasPicture = 0;
    TWWWPixelMap fPicture{};
    int32_t fIcon = -1;  // the placeholder's icon, -1 while the picture is the frame buffer
    tova_bool fDirty = 0;
    TRect fVisibleRect{}, fWindowRect{}, fDisplayRect{};
    tova_bool fFrameBufferMade = 0;
    double fZoom = 1.0;
    int32_t fDisplayStage = 0;
    tova_bool fFocusFrame = 0;  // the focus frame is drawn around the movie
    volatile int16_t* fInterrupt = nullptr;
    int32_t fSavedState = 0;
    tova_bool fInline = 1;
    int32_t fFrameInterval = 8, fRequestedInterval = 0;
    tova_bool fPausedWhenHidden = 0;
    tova_pix fMovieStream = tova_pix_nil;  // the stream the movie parameter asked for
    char* fMovieBytes = nullptr;  // the movie as it arrived
    int32_t fMovieLength = 0, fMovieCapacity = 0;
    tova_bool fMovieArrived = 0, fMovieFinished = 0;
    int32_t fNetworkMode = 1;
    tova_bool fPackagedPage = 0;  // the page came packaged with its contents (its network mode starts at 2)
    TFlashLiteStream fStreams[kFlashLite_Streams]{};
    TFlashLitePending fPending[kFlashLite_Pending]{};
    int32_t fPendingCount = 0;
    int32_t fRequestStatus = 0;
    TFlashLiteRequestedURL* fRequestedURLs = nullptr;
    TFlashLiteEvent fEvents[kFlashLite_Events]{};
    int32_t fEventCount = 0;
    tova_bool fCanAllocate = 1;
    tova_bool fHasMetadata = 0;  // the movie's metadata parsed into the tree
    TFLMetadataTree fMetadata{};
    int32_t fMovieVersion = 0;
    int32_t fGeneration = 0;
    uint32_t fPendingRate = 0;
    int32_t fOperatorValue = 0;
    void* fOperatorRecord = nullptr;  // the operator layer's record of the instance, nil without one
    // The instance timer.
    struct TBrowserWindow* fCountedWindow = nullptr;  // the window whose count of inline animations it raised
    TRect fDocRect{};  // the window in document coordinates, for the visibility of later ticks
    tova_bool fTimerArmed = 0;
    uint32_t fTimerDue = 0;
    // Which animation of its page plays (the operator glue decides): the
    // active one, whether it was started, whether its start waits for that
    // decision, and its kind (the glue never makes some kinds active).
    tova_bool fActive = 0;
    tova_bool fStarted = 0;
    tova_bool fDeferredStart = 0;
    int32_t fKind = 0;
    TFlashLiteScaledPicture fScaled;
    TFlashLiteImageRequests fImages;
};

// The play state; `outVisible` (may be nil) tells whether the movie shows in its page's view.
int32_t TFlashLitePlugin_PlayerState(const TFlashLitePlugin* instance, tova_bool* outVisible = nullptr);
// A text in another character set in a fresh block of the allocator (the
// tank's without one; both are freed by the tank), ended by two zero bytes
// so a UTF-16 text is ended too; the bytes made without them. Nil when
// memory is short or the text does not convert.
char* TFlashLitePlugin_ConvertText(const char* text, int32_t length, int32_t target, int32_t source, int32_t* outBytes,
                                   void* (*allocate)(uint32_t size) = nullptr);
tova_bool TFlashLitePlugin_IsActive(const TFlashLitePlugin* instance);
// Control operations (out-state and result as above).
tova_bool TFlashLitePlugin_Play(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_Pause(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_Stop(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_Destroy(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_Restore(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_Interrupt(TFlashLitePlugin* instance, int32_t* state);
tova_bool TFlashLitePlugin_Revert(TFlashLitePlugin* instance);
// Settings.
// What the host asks of a playing movie: its visible size and the settings it plays with.
struct TFlashLitePlayerInfo {
    int32_t fVisibleWidth;
    int32_t fVisibleHeight;
    tova_bool fBackgroundGiven;
    uint32_t fBackground;  // 0x00RRGGBB
    int16_t fLoop;
    int16_t fQuality;
};
// 1 (also with a nil record), 0 without an instance.
tova_bool TFlashLitePlugin_GetPlayerInfo(const TFlashLitePlugin* instance, TFlashLitePlayerInfo* out);
void TFlashLitePlugin_SetBgAlpha(TFlashLitePlugin* instance, int16_t a, int16_t b);
void TFlashLitePlugin_SetLoop(TFlashLitePlugin* instance, int16_t loop);
void TFlashLitePlugin_SetBgcolor(TFlashLitePlugin* instance, uint32_t rgb);
void TFlashLitePlugin_SetQuality(TFlashLitePlugin* instance, int16_t quality);
int32_t TFlashLitePlugin_GetQuality(TFlashLitePlugin* instance);
void TFlashLitePlugin_setCanMemAlloc(TFlashLitePlugin* instance, tova_bool flag);
tova_bool TFlashLitePlugin_IsInline(const TFlashLitePlugin* instance);
void TFlashLitePlugin_SetRateValue(TFlashLitePlugin* instance, int32_t value);
int32_t TFlashLitePlugin_GetRequestedInterval(const TFlashLitePlugin* instance);
void TFlashLitePlugin_SetOperatorValue(TFlashLitePlugin* instance, int32_t value);
const char* TFlashLitePlugin_GetObjectName(const TFlashLitePlugin* instance);
// 0 when no window mode was given, else 1 opaque, 2 transparent, 3 window.
int32_t TFlashLitePlugin_GetWindowMode(const TFlashLitePlugin* instance);
tova_bool TFlashLitePlugin_GetFrameBuffer(const TFlashLitePlugin* instance, void** outPixels, int16_t* outWidth,
                                          int16_t* outHeight);
// 1 while a stream is listed, else the request status, which is cleared.
int32_t TFlashLitePlugin_NotifyRequestStatus(TFlashLitePlugin* instance);
// Keeps entered text (cut to the capacity at a whole character) and hands
// it to the player (5.3) from the given character set: UTF-16 when the
// class's option word has 0x400, else Shift_JIS. 1 when kept, 0 without instance.
tova_bool TFlashLitePlugin_SetInputText(TFlashLitePlugin* instance, const char* text, int32_t length,
                                        int32_t charset);
// The text the player asked for is not coming (player 5.0).
void TFlashLitePlugin_CancelInputText(TFlashLitePlugin* instance);
// The content that carries the movie (the movie parameter's request, else
// the embed's own data), nil without one.
struct TContent* TFlashLitePlugin_MovieContent(const TFlashLitePlugin* instance);
// The MIME type id of that content, -1 without one.
int32_t TFlashLitePlugin_GetContentType(const TFlashLitePlugin* instance);
// Image decodes of the player: its answers (14.0, 14.1), 0 without a player.
int32_t TFlashLitePlugin_GetDecodeImageBuffer(TFlashLitePlugin* instance, int32_t a, int32_t b);
int16_t TFlashLitePlugin_NotifyImageDecodeStatus(TFlashLitePlugin* instance, int32_t value, int16_t status);
// A soft-key event (97 or 99) for the player; 1 when it took it.
tova_bool TFlashLitePlugin_SoftKey(TFlashLitePlugin* instance, int32_t event);

// The movie's metadata: a new text of the index-th element of the id (the
// caller frees it), and their count; nil and -1 while none is held.
char* TFlashLitePlugin_GetMetaParams(TFlashLitePlugin* instance, int32_t id, int32_t index);
int32_t TFlashLitePlugin_CountMetaParams(TFlashLitePlugin* instance, int32_t id);
// Reads the movie's metadata again (none when it has none or it does not parse).
void TFlashLitePlugin_ReadMetadata(TFlashLitePlugin* instance);

// Player services (the player's context finds the record).
// The player's frame interval: 8 ms at least, longer ones shortened so that
// the tick comes at least twice a second.
void TFlashLitePlugin_SIUpdateFrameInterval(TFlashLitePlugin* instance, uint32_t interval);
// The player's screen is the instance's window (depth 0); 1, 0 without an instance.
int16_t TFlashLitePlugin_SIGetScreenInfo(const TFlashLitePlugin* instance, int16_t* outWidth, int16_t* outHeight,
                                         int16_t* outDepth);
// Taken and left alone: the window is drawn whole from the frame buffer.
int16_t TFlashLitePlugin_SIUpdateBackgroundRegion(TFlashLitePlugin* instance);
// 0x19 for a movie that may open streams beyond its own page, else 0x11 inline and 0x19 full page.
int32_t TFlashLitePlugin_SIGetDeviceCapabilities(const TFlashLitePlugin* instance);
// The block the class's players share: made on the first call with that
// size, counted by each call; nil without an instance or memory.
void* TFlashLitePlugin_SICreateSharedMemory(TFlashLitePlugin* instance, int32_t size);
// One holder less; the block goes with the last.
void TFlashLitePlugin_SIReleaseSharedMemory(TFlashLitePlugin* instance);
// The player asks the user for a text: handed to the class's input procedure.
void TFlashLitePlugin_SIGetInputText(TFlashLitePlugin* instance, const struct FLTextRecord* first,
                                     const struct FLTextRecord* second, int16_t a, int16_t b);
// A Shift_JIS text made UTF-16LE (zero-ended) for the receiver's wide-text
// procedure, and the way back for its 8-bit one; 1 when the receiver answers
// nonzero, 0 otherwise or without memory.
int16_t TFlashLitePlugin_SIConvertCStringToUTF16String(TFlashLitePlugin* instance, const char* text,
                                                       FLConversionReceiver* receiver);
int16_t TFlashLitePlugin_SIConvertUTF16StringToCString(TFlashLitePlugin* instance, const uint16_t* text,
                                                       FLConversionReceiver* receiver);
// A player's error reaches the class; codes the player plays on after pass
// straight on, any other interrupts the player first.
void TFlashLitePlugin_SINotifyError(TFlashLitePlugin* instance, int16_t code);
// Bytes received so far for the player's stream of that id, 0 when none.
int32_t TFlashLitePlugin_SIGetURLStreamLength(TFlashLitePlugin* instance, uint16_t id);
// The player hands out a receive buffer for its stream of that id (of the
// current player); the buffer is copied. The second form also keeps the
// extra value and answers 1 when a stream took it.
void TFlashLitePlugin_SILoadURLStreamBuffer(TFlashLitePlugin* instance, uint16_t id, const FLStreamBuffer* buffer);
int16_t TFlashLitePlugin_SISetURLStreamBuffer(TFlashLitePlugin* instance, uint16_t id, uint32_t extra,
                                              const FLStreamBuffer* buffer);

// The player hears of its sound: a buffer played (or failed), the device's status.
void TFlashLitePlugin_NotifySoundBufferDone(TFlashLitePlugin* instance);
void TFlashLitePlugin_NotifySoundBufferError(TFlashLitePlugin* instance);
void TFlashLitePlugin_NotifyDeviceSoundStatus(TFlashLitePlugin* instance, int32_t status);

// The object's parameters (names and values of the element's attributes,
// then a "param" name without value, then its param children).
void TFlashLitePlugin_ParseParams(TFlashLitePlugin* instance, int32_t count, const char* const* names,
                                  const char* const* values);
// Hands the parameters to the player in their order.
void TFlashLitePlugin_ApplyParams(TFlashLitePlugin* instance);
void TFlashLiteParams_Free(TFlashLiteParams* params);

// Images decoded for the player, one request at a time in their order.
// Queues a request for GIF, JPEG, PNG or BMP data: 1 queued, 0 without an
// instance, for other data, or when it cannot be listed.
tova_bool TFlashLitePlugin_SIGetImageInfo(TFlashLitePlugin* instance, int32_t id, const uint8_t* data, int32_t length);
// Works on the first request: starts it, decodes on, or ends it and tells the player.
void TFlashLitePlugin_ImageProgress(TFlashLitePlugin* instance);
// The first frame of the decoded image into the player's buffer in its
// pixel type; 0 for a type it does not take or a failed conversion.
tova_bool TFlashLitePlugin_CopyImagePixels(tova_handle image, const FLImageBuffer* buffer);
// Removes the player's request of that id; 0 when there is none.
tova_bool TFlashLitePlugin_SICancelImageRequest(TFlashLitePlugin* instance, int32_t id);
