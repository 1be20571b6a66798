// The browser's face of the FlashTiny plug-in.
#include "package/brek2/package/flash/tova_browser_brek2_flash.h"

#include <cstring>

#include "package/brek2/package/flash/tova_flashlite_fi.h"
#include "package/brek2/package/flash/tova_npp_ft_neighbours.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_stream.h"

namespace tova2 {

namespace {

// sizeof counts the terminating NUL, so one is taken off to get the length without it.
constexpr int32_t kMIMELength = int32_t(sizeof kFlashTiny_MIMEType - 1);

// Two lookups lead to the class: the MIME type finds an entry, and the entry yields its class. A
// browser without a plug-in registry and an unregistered MIME type both give nil, so callers need
// just one test.
tova_pix FlashClass(TBrowser* browser)
{
    TOVA_ASSERT_MSG(browser != nullptr, "browser != tova_nil");
    TNSPlugin* registry = browser ? browser->fNSPlugin : nullptr;
    if (!registry) return tova_pix_nil;
    const tova_pix entry = TNSPlugin_FindClassByMIMEType(registry, kFlashTiny_MIMEType, kMIMELength);
    return entry ? TNSPlugin_EntryClass(registry, entry) : tova_pix_nil;
}

// The callback is optional, and it runs after the play state and the timer are set, so it sees an
// animation that is already marked as playing.
void Started(TBrowser* browser)
{
    if (browser->fAnimationStartedProc) browser->fAnimationStartedProc(browser->fAnimationStartedUser);
}

// The state answered when the animation cannot be driven now; 1 when it can.
bool Drivable(TFlashTinyPData* d, int32_t* state)
{
    if (!d) {
        *state = kFlashState_None;
        return false;
    }
    // A Life of 1 blocks play, rewind and interrupt alike, even while the player still exists.
    if (FTGet(d, FTField::Life) == 1) {
        *state = kFlashState_StopPending;
        return false;
    }
    // The state is left untouched on success, so the caller has to fill it in itself.
    return true;
}

// Rewind and interrupt act only on a player that runs: the state tells why not.
enum class Gate { Refused, NoPlayer, Player };
Gate WithPlayer(TFlashTinyPData* d, int32_t* state)
{
    if (!Drivable(d, state)) return Gate::Refused;
    // Load is tested before the player pointer, so a held animation reports Held even when it has
    // no player.
    if (FTGet(d, FTField::Load) == 2) {
        *state = kFlashState_Held;
        return Gate::Refused;
    }
    // This gets its own result because rewind treats a missing player as failure while interrupt
    // treats it as success.
    if (!d->fFlashPlayer) {
        *state = kFlashState_NoPlayer;
        return Gate::NoPlayer;
    }
    return Gate::Player;
}

// 0 requested, else a failure.
NPError Request(TFlashTinyPData* d, TURLString url, const char* target, const char* post, int32_t postLength)
{
    // Rejected before the handle is locked, so this early return has nothing to unlock.
    if (postLength > kFlashTiny_MaxPost) return NPERR_GENERIC_ERROR;
    // The text pointer is borrowed from the locked handle, so the unlock has to wait until the
    // request call has returned.
    const char* text = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url))->fText;
    // A post needs both a buffer and a positive length. A non-null buffer with length 0 therefore
    // goes out as a plain get.
    const NPError result = post && postLength > 0
                               ? NPN_PostURL(d->fNPP, text, target, uint32_t(postLength), post, 0)
                               : TNPNFunc_GetURL(d->fNPP, text, target);
    tova_std_handle_unlock(url);
    return result;
}

bool Insecure(TURLString target, TURLString base)
{
    // A null URL counts as not HTTPS. An HTTPS target with no base therefore gives a true, b
    // false, and is reported as insecure.
    const bool a = target && TURLString_IsHTTPS(target);
    const bool b = base && TURLString_IsHTTPS(base);
    if (a != b) return true;
    // With neither side on HTTPS the result is false and the hosts are not compared. With both on
    // HTTPS, the comparison over the authority and port masks decides.
    return a && b && !TURLString_CompareUS(target, base, TOVA_URLMASK_AUTHORITY | TOVA_URLMASK_PORT);
}

}  // namespace

