// The FlashTiny plug-in: a class of the plug-in host that plays the
// vector animations of "application/x-shockwave-flash" through the player
// linked into the kernel, as a page of their own or embedded in a page.
#pragma once

#include "application/win32/hostlayer_PlayerHost.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace tova2 {

struct FIPlayer;
struct TContent;

inline constexpr char kFlashTiny_MIMEType[] = "application/x-shockwave-flash";
inline constexpr int32_t kFlashTiny_ClassSize = 120;
inline constexpr int32_t kFlashTiny_DefaultPoolBytes = 0x200000;
inline constexpr int32_t kFlashTiny_StepMs = 8;
inline constexpr int32_t kFlashTiny_RetryMs = 500;
inline constexpr int32_t kFlashTiny_IntervalMax = 10000;
inline constexpr int32_t kFlashTiny_MainWriteReady = 65536;
inline constexpr int32_t kFlashTiny_MaxPost = 32768;
// The content type of a pane whose own content is the animation.
inline constexpr int32_t kFlashTiny_SWFContentType = 33;
// The plug-in instance flag the host gives an instance of an operator-download pane.
inline constexpr uint32_t kFlashTiny_DownloadInstanceFlag = 0x80;
// The border style of the older handsets' frame round a placeholder.
inline constexpr int32_t kFlashTiny_IconFrameStyle = 111;

// The host's parameter record: the registration record the host layer fills
// (pixel type, user value, hold count, notification sink, pool allocator,
// release and size, player procedure, focus-frame drawer, service table and
// the sound table with its count).
using TFlashTinyParam = TPlayerRegistration;

// Notification codes handed to the host's sink around player calls.
enum : int32_t {
    kFlashTinyNotify_BeforePlay = 17,
    kFlashTinyNotify_AfterPlay = 18,
    kFlashTinyNotify_BeforeCall = 19,
    kFlashTinyNotify_AfterCall = 20,
    kFlashTinyNotify_Stopped = 21,
    kFlashTinyNotify_URLRefused = 22,
    kFlashTinyNotify_StreamRefused = 23,
    kFlashTinyNotify_Stepped = 24,
    kFlashTinyNotify_StreamClosed = 25,
    kFlashTinyNotify_StreamInsecure = 26,
    kFlashTinyNotify_PageTooLarge = 26,  // the oldest handsets: a data load stopped at the page limit
};

// The state word's 4-bit fields.
enum class FTField : int32_t { Area = 0, Play = 4, Load = 8, Pool = 12, Life = 16, Window = 20, Display = 24 };
enum : int32_t {
    kFTPlay_NotLoaded = 0,
    kFTPlay_Ready = 1,
    kFTPlay_Playing = 2,
    kFTPlay_Rewound = 5,
    kFTPlay_Stopped = 7,
    kFTPlay_Icon = 8,
};
// Error flags BI_NotifyError sets.
enum : uint32_t { kFTError_High = 0x2, kFTError_Medium = 0x4, kFTError_Low = 0x8 };
// Parameter flags.
enum : uint32_t { kFTParam_BGColor = 0x1, kFTParam_Loop = 0x2, kFTParam_Quality = 0x4 };
// Player stream states.
enum : int32_t {
    kFTStream_None = 0,
    kFTStream_Requested = 1,
    kFTStream_Receiving = 2,
    kFTStream_Open = 3,
    kFTStream_Complete = 4,
    kFTStream_Closing = 5,
    kFTStream_PageTooLarge = 6,  // the oldest handsets: the page announced too many bytes
};
// The oldest handsets feed no data load to an animation on a window whose
// contents announce this many bytes or more.
inline constexpr int32_t kFlashTiny_OldestPageLimit = 102401;

struct TSWFDataPool {
    int32_t fState;  // 0 empty, 1 filling, 2 closed
    int32_t fLength;
    tova_vhandle fData;
};

struct TFlashTinyPData {
    NPWindow* fWindow;
    NPStream* fMainStream;
    TSWFDataPool fDataPool;
    void* fPool;
    FIPlayer* fFlashPlayer;
    uint8_t fFrameBufferReady;
    TWWWPixelMap fFrameBuffer;
    uint32_t fBackColor;
    int32_t fQuality;
    int32_t fLoop;
    int32_t fNeedsDraw;
    TRect fArea;
    TRect fDirtyRect;
    TRect fWindowSize;
    uint32_t fState;
    int32_t fBusy;
    void (*fHostNotify)(int32_t code);
    int32_t fHostUser;
    uint32_t fErrorFlags;
    uint32_t fParamFlags;
    int32_t fEmbedded;
    int32_t fFrameInterval;
    int32_t fFocused;
    int32_t fStreamId;
    int32_t fStreamState;
    uint8_t* fStreamBuffer;
    int32_t fStreamBufferSize;
    int32_t fStreamOffset;
    int32_t fStreamEnded;
    int32_t fStreamPending;
    int32_t fSlept;
    int32_t fSoundCount;
    const uint32_t* fSoundTable;
    int32_t fKeyBusy;
    int32_t fIconId;
    TContent* fSourceContent;
    // The instance's own NPP and the class's parameter record, for the calls
    // that come from the timer and from the browser.
    NPP fNPP;
    const TFlashTinyParam* fParam;
    // The oldest handsets: data streams still to refuse, of loads given up
    // before their streams came.
    int32_t fSkipStreams;
    NPStream* fSkippedStream;  // the last one refused so, whose end is no movie's
};

