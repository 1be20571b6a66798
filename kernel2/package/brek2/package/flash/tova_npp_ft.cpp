// The FlashTiny plug-in: its class, the instance record, the movie's data
// pool, the player's pool and life, the streams and the progress loop.
#include "package/brek2/package/flash/tova_npp_ft.h"

#include <cstring>
#include <initializer_list>

#include "package/brek2/package/flash/tova_flashlite_fi.h"
#include "package/brek2/package/flash/tova_npp_ft_neighbours.h"
#include "package/brek2/package/tova_brek2_neighbours.h"
#include "package/brek2/package/tova_downloader_brek2.h"
#include "kernel/generation.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_stream.h"

namespace tova2 {

namespace {

// A scheme class without a tree knows the built-in schemes.
const URLSchemeInfo kBuiltinSchemes{};

// ---- Class -----------------------------------------------------------------------------------

tova_bool ClassInit(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
void ClassFin(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}

const NPPluginFuncs kFuncs = {
    60,          0,           ftNPP_New,          ftNPP_Destroy,   ftNPP_SetWindow,   ftNPP_NewStream,
    ftNPP_DestroyStream, ftNPP_StreamAsFile, ftNPP_WriteReady, ftNPP_Write, nullptr, ftNPP_HandleEvent,
    nullptr,     nullptr,     nullptr,            nullptr,
};

void FreeString(TString s)
{
    if (s) tova_std_vhandle_free(s);
}

TFlashTinyPData* Data(NPP npp) { return npp ? static_cast<TFlashTinyPData*>(npp->pdata) : nullptr; }

TBrowserPane* Pane(const TFlashTinyPData* d) { return TNPNFunc_InstancePane(d->fNPP); }

tova_bool DownloadModeOne(const TFlashTinyPData* d)
{
    TBrowserPane* pane = Pane(d);
    return pane && pane->fContent && TBrowser_BREK2_IsDownloadModeOne(pane->fContent) ? tova_true : tova_false;
}

tova_bool LayoutEmpty(const TFlashTinyPData* d)
{
    TBrowserPane* pane = Pane(d);
    // No pane counts as an empty layout, which makes ftNPP_DestroyStream leave a finished movie
    // alone.
    return !pane || !pane->fPageLayout.fHasDocument ? tova_true : tova_false;
}

int32_t PaneContentType(const TFlashTinyPData* d)
{
    TBrowserPane* pane = Pane(d);
    return pane && pane->fContent ? TContent_ContentType(pane->fContent) : -1;
}

// ---- The player's pool and the player ----------------------------------------------------------

int32_t PoolSize(const TFlashTinyPData* d)
{
    const TFlashTinyParam* p = d->fParam;
    // The size can depend on the Play state, and CreatePlayer asks for it again after
    // AllocatePool. Play must not change between the two, or the player could be told of a pool
    // larger than the block.
    return p && p->fSetting ? p->fSetting(FTGet(d, FTField::Play)) : kFlashTiny_DefaultPoolBytes;
}

bool Older() { return Kernel_Generation().fFlashGlueOlder; }
bool Oldest() { return Kernel_Generation().fFlashGlueOldest; }

// 0 made, -2 not now (or, but on the older handsets, no pool while an icon
// shows), other values failures.
int32_t AllocatePool(TFlashTinyPData* d)
{
    if (!Older() && FTGet(d, FTField::Play) == kFTPlay_Icon) return -2;
    const int32_t size = PoolSize(d);
    void* block = nullptr;
    int32_t result = 0;
    if (d->fParam && d->fParam->fAllocate) {
        result = d->fParam->fAllocate(size, &block);
    } else {
        // A class without its own allocator takes browser memory; failure here is -2, so the
        // caller may try again later.
        block = size > 0 ? TNSPlugin_MemAlloc(uint32_t(size)) : nullptr;
        result = block ? 0 : -2;
    }
    // Success without a block turns into a failure, so a result of 0 guarantees that fPool is set.
    if (result == 0 && !block) result = -1;
    if (result == 0) d->fPool = block;
    return result;
}

// The player's record lives at the start of the pool, so DestroyPlayer has to come first. A class
// that gives fAllocate must give fFree as well, for the two are tested separately.
void FreePool(TFlashTinyPData* d)
{
    if (!d->fPool) return;
    if (d->fParam && d->fParam->fFree)
        d->fParam->fFree(d->fPool);
    else
        TNSPlugin_MemFree(d->fPool);
    d->fPool = nullptr;
}

void TellPlayer(const TFlashTinyPData* d)
{
    if (d->fParam && d->fParam->fNothing) d->fParam->fNothing();
}

void SetUpSound(TFlashTinyPData* d)
{
    if (d->fFlashPlayer && d->fSoundCount && d->fSoundTable)
        (void)FI_SetupDeviceSound(d->fFlashPlayer, d->fSoundCount, d->fSoundTable);
}

// The pool is freed when the player cannot be made.
tova_bool CreatePlayer(TFlashTinyPData* d)
{
    d->fFlashPlayer = FI_CreatePlayer(d->fPool, PoolSize(d), 2);
    uint8_t block[kFI_CallbackBlockBytes] = {};
    // FI_RegisterCallbacks accepts the block by this header alone: the word 1, then the block's
    // own size of 148.
    const uint16_t header[2] = {1, uint16_t(kFI_CallbackBlockBytes)};
    std::memcpy(block, header, sizeof header);
    if (d->fFlashPlayer &&
        !FI_RegisterCallbacks(d->fFlashPlayer, d->fParam ? d->fParam->fServices : nullptr, block)) {
        FI_DestroyPlayer(d->fFlashPlayer);
        d->fFlashPlayer = nullptr;
    }
    if (!d->fFlashPlayer) {
        // fPool is null again afterwards, so a retry can begin with AllocatePool and leaks
        // nothing.
        FreePool(d);
        return tova_false;
    }
    TellPlayer(d);
    return tova_true;
}

void DestroyPlayer(TFlashTinyPData* d)
{
    if (!d->fFlashPlayer) return;
    TellPlayer(d);
    FI_DestroyPlayer(d->fFlashPlayer);
    d->fFlashPlayer = nullptr;
}

void DropFrameBuffer(TFlashTinyPData* d)
{
    if (!d->fFrameBufferReady) return;
    // Balances the lock that ftNPP_SetWindow keeps for as long as the map exists.
    TWWWPixelMap_UnlockPixel(&d->fFrameBuffer);
    TWWWPixelMap_Finalize(&d->fFrameBuffer);
    d->fFrameBufferReady = 0;
}

// The unset colour paints white. Otherwise the top byte is dropped and the rest packed to 5-6-5:
// 0x00336699 gives 0x3000 | 0x0320 | 0x0013 = 0x3333.
uint16_t BackColor565(uint32_t colour)
{
    if (colour == 0xFFFFFFFFu) return 0xFFFF;
    return uint16_t(((colour >> 8) & 0xF800) | ((colour >> 5) & 0x07E0) | ((colour >> 3) & 0x001F));
}

// ---- The movie -------------------------------------------------------------------------------

tova_bool HandOverMovie(TFlashTinyPData* d)
{
    TSWFDataPool* pool = &d->fDataPool;
    if ((pool->fState != 1 && pool->fState != 2) || !pool->fData) return tova_false;
    // Closes the pool to TSWFDataPool_PushData even if the check below fails. The bytes stay in
    // it, so LoadMovie can hand the same movie to a later player without another download.
    pool->fState = 2;
    // 0 when the pane's own content is the movie, 1 otherwise; set before the hand-over, whose
    // call carries no such argument.
    d->fEmbedded = PaneContentType(d) == kFlashTiny_SWFContentType ? 0 : 1;
    if (pool->fLength <= 0) return tova_false;
    const auto* bytes = static_cast<const uint8_t*>(tova_std_vhandle_lock(pool->fData));
    tova_bool done = tova_false;
    if (!FI_CheckSWFDataBufferValidity(bytes, pool->fLength))
        tovaDebugPrintfPeer("check validity, it was illegal SWF data.");
    else
        done = FT_SetSWFDataBuffer(d, bytes, pool->fLength) ? tova_true : tova_false;
    tova_std_vhandle_unlock(pool->fData);
    return done;
}

tova_bool LoadMovie(TFlashTinyPData* d)
{
    // Prepares a new player in a fixed order: parameters, frame buffer, display rectangle, then
    // the movie. A step that fails leaves Load as it was and the caller gets false.
    FlashTiny_ApplyParams(d);
    if (d->fFrameBufferReady) {
        // Locked just to read the address; ftNPP_SetWindow's own lock is still held, so the
        // pointer stays good after the unlock.
        void* pixels = TWWWPixelMap_LockPixel(&d->fFrameBuffer, nullptr, nullptr);
        TWWWPixelMap_UnlockPixel(&d->fFrameBuffer);
        if (!FT_SetFrameBuffer(d, pixels, d->fFrameBuffer.fWidth, d->fFrameBuffer.fHeight) ||
            !FT_SetDisplayRect(d, d->fWindowSize.fWidth, d->fWindowSize.fHeight))
            return tova_false;
    }
    // An unfinished download is no failure: with state 0 or 1 the movie follows when
    // ftNPP_DestroyStream hands it over.
    if (d->fDataPool.fState == 2 && (!HandOverMovie(d) || !d->fFlashPlayer)) return tova_false;
    FTSet(d, FTField::Load, 1);
    return tova_true;
}

// ---- The "src" check -------------------------------------------------------------------------

const char* Argument(int16_t argc, char* argn[], char* argv[], const char* name)
{
    for (int16_t i = 0; argn && argv && i < argc; ++i)
        if (argn[i] && std::strcmp(argn[i], name) == 0 && argv[i] && *argv[i]) return argv[i];
    return nullptr;
}

// The icon to show when the check fails, -1 when it passes.
int32_t CheckSource(TFlashTinyPData* d, int16_t argc, char* argn[], char* argv[])
{
    TBrowserPane* pane = Pane(d);
    const char* src = Argument(argc, argn, argv, "src");
    TURLString base{};
    const TURLString url = src ? FlashTiny_ResolveURL(d, src, int32_t(std::strlen(src)), &base) : tova_handle{};
    int32_t icon = -1;
    // The first hit picks the icon: 1 for a source that cannot be resolved, 0 for a pane that
    // refuses plug-ins, 2 for a missing source or another server.
    if (src && !url) {
        tovaDebugPrintfPeer("FlashLite: URL Error");
        icon = 1;
    } else if (pane && TPageDepot_RefusesPlugins(&pane->fPageDepot)) {
        icon = 0;
    } else if (!src) {
        icon = 2;
    } else {
        // Another server is refused unless both are plain "http:" ones.
        const bool sameServer = base && TURLString_CompareUS(url, base, TOVA_URLMASK_AUTHORITY | TOVA_URLMASK_PORT);
        const bool bothPlain = base && TURLString_IsHTTP(url) && TURLString_IsHTTP(base);
        // Without a base both tests are false, so the movie is refused. A plain-http page may take
        // a movie from another plain-http server; a page of another scheme gets icon 2 for it.
        if (!sameServer && !bothPlain) icon = 2;
    }
    if (url) TFixedString_Delete(url);
    if (base) TFixedString_Delete(base);
    return icon;
}

void FatalErrorCheck(TFlashTinyPData* d)
{
    if (d->fErrorFlags & (kFTError_High | kFTError_Medium)) {
        tovaDebugPrintfPeer("[FLASH]Fatal error detected. Player is Interrupted\n");
        // Must precede FlashTiny_Stop, which can destroy the player this word belongs to.
        if (volatile int16_t* word = FT_GetInterruptVariable(d)) *word = -1;
        FlashTiny_Stop(d);
        FTSet(d, FTField::Load, 2);
        FTSet(d, FTField::Play, kFTPlay_Stopped);
        // Life 2 means the stop went through. If fBusy held it back, Life is 1 and the timer
        // brings ftNSPlugin_Progress round to finish it.
        if (FTGet(d, FTField::Life) == 2) {
            FlashTiny_Notify(d, kFlashTinyNotify_Stopped);
            FlashTiny_ClearTimer(d);
        } else {
            FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        }
    } else if (d->fErrorFlags & kFTError_Low) {
        tovaDebugPrintfPeer("Lowlevel Error Detected. Play Continue.\n");
    }
    d->fErrorFlags = 0;
}

// One step of the player's stream; the timer's next delay.
int32_t StreamStep(TFlashTinyPData* d)
{
    switch (d->fStreamState) {
    case kFTStream_Requested: return d->fFrameInterval;
    case kFTStream_Receiving:
        // Opening waits for this step. ftNPP_Write demands kFTStream_Open, so it takes no stream
        // bytes until the player has accepted the stream.
        if (!FT_CreateStream(d)) {
            FlashTiny_CloseStream(d);
            return kFlashTiny_StepMs;
        }
        d->fStreamState = kFTStream_Open;
        [[fallthrough]];
    case kFTStream_Open:
        if (d->fStreamPending > 0) {
            // The player may take a part: of 1000 bytes at offset 0, taking 400 leaves offset 400
            // and 600 pending, and ftNPP_Write goes on appending at 1000.
            const int32_t taken = FT_WriteStream(d, d->fStreamBuffer + d->fStreamOffset, d->fStreamPending);
            if (taken < 0) {
                FlashTiny_CloseStream(d);
                return kFlashTiny_StepMs;
            }
            d->fStreamOffset += taken;
            d->fStreamPending -= taken;
            // All the player read: the buffer starts over.
            if (d->fStreamPending == 0) d->fStreamOffset = 0;
        } else if (d->fStreamEnded) {
            // Reached once the pending bytes are gone, so the end cannot overtake data. The state
            // is set first because FlashTiny_CloseStream turns kFTStream_Complete into the success
            // status.
            d->fStreamState = kFTStream_Complete;
            FlashTiny_CloseStream(d);
        }
        return 0;
    case kFTStream_Complete:
    case kFTStream_Closing: FlashTiny_CloseStream(d); return kFlashTiny_StepMs;
    default: return 0;
    }
}

// Without a player stream the timer stays as the step armed it.
void RunStreamStep(TFlashTinyPData* d)
{
    if (d->fStreamState == kFTStream_None) return;
    const int32_t next = StreamStep(d);
    // Replaces the delay the step had armed, so an open stream, with delay 0, is fed without
    // waiting for the next frame.
    FlashTiny_SetTimer(d, next < 0 ? 0 : next);
}

// The oldest handsets hand the player the response's own status of a
// completed load, an unknown one as 202 and "not modified" as 200.
int32_t OldestEndStatus(const TFlashTinyPData* d)
{
    if (d->fStreamState != kFTStream_Complete) return kFI_StreamFailed;
    // Needs fMainStream, so the status has to be asked for before the stream is closed.
    const int32_t status = d->fMainStream ? TNPNFunc_StreamStatus(d->fNPP, d->fMainStream) : 0;
    if (status == 0 || status == 304) return kFI_StreamDone;
    return status == -1 ? kFI_StreamFailed : status;
}

bool OldestStatusPasses(int32_t status)
{
    return status == 100 || status == 101 || (status >= 200 && status <= 206) || (status >= 300 && status <= 305) ||
           status == 307;
}

// Whether the data block may be taken: 1 yes, 0 not now, -1 the load failed.
int32_t OldestDataGate(TFlashTinyPData* d, NPStream* stream)
{
    TBrowserPane* pane = Pane(d);
    // The limit is held against the window's declared total, not this stream's size. Once the
    // state changes here, ftNPP_Write finds the stream no longer open and takes nothing.
    if (pane && pane->fWindow && pane->fWindow->fProgressInfo.fDeclaredTotal >= kFlashTiny_OldestPageLimit) {
        FlashTiny_Notify(d, kFlashTinyNotify_PageTooLarge);
        d->fStreamState = kFTStream_PageTooLarge;
        return 0;
    }
    const int32_t status = TNPNFunc_StreamStatus(d->fNPP, stream);
    if (status == 0 || OldestStatusPasses(status)) return 1;
    // -1 is treated as a status not known yet: no bytes are accepted, but the stream stays open
    // for another try.
    if (status == -1) return 0;
    d->fStreamState = kFTStream_Closing;
    return -1;
}

// The oldest handsets take a data stream in the requested state alone and
// look at no status here; streams of loads given up are ended at once.
NPError OldestNewStream(TFlashTinyPData* d, NPStream* stream, uint16_t* stype)
{
    if (d->fStreamId == 0 && FTGet(d, FTField::Display) != 4) {
        if (stype) *stype = TOVA_NP_ASFILE;
        d->fMainStream = stream;
        return NPERR_NO_ERROR;
    }
    if (d->fSkipStreams > 0) {
        --d->fSkipStreams;
        // Recorded before the close, so that ftNPP_DestroyStream knows the stream and does not end
        // a newer load in its place.
        d->fSkippedStream = stream;
        TNPNFunc_CloseNPStream(d->fNPP, stream, TOVA_NPRES_USER_BREAK);
        return NPERR_NO_ERROR;
    }
    if (d->fStreamState != kFTStream_Requested) return NPERR_GENERIC_ERROR;
    d->fStreamState = kFTStream_Receiving;
    d->fMainStream = stream;
    FlashTiny_SetTimer(d, 0);
    return NPERR_NO_ERROR;
}

// The class's sink and sound settings, and the movie's defaults.
void TakeClassSettings(TFlashTinyPData* d)
{
    if (d->fParam) {
        d->fHostNotify = d->fParam->fEvent;
        d->fHostUser = d->fParam->fSecond;
        d->fSoundCount = d->fParam->fKeyCount;
        d->fSoundTable = d->fParam->fKeys;
    }
    // Defaults go in before TakeParams; run after FlashTiny_ParseParams, these lines would
    // overwrite what it had stored in the same fields.
    d->fFrameInterval = kFlashTiny_StepMs;
    // 3 stands for no icon chosen; ftNPP_SetWindow turns it into 1 before it shows one.
    d->fIconId = 3;
    d->fBackColor = 0xFFFFFFFFu;
    d->fQuality = 1;
    d->fLoop = 1;
}

void MarkDownloadInstance(TFlashTinyPData* d)
{
    if (!DownloadModeOne(d)) return;
    TNSPlugin* registry = nullptr;
    const tova_pix pix = TNSPlugin_InstanceOfNPP(d->fNPP, &registry);
    if (pix) TNSPlugin_SetInstanceFlags(registry, pix, kFlashTiny_DownloadInstanceFlag);
}

NPError TakeParams(TFlashTinyPData* d, int16_t argc, char* argn[], char* argv[])
{
    FlashTiny_ParseParams(d, argc, argn, argv);
    FlashTiny_ApplyParams(d);
    // The value travels in the pointer itself, not behind it. The error code becomes the result of
    // ftNPP_New, after the instance is already set up.
    return TNSPlugin_BrowserFuncs()->setvalue(d->fNPP, TOVA_NPNV_DRAWING_MODE, reinterpret_cast<void*>(1));
}

void TimerProc(NPP npp)
{
    TFlashTinyPData* d = Data(npp);
    if (!d) return;
    ftNSPlugin_Progress(d);
    FlashTiny_Notify(d, kFlashTinyNotify_Stepped);
}

}  // namespace

// ---- Shared ----------------------------------------------------------------------------------

void FlashTiny_Notify(TFlashTinyPData* d, int32_t code)
{
    // Codes outside this range reach neither the host nor fBusy; the older handsets drop them
    // without the assertion.
    if (code < kFlashTinyNotify_BeforePlay || code > kFlashTinyNotify_StreamInsecure) {
        if (!Older()) TOVA_ASSERT_MSG(false, "17 <= code && code <= 26");
        return;
    }
    // Counts the calls in progress, host sink or not: BeforePlay then BeforeCall makes 2, and
    // AfterCall leaves 1. FlashTiny_Stop defers while the count is not 0, so a Before code without
    // its After would keep holding the stop back.
    if (code == kFlashTinyNotify_BeforePlay || code == kFlashTinyNotify_BeforeCall) ++d->fBusy;
    if (code == kFlashTinyNotify_AfterPlay || code == kFlashTinyNotify_AfterCall) --d->fBusy;
    if (d->fHostNotify) d->fHostNotify(code);
}

// The delay is in milliseconds, and TimerProc runs one ftNSPlugin_Progress step when it ends; a
// delay of 0 asks for the next step at once.
void FlashTiny_SetTimer(TFlashTinyPData* d, int32_t ms) { (void)TNPNFunc_SetTimer(d->fNPP, ms, TimerProc); }
void FlashTiny_ClearTimer(TFlashTinyPData* d) { TNPNFunc_ClearTimer(d->fNPP); }

void FlashTiny_Repaint(TFlashTinyPData* d)
{
    if (!d->fWindow) return;
    const TRect whole{0, 0, int32_t(d->fWindow->width), int32_t(d->fWindow->height)};
    const auto target = reinterpret_cast<intptr_t>(d->fWindow->window);
    (void)TNPNFunc_InvalidateRect(d->fNPP, target, &whole);
    (void)TNPNFunc_UpdateWindow(d->fNPP, target);
}

int32_t FlashTiny_CloseStream(TFlashTinyPData* d)
{
    // The state decides how the end is reported, so a caller that wants success sets
    // kFTStream_Complete first. The status must be worked out before the stream is closed and the
    // fields are reset.
    int32_t status = d->fStreamState == kFTStream_Complete ? kFI_StreamDone : kFI_StreamFailed;
    if (Oldest()) status = OldestEndStatus(d);
    const int32_t took = FT_StreamNotify(d, d->fStreamId, status);
    if (d->fMainStream) {
        TNPNFunc_CloseNPStream(d->fNPP, d->fMainStream, TOVA_NPRES_USER_BREAK);
        d->fMainStream = nullptr;
    }
    d->fStreamId = d->fStreamState = d->fStreamBufferSize = d->fStreamOffset = 0;
    d->fStreamEnded = d->fStreamPending = 0;
    d->fStreamBuffer = nullptr;
    return took ? kFlashTinyNotify_AfterCall : -1;
}

TURLString FlashTiny_ResolveURL(TFlashTinyPData* d, const char* text, int32_t length, TURLString* out_base)
{
    TBrowserPane* pane = TNPNFunc_InstancePane(d->fNPP);
    const char* base = pane ? pane->fContentURL : nullptr;
    // The handles are owned: the caller deletes the returned URL, and also the base when it passes
    // out_base; without out_base the base is deleted here.
    TURLString baseURL = base ? FixedString_NewCS(base) : tova_handle{};
    TBrowser* browser = TNPNFunc_InstanceBrowser(d->fNPP);
    TURLString url{};
    // Resolving is tried only with text, and only if an existing page URL could be copied; a
    // failure gives a null URL but still hands out the base.
    if (!text || length <= 0 || (base && !baseURL) ||
        URLString_MakeAbsoluteURL(baseURL, text, length, browser ? &browser->fSchemes : &kBuiltinSchemes, &url,
                                  nullptr) !=
            TOVA_E_OK)
        url = tova_handle{};
    if (out_base)
        *out_base = baseURL;
    else if (baseURL)
        TFixedString_Delete(baseURL);
    return url;
}

tova_bool TSWFDataPool_PushData(TSWFDataPool* pool, const void* bytes, int32_t length)
{
    if (length < 0 || (length && !bytes)) return tova_false;
    switch (pool->fState) {
    case 0:
        pool->fData = tova_std_vhandle_alloc(0);
        if (!pool->fData) return tova_false;
        pool->fLength = 0;
        pool->fState = 1;
        [[fallthrough]];
    case 1: {
        // Tests by subtraction, as the sum itself could overflow: with 2147483000 bytes held, 647
        // more fit and 1000 are refused.
        if (length > INT32_MAX - pool->fLength) return tova_false;
        if (!tova_std_vhandle_realloc(pool->fData, pool->fLength + length)) return tova_false;
        auto* at = static_cast<uint8_t*>(tova_std_vhandle_lock(pool->fData));
        std::memcpy(at + pool->fLength, bytes, size_t(length));
        tova_std_vhandle_unlock(pool->fData);
        // Raised last, so a push that failed leaves the earlier bytes and their length as they
        // were.
        pool->fLength += length;
        return tova_true;
    }
    case 2: return tova_false;
    default: tovaDebugPrintfPeer("TSWFDataPool_PushData : unknown state."); return tova_false;
    }
}

void TSWFDataPool_Free(TSWFDataPool* pool)
{
    if (pool->fData) tova_std_vhandle_free(pool->fData);
    *pool = TSWFDataPool{};
}

// ---- Registration ----------------------------------------------------------------------------

const NPPluginFuncs* FlashTiny_NPPFuncs() { return &kFuncs; }

tova_bool FlashTiny_RegisterClass(TNSPlugin* registry, const TFlashTinyParam* param)
{
    TNSPlugin_Class cls{};
    cls.fSize = sizeof cls;
    cls.fPluginName = String_NewCS("FlashTiny PlugIn");
    cls.fDescription = String_NewCS("FlashTiny description");
    cls.fMIMEType = String_NewCS(kFlashTiny_MIMEType);
    cls.fSuffixes = String_NewCS("swf");
    cls.fFileOpenName = String_NewCS("flash plugin file (*.swf)");
    cls.fClassInitProc = ClassInit;
    cls.fClassFinProc = ClassFin;
    cls.fNPPFuncs = kFuncs;
    // The pointer is stored, not the parameters: instances read it back through
    // TNPNFunc_ClassData, so param must outlive the class.
    cls.fClassData = reinterpret_cast<uintptr_t>(param);
    const bool made = cls.fPluginName && cls.fDescription && cls.fMIMEType && cls.fSuffixes && cls.fFileOpenName;
    // On success the strings are left to the registry. If a string could not be made, or the class
    // is refused, those that exist are freed below.
    if (made && TNSPlugin_RegisterClass(registry, &cls)) return tova_true;
    for (TString s : {cls.fPluginName, cls.fDescription, cls.fMIMEType, cls.fSuffixes, cls.fFileOpenName})
        FreeString(s);
    return tova_false;
}

// ---- Class procedures ------------------------------------------------------------------------

tova_bool FlashTiny_SetupInstance(NPP instance)
{
    // Built on the stack, so the player's pool is claimed before the record's own memory; a
    // failure to get the record must then undo both.
    TFlashTinyPData made{};
    made.fNPP = instance;
    made.fParam = reinterpret_cast<const TFlashTinyParam*>(TNPNFunc_ClassData(instance));
    if (made.fParam) {
        made.fSoundCount = made.fParam->fKeyCount;
        made.fSoundTable = made.fParam->fKeys;
    }
    // -1 no player wanted, 0 made, -2 to be tried again, others refused.
    int32_t result = -1;
    if (!made.fParam || made.fParam->fThird == 0) {
        result = AllocatePool(&made);
        if (result == 0 && CreatePlayer(&made)) {
            SetUpSound(&made);
        } else if (result == 0) {
            TellPlayer(&made);
            result = -2;
        }
    }
    auto* d = static_cast<TFlashTinyPData*>(TNSPlugin_MemAlloc(sizeof(TFlashTinyPData)));
    if (!d) {
        // The player goes with its pool: nothing else would end it.
        DestroyPlayer(&made);
        FreePool(&made);
        return tova_false;
    }
    // A plain byte copy: the pool and player now belong to the heap record, and nothing called
    // before this may have kept a pointer to made.
    std::memcpy(static_cast<void*>(d), &made, sizeof made);
    instance->pdata = d;
    TakeClassSettings(d);
    // A held instance starts as a stopped one, with Life 2, which is what FlashTiny_Resume asks
    // for. Pool 3 says here that ftNSPlugin_Progress need not allocate, not that a pool exists.
    if (result == -1) {
        FTSet(d, FTField::Play, kFTPlay_Stopped);
        FTSet(d, FTField::Load, 2);
        FTSet(d, FTField::Pool, 3);
        FTSet(d, FTField::Life, 2);
    } else if (result == 0) {
        FTSet(d, FTField::Play, kFTPlay_Ready);
        FTSet(d, FTField::Load, 1);
        FTSet(d, FTField::Pool, 3);
    } else {
        FTSet(d, FTField::Play, kFTPlay_NotLoaded);
        FTSet(d, FTField::Load, 1);
        FTSet(d, FTField::Pool, 1);
    }
    // Other failures get the same states as -2 but no timer, so they are not retried from here.
    if (result == -2)
        FlashTiny_SetTimer(d, kFlashTiny_RetryMs);
    else
        FlashTiny_ClearTimer(d);
    MarkDownloadInstance(d);
    return tova_true;
}

// Two paths lead to the same states. The older one makes the player first and the record second;
// the newer one makes the record first, since CheckSource reads the pane through it, and may begin
// with an icon and no player.
NPError ftNPP_New(NPMIMEType, NPP instance, uint16_t, int16_t argc, char* argn[], char* argv[], NPSavedData*)
{
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    if (Older()) {
        // The older handsets check no source here: no instance starts with an icon.
        if (!FlashTiny_SetupInstance(instance)) return NPERR_OUT_OF_MEMORY_ERROR;
        return TakeParams(Data(instance), argc, argn, argv);
    }
    auto* d = static_cast<TFlashTinyPData*>(TNSPlugin_MemAlloc(sizeof(TFlashTinyPData)));
    if (!d) return NPERR_OUT_OF_MEMORY_ERROR;
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    instance->pdata = d;
    d->fNPP = instance;
    d->fParam = reinterpret_cast<const TFlashTinyParam*>(TNPNFunc_ClassData(instance));
    // Has to run before the icon is set below, because it puts 3 into fIconId.
    TakeClassSettings(d);
    const int32_t icon = CheckSource(d, argc, argn, argv);
    if (icon >= 0) {
        d->fIconId = icon;
        FTSet(d, FTField::Play, kFTPlay_Icon);
    }
    const bool held = d->fParam && d->fParam->fThird != 0;
    if (!held && FTGet(d, FTField::Play) != kFTPlay_Icon) {
        FTSet(d, FTField::Load, 1);
        if (AllocatePool(d) == 0 && CreatePlayer(d)) {
            SetUpSound(d);
            FTSet(d, FTField::Pool, 3);
            FTSet(d, FTField::Play, kFTPlay_Ready);
            FlashTiny_ClearTimer(d);
        } else {
            FTSet(d, FTField::Pool, 1);
            FTSet(d, FTField::Play, kFTPlay_NotLoaded);
            FlashTiny_SetTimer(d, kFlashTiny_RetryMs);
        }
    } else {
        FTSet(d, FTField::Load, 2);
        FTSet(d, FTField::Pool, 3);
        FTSet(d, FTField::Life, 2);
        if (FTGet(d, FTField::Play) != kFTPlay_Icon) FTSet(d, FTField::Play, kFTPlay_Stopped);
    }
    MarkDownloadInstance(d);
    return TakeParams(d, argc, argn, argv);
}

NPError ftNPP_Destroy(NPP instance, NPSavedData**)
{
    TFlashTinyPData* d = Data(instance);
    if (!d) return NPERR_INVALID_INSTANCE_ERROR;
    // The timer goes first, so no step can start on a record being taken apart.
    FlashTiny_ClearTimer(d);
    FlashTiny_Notify(d, kFlashTinyNotify_Stopped);
    if (d->fPool) {
        DestroyPlayer(d);
        if (d->fStreamId != 0 && d->fStreamState != kFTStream_None) {
            FlashTiny_Notify(d, kFlashTinyNotify_StreamClosed);
            d->fStreamState = kFTStream_None;
        }
        FreePool(d);
    }
    TSWFDataPool_Free(&d->fDataPool);
    DropFrameBuffer(d);
    std::memset(static_cast<void*>(d), 0, sizeof *d);
    TNSPlugin_MemFree(d);
    instance->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError ftNPP_SetWindow(NPP instance, NPWindow* window)
{
    TFlashTinyPData* d = Data(instance);
    if (!d || !window) return NPERR_INVALID_INSTANCE_ERROR;
    // Keeps the browser's pointer, not a copy; FlashTiny_Repaint reads the size through it, so the
    // structure has to last until the next call here.
    d->fWindow = window;
    d->fMainStream = nullptr;
    if (d->fSourceContent && TContent_HasErrorStatus(d->fSourceContent)) {
        d->fIconId = 1;
        FTSet(d, FTField::Play, kFTPlay_Icon);
    }
    if (window->window) {
        const int32_t width = int32_t(window->width);
        const int32_t height = int32_t(window->height);
        // The first window just records that there is one; a later one counts as a resize if its
        // size differs and neither side is 0.
        if (FTGet(d, FTField::Window) == 0) {
            FTSet(d, FTField::Window, 2);
        } else if ((width != d->fWindowSize.fWidth || height != d->fWindowSize.fHeight) && width && height) {
            (void)FT_SetDisplayRect(d, width, height);
            FT_Stop(d);
            // The old position no longer holds, so the next step looks the area up again.
            FTSet(d, FTField::Area, 0);
            d->fWindowSize = TRect{0, 0, width, height};
            FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        }
        // A window without extent gets no pixel map, and no icon either, as this returns before
        // the icon is shown.
        if (width == 0 || height == 0) return NPERR_NO_ERROR;
        const int32_t mapWidth = width - window->x;
        const int32_t mapHeight = height - window->y;
        // The map is made once; after a resize the display rectangle changes and the map stays. A
        // 200-wide window at x 10 gives a map 190 wide.
        if (!d->fFrameBufferReady && mapWidth > 0 && mapHeight > 0) {
            TWWWPixelMap_Initialize(&d->fFrameBuffer, nullptr);
            const int32_t type = d->fParam && d->fParam->fFirst ? d->fParam->fFirst : 4;
            TWWWPixelMap_SetType(&d->fFrameBuffer, type);
            TWWWPixelMap_SetSize(&d->fFrameBuffer, mapWidth, mapHeight);
            if (!TWWWPixelMap_AllocPixels(&d->fFrameBuffer)) {
                TWWWPixelMap_Finalize(&d->fFrameBuffer);
                return NPERR_OUT_OF_MEMORY_ERROR;
            }
            // This lock is kept until DropFrameBuffer, since the player holds the pixel address
            // between steps.
            auto* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(&d->fFrameBuffer, nullptr, nullptr));
            const uint16_t fill = BackColor565(d->fBackColor);
            for (int32_t row = 0; row < mapHeight; ++row) {
                auto* line = reinterpret_cast<uint16_t*>(pixels + row * d->fFrameBuffer.fRowBytes);
                for (int32_t x = 0; x < mapWidth; ++x) line[x] = fill;
            }
            // The player draws into the map it was given, never past it.
            if (d->fFlashPlayer) (void)FT_SetFrameBuffer(d, pixels, mapWidth, mapHeight);
            d->fWindowSize = TRect{0, 0, width, height};
            d->fFrameBufferReady = 1;
            FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        }
    } else {
        FlashTiny_ClearTimer(d);
    }
    if (FTGet(d, FTField::Play) == kFTPlay_Icon) {
        if (d->fIconId == 3) d->fIconId = 1;
        FlashTiny_ShowIcon(d);
    }
    return NPERR_NO_ERROR;
}

NPError ftNPP_NewStream(NPP instance, NPMIMEType, NPStream* stream, NPBool, uint16_t* stype)
{
    TFlashTinyPData* d = Data(instance);
    if (!d) return NPERR_INVALID_INSTANCE_ERROR;
    if (stype) *stype = TOVA_NP_NORMAL;
    if (Oldest()) return OldestNewStream(d, stream, stype);
    // Id 0 means the movie's own stream; with another id the stream answers a request of the
    // player.
    if (d->fStreamId == 0 && FTGet(d, FTField::Display) != 4) {
        d->fMainStream = stream;
        return NPERR_NO_ERROR;
    }
    // -1 is left by FlashTiny_Stop for a load it gave up, so its late stream is refused here.
    if (d->fStreamId == -1 || d->fStreamState != kFTStream_Requested) return NPERR_GENERIC_ERROR;
    const int32_t status = TNPNFunc_StreamStatus(instance, stream);
    tovaDebugPrintfPeer("NPP_NewStream HTTP Status:%d", status);
    const bool file = stream && stream->url && std::strncmp(stream->url, "file:", 5) == 0;
    if (status == 200 || status == 304 || file || DownloadModeOne(d)) {
        d->fStreamState = kFTStream_Receiving;
        d->fMainStream = stream;
        FlashTiny_SetTimer(d, 0);
        return NPERR_NO_ERROR;
    }
    // The stream is not closed here; the state makes the next StreamStep do it and report failure
    // to the player.
    d->fStreamState = kFTStream_Closing;
    return NPERR_GENERIC_ERROR;
}

NPError ftNPP_DestroyStream(NPP instance, NPStream* stream, NPError reason)
{
    TFlashTinyPData* d = Data(instance);
    if (!d) return NPERR_INVALID_INSTANCE_ERROR;
    if (stream && stream == d->fSkippedStream) {
        d->fSkippedStream = nullptr;
        return NPERR_NO_ERROR;
    }
    if (d->fStreamId != 0 && d->fStreamState != kFTStream_None) {
        // FlashTiny_CloseStream or FlashTiny_Stop is already ending it, and this call may come
        // from their own close.
        if (d->fStreamState == kFTStream_Complete || d->fStreamState == kFTStream_Closing) return NPERR_NO_ERROR;
        if (reason == TOVA_NPRES_DONE) {
            // Just noted: bytes may still wait in fStreamBuffer, and StreamStep ends the stream
            // once the player has read them.
            d->fStreamEnded = 1;
        } else {
            d->fStreamState = kFTStream_Closing;
            if (reason == TOVA_NPRES_USER_BREAK) {
                // Cleared first, so FlashTiny_CloseStream does not close a stream the browser is
                // ending. For other failures the closing is left to the next step.
                d->fMainStream = nullptr;
                FlashTiny_CloseStream(d);
            }
        }
        return NPERR_NO_ERROR;
    }
    d->fMainStream = nullptr;
    if (LayoutEmpty(d)) return NPERR_NO_ERROR;
    NPError result = NPERR_NO_ERROR;
    const int32_t type = TNPNFunc_StreamContentType(instance, nullptr);
    if (type != kFlashTiny_SWFContentType) tovaDebugPrintfPeer("Flash Plug-in: invalid ContentType!!!");
    // The order matters: the hand-over closes the data pool, so it is tried after the type and the
    // content status have passed.
    if (type == kFlashTiny_SWFContentType && !TContent_HasErrorStatus(d->fSourceContent) && HandOverMovie(d)) {
        if (d->fFlashPlayer && FlashTiny_LookupArea(d) &&
            FlashTiny_FullyVisible(d->fArea, FlashTiny_View(d)))
            FTSet(d, FTField::Play, kFTPlay_Playing);
        // 4 means no frame yet: Display 2 makes ftNSPlugin_Progress keep stepping until a
        // different result, then turns to 1, the state that asks for the first painting.
        if (FT_DoPlay(d) == 4) {
            FTSet(d, FTField::Display, 2);
            FlashTiny_SetTimer(d, kFlashTiny_StepMs);
            return NPERR_NO_ERROR;
        }
        FTSet(d, FTField::Display, 1);
    } else {
        if (d->fPool) {
            d->fIconId = 1;
            FlashTiny_ShowIcon(d);
        } else if (FTGet(d, FTField::Play) != kFTPlay_Icon) {
            FTSet(d, FTField::Play, kFTPlay_NotLoaded);
        }
        FTSet(d, FTField::Display, 1);
        result = 5;
    }
    d->fNeedsDraw = 1;
    FlashTiny_Repaint(d);
    return result;
}

void ftNPP_StreamAsFile(NPP, NPStream*, const char*) {}

int32_t ftNPP_WriteReady(NPP instance, NPStream*)
{
    const TFlashTinyPData* d = Data(instance);
    if (!d) return 0;
    const int32_t s = d->fStreamState;
    // The movie's data pool grows as bytes come, so a fixed amount is offered; a player stream
    // offers its whole buffer size, and ftNPP_Write takes the part that fits.
    if (d->fStreamId == 0 || s == kFTStream_None || s == kFTStream_Complete || s == kFTStream_Closing)
        return kFlashTiny_MainWriteReady;
    return d->fStreamBufferSize;
}

int32_t ftNPP_Write(NPP instance, NPStream* stream, int32_t, int32_t length, void* buffer)
{
    TFlashTinyPData* d = Data(instance);
    // Below Pool 3 nothing is taken, which is why a first start finds no movie data to load.
    if (!d || length < 0 || FTGet(d, FTField::Pool) != 3) return 0;
    if (d->fStreamId == 0 && FTGet(d, FTField::Display) != 4)
        return TSWFDataPool_PushData(&d->fDataPool, buffer, length) ? length : -1;
    if (d->fStreamId != 0 && d->fStreamState == kFTStream_Open && d->fStreamBuffer) {
        if (Oldest()) {
            const int32_t gate = OldestDataGate(d, stream);
            if (gate <= 0) return gate;
        }
        // Unread bytes sit at fStreamOffset and new ones go behind them: a 4096-byte buffer with
        // offset 1000 and 3000 pending has room for 96.
        const int32_t used = d->fStreamOffset + d->fStreamPending;
        const int32_t room = d->fStreamBufferSize - used;
        const int32_t take = length < room ? length : room;
        if (take <= 0) return 0;
        std::memcpy(d->fStreamBuffer + used, buffer, size_t(take));
        d->fStreamPending += take;
        return take;
    }
    return 0;
}

// ---- Stop, resume and the progress loop -------------------------------------------------------

void FlashTiny_Stop(TFlashTinyPData* d)
{
    if (!d->fPool) return;
    // The player is inside a call, so freeing its pool now would pull the memory from under it.
    // Life 1 leaves the work to ftNSPlugin_Progress.
    if (d->fBusy != 0) {
        FTSet(d, FTField::Life, 1);
        FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        return;
    }
    if (d->fFlashPlayer && d->fStreamId != 0 && d->fStreamState != kFTStream_None && Oldest()) {
        // The load is dropped as it stands: the player hears of no failure,
        // and a stream still to come for it is refused when it comes.
        if (d->fStreamState == kFTStream_Requested && !d->fMainStream) ++d->fSkipStreams;
        d->fStreamState = kFTStream_Closing;
        if (d->fMainStream) TNPNFunc_CloseNPStream(d->fNPP, d->fMainStream, TOVA_NPRES_USER_BREAK);
        d->fMainStream = nullptr;
        FlashTiny_Notify(d, kFlashTinyNotify_StreamClosed);
        d->fStreamState = kFTStream_None;
        d->fStreamId = -1;
    } else if (d->fFlashPlayer && d->fStreamId != 0 && d->fStreamState != kFTStream_None) {
        if (d->fMainStream) {
            // Set before the close, so that ftNPP_DestroyStream sees a stream already ending and
            // returns without closing it again.
            d->fStreamState = kFTStream_Closing;
            TNPNFunc_CloseNPStream(d->fNPP, d->fMainStream, TOVA_NPRES_USER_BREAK);
            d->fNeedsDraw = 1;
        } else {
            FlashTiny_Notify(d, kFlashTinyNotify_StreamClosed);
            d->fStreamState = kFTStream_None;
            d->fStreamId = -1;
        }
    }
    if (Oldest()) FT_Stop(d);
    DestroyPlayer(d);
    FreePool(d);
    FTSet(d, FTField::Life, 2);
    if (FTGet(d, FTField::Play) != kFTPlay_Icon) FTSet(d, FTField::Play, kFTPlay_Stopped);
    FlashTiny_ClearTimer(d);
}

int32_t FlashTiny_Resume(TFlashTinyPData* d)
{
    if (!d) {
        tovaDebugPrintfPeer("FlashTiny_Resume: illegal situation...");
        return 0;
    }
    // Only a finished stop can be undone; a pending one, with Life 1, still has its player and
    // pool.
    if (FTGet(d, FTField::Life) != 2) return 0;
    const int32_t pool = AllocatePool(d);
    if (pool == -2) {
        FTSet(d, FTField::Pool, 2);
        FTSet(d, FTField::Load, 0);
        FlashTiny_SetTimer(d, kFlashTiny_RetryMs);
        return 1;
    }
    if (pool != 0 || !CreatePlayer(d)) return 0;
    SetUpSound(d);
    FTSet(d, FTField::Pool, 3);
    if (FTGet(d, FTField::Play) == kFTPlay_Icon) return 0;
    const tova_bool loaded = LoadMovie(d);
    // Life leaves 2 after a successful load alone, so a failed one still counts as stopped.
    if (loaded) FTSet(d, FTField::Life, 0);
    return loaded;
}

void ftNSPlugin_Progress(TFlashTinyPData* d)
{
    const int32_t life = FTGet(d, FTField::Life);
    if (life == 1) {
        // Finishes the stop that FlashTiny_Stop put off, once the last call into the player has
        // returned.
        if (d->fBusy == 0) {
            DestroyPlayer(d);
            FreePool(d);
            FTSet(d, FTField::Play, kFTPlay_Stopped);
            FTSet(d, FTField::Life, 2);
        }
        return;
    }
    if (life == 2) {
        // A stopped instance still needs painting: one pass finds the area, the next repaints and
        // ends the timer.
        if (FTGet(d, FTField::Area) == 0) {
            if (FlashTiny_LookupArea(d)) {
                FTSet(d, FTField::Area, 1);
                return;
            }
        } else if (d->fWindow) {
            FlashTiny_Repaint(d);
        }
        FlashTiny_ClearTimer(d);
        return;
    }
    if (FTGet(d, FTField::Pool) < 3) {
        const int32_t pool = AllocatePool(d);
        if (pool == -2) {
            FlashTiny_SetTimer(d, kFlashTiny_RetryMs);
            return;
        }
        if (pool != 0 || !CreatePlayer(d)) {
            d->fIconId = 1;
            FTSet(d, FTField::Life, 2);
            FlashTiny_ShowIcon(d);
            return;
        }
        SetUpSound(d);
        // At a first start, with Pool 1, ftNPP_Write has taken no movie data yet, so frame buffer
        // and parameters are enough; LoadMovie also hands the movie over.
        if (FTGet(d, FTField::Pool) == 1 && d->fFrameBufferReady) {
            void* pixels = TWWWPixelMap_LockPixel(&d->fFrameBuffer, nullptr, nullptr);
            TWWWPixelMap_UnlockPixel(&d->fFrameBuffer);
            (void)FT_SetFrameBuffer(d, pixels, d->fFrameBuffer.fWidth, d->fFrameBuffer.fHeight);
            FlashTiny_ApplyParams(d);
        } else if (!LoadMovie(d)) {
            FlashTiny_ClearTimer(d);
            return;
        }
        d->fBusy = 0;
        FTSet(d, FTField::Area, 0);
        FTSet(d, FTField::Play, kFTPlay_Ready);
        FTSet(d, FTField::Load, 1);
        FTSet(d, FTField::Pool, 3);
        FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        return;
    }
    if (!d->fFlashPlayer) return;
    if (FTGet(d, FTField::Area) != 0) {
        if (d->fDataPool.fState != 2) {
            if (TContent_HasErrorStatus(d->fSourceContent)) {
                d->fIconId = 1;
                FlashTiny_ShowIcon(d);
            }
            return;
        }
        const int32_t play = FTGet(d, FTField::Play);
        if (play != kFTPlay_Ready && play != kFTPlay_Playing) return;
    } else {
        if (!FlashTiny_LookupArea(d)) return;
        FTSet(d, FTField::Area, 1);
    }
    TRect seen{};
    const TRect view = FlashTiny_View(d);
    // A playing movie that lies wholly out of view is put to sleep: paused, set back to Ready and
    // marked in fSlept, without a player step.
    if (FTGet(d, FTField::Play) == kFTPlay_Playing &&
        !TRect_IntersectRect(&d->fArea, &view, &seen)) {
        tovaDebugPrintfPeer("sleep... 0x%08x", unsigned(reinterpret_cast<uintptr_t>(d)));
        // A movie without looping that stands on its last frame has nothing to pause; frames count
        // from 1, so frame 10 of 10 is the last.
        if (d->fLoop || FT_FrameNumber(d) != FT_NumberOfFrames(d)) FT_Pause(d);
        FTSet(d, FTField::Play, kFTPlay_Ready);
        d->fDirtyRect = TRect{};
        d->fSlept = 1;
        return;
    }
    if (d->fMainStream && d->fStreamId == 0) {
        FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        return;
    }
    // The delay is set before the player runs, so the result below can replace it.
    if (FTGet(d, FTField::Play) == kFTPlay_Playing)
        FlashTiny_SetTimer(d, d->fFrameInterval);
    else
        FlashTiny_ClearTimer(d);
    const int32_t display = FTGet(d, FTField::Display);
    int32_t result = 0;
    // In download mode the player is not stepped while its stream loads; result stays 0 and the
    // stream alone is served.
    const bool downloading = DownloadModeOne(d) && d->fStreamId != 0 && d->fStreamState != kFTStream_None;
    if (display == 1) {
        FTSet(d, FTField::Display, 3);
        result = 1;
    } else if (display == 0) {
        FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        return;
    } else if (!downloading) {
        result = FT_DoPlay(d);
        // A word other than 0 after the step counts as a high error, and FatalErrorCheck below
        // ends the player for it.
        if (volatile int16_t* word = FT_GetInterruptVariable(d); word && *word) d->fErrorFlags |= kFTError_High;
    }
    // Results 1 and 3 carry the bit on which FI_DoPlay copies a new frame, so they lead to a
    // repaint; 4 and 7 skip the stream step.
    switch (result) {
    case 1:
    case 3: d->fNeedsDraw = 1; RunStreamStep(d); break;
    case 2:
    case 8:
    case 9: d->fNeedsDraw = 0; RunStreamStep(d); break;
    case 4:
    case 7: d->fNeedsDraw = 0; FlashTiny_SetTimer(d, kFlashTiny_StepMs); break;
    case 0:
    case 5:
    case 6:
        d->fNeedsDraw = 0;
        FlashTiny_SetTimer(d, downloading ? 0 : kFlashTiny_StepMs);
        RunStreamStep(d);
        break;
    default:
        tovaDebugPrintfPeer("ftNSPlugin_Progress : illegal return value from Tiny Player. %d", result);
        d->fNeedsDraw = 0;
        FlashTiny_ClearTimer(d);
        break;
    }
    if (FTGet(d, FTField::Display) == 2 && result != 4) FTSet(d, FTField::Display, 1);
    // May stop the player and free it, so code after this line must not rely on fFlashPlayer
    // without a check.
    FatalErrorCheck(d);
    if (d->fNeedsDraw) FlashTiny_Repaint(d);
}

}  // namespace tova2