// The children of the class node include the list of MIME entries as well as instances, so that
// list node is skipped. The first other child wins, which means the functions below drive a single
// instance even if several exist.
tova_pix TBrowser_BREK2_FlashInstance(TBrowser* browser)
{
    const tova_pix cls = FlashClass(browser);
    if (!cls) return tova_pix_nil;
    TNSPlugin* registry = browser->fNSPlugin;
    const tova_pix list = TNSPlugin_ReadClass(registry, cls).fMIMEEntries;
    for (tova_pix c = TTree_FirstChild(&registry->fTree, cls); c; c = TTree_Next(&registry->fTree, c))
        if (c != list) return c;
    return tova_pix_nil;
}

// The parameters hang on the class rather than on an instance, so they can be read while no
// instance exists.
const TFlashTinyParam* TBrowser_BREK2_FlashParam(TBrowser* browser)
{
    const tova_pix cls = FlashClass(browser);
    TOVA_ASSERT_MSG(cls != tova_pix_nil, "class_entry != tova_nil");
    return cls ? reinterpret_cast<const TFlashTinyParam*>(TNSPlugin_ReadClass(browser->fNSPlugin, cls).fClassData)
               : nullptr;
}

// Null covers several cases: no class, no instance, an instance without an NPP, or an NPP whose
// pdata is still null. Callers test only the pointer.
TFlashTinyPData* TBrowser_BREK2_FlashData(TBrowser* browser)
{
    const tova_pix instance = TBrowser_BREK2_FlashInstance(browser);
    if (!instance) return nullptr;
    const TNSPluginInstance record = TNSPlugin_ReadInstance(browser->fNSPlugin, instance);
    return record.fNPP ? static_cast<TFlashTinyPData*>(record.fNPP->fNPP.pdata) : nullptr;
}

tova_bool TBrowser_BREK2_PlayFlash(TBrowser* browser, TBrowserPane* pane, int32_t* out_state)
{
    int32_t state = 0;
    // The caller may pass null for the state. Writes then land in the local, so the code below
    // needs no further null tests.
    int32_t* at = out_state ? out_state : &state;
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    if (!Drivable(d, at)) return tova_false;
    // A held animation takes the resume path with start kind 3. The state reports Held, while the
    // return value comes from the resume.
    if (FTGet(d, FTField::Load) == 2) {
        *at = kFlashState_Held;
        return TBrowser_BREK2_ResumeHeldFlash(browser, pane, 3);
    }
    if (!d->fFlashPlayer) {
        *at = kFlashState_NoPlayer;
        return tova_false;
    }
    const int32_t play = FTGet(d, FTField::Play);
    switch (play) {
    case kFTPlay_Ready:
    case kFTPlay_Playing: *at = play; return tova_false;
    // The state handed back is the one found on entry: a successful start reports Rewound although
    // Play is now Playing.
    case kFTPlay_Rewound:
        *at = play;
        FTSet(d, FTField::Play, kFTPlay_Playing);
        FlashTiny_SetTimer(d, kFlashTiny_StepMs);
        Started(browser);
        return tova_true;
    default:
        tovaDebugPrintfPeer("TBrowser_BREK2_PlayFlash(): state=%d", play);
        *at = kFlashState_Unexpected;
        return tova_false;
    }
}