inline int32_t FTGet(const TFlashTinyPData* d, FTField f) { return int32_t((d->fState >> int32_t(f)) & 0xF); }
inline void FTSet(TFlashTinyPData* d, FTField f, int32_t v)
{
    d->fState = (d->fState & ~(0xFu << int32_t(f))) | (uint32_t(v & 0xF) << int32_t(f));
}

// Registers the class with the registry, the parameter record as its user
// pointer; 0 when a string cannot be made or the registry refuses it.
tova_bool FlashTiny_RegisterClass(TNSPlugin* registry, const TFlashTinyParam* param);
const NPPluginFuncs* FlashTiny_NPPFuncs();

// The class procedures.
NPError ftNPP_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                  NPSavedData* saved);
NPError ftNPP_Destroy(NPP instance, NPSavedData** save);
NPError ftNPP_SetWindow(NPP instance, NPWindow* window);
NPError ftNPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
NPError ftNPP_DestroyStream(NPP instance, NPStream* stream, NPError reason);
void ftNPP_StreamAsFile(NPP instance, NPStream* stream, const char* name);
int32_t ftNPP_WriteReady(NPP instance, NPStream* stream);
int32_t ftNPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t length, void* buffer);
int16_t ftNPP_HandleEvent(NPP instance, void* event);

// The older handsets' instance set-up: the pool and player before the
// instance data; 0 when memory for the data was not available.
tova_bool FlashTiny_SetupInstance(NPP instance);

// Module operations.
void FlashTiny_Stop(TFlashTinyPData* d);
int32_t FlashTiny_Resume(TFlashTinyPData* d);
void ftNSPlugin_Progress(TFlashTinyPData* d);
tova_bool TSWFDataPool_PushData(TSWFDataPool* pool, const void* bytes, int32_t length);
void TSWFDataPool_Free(TSWFDataPool* pool);

// What the other parts of the plug-in share.
void FlashTiny_Notify(TFlashTinyPData* d, int32_t code);
void FlashTiny_SetTimer(TFlashTinyPData* d, int32_t ms);
void FlashTiny_ClearTimer(TFlashTinyPData* d);
void FlashTiny_Repaint(TFlashTinyPData* d);
void FlashTiny_ShowIcon(TFlashTinyPData* d);
void FlashTiny_StartPlaying(TFlashTinyPData* d);
// The oldest handsets' answer: 20 when the player took the end, else -1.
int32_t FlashTiny_CloseStream(TFlashTinyPData* d);
// A URL text resolved against the page's URL (nil when it cannot be);
// the page's URL goes to *out_base when asked (the caller's to delete).
tova_handle FlashTiny_ResolveURL(TFlashTinyPData* d, const char* text, int32_t length, tova_handle* out_base);
// The embed area in page coordinates: 1 when found (fArea set).
tova_bool FlashTiny_LookupArea(TFlashTinyPData* d);
// The pane's view: scroll position and visible size.
TRect FlashTiny_View(const TFlashTinyPData* d);
tova_bool FlashTiny_FullyVisible(const TRect& area, const TRect& view);
int16_t FlashTiny_Draw(TFlashTinyPData* d, void* graphics, const TRect& update);

// Parameters: BGCOLOR, LOOP and QUALITY of the embed, into the record.
void FlashTiny_ParseParams(TFlashTinyPData* d, int16_t argc, char* argn[], char* argv[]);
void FlashTiny_ApplyParams(TFlashTinyPData* d);

// The bracketed player calls: nothing (0) without a record or a player.
void FT_SetBackgroundColor(TFlashTinyPData* d);
void FT_SetQuality(TFlashTinyPData* d);
void FT_SetLooping(TFlashTinyPData* d);
int32_t FT_SetSWFDataBuffer(TFlashTinyPData* d, const uint8_t* bytes, int32_t length);
int32_t FT_SetDisplayRect(TFlashTinyPData* d, int32_t width, int32_t height);
int32_t FT_SetFrameBuffer(TFlashTinyPData* d, void* pixels, int32_t width, int32_t height);
int32_t FT_FrameNumber(TFlashTinyPData* d);
int32_t FT_NumberOfFrames(TFlashTinyPData* d);
volatile int16_t* FT_GetInterruptVariable(TFlashTinyPData* d);
void FT_Stop(TFlashTinyPData* d);
void FT_Pause(TFlashTinyPData* d);
void FT_Resume(TFlashTinyPData* d);
int32_t FT_DoPlay(TFlashTinyPData* d);
int32_t FT_OfferKey(TFlashTinyPData* d, int32_t key);
int32_t FT_OfferMouse(TFlashTinyPData* d, int32_t x, int32_t y, int32_t kind);
int32_t FT_CreateStream(TFlashTinyPData* d);
int32_t FT_WriteStream(TFlashTinyPData* d, const uint8_t* bytes, int32_t length);
int32_t FT_StreamNotify(TFlashTinyPData* d, int32_t id, int32_t status);
int32_t FT_SetInputText(TFlashTinyPData* d, const char* text, int32_t length);

}  // namespace tova2
