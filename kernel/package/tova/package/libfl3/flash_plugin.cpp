// Vector-animation plug-in: the control operations and settings of an
// animation instance, and the player's own services.
#include "package/tova/package/libfl3/flash_plugin.h"

#include <cstring>
#include <initializer_list>

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

namespace {

// Shift_JIS lead bytes: a cut must not split the pair.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// FAILED (10) and anything from INVALID (12) up count as invalid. RESTORING (11) lies between them
// and does not, so a restoring instance still reports its own state.
bool Invalid(int32_t state) { return state == TOVA_FLASHLITE_STATE_FAILED || state >= TOVA_FLASHLITE_STATE_INVALID; }

// The checks every control operation starts with; true when it may go on.
bool MayControl(TFlashLitePlugin* instance, int32_t* state, bool needsPlayer = true)
{
    if (!state) return false;
    if (!instance) {
        *state = -1;
        return false;
    }
    // Tested before the invalid states, so the two answers differ: a failed instance without a
    // player reports 10, its real state, while one that still has its player passes this test and
    // reports 12 below.
    if ((instance->fPlayer != nullptr) != needsPlayer) {
        *state = instance->fPlayerState;
        return false;
    }
    if (Invalid(instance->fPlayerState)) {
        *state = TOVA_FLASHLITE_STATE_INVALID;
        return false;
    }
    return true;
}

// Callers list the states by number. 3 appears in several lists although the enum gives it no
// name.
bool Accepts(int32_t state, std::initializer_list<int32_t> states)
{
    for (const int32_t s : states)
        if (s == state) return true;
    return false;
}

// Dereferences fPlayer unchecked, so every caller first makes sure there is a player, either
// through MayControl or with its own test.
const FLPlayerInterface& Ops(const TFlashLitePlugin* instance) { return *instance->fPlayer->fInterface; }

// Counts 16-bit units up to the terminating zero, not bytes and not characters: a surrogate pair
// counts as two. The text must be zero-ended.
int32_t WideLength(const uint16_t* text)
{
    int32_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

// Converts in two passes: one without an output block to learn the size, one into a block of
// exactly that size plus the ending. A length of 0 skips the converter altogether and still yields
// a block, holding just the two zero bytes, so nil means failure and never an empty text.
char* TFlashLitePlugin_ConvertText(const char* text, int32_t length, int32_t target, int32_t source, int32_t* outBytes,
                                   void* (*allocate)(uint32_t size))
{
    TTextSlice span{text, length};
    const int32_t room = length ? CharSet_ConvertSS(nullptr, &span, target, source) : 0;
    if (room < 0) return nullptr;
    // Two more bytes than the text needs, for a terminator wide enough for UTF-16. Three ASCII
    // letters going to UTF-16LE measure 6, so 8 bytes are allocated and bytes 6 and 7 are zeroed.
    const uint32_t size = uint32_t(room) + 2;
    char* out = static_cast<char*>(allocate ? allocate(size) : tova_std_memory_alloc(int32_t(size)));
    if (!out) return nullptr;
    // The slice is handed over by address, so it is set up afresh; the second pass must start from
    // the whole text whatever the first did to it.
    span = TTextSlice{text, length};
    const int32_t made = length ? CharSet_ConvertSS(out, &span, target, source) : 0;
    if (made < 0) {
        // Freed by the tank even when `allocate` supplied the block, so a caller's allocator has
        // to return blocks the tank can free.
        tova_std_memory_free(out);
        return nullptr;
    }
    out[made] = out[made + 1] = 0;
    if (outBytes) *outBytes = made;
    return out;
}

// A nil instance answers -1, which is distinct from state 0, a record whose state is NONE.
int32_t TFlashLitePlugin_PlayerState(const TFlashLitePlugin* instance, tova_bool* outVisible)
{
    if (outVisible) *outVisible = TFlashLitePlugin_InView(instance);
    return instance ? instance->fPlayerState : kFlashPlayer_None;
}

tova_bool TFlashLitePlugin_IsActive(const TFlashLitePlugin* instance) { return instance && instance->fAlive; }

// Starts or resumes by setting the state and arming the timer; the player itself is called only to
// leave a pause.
tova_bool TFlashLitePlugin_Play(TFlashLitePlugin* instance, int32_t* state)
{
    if (!MayControl(instance, state)) return 0;
    const int32_t before = instance->fPlayerState;
    // Ready, 3, paused and stopped may go on to play. An instance already playing is refused with
    // 0, so a second call does not arm the timer again.
    if (!Accepts(before, {1, 3, 4, 5})) return 0;
    // fResume answers the fPause made in Pause. From the other accepted states no pause is
    // outstanding, so the player is not called.
    if (before == TOVA_FLASHLITE_STATE_PAUSED) Ops(instance).fResume(instance->fPlayer);
    instance->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
    tovaDebugPrintfPeer("Call TFlashLitePlugin_Play: 0x%08x\n", unsigned(uintptr_t(instance)));
    TFlashLitePlugin_SetTimer(instance, 8);
    *state = before;
    return 1;
}

// Works from PLAYING only, so pausing twice answers 0 the second time and the player gets one
// fPause for each later fResume.
tova_bool TFlashLitePlugin_Pause(TFlashLitePlugin* instance, int32_t* state)
{
    if (!MayControl(instance, state)) return 0;
    const int32_t before = instance->fPlayerState;
    if (before != TOVA_FLASHLITE_STATE_PLAYING) return 0;
    Ops(instance).fPause(instance->fPlayer);
    instance->fPlayerState = TOVA_FLASHLITE_STATE_PAUSED;
    tovaDebugPrintfPeer("Call TFlashLitePlugin_Pause\n");
    TFlashLitePlugin_ClearTimer(instance);
    *state = before;
    return 1;
}

// Playing, 3 and paused can be stopped. The player object stays, which is why Play can start again
// from STOPPED; Destroy is the operation that gives it up.
tova_bool TFlashLitePlugin_Stop(TFlashLitePlugin* instance, int32_t* state)
{
    if (!MayControl(instance, state)) return 0;
    const int32_t before = instance->fPlayerState;
    if (!Accepts(before, {2, 3, 4})) return 0;
    Ops(instance).fStop(instance->fPlayer);
    instance->fPlayerState = TOVA_FLASHLITE_STATE_STOPPED;
    tovaDebugPrintfPeer("Call TFlashLitePlugin_Stop: 0x%08x\n", unsigned(uintptr_t(instance)));
    TFlashLitePlugin_ClearTimer(instance);
    *state = before;
    return 1;
}

tova_bool TFlashLitePlugin_Destroy(TFlashLitePlugin* instance, int32_t* state)
{
    if (!MayControl(instance, state)) return 0;
    const int32_t before = instance->fPlayerState;
    // Interrupted (9) is accepted here though Play, Pause and Stop refuse it, so an interrupted
    // animation can still be torn down. The states already on the way out or back (6, 7, 8 and 11)
    // are refused.
    if (!Accepts(before, {0, 1, 2, 3, 4, 5, 9})) return 0;
    tovaDebugPrintfPeer("Call TFlashLitePlugin_DestroyPlayer: 0x%08x\n", unsigned(uintptr_t(instance)));
    // Set before the release, so that code reached while the player is being released sees
    // DESTROYING; Play, Pause, Stop, Interrupt and a nested Destroy all refuse that state.
    instance->fPlayerState = TOVA_FLASHLITE_STATE_DESTROYING;
    TFlashLitePlugin_ReleasePlayer(instance);
    // DESTROYED is the one state Restore accepts, so it is set only after the player has been
    // released.
    instance->fPlayerState = TOVA_FLASHLITE_STATE_DESTROYED;
    TFlashLitePlugin_ClearTimer(instance);
    *state = before;
    return 1;
}

// Undoes Destroy. It needs a record without a player in state DESTROYED, and on success *state is
// therefore 7. A result of 1 means that restoring was begun, not that a player exists: the result
// of the start is dropped, and without leave to allocate only the timer is armed.
tova_bool TFlashLitePlugin_Restore(TFlashLitePlugin* instance, int32_t* state)
{
    if (!MayControl(instance, state, false)) return 0;
    const int32_t before = instance->fPlayerState;
    if (before != TOVA_FLASHLITE_STATE_DESTROYED) return 0;
    tovaDebugPrintfPeer("Call TFlashLitePlugin_Restore: 0x%08x\n", unsigned(uintptr_t(instance)));
    if (instance->fCanAllocate) {
        // Set before the start, so that the start runs with the state already RESTORING and
        // whatever state it sets is not overwritten afterwards.
        instance->fPlayerState = TOVA_FLASHLITE_STATE_RESTORING;
        (void)TFlashLitePlugin_Start(instance, tova_true);
    } else {
        instance->fPlayerState = TOVA_FLASHLITE_STATE_RESTORING;
        TFlashLitePlugin_SetTimer(instance, 8);
    }
    *state = before;
    return 1;
}

// Only raises the shared flag to -1. It neither calls the player nor changes fPlayerState, so
// *state and the current state are equal on return, and a repeated call is accepted again while
// the state stays in the list.
tova_bool TFlashLitePlugin_Interrupt(TFlashLitePlugin* instance, int32_t* state)
{
    if (!MayControl(instance, state)) return 0;
    const int32_t before = instance->fPlayerState;
    // The flag word is reached through a pointer that may be nil; without it there is nothing to
    // raise and the call is refused.
    if (!Accepts(before, {0, 1, 2, 3, 4, 5}) || !instance->fInterrupt) return 0;
    tovaDebugPrintfPeer("Call TFlashLitePlugin_Interrupt: 0x%08x\n", unsigned(uintptr_t(instance)));
    *instance->fInterrupt = -1;
    *state = before;
    return 1;
}

// Takes back an interruption once the instance has reached INTERRUPTED; right after Interrupt,
// while the old state still stands, it answers 0. There is no out-state, so a refusal gives no
// reason.
tova_bool TFlashLitePlugin_Revert(TFlashLitePlugin* instance)
{
    if (!instance || !instance->fPlayer || !instance->fInterrupt ||
        instance->fPlayerState != TOVA_FLASHLITE_STATE_INTERRUPTED)
        return 0;
    tovaDebugPrintfPeer("Call TFlashLitePlugin_Revert: 0x%08x\n", unsigned(uintptr_t(instance)));
    *instance->fInterrupt = 0;
    TFlashLitePlugin_SetTimer(instance, 8);
    // Returns to the state saved in the record rather than always to PLAYING.
    instance->fPlayerState = instance->fSavedState;
    return 1;
}

tova_bool TFlashLitePlugin_GetPlayerInfo(const TFlashLitePlugin* instance, TFlashLitePlayerInfo* out)
{
    if (!instance) return 0;
    if (out) {
        // A colour may come from an attribute, a param child or SetBgcolor, and each word records
        // only its own sources, so the two must be joined before testing a bit.
        const uint32_t given = instance->fParams.fAttributeBits | instance->fParams.fParamBits;
        *out = TFlashLitePlayerInfo{instance->fVisibleRect.fWidth,
                                    instance->fVisibleRect.fHeight,
                                    (given & TOVA_FLASHLITE_PARAM_BGCOLOR) ? tova_true : tova_false,
                                    instance->fParams.fBackground,
                                    instance->fParams.fLoop,
                                    instance->fParams.fQuality};
    }
    return 1;
}

void TFlashLitePlugin_SetBgAlpha(TFlashLitePlugin* instance, int16_t a, int16_t b)
{
    if (instance && instance->fPlayer) Ops(instance).fSetBackgroundAlpha(instance->fPlayer, a, b);
}

// The value is kept in the parameters even without a player, so it is not lost while none exists;
// a present player is told at once. SetBgcolor and SetQuality work the same way, while SetBgAlpha
// keeps nothing and has no effect without a player.
void TFlashLitePlugin_SetLoop(TFlashLitePlugin* instance, int16_t loop)
{
    if (!instance) return;
    instance->fParams.fLoop = loop;
    if (instance->fPlayer) Ops(instance).fSetLoop(instance->fPlayer, loop);
}

void TFlashLitePlugin_SetBgcolor(TFlashLitePlugin* instance, uint32_t rgb)
{
    if (!instance) return;
    // Bits above the 24 colour bits are dropped. 0x12FF8040 is kept as 0xFF8040, and the player
    // gets 0xFF, 0x80 and 0x40, as each cast keeps the low byte of its shift.
    instance->fParams.fBackground = rgb & 0xFFFFFF;
    // Marks the colour as given, which GetPlayerInfo reports as fBackgroundGiven; without the bit
    // the stored value would look like a default.
    instance->fParams.fAttributeBits |= TOVA_FLASHLITE_PARAM_BGCOLOR;
    if (instance->fPlayer)
        Ops(instance).fSetBackground(instance->fPlayer, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

void TFlashLitePlugin_SetQuality(TFlashLitePlugin* instance, int16_t quality)
{
    if (!instance) return;
    instance->fParams.fQuality = quality;
    if (instance->fPlayer) Ops(instance).fSetQuality(instance->fPlayer, quality);
}

// Asks the player rather than the stored parameter, so it answers -1 without a player even after
// SetQuality. Values outside 0 to 2 also become -1.
int32_t TFlashLitePlugin_GetQuality(TFlashLitePlugin* instance)
{
    if (!instance || !instance->fPlayer) return -1;
    const int16_t quality = Ops(instance).fQuality(instance->fPlayer);
    return quality >= 0 && quality <= 2 ? quality : -1;
}

// Restore reads this flag to decide whether to start the player at once. The timer is armed for
// either value of the flag.
void TFlashLitePlugin_setCanMemAlloc(TFlashLitePlugin* instance, tova_bool flag)
{
    if (!instance) return;
    instance->fCanAllocate = flag;
    TFlashLitePlugin_SetTimer(instance, 500);
}

tova_bool TFlashLitePlugin_IsInline(const TFlashLitePlugin* instance) { return instance ? instance->fInline : 0; }

void TFlashLitePlugin_SetRateValue(TFlashLitePlugin* instance, int32_t value)
{
    // The top bit marks a rate as pending, so that 0 can mean none. Only positive values are
    // taken, which leaves that bit free: 12 is kept as 0x8000000C.
    if (instance && value > 0) instance->fPendingRate = uint32_t(value) | 0x80000000u;
}

// The interval as the player asked for it, before SIUpdateFrameInterval shortens it: after a
// request for 1200 this gives 1200 while the frame interval is 400.
int32_t TFlashLitePlugin_GetRequestedInterval(const TFlashLitePlugin* instance)
{
    return instance ? instance->fRequestedInterval : 0;
}

void TFlashLitePlugin_SetOperatorValue(TFlashLitePlugin* instance, int32_t value)
{
    if (instance) instance->fOperatorValue = value;
}

// The text still belongs to the record's parameters; the caller must not free it or keep it beyond
// them.
const char* TFlashLitePlugin_GetObjectName(const TFlashLitePlugin* instance)
{
    return instance ? instance->fParams.fObjectName : nullptr;
}

int32_t TFlashLitePlugin_GetWindowMode(const TFlashLitePlugin* instance)
{
    if (!instance) return 0;
    const uint32_t given = instance->fParams.fAttributeBits | instance->fParams.fParamBits;
    if (!(given & TOVA_FLASHLITE_PARAM_WMODE)) return 0;
    // Shifts the stored mode up by one so that 0 stays free for "not given": 1 becomes 2, 2
    // becomes 3, and anything else counts as opaque, 1.
    return instance->fParams.fWindowMode == 1 ? 2 : instance->fParams.fWindowMode == 2 ? 3 : 1;
}

tova_bool TFlashLitePlugin_GetFrameBuffer(const TFlashLitePlugin* instance, void** outPixels, int16_t* outWidth,
                                          int16_t* outHeight)
{
    if (!instance) return 0;
    // While an icon is set the picture holds the placeholder and not the movie, so no pixels are
    // handed out. The sizes come from the window and are written even when the result is 0.
    const bool has = instance->fHasPicture && instance->fIcon < 0;
    if (outPixels) *outPixels = has ? reinterpret_cast<void*>(instance->fPicture.fPixels) : nullptr;
    if (outWidth) *outWidth = int16_t(instance->fHasWindow ? instance->fWindow.fWidth : 0);
    if (outHeight) *outHeight = int16_t(instance->fHasWindow ? instance->fWindow.fHeight : 0);
    return has ? 1 : 0;
}

// Reading clears the status, so it is delivered once. While any stream has a nonzero status the
// answer is 1 and the stored status is left for a later call.
int32_t TFlashLitePlugin_NotifyRequestStatus(TFlashLitePlugin* instance)
{
    if (!instance) return 0;
    for (const TFlashLiteStream& s : instance->fStreams)
        if (s.fStatus) return 1;
    const int32_t status = instance->fRequestStatus;
    instance->fRequestStatus = 0;
    return status;
}

// Does two separate things: hands a converted copy to the player, then keeps the text in the
// record as it came, unconverted. A missing player or a failed conversion skips only the first,
// and the result is still 1. Nil or empty text clears the kept text and is counted too.
tova_bool TFlashLitePlugin_SetInputText(TFlashLitePlugin* instance, const char* text, int32_t length,
                                        int32_t charset)
{
    if (!instance) return 0;
    if (text && length > 0 && instance->fPlayer) {
        const bool wide = instance->fClass && (instance->fClass->fOptions & 0x400);
        int32_t bytes = 0;
        if (char* converted =
                TFlashLitePlugin_ConvertText(text, length, wide ? TOVA_CHARSET_UTF_16LE : TOVA_CHARSET_SHIFT_JIS, charset, &bytes)) {
            // The record's length is in units of its encoding: 16-bit units for UTF-16, bytes for
            // Shift_JIS. Two kana give 4 bytes either way, passed as 2 when wide and as 4
            // otherwise.
            const FLTextRecord record{converted, uint16_t(wide ? 2 : 1), uint32_t(wide ? bytes / 2 : bytes)};
            Ops(instance).fInputText(instance->fPlayer, &record);
            tova_std_memory_free(converted);
        }
    }
    if (!text || length < 0) length = 0;
    int32_t kept = 0;
    // Walks whole characters up to 255 bytes, leaving one of the 256 for the zero. With 254 bytes
    // kept, a following pair would reach 256 and is left out entirely. A lead byte that ends the
    // text has no partner and counts as one byte.
    while (kept < length && kept < kFlashInput_Capacity - 1) {
        const int32_t step = IsLeadByte(static_cast<unsigned char>(text[kept])) && kept + 1 < length ? 2 : 1;
        if (kept + step > kFlashInput_Capacity - 1) break;
        kept += step;
    }
    if (kept) std::memcpy(instance->fInputText, text, static_cast<size_t>(kept));
    instance->fInputText[kept] = 0;
    instance->fInputLength = kept;
    // Raised on each call, so that a reader can tell a new entry from the old one even when the
    // text is the same.
    ++instance->fInputCount;
    return 1;
}

void TFlashLitePlugin_CancelInputText(TFlashLitePlugin* instance)
{
    if (instance && instance->fPlayer) Ops(instance).fCancelInput(instance->fPlayer);
}

TContent* TFlashLitePlugin_MovieContent(const TFlashLitePlugin* instance)
{
    TPageDepot* depot = instance ? instance->fDepot : nullptr;
    if (!depot) return nullptr;
    // The movie parameter's own request, else the embed's own data.
    tova_pix stream = instance->fMovieStream;
    // The plug-in registry is reached through the depot's pane, so without a pane the embed's own
    // data cannot be looked up and the answer is nil.
    if (!stream && instance->fInstance && depot->fPane) {
        TNSPlugin* registry = TBrowser_PluginRegistry(TBrowserPane_Browser(depot->fPane));
        stream = TNSPlugin_FindSourceStream(depot, TNSPlugin_ReadInstance(registry, instance->fInstance).fPageEmbedPix);
    }
    return stream ? TPageDepot_InclusionContent(depot, stream) : nullptr;
}

int32_t TFlashLitePlugin_GetContentType(const TFlashLitePlugin* instance)
{
    const TContent* content = TFlashLitePlugin_MovieContent(instance);
    return content ? TContent_ContentType(content) : -1;
}

int32_t TFlashLitePlugin_GetDecodeImageBuffer(TFlashLitePlugin* instance, int32_t a, int32_t b)
{
    return instance && instance->fPlayer ? Ops(instance).fDecodeImageBuffer(instance->fPlayer, a, b) : 0;
}

int16_t TFlashLitePlugin_NotifyImageDecodeStatus(TFlashLitePlugin* instance, int32_t value, int16_t status)
{
    return instance && instance->fPlayer ? Ops(instance).fImageDecodeStatus(instance->fPlayer, value, status) : 0;
}

// Only records the event: nothing is sent to the player here. The count lets a reader notice the
// same key pressed twice, which fLastSoftKey alone would not show.
tova_bool TFlashLitePlugin_SoftKey(TFlashLitePlugin* instance, int32_t event)
{
    if (!instance || instance->fPlayerState == kFlashPlayer_None || (event != kFlashSoftKey_Left && event != kFlashSoftKey_Right)) return 0;
    instance->fLastSoftKey = event;
    ++instance->fSoftKeyCount;
    return 1;
}

char* TFlashLitePlugin_GetMetaParams(TFlashLitePlugin* instance, int32_t id, int32_t index)
{
    return instance && instance->fHasMetadata ? TFLMetadata_Get(&instance->fMetadata, id, index) : nullptr;
}

int32_t TFlashLitePlugin_CountMetaParams(TFlashLitePlugin* instance, int32_t id)
{
    return instance && instance->fHasMetadata ? TFLMetadata_Count(&instance->fMetadata, id) : -1;
}

// Unlike most operations here it does not check `instance`, which must not be nil.
void TFlashLitePlugin_ReadMetadata(TFlashLitePlugin* instance)
{
    // The old tree is given back and the flag cleared before anything can fail, so each early way
    // out leaves the record without metadata rather than with that of an earlier movie.
    if (instance->fHasMetadata) TFLMetadata_Finalize(&instance->fMetadata);
    instance->fHasMetadata = 0;
    // The library allocates the text through these procedures, so it is a tank block and is freed
    // by the tank at the end, whether or not it parsed.
    FLMetadataRequest request{nullptr, 0, [](size_t size) -> void* { return tova_std_memory_alloc(int32_t(size)); },
                              [](void* block) { tova_std_memory_free(block); }};
    if (!instance->fMovieBytes ||
        !FL_Metadata(reinterpret_cast<const uint8_t*>(instance->fMovieBytes), instance->fMovieLength, &request))
        return;
    if (TFLMetadata_Initialize(&instance->fMetadata)) {
        if (TFLMetadata_Read(&instance->fMetadata, request.fText, request.fLength) == TOVA_E_OK)
            instance->fHasMetadata = 1;
        else
            TFLMetadata_Finalize(&instance->fMetadata);
    }
    tova_std_memory_free(request.fText);
}

// Stores the shortened interval for the tick and the original for GetRequestedInterval, both
// before the class is notified, so that its procedure can read the new values.
void TFlashLitePlugin_SIUpdateFrameInterval(TFlashLitePlugin* instance, uint32_t interval)
{
    if (!instance) return;
    // The tick must come at least twice a second: the host's own work (image
    // requests, parked streams, hiding) runs on it.
    instance->fFrameInterval = interval < 8 ? 8 : int32_t(interval / (interval / 500 + 1));
    instance->fRequestedInterval = int32_t(interval);
    (void)TFlashLitePlugin_Notify(instance, TOVA_FLASHLITE_NOTIFYEX_FRAME_INTERVAL);
}

int16_t TFlashLitePlugin_SIGetScreenInfo(const TFlashLitePlugin* instance, int16_t* outWidth, int16_t* outHeight,
                                         int16_t* outDepth)
{
    if (!instance) return 0;
    if (outWidth) *outWidth = int16_t(instance->fHasWindow ? instance->fWindow.fWidth : 0);
    if (outHeight) *outHeight = int16_t(instance->fHasWindow ? instance->fWindow.fHeight : 0);
    if (outDepth) *outDepth = 0;
    return 1;
}

int16_t TFlashLitePlugin_SIUpdateBackgroundRegion(TFlashLitePlugin* instance) { return instance ? 1 : 0; }

int32_t TFlashLitePlugin_SIGetDeviceCapabilities(const TFlashLitePlugin* instance)
{
    if (!instance) return 0;
    // The class's permission bit is tested first and so outweighs fInline: an inline movie with it
    // gets 0x19 as well.
    if (instance->fClass && (instance->fClass->fStreamPermission & 0x10000)) return 0x19;
    return instance->fInline ? 0x11 : 0x19;
}

// The block belongs to the class, not to the instance. `size` matters only to the call that makes
// the block, which is zero-filled then; later calls get the same block whatever they ask for. Each
// successful call needs one SIReleaseSharedMemory.
void* TFlashLitePlugin_SICreateSharedMemory(TFlashLitePlugin* instance, int32_t size)
{
    TFlashLiteClass* cls = instance ? instance->fClass : nullptr;
    if (!cls) return nullptr;
    if (!cls->fSharedBlock) {
        if (size <= 0 || !(cls->fSharedBlock = tova_std_memory_alloc(size))) return nullptr;
        std::memset(cls->fSharedBlock, 0, size_t(size));
    }
    ++cls->fSharedCount;
    return cls->fSharedBlock;
}

void TFlashLitePlugin_SIReleaseSharedMemory(TFlashLitePlugin* instance)
{
    TFlashLiteClass* cls = instance ? instance->fClass : nullptr;
    // A release without a matching create is ignored, so the count cannot go below zero.
    if (!cls || cls->fSharedCount <= 0) return;
    if (--cls->fSharedCount == 0) {
        tova_std_memory_free(cls->fSharedBlock);
        // Cleared so that the next create makes a new block instead of handing out the freed one.
        cls->fSharedBlock = nullptr;
    }
}

void TFlashLitePlugin_SIGetInputText(TFlashLitePlugin* instance, const FLTextRecord* first, const FLTextRecord* second,
                                     int16_t a, int16_t b)
{
    TFlashLiteClass* cls = instance ? instance->fClass : nullptr;
    if (!cls || !cls->fTextInputProc || !first) return;
    // A nil second text reaches the procedure as an empty record in the first one's encoding. It
    // is a local, so it is valid only during the call.
    const FLTextRecord empty{"\0\0", first->fEncoding, 0};
    cls->fTextInputProc(TFlashLitePlugin_UserValue(instance), instance, first, first->fLength, second ? second : &empty,
                        second ? second->fLength : 0, a, b);
}

int16_t TFlashLitePlugin_SIConvertCStringToUTF16String(TFlashLitePlugin* instance, const char* text,
                                                       FLConversionReceiver* receiver)
{
    if (!instance || !text || !receiver || !receiver->fWideText) return 0;
    int32_t bytes = 0;
    char* wide = TFlashLitePlugin_ConvertText(text, int32_t(std::strlen(text)), TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_SHIFT_JIS, &bytes);
    if (!wide) return 0;
    // The receiver is lent the text for this call only; the block is freed right after, so it has
    // to copy what it wants to keep.
    const int32_t taken = receiver->fWideText(receiver, reinterpret_cast<const uint16_t*>(wide));
    tova_std_memory_free(wide);
    return taken ? 1 : 0;
}

int16_t TFlashLitePlugin_SIConvertUTF16StringToCString(TFlashLitePlugin* instance, const uint16_t* text,
                                                       FLConversionReceiver* receiver)
{
    if (!instance || !text || !receiver || !receiver->fText) return 0;
    int32_t bytes = 0;
    // The converter takes a length in bytes, hence the units times two.
    char* narrow = TFlashLitePlugin_ConvertText(reinterpret_cast<const char*>(text), WideLength(text) * 2, TOVA_CHARSET_SHIFT_JIS,
                             TOVA_CHARSET_UTF_16LE, &bytes);
    if (!narrow) return 0;
    const int32_t taken = receiver->fText(receiver, narrow);
    tova_std_memory_free(narrow);
    return taken ? 1 : 0;
}

void TFlashLitePlugin_SINotifyError(TFlashLitePlugin* instance, int16_t code)
{
    if (!instance) return;
    bool playsOn = false;
    for (int16_t passing : {5, 6, 7, 9, 11, 14, 15})
        playsOn = playsOn || code == passing;
    int32_t state = 0;
    // Interrupt refuses a nil out-state, so a local is passed and ignored. It may also refuse for
    // want of a player or a flag; the class is told of the error regardless.
    if (!playsOn) (void)TFlashLitePlugin_Interrupt(instance, &state);
    if (instance->fClass && instance->fClass->fErrorProc)
        instance->fClass->fErrorProc(TFlashLitePlugin_UserValue(instance), instance, code);
}

void TFlashLitePlugin_NotifySoundBufferDone(TFlashLitePlugin* instance)
{
    if (instance && instance->fPlayer) Ops(instance).fSoundBufferDone(instance->fPlayer, 0);
}

// Uses the same player entry as a finished buffer; the last argument tells them apart, 0 for
// played and 1 for failed.
void TFlashLitePlugin_NotifySoundBufferError(TFlashLitePlugin* instance)
{
    if (instance && instance->fPlayer) Ops(instance).fSoundBufferDone(instance->fPlayer, 1);
}

void TFlashLitePlugin_NotifyDeviceSoundStatus(TFlashLitePlugin* instance, int32_t status)
{
    if (instance && instance->fPlayer) Ops(instance).fDeviceSoundStatus(instance->fPlayer, status);
}