tova_bool TBrowser_BREK2_RewindFlash(TBrowser* browser, TBrowserPane*, int32_t* out_state)
{
    int32_t state = 0;
    int32_t* at = out_state ? out_state : &state;
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    if (const Gate gate = WithPlayer(d, at); gate != Gate::Player) return tova_false;
    const int32_t play = FTGet(d, FTField::Play);
    switch (play) {
    case kFTPlay_Ready:
    case kFTPlay_Rewound: *at = play; return tova_false;
    case kFTPlay_Playing:
        // The player is stopped and resumed to go back to the start, and the outcome of the resume
        // is ignored.
        FlashTiny_Stop(d);
        (void)FlashTiny_Resume(d);
        *at = kFTPlay_Playing;
        // Play and the timer are settled after the resume, so the animation ends up Rewound with
        // its timer cleared, whatever the resume did to either.
        FTSet(d, FTField::Play, kFTPlay_Rewound);
        FlashTiny_ClearTimer(d);
        return tova_true;
    default:
        tovaDebugPrintfPeer("TBrowser_BREK2_PlayFlash(): state=%d", play);
        *at = kFlashState_Unexpected;
        return tova_false;
    }
}

// Counts down one hold and resumes once the count reaches zero. With fThird at 3, the first call
// stores 2 and the second stores 1, both returning true without resuming; the third stores 0 and
// goes on. A missing parameter block is treated as the last hold.
tova_bool TBrowser_BREK2_ResumeHeldFlash(TBrowser* browser, TBrowserPane*, int32_t start_kind)
{
    TFlashTinyParam* param = const_cast<TFlashTinyParam*>(TBrowser_BREK2_FlashParam(browser));
    const int32_t held = param ? param->fThird : 1;
    const int32_t count = held >= 2 ? held - 1 : 0;
    struct Store {
        TFlashTinyParam* fParam;
        int32_t fCount;
        // The destructor writes the new count on every return path, including the early ones.
        // Until then fThird keeps its old value, even during FlashTiny_Resume.
        ~Store()
        {
            if (fParam) fParam->fThird = fCount;
        }
    } store{param, count};
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    if (!d) return tova_true;
    if (FTGet(d, FTField::Load) == 1 || count != 0) return tova_true;
    // Kind 0 only lowers the count: Load keeps its value and the player is not resumed.
    if (start_kind == 0) return tova_false;
    const int32_t resumed = FlashTiny_Resume(d);
    // Load becomes 1 even if the resume failed, so while it stays 1 later calls stop at the check
    // above and do not resume again.
    FTSet(d, FTField::Load, 1);
    if (!resumed) return tova_false;
    // Kind 2 resumes but leaves the animation rewound without a timer, so a later play call can
    // start it.
    if (start_kind == 2) {
        FTSet(d, FTField::Play, kFTPlay_Rewound);
        FTSet(d, FTField::Area, 0);
        FlashTiny_ClearTimer(d);
        return tova_true;
    }
    // Kinds 1 and 3 both start playback, but only 3 insists on a player. An unlisted kind such as
    // 4 still resumes the player, then returns false.
    if (start_kind == 3 && !d->fFlashPlayer) return tova_false;
    if (start_kind != 1 && start_kind != 3) return tova_false;
    FTSet(d, FTField::Play, kFTPlay_Playing);
    FTSet(d, FTField::Area, 0);
    FTSet(d, FTField::Display, 3);
    FlashTiny_SetTimer(d, kFlashTiny_StepMs);
    Started(browser);
    return tova_true;
}

// The answers are ranked: a set interrupt word hides a pending stop, which hides the play state.
// No instance gives None, while an instance without data gives 0.
int32_t TBrowser_BREK2_FlashState(TBrowser* browser, TBrowserPane*, tova_bool* out_visible, tova_bool* out_busy)
{
    if (!TBrowser_BREK2_FlashInstance(browser)) return kFlashState_None;
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    if (!d) return 0;
    // The visibility is written only when Area is 1, so the caller must initialise it beforehand.
    // The busy flag is likewise left alone on the early returns.
    if (out_visible && FTGet(d, FTField::Area) == 1) {
        const TRect view = FlashTiny_View(d);
        *out_visible = TRect_IntersectRect(&d->fArea, &view, nullptr);
    }
    if (out_busy) *out_busy = d->fBusy != 0 ? tova_true : tova_false;
    volatile int16_t* word = d->fFlashPlayer ? FI_GetInterruptVariable(d->fFlashPlayer) : nullptr;
    if (word && *word) return kFlashState_Held;
    if (FTGet(d, FTField::Life) == 1) return kFlashState_StopPending;
    return FTGet(d, FTField::Play);
}

tova_bool TBrowser_BREK2_InterruptFlash(TBrowser* browser, TBrowserPane*, int32_t* out_state)
{
    int32_t state = 0;
    int32_t* at = out_state ? out_state : &state;
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    // With no player there is nothing to interrupt, which counts as success; a refused gate
    // returns false.
    if (const Gate gate = WithPlayer(d, at); gate != Gate::Player) return gate == Gate::NoPlayer;
    *at = FTGet(d, FTField::Play);
    // A nonzero word is the signal; the state query reports Held for as long as it reads one from
    // the player. The timer is set even when there is no word to write.
    volatile int16_t* word = FT_GetInterruptVariable(d);
    if (word) *word = -1;
    FlashTiny_SetTimer(d, kFlashTiny_StepMs);
    return word ? tova_true : tova_false;
}

// This only records a severity bit; nothing is stopped here, whatever the log text says. Bits are
// added and never cleared, so a low error after a high one leaves both set.
void BI_NotifyError(TBrowser* browser, TBrowserPane*, int16_t code)
{
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    if (!d) return;
    switch (code) {
    case 0: tovaDebugPrintfPeer("No Error."); return;
    case 4:
    case 6:
        tovaDebugPrintfPeer("BI_NotifyError : %d. medium severity, cease player.", code);
        d->fErrorFlags |= kFTError_Medium;
        return;
    case 5:
    case 10:
    case 11:
    case 12:
        tovaDebugPrintfPeer("BI_NotifyError : %d. low severity, continue.", code);
        d->fErrorFlags |= kFTError_Low;
        return;
    case 1:
    case 2:
    case 3:
    case 7:
    case 8:
    case 13:
        tovaDebugPrintfPeer("BI_NotifyError : %d. high severity, cease player.", code);
        d->fErrorFlags |= kFTError_High;
        return;
    // Codes outside the lists, such as 9 or a negative value, count as high severity.
    default:
        tovaDebugPrintfPeer("BI_NotifyError : %d. Unknown Error Code... deal with HIGH severity error.", code);
        d->fErrorFlags |= kFTError_High;
        return;
    }
}

tova_bool TBrowser_BREK2_FlashGetURL(const TFlashGetURLRequest* request)
{
    TFlashTinyPData* d = request ? TBrowser_BREK2_FlashData(request->fBrowser) : nullptr;
    if (!d) return tova_false;
    if (d->fEmbedded == 1) {
        FlashTiny_Notify(d, kFlashTinyNotify_URLRefused);
        return tova_false;
    }
    const TURLString url = FlashTiny_ResolveURL(d, request->fURL, request->fURLLength, nullptr);
    if (!url) return tova_false;
    // The "_self" target loads the result into the plug-in's own window, whereas the stream
    // function passes a null target to have the data delivered to the plug-in.
    const NPError result = Request(d, url, "_self", request->fPost, request->fPostLength);
    TFixedString_Delete(url);
    return result == NPERR_NO_ERROR ? tova_true : tova_false;
}

tova_bool TBrowser_BREK2_OpenFlashStream(TBrowser* browser, TBrowserPane* pane, uint8_t* buffer, int32_t size,
                                         int32_t id, const TFlashStreamRequest* request)
{
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    if (!d || !request) return tova_false;
    // One stream is tracked at a time, so an earlier one is closed first. The player is told the
    // old id before the fields are wiped.
    if (d->fStreamId != 0 && d->fStreamState != kFTStream_None) {
        const int32_t old = d->fStreamId;
        int32_t told = 0;
        if (d->fFlashPlayer) told = FI_StreamNotify(d->fFlashPlayer, old, kFI_StreamFailed);
        FlashTiny_Notify(d, kFlashTinyNotify_StreamClosed);
        if (d->fMainStream) TNPNFunc_CloseNPStream(d->fNPP, d->fMainStream, TOVA_NPRES_USER_BREAK);
        d->fMainStream = nullptr;
        d->fStreamId = d->fStreamState = d->fStreamBufferSize = d->fStreamOffset = 0;
        d->fStreamEnded = d->fStreamPending = 0;
        d->fStreamBuffer = nullptr;
        // The new stream goes ahead only if the player accepted the notice; without a player told
        // stays 0 and the open fails. The old stream is already cleared by then, so the next call
        // skips this block.
        if (!told) return tova_false;
    }
    if (d->fEmbedded == 1) {
        FlashTiny_Notify(d, kFlashTinyNotify_StreamRefused);
        return tova_false;
    }
    TURLString base{};
    const TURLString url = FlashTiny_ResolveURL(d, request->fURL, request->fURLLength, &base);
    if (!url) {
        // The base can be filled in even when resolving fails, so it is released on this path too.
        if (base) TFixedString_Delete(base);
        return tova_false;
    }
    const bool insecure = Insecure(url, base);
    if (base) TFixedString_Delete(base);
    if (insecure) {
        TFixedString_Delete(url);
        // The refused id is recorded as Closing before the notification, so the data already
        // describes the stream when the notice goes out.
        d->fStreamId = id;
        d->fStreamState = kFTStream_Closing;
        FlashTiny_Notify(d, kFlashTinyNotify_StreamInsecure);
        return tova_false;
    }
    if (pane) pane->fPaneFlag &= ~0x80000u;
    const NPError result = Request(d, url, nullptr, request->fPost, request->fPostLength);
    TFixedString_Delete(url);
    if (result != NPERR_NO_ERROR) return tova_false;
    // The stream is recorded only once the request was accepted. The buffer is kept by pointer,
    // not copied, so it must outlive the stream's use of it.
    d->fStreamId = id;
    d->fStreamBuffer = buffer;
    d->fStreamBufferSize = size;
    d->fStreamState = kFTStream_Requested;
    d->fStreamOffset = d->fStreamPending = 0;
    return tova_true;
}

void TBrowser_BREK2_CloseFlashStream(TBrowser* browser, TBrowserPane*, int32_t id)
{
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    // Closing only marks the state; the NPP stream itself is not closed here. Without a main
    // stream the call does nothing.
    if (!d || !d->fMainStream) return;
    // With no id recorded yet, the caller's id is adopted. Otherwise a different id is ignored, so
    // a late close cannot hit a newer stream.
    if (d->fStreamId == 0) {
        d->fStreamId = id;
        d->fStreamState = kFTStream_Closing;
    } else if (id == d->fStreamId && d->fStreamState != kFTStream_None) {
        d->fStreamState = kFTStream_Closing;
    }
}

void TBrowser_BREK2_SetFlashFrameInterval(TBrowser* browser, TBrowserPane*, uint32_t milliseconds)
{
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    if (!d) return;
    // The comparisons are unsigned, so 0 becomes kFlashTiny_StepMs and 0xFFFFFFFF becomes
    // kFlashTiny_IntervalMax instead of turning negative in the cast.
    d->fFrameInterval = milliseconds < uint32_t(kFlashTiny_StepMs)          ? kFlashTiny_StepMs
                        : milliseconds > uint32_t(kFlashTiny_IntervalMax) ? kFlashTiny_IntervalMax
                                                                          : int32_t(milliseconds);
}

void TBrowser_BREK2_NotifyFlashFocus(TBrowser* browser, void*, int32_t focused)
{
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    if (!d) return;
    d->fFocused = focused;
    // Marked before the repaint call, so that the repaint finds the request to draw.
    d->fNeedsDraw = 1;
    FlashTiny_Repaint(d);
}

void TBrowser_BREK2_SetFlashInputText(TBrowser* browser, TBrowserPane*, const char* text, int32_t length)
{
    TFlashTinyPData* d = TBrowser_BREK2_FlashData(browser);
    // Empty or null text is dropped, so this call cannot be used to clear the input.
    if (!d || !text || length <= 0) return;
    (void)FT_SetInputText(d, text, length);
}

}  // namespace tova2
