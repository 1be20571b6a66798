// Operator animation package: the operator class, its record of each
// instance, the gated control operations and the gates on the player's
// requests (the movie's options and its place on the page: the options file).
#include "package/brek/package/flash3/brek_flash3.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "generation.h"
#include "outside/flashlite3/flashlite3.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "package/tova/package/libfl3/flash_script.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/browser/tova_browser.h"
#include "package/brek/tova_browser_brek.h"
#include "package/brek/package/tova_nuvoviewer.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"
#include "package/brek/package/flash3/brek_flash3_shared.h"

namespace brek_flash3 {

// The movie shows the page colour behind it: no window mode was given and
// the movie asks for a see-through background.
bool OpaquePage(const TFlashLitePlugin* instance, const TFlashLitePluginBREK* record)
{
    const uint32_t given = instance->fParams.fAttributeBits | instance->fParams.fParamBits;
    return !(given & TOVA_FLASHLITE_PARAM_WMODE) && record->fBgAlpha == 0;
}

// The content that brings the movie: the movie parameter's stream, else the embed's own data.
TContent* MovieContent(const TFlashLitePlugin* self) { return TFlashLitePlugin_MovieContent(self); }

bool Meets(const TRect& a, const TRect& b)
{
    return a.fWidth > 0 && a.fHeight > 0 && b.fWidth > 0 && b.fHeight > 0 && a.fX < b.fX + b.fWidth &&
           b.fX < a.fX + a.fWidth && a.fY < b.fY + b.fHeight && b.fY < a.fY + a.fHeight;
}

// The pane's view, where a movie's visible rectangle must lie to be seen.
bool WindowRect(const TFlashLitePlugin* instance, TRect* out)
{
    const TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    if (!pane) return false;
    *out = TRect{0, 0, pane->fViewRect.fWidth, pane->fViewRect.fHeight};
    return true;
}

TBrowser* BrowserOf(const TFlashLitePlugin* instance)
{
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    return pane ? TBrowserPane_Browser(pane) : nullptr;
}

}  // namespace brek_flash3

using namespace brek_flash3;

namespace {

constexpr uint32_t kURLPermission_InlineTimeline = 0x20000;
// The host layer's bit in a page embed's flags word.
constexpr uint32_t kEmbedFlag16 = 0x10000;

// The host block of the operator class: one class per browser.
TFlashLiteClassBREKHost gHost{};

int32_t HostNotify(uintptr_t user, TFlashLitePlugin* instance, int32_t code)
{
    return TFlashLitePlugin_BREK_Notify(user, instance, code);
}

bool Refused(TFlashLitePlugin* instance, int32_t* state)
{
    if (!instance || !TFlashLitePlugin_BREK_Record(instance) ||
        TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_READY) {
        if (state) *state = instance ? TFlashLitePlugin_PlayerState(instance) : -1;
        return true;
    }
    return false;
}

// The window's three low mode bits forbid plug-ins in it.
bool PluginsForbidden(const TFlashLitePlugin* self)
{
    const TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(self);
    return pane && pane->fWindow && (pane->fWindow->fModeBits & 7u) != 0;
}

// The movie comes from the page's own place: the same scheme and host as
// the page, and a directory the host lets it come from.
bool FromPagesPlace(const TFlashLitePlugin* self)
{
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(self);
    const TContent* movie = MovieContent(self);
    if (!pane || !movie) return false;
    const TURLString page{TBrowserPane_DocURL(pane)};
    const TURLString from = TContent_URL(movie);
    if (!page || !from || !TURLString_CompareUS(page, from, TOVA_URLCMP_SCHEME | TOVA_URLCMP_HOST)) return false;
    TURLStringText base(page), url(from);
    return TBrowser_BREK_SameDirectory(base.Text(), base.Length(), url.Text(), url.Length()) != 0;
}

}  // namespace

tova_bool TFlashLitePlugin_BREK_SameSite(TFlashLitePlugin* instance)
{
    TBrowser* browser = BrowserOf(instance);
    if (!browser) return tova_false;
    if (TBrowser_BREK_FeaturesOff(browser)) return tova_true;
    return FromPagesPlace(instance) ? tova_true : tova_false;
}

void TFlashLiteClass_BREKInitialize(TFlashLiteClass* cls)
{
    TFlashLiteClass_Initialize(cls);
    cls->fURLPermission &= ~kURLPermission_InlineTimeline;
    cls->fRequestOptions = 3;
}

void TFlashLiteClass_BREKFinalize(TFlashLiteClass* cls) { TFlashLiteClass_Finalize(cls); }

TFlashLiteClassBREKHost* TFlashLiteClass_BREKHost(TFlashLiteClass*) { return &gHost; }

tova_bool TNSPlugin_RegisterBREKFlashLiteClass(TNSPluginRegistry* registry, TFlashLiteClass* cls)
{
    if (!registry || !cls) return tova_false;
    // The host's procedures reach the instances through the class's own.
    cls->fNotifyProc = HostNotify;
    if (gHost.fHeapAllocateProc) cls->fHeapAllocateProc = gHost.fHeapAllocateProc;
    if (gHost.fHeapFreeProc) cls->fHeapFreeProc = gHost.fHeapFreeProc;
    if (gHost.fHeapSizeProc) cls->fHeapSizeProc = gHost.fHeapSizeProc;
    if (gHost.fNetworkAskProc) cls->fNetworkAskProc = gHost.fNetworkAskProc;
    if (gHost.fErrorProc) cls->fErrorProc = gHost.fErrorProc;
    cls->fAfterFrameProc = nullptr;
    cls->fStartedProc = nullptr;
    cls->fBeforeFirstFrameProc = nullptr;
    cls->fFocusItems[0] = 45;
    cls->fFocusItems[1] = 46;
    cls->fFocusItems[2] = 47;
    cls->fLoadOption = 1;
    cls->fOptions &= ~1u;
    cls->fTimerProc = TFlashLitePlugin_BREK_Tick;
    cls->fScriptCheckProc = TFlashLitePlugin_BREK_SameSite;
    cls->fNewRuleProc = TFlashLitePlugin_BREK_CountPlayback;
    cls->fMovieArrivedProc = TFlashLitePlugin_BREK_MovieArrived;
    cls->fStreamDataProc = TFlashLitePlugin_BREK_StreamData;
    return TNSPlugin_RegisterFlashLiteNPClass(registry, cls, TFlashLitePlugin_BREK_NPPFuncs());
}

void TNSPlugin_UnregisterBREKFlashLiteClass(TNSPluginRegistry* registry, TFlashLiteClass* cls)
{
    if (!registry || !cls) return;
    TNSPlugin_UnregisterFlashLiteClass(registry, cls);
    gHost = TFlashLiteClassBREKHost{};
}

NPError brekNPP_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                    NPSavedData* saved)
{
    TOVA_ASSERT(instance);
    const auto* host = instance ? static_cast<const TNSPlugin_Instance*>(instance->ndata) : nullptr;
    TBrowser* browser = host && host->fPane ? TBrowserPane_Browser(host->fPane) : nullptr;
    gHost.fPagePointer = browser && TBrowser_BREK_FeaturesOff(browser) ? 0 : 1;
    // The playback count and the operator's notify run inside the generic New, as the class's procedures.
    const NPError made = flNPP_New(type, instance, mode, argc, argn, argv, saved);
    TFlashLitePlugin* self = instance ? static_cast<TFlashLitePlugin*>(instance->pdata) : nullptr;
    if (made != NPERR_NO_ERROR || !self) return made;
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(self);
    if (PluginsForbidden(self)) {
        // A window that shows no plug-ins keeps the movie only when the host takes it as it is.
        if (TContent* movie = MovieContent(self); movie && !TBrowser_BREK_IsValueAccepted(movie)) {
            TContent_Abort(movie);
            if (!TContent_IsComplete(movie))
                if (TContent* page = browser ? TBrowser_PaneContent(browser, pane) : nullptr) TContent_Abort(page);
        }
        return NPERR_NO_ERROR;
    }
    // A page of a multi-part content brings its movies with it: they may go online without asking.
    if (TContent* page = browser && pane ? TBrowser_PaneContent(browser, pane) : nullptr; page && TContent_MultiContent(page))
        TFlashLitePlugin_SetNetworkMode(self, 1);
    return NPERR_NO_ERROR;
}

NPError brekNPP_Destroy(NPP instance, NPSavedData** save) { return flNPP_Destroy(instance, save); }

NPError brekNPP_SetWindow(NPP instance, NPWindow* window)
{
    auto* self = instance ? static_cast<TFlashLitePlugin*>(instance->pdata) : nullptr;
    const bool hadSize = self && self->fHasWindow;
    const int32_t width = hadSize ? self->fWindow.fWidth : 0;
    const int32_t height = hadSize ? self->fWindow.fHeight : 0;
    const tova_bool hadBuffer = self ? self->fFrameBufferMade : 0;
    const NPError set = flNPP_SetWindow(instance, window);
    if (set != NPERR_NO_ERROR || !self) return set;
    TFlashLitePlugin_BREK_PageColour(self);
    // A waiting movie whose box changed size makes its frame buffer again at the next tick.
    if (TFlashLitePlugin_PlayerState(self) == TOVA_FLASHLITE_STATE_READY && hadSize && window->window &&
        (int32_t(window->width) != width || int32_t(window->height) != height)) {
        self->fFrameBufferMade = 1;
        TFlashLitePlugin_SetTimer(self, 8);
        return NPERR_NO_ERROR;
    }
    if (!hadBuffer) self->fFrameBufferMade = 0;
    return NPERR_NO_ERROR;
}

namespace {

// Contents the network refused before loading them.
constexpr int32_t kContentRefused = -593;
constexpr int32_t kContentRefusedAlso = -594;
// A content of this type is the browser's own and never a movie's request.
constexpr int32_t kMIME_BrowserOwn = 10034;
constexpr int32_t kStreamCancelled = 4;
constexpr int32_t kNoticeMovieRefused = 11;

TFlashLitePlugin* RecordOfNPP(NPP npp) { return npp ? static_cast<TFlashLitePlugin*>(npp->pdata) : nullptr; }

bool InView(TFlashLitePlugin* instance);

// The movie may not play: its content goes (and the page's, when the page
// is the movie still loading) and the placeholder shows.
void RefuseMovie(TFlashLitePlugin* self, TContent* content)
{
    TContent_Abort(content);
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(self);
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (browser && !TContent_IsComplete(content))
        if (TContent* page = TBrowser_PaneContent(browser, pane)) TContent_Abort(page);
    TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
}

}  // namespace

namespace {

NPError OperatorNewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype)
{
    TFlashLitePlugin* self = RecordOfNPP(instance);
    TContent* content = self && stream ? TNPNFunc_StreamContent(instance, stream) : nullptr;
    TOVA_ASSERT_MSG(!self || !stream || content, "content");
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(self);
    if (!record || !content) return flNPP_NewStream(instance, type, stream, seekable, stype);
    const bool movieStream = TFlashLitePlugin_IsMovieNPStream(self, stream);
    const int32_t kind = TContent_ContentType(content);
    if (kind == TOVA_MIMEID_FLASH) {
        const int32_t error = TContent_ErrorCode(content);
        // The content's completeness is asked when it has arrived (New); here its type and the class's value.
        const bool accepted = error != kContentRefused && error != kContentRefusedAlso &&
                              TBrowser_BREK_HasFlashRule(content, gHost.fValues[4]);
        if (!accepted) {
            if (TFlashLiteStream* player = TFlashLitePlugin_StreamOfNotifyData(self, stream->notifyData)) {
                player->fStatus = kStreamCancelled;
                return flNPP_NewStream(instance, type, stream, seekable, stype);
            }
            if (movieStream) {
                RefuseMovie(self, content);
                return NPERR_GENERIC_ERROR;
            }
        }
    }
    if (!movieStream) {
        if (kind != kMIME_BrowserOwn && TContent_ErrorCode(content) == kBrekFlash_SizeOver) record->fSizeError = 1;
    } else {
        if (self->fParams.fMovie && kind == kMIME_BrowserOwn) {
            TContent_Abort(content);
            if (TBrowser* browser = BrowserOf(self))
                (void)TBrowser_PostErrorNotice(browser, 2, TFlashLitePlugin_BREK_Pane(self), kNoticeMovieRefused, 0,
                                               0);
        }
        TFlashLitePlugin_BREK_SizeLimitFromSpec(self, BrowserOf(self));
    }
    return flNPP_NewStream(instance, type, stream, seekable, stype);
}

}  // namespace

NPError brekNPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype)
{
    if (Kernel_Generation().fFlashStreamGate)
        return TFlashLitePlugin_BREK2_NewStream(instance, type, stream, seekable, stype);
    return OperatorNewStream(instance, type, stream, seekable, stype);
}

NPError TFlashLitePlugin_BREK2_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                         uint16_t* stype)
{
    TFlashLitePlugin* self = RecordOfNPP(instance);
    TContent* content = self && stream ? TNPNFunc_StreamContent(instance, stream) : nullptr;
    TOVA_ASSERT_MSG(!self || !stream || content, "content");
    TBREK2FlashState* gate = TFlashLitePlugin_BREK2_State(self);
    if (!gate || !content) return OperatorNewStream(instance, type, stream, seekable, stype);
    (void)TBrowser_BREK_CheckAnimationData(content);
    TFlashLiteStream* requested = TFlashLitePlugin_StreamOfNotifyData(self, stream->notifyData);
    if (TContent_ErrorCode(content) == kBrek_E_AnimationVersion) {
        // The player would fail on it: the movie's request ends here, the movie shows it cannot play.
        if (requested)
            TFlashLitePlugin_SICancelURLStream(self, requested->fId);
        else
            TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return NPERR_GENERIC_ERROR;
    }
    if (requested && requested->fId == gate->fEventStreamId) {
        FixedString_Release(&gate->fEventURL);
        gate->fEventURL = FixedString_NewFS(TContent_URL(content));
    }
    return OperatorNewStream(instance, type, stream, seekable, stype);
}

int32_t TFlashLitePlugin_BREK2_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer)
{
    TFlashLitePlugin* self = RecordOfNPP(instance);
    TBREK2FlashState* gate = TFlashLitePlugin_BREK2_State(self);
    TContent* content = gate && stream ? TNPNFunc_StreamContent(instance, stream) : nullptr;
    if (content && !TBrowser_BREK_CheckAnimationData(content) &&
        TContent_ErrorCode(content) == kBrek_E_AnimationVersion) {
        // Its first bytes came after its stream started: it is refused now, as it would have been then.
        const TFlashLiteStream* requested = nullptr;
        for (const TFlashLiteStream& s : self->fStreams)
            if (s.fStatus && s.fStream == tova_pix(stream->fStreamPix) && s.fGeneration == self->fGeneration)
                requested = &s;
        if (!requested)
            TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        else if (requested->fId == gate->fEventStreamId)
            FixedString_Release(&gate->fEventURL);
        return -1;
    }
    return flNPP_Write(instance, stream, offset, len, buffer);
}

namespace {

// The movie's bytes through the browser's virus checker: false when it may
// play. A movie the check could not clear does not play either: a failed
// check is no clean verdict. Without a checker nothing is checked.
bool MovieRefusedByCheck(TFlashLitePlugin* self, TContent* content)
{
    TBrowser* browser = BrowserOf(self);
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(self);
    const auto* factory =
        browser ? static_cast<const TVirusCheckerFactory*>(TBrowser_VirusCheckerFactory(browser)) : nullptr;
    if (!factory || !content || !pane) return false;
    const uint32_t url = TContent_URL(content).fId;
    TVirusChecker* checker = nullptr;
    const int32_t made = TVirusCheckerFactory_NewChecker(factory, TOVA_VIRUSCHECKER_DATA, &checker);
    if (made != TOVA_E_OK) {
        (void)TBrowser_PostVirusCheckError(browser, 2, pane, content, url, made);
        return true;
    }
    TVirusChecker_SetType(checker, TContent_ContentType(content));
    const tova_vhandle body = TContent_Content(content);
    const void* bytes = body ? tova_std_vhandle_lock(body) : nullptr;
    int32_t information = 0;
    const int32_t verdict = TVirusChecker_Check(checker, bytes, bytes ? TContent_CurrentLength(content) : 0,
                                                tova_true, &information);
    if (body) tova_std_vhandle_unlock(body);
    if (verdict < 0) {
        (void)TBrowser_PostVirusCheckError(browser, 2, pane, content, url, verdict);
    } else if (verdict > 0) {
        (void)TBrowser_PostVirusDetected(browser, 2, pane, content, url, verdict);
        TVirusCheckLog* log = nullptr;
        const int32_t logged = TVirusChecker_MakeLog(checker, &log);
        if (logged != TOVA_E_OK)
            (void)TBrowser_PostVirusCheckError(browser, 2, pane, content, url, logged);
        else if (!TBrowser_BREK_ShowVirusLog(browser, pane, content, log, self))
            TVirusCheckLog_Delete(log);
    }
    TVirusChecker_Delete(checker);
    return verdict != 0;
}

}  // namespace

NPError brekNPP_DestroyStream(NPP instance, NPStream* stream, NPError reason)
{
    TFlashLitePlugin* self = RecordOfNPP(instance);
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(self);
    if (record && stream && TFlashLitePlugin_IsMovieNPStream(self, stream) &&
        MovieRefusedByCheck(self, TNPNFunc_StreamContent(instance, stream))) {
        int32_t state = 0;
        (void)TFlashLitePlugin_Destroy(self, &state);
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_NoMovie);
    } else if (record && stream) {
        if (TFlashLitePlugin_IsMovieNPStream(self, stream)) {
            // A movie that waits to start in view asks the host to start it now it is here.
            if (record->fStartWhenVisible && InView(self))
                (void)TFlashLitePlugin_BREK_Notify(TFlashLitePlugin_UserValue(self), self,
                                                   kBrekFlash_NotifyStart);
            else if (record->fStartWhenVisible)
                record->fRestartWhenVisible = 1;
        } else if (reason == TOVA_NPREASON_DONE) {
            // A finished stream whose bytes the player has only partly taken did not end whole.
            TContent* content = TNPNFunc_StreamContent(instance, stream);
            for (const TFlashLiteStream& s : self->fStreams) {
                const auto* buffer = static_cast<const FLStreamBuffer*>(s.fBuffer);
                if (s.fStatus && s.fStream == tova_pix(stream->fStreamPix) && s.fGeneration == self->fGeneration &&
                    content && TContent_ContentType(content) == TOVA_MIMEID_FLASH && buffer && buffer->fFilled > 0 &&
                    buffer->fFilled != buffer->fSize)
                    reason = TOVA_NPREASON_BREAK;
            }
        }
    }
    return flNPP_DestroyStream(instance, stream, reason);
}

void brekNPP_StreamAsFile(NPP, NPStream*, const char*) {}

int32_t brekNPP_WriteReady(NPP instance, NPStream* stream) { return flNPP_WriteReady(instance, stream); }

int32_t brekNPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer)
{
    if (Kernel_Generation().fFlashStreamGate)
        return TFlashLitePlugin_BREK2_Write(instance, stream, offset, len, buffer);
    return flNPP_Write(instance, stream, offset, len, buffer);
}

namespace {

TBrowserPane* TopPane(TBrowserPane* pane);
void StopOthers(TBrowserWindow* window, const TFlashLitePlugin* keep, bool noStartInView);

// Host values 2 to 4: other animations keep playing, keys and pointer events reach the player.
bool KeepOthers() { return gHost.fValues[1] != 0; }
bool KeysToPlayer() { return gHost.fValues[2] != 0; }
bool PointerToPlayer() { return gHost.fValues[3] != 0; }

// A press on a movie that waits starts it, the others of its window stopped
// first unless they may play on; 0 when it did not start.
int16_t PressToStart(NPP instance, TFlashLitePlugin* self, TFlashLitePluginBREK* record, void* event)
{
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(self);
    switch (self->fPlayerState) {
    case TOVA_FLASHLITE_STATE_PLAYING:
        if (PointerToPlayer()) (void)flNPP_HandleEvent(instance, event);
        return 1;
    case TOVA_FLASHLITE_STATE_READY:
        if (TFlashLitePlugin_IsInline(self) || self->fPlayer) return 0;
        if (!KeepOthers()) StopOthers(pane->fWindow, self, false);
        (void)TFlashLitePlugin_Notify(self, kBrekFlash_NotifyStart);
        return TFlashLitePlugin_Start(self, tova_false) ? 1 : 0;
    case 3:
    case TOVA_FLASHLITE_STATE_PAUSED:
    case TOVA_FLASHLITE_STATE_STOPPED: {
        if (!PointerToPlayer()) return 0;
        if (!KeepOthers()) StopOthers(pane->fWindow, self, false);
        int32_t state = 0;
        if (!TFlashLitePlugin_Play(self, &state)) return 0;
        self->fPausedWhenHidden = 0;
        record->fResumeLater = 0;
        return 1;
    }
    default: return 1;
    }
}

// The pointer over the movie shows the ordinary cursor: the movie does not take it now.
void ResetCursor(NPP instance) { TNSPlugin_RequestFocus(instance, 0, 0); }

// A click over the movie that lands on a link of the page is the page's:
// the click goes to the page at the same place of its pane.
void LinkClickToPage(TFlashLitePlugin* self, TBrowserPane* pane, const TAWSEvent& event)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    const int32_t x = event.fX + self->fWindow.fX;
    const int32_t y = event.fY + self->fWindow.fY;
    TPageElementInfo info{};
    const bool link = TBrowser_PanePageElementInfo(browser, pane, x, y, &info) == 1 && (info.fFlags & 0x2u) != 0;
    TPageElementInfo_Tidy(&info);
    if (link)
        TBrowser_PaneNotifyMouseEvent(browser, pane, event.fType, x, y, event.fButton, event.fModifiers, event.fValue1,
                                      event.fValue2, event.fUserData);
}

}  // namespace

int16_t brekNPP_HandleEvent(NPP instance, void* event)
{
    TFlashLitePlugin* self = RecordOfNPP(instance);
    TFlashLitePluginBREK* record = self ? TFlashLitePlugin_BREK_Record(self) : nullptr;
    const auto* e = static_cast<const TAWSEvent*>(event);
    if (!record || !e) return 0;
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(self);
    const bool focused = pane && pane->fWindow && TBrowserWindow_FocusedPane(pane->fWindow) == pane;
    // Whatever the movie may not take now is the page's.
    const bool mayTake = focused && !TBrowser_BREK_IsFocusBlocked(TBrowserPane_Browser(pane), TopPane(pane));
    switch (e->fType) {
    case TOVA_AWSEVENT_KEY_PRESS:
    case TOVA_AWSEVENT_KEY_RELEASE:
        if (TFlashLitePlugin_IsInline(self) && !focused) return 0;
        if (!record->fInputOpen && KeysToPlayer()) (void)flNPP_HandleEvent(instance, event);
        return 1;
    case TOVA_AWSEVENT_MOUSE_DOWN:
    case TOVA_AWSEVENT_MOUSE_UP:
        if (!mayTake)
            ResetCursor(instance);
        else if (!record->fInputOpen && PointerToPlayer())
            (void)flNPP_HandleEvent(instance, event);
        return 1;
    case TOVA_AWSEVENT_MOUSE_MOVE:
        if (!mayTake) {
            ResetCursor(instance);
            return 1;
        }
        if (!self->fCanAllocate || record->fInputOpen) return 1;
        return PressToStart(instance, self, record, event);
    case TOVA_AWSEVENT_MOUSE_TYPE7:
        if (gHost.fPagePointer && pane) LinkClickToPage(self, pane, *e);
        return 1;
    case TOVA_AWSEVENT_PAINT: {
        TRect clip;
        if (TFlashLitePlugin_PaintWindow(self, e, &clip)) TFlashLitePlugin_BREK_PageColour(self);
        (void)TFlashLitePlugin_BREK_Paint(self, e->fUserData, &clip);
        return 1;
    }
    default: return 1;
    }
}

void brekNPP_URLNotify(NPP instance, const char* url, NPError reason, void* notifyData)
{
    flNPP_URLNotify(instance, url, reason, notifyData);
}

NPError brekNPP_GetValue(NPP instance, int32_t variable, void* value)
{
    return instance ? TFlashLitePlugin_GetScriptObject(instance, variable, value) : NPError(NPERR_GENERIC_ERROR);
}

const NPPluginFuncs* TFlashLitePlugin_BREK_NPPFuncs()
{
    static const NPPluginFuncs funcs{60,
                                     0,
                                     brekNPP_New,
                                     brekNPP_Destroy,
                                     brekNPP_SetWindow,
                                     brekNPP_NewStream,
                                     brekNPP_DestroyStream,
                                     brekNPP_StreamAsFile,
                                     brekNPP_WriteReady,
                                     brekNPP_Write,
                                     nullptr,
                                     brekNPP_HandleEvent,
                                     brekNPP_URLNotify,
                                     nullptr,
                                     brekNPP_GetValue,
                                     nullptr};
    return &funcs;
}

TFlashLitePluginBREK* TFlashLitePlugin_BREK_Record(const TFlashLitePlugin* instance)
{
    return instance ? static_cast<TFlashLitePluginBREK*>(instance->fOperatorRecord) : nullptr;
}

int32_t TFlashLitePlugin_BREK_New(TFlashLitePlugin* instance)
{
    if (!instance) return TOVA_E_INVAL;
    void* block = tova_std_memory_alloc(int32_t(sizeof(TFlashLitePluginBREK)));
    if (!block) return TOVA_E_NOMEM;
    auto* record = new (block) TFlashLitePluginBREK{};
    record->fNotifyCode = kBrekFlash_NoNotify;
    record->fBackgroundColour = kBrekFlash_NoColour;
    record->fBgAlpha = 255;
    instance->fOperatorRecord = record;
    return TOVA_E_OK;
}

void TFlashLitePlugin_BREK_Delete(TFlashLitePlugin* instance)
{
    if (!instance || !instance->fOperatorRecord) return;
    TFlashLitePlugin_BREK_SizeInfoByUserFinalize(instance);
    FixedString_Release(&TFlashLitePlugin_BREK_Record(instance)->fGate.fEventURL);
    tova_std_memory_free(instance->fOperatorRecord);
    instance->fOperatorRecord = nullptr;
}

namespace {

// The instance's visible rectangle as the page now stands; false while it
// cannot be computed (no page, no window yet).
bool VisibleRect(TFlashLitePlugin* instance, TRect* out)
{
    const TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    if (!pane) return false;
    const TRect& doc = instance->fDocRect;
    instance->fVisibleRect = TRect{doc.fX - pane->fScrollX, doc.fY - pane->fScrollY, doc.fWidth, doc.fHeight};
    *out = instance->fVisibleRect;
    return true;
}

bool InView(TFlashLitePlugin* instance)
{
    TRect visible, window;
    return VisibleRect(instance, &visible) && WindowRect(instance, &window) && Meets(visible, window);
}

// The player draws its whole display rectangle again, over what the page shows behind it.
void RedrawAll(TFlashLitePlugin* instance)
{
    if (!instance->fPlayer) return;
    const TRect& d = instance->fDisplayRect;
    instance->fPlayer->fInterface->fRedraw(instance->fPlayer, int16_t(d.fX), int16_t(d.fY), int16_t(d.fX + d.fWidth),
                                           int16_t(d.fY + d.fHeight), 1);
}

// A movie whose first frame comes in view plays from it, unless it waits to be restarted there.
void CheckVisible(TFlashLitePlugin* instance, const TFlashLitePluginBREK* record)
{
    if (InView(instance) && !record->fRestartWhenVisible)
        instance->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
}

}  // namespace

int32_t TFlashLitePlugin_BREK_Notify(uintptr_t user, TFlashLitePlugin* instance, int32_t code)
{
    if (!instance) return 0;
    if (code == TOVA_FLASHLITE_NOTIFYEX_NEW) {
        const int32_t made = TFlashLitePlugin_BREK_New(instance);
        if (made != TOVA_E_OK) return made;
    }
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (record) {
        switch (code) {
        case TOVA_FLASHLITE_NOTIFYEX_PLAYER_CREATED:
            record->fSaveDataEventId = 0;
            // A player made again counts its events from the start.
            FixedString_Release(&record->fGate.fEventURL);
            record->fGate = TBREK2FlashState{};
            TFlashLitePlugin_BREK_SizeInfoByUserInitialize(instance);
            record->fResumeLater = 0;
            break;
        case TOVA_FLASHLITE_NOTIFYEX_PLAYER_DESTROY:
            record->fInputOpen = 0;
            TFlashLitePlugin_BREK_SizeInfoByUserFinalize(instance);
            record->fResumeLater = 0;
            break;
        case TOVA_FLASHLITE_NOTIFYEX_BEFORE_FRAME:
            if (instance->fDisplayStage == 0) CheckVisible(instance, record);
            if (record->fColourFlags & kBrekFlashColour_Redraw) RedrawAll(instance);
            break;
        case TOVA_FLASHLITE_NOTIFYEX_AFTER_FRAME:
            // A see-through background or a changed page colour shows through every frame.
            if (!(record->fColourFlags & kBrekFlashColour_Opaque) || (record->fColourFlags & kBrekFlashColour_Redraw))
                RedrawAll(instance);
            break;
        case TOVA_FLASHLITE_NOTIFYEX_FRAME_BUFFER:
            if (OpaquePage(instance, record)) {
                TFlashLitePlugin_SetBgAlpha(instance, 0, 1);
            } else {
                TFlashLitePlugin_SetBgAlpha(instance, 255, 0);
                record->fColourFlags |= kBrekFlashColour_Opaque;
            }
            break;
        default: break;
        }
    }
    int32_t answer = 0;
    if (gHost.fNotifyProc) {
        if (record) record->fNotifyCode = code;
        answer = gHost.fNotifyProc(user, instance, code);
        if ((record = TFlashLitePlugin_BREK_Record(instance))) record->fNotifyCode = kBrekFlash_NoNotify;
    }
    if (code == TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY) {
        // The page counts the instance out, inline or not.
        TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
        TBrowserPane* page = pane && pane->fWindow ? &pane->fWindow->fRootPane : pane;
        TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
        const int32_t counted = browser ? TBrowser_BREK_PaneParam(browser, page, kBrekParam_AnimationCount, -1) : -1;
        if (counted > 0) (void)TBrowser_BREK_SetPaneParam(browser, page, kBrekParam_AnimationCount, counted - 1);
        TFlashLitePlugin_BREK_Delete(instance);
    }
    return answer;
}

tova_bool TFlashLitePlugin_BREK_Pause(TFlashLitePlugin* instance, int32_t* state)
{
    return Refused(instance, state) ? tova_false : TFlashLitePlugin_Pause(instance, state);
}

tova_bool TFlashLitePlugin_BREK_Stop(TFlashLitePlugin* instance, int32_t* state)
{
    return Refused(instance, state) ? tova_false : TFlashLitePlugin_Stop(instance, state);
}

tova_bool TFlashLitePlugin_BREK_Destroy(TFlashLitePlugin* instance, int32_t* state)
{
    return Refused(instance, state) ? tova_false : TFlashLitePlugin_Destroy(instance, state);
}

tova_bool TFlashLitePlugin_BREK_Interrupt(TFlashLitePlugin* instance, int32_t* state)
{
    return Refused(instance, state) ? tova_false : TFlashLitePlugin_Interrupt(instance, state);
}

tova_bool TFlashLitePlugin_BREK_Revert(TFlashLitePlugin* instance)
{
    return Refused(instance, nullptr) ? tova_false : TFlashLitePlugin_Revert(instance);
}

tova_bool TFlashLitePlugin_BREK_Play(TFlashLitePlugin* instance, int32_t* state)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record || record->fInputOpen) {
        if (state) *state = record ? TFlashLitePlugin_PlayerState(instance) : -1;
        return tova_false;
    }
    if (!TFlashLitePlugin_Play(instance, state)) return tova_false;
    instance->fPausedWhenHidden = 0;
    record->fResumeLater = 0;
    return tova_true;
}

tova_bool TFlashLitePlugin_BREK_Restore(TFlashLitePlugin* instance, int32_t* state)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record || TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_READY) {
        if (state) *state = record ? TFlashLitePlugin_PlayerState(instance) : -1;
        return tova_false;
    }
    record->fErrorStop = 0;
    const bool had = instance->fVisibleRect.fWidth > 0 && instance->fVisibleRect.fHeight > 0;
    if (!TFlashLitePlugin_Restore(instance, state)) return tova_false;
    // A movie restored out of view starts over once it is seen.
    TRect visible, window;
    if (had && VisibleRect(instance, &visible) && WindowRect(instance, &window) && !Meets(visible, window))
        record->fRestartWhenVisible = 1;
    record->fSaveDataEventId = 0;
    return tova_true;
}

tova_bool TFlashLitePlugin_BREK_SetInputText(TFlashLitePlugin* instance, const char* text, int32_t length,
                                             int32_t charset)
{
    const tova_bool set = TFlashLitePlugin_SetInputText(instance, text, length, charset);
    if (TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance)) record->fInputOpen = 0;
    return set;
}

void TFlashLitePlugin_BREK_StartInputText(TFlashLitePlugin* instance)
{
    if (TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance)) record->fInputOpen = 1;
}

void TFlashLitePlugin_BREK_CancelInputText(TFlashLitePlugin* instance)
{
    TFlashLitePlugin_CancelInputText(instance);
    if (TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance)) record->fInputOpen = 0;
}

int16_t TFlashLitePlugin_BREK_FSCommand(FLPlayer* object, const FLTextRecord* command, const FLTextRecord* arguments,
                                        const void* request)
{
    TFlashLitePlugin* instance = object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
    if (!instance || !command || !arguments || !request ||
        TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_READY)
        return 0;
    return TFlashLitePlugin_SIDoFSCommand(instance, command, arguments, request);
}

void TFlashLitePlugin_BREK_NotifyError(FLPlayer* object, int32_t code)
{
    TFlashLitePlugin* instance = object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record) return;
    TFlashLitePlugin_SINotifyError(instance, int16_t(code));
    switch (code) {
    case 5:
    case 6:
    case 7:
    case 9:
    case 11:
    case 14:
    case 15: break;
    default: record->fErrorStop = 1;
    }
}

void TFlashLitePlugin_BREK_StartRule(TFlashLitePlugin* instance, TBrowser*)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record || !InView(instance)) return;
    switch (TFlashLitePlugin_PlayerState(instance)) {
    case TOVA_FLASHLITE_STATE_READY:
        if (instance->fPlayer || !instance->fCanAllocate) return;
        (void)TFlashLitePlugin_Notify(instance, kBrekFlash_NotifyStart);
        (void)TFlashLitePlugin_Start(instance, tova_false);
        if (OpaquePage(instance, record)) record->fColourFlags |= kBrekFlashColour_Redraw;
        return;
    case TOVA_FLASHLITE_STATE_PAUSED:
        if (instance->fPausedWhenHidden || record->fResumeLater || !instance->fPlayer) return;
        instance->fPlayer->fInterface->fResume(instance->fPlayer);
        instance->fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
        TFlashLitePlugin_SetTimer(instance, 8);
        return;
    default: return;
    }
}

void TFlashLitePlugin_BREK_Tick(TFlashLitePlugin* instance)
{
    TFlashLitePluginBREK* record = instance ? TFlashLitePlugin_BREK_Record(instance) : nullptr;
    if (!record) return;
    if (record->fErrorStop) {
        // Until a restore the movie shows no more of itself.
        if (instance->fDisplayStage == 1 || instance->fDisplayStage == 2) {
            TFlashLitePlugin_ShowPlaceholder(instance, kFlashIcon_NoMovie);
        } else {
            int32_t state = 0;
            (void)TFlashLitePlugin_Destroy(instance, &state);
        }
        TFlashLitePlugin_ClearTimer(instance);
        return;
    }
    const int32_t state = TFlashLitePlugin_PlayerState(instance);
    TRect visible, window;
    const bool computable = VisibleRect(instance, &visible);
    if (instance->fDirty && state == TOVA_FLASHLITE_STATE_READY && computable) {
        // A waiting movie whose window changed starts over from its first frame once it is seen;
        // one that starts over already is not started again (its new first frame dirties it too).
        instance->fDirty = 0;
        if ((instance->fDisplayStage == 3 || instance->fDisplayStage == 4) && !record->fRestartWhenVisible) {
            TFlashLitePlugin_ReleasePlayer(instance);
            record->fRestartWhenVisible = 1;
            (void)TFlashLitePlugin_Start(instance, tova_false);
        }
        return;
    }
    if (state == TOVA_FLASHLITE_STATE_RESTORING) {
        if (!instance->fCanAllocate) {
            TFlashLitePlugin_ClearTimer(instance);
            return;
        }
        (void)TFlashLitePlugin_Start(instance, tova_false);
        if (TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_DESTROYED)
            TFlashLitePlugin_ClearTimer(instance);
        return;
    }
    if (record->fRestartWhenVisible) {
        if (computable && WindowRect(instance, &window) && Meets(visible, window) && instance->fDisplayStage != 4) {
            (void)TFlashLitePlugin_FirstFrame(instance);
            return;
        }
        TFlashLitePlugin_ReleasePlayer(instance);
        instance->fPlayerState = TOVA_FLASHLITE_STATE_READY;
        TFlashLitePlugin_ClearTimer(instance);
        record->fRestartWhenVisible = 0;
        if (record->fStartWhenVisible) TFlashLitePlugin_BREK_StartRule(instance, BrowserOf(instance));
        return;
    }
    if (record->fStartPending) {
        record->fStartPending = 0;
        TFlashLitePlugin_BREK_StartRule(instance, BrowserOf(instance));
        return;
    }
    if (state == TOVA_FLASHLITE_STATE_PAUSED && record->fResumeLater && !InView(instance))
        instance->fPausedWhenHidden = 1;
    // The movie waits for the text, its timer kept going (a tick lost here
    // would leave it stopped once the text comes).
    if (record->fInputOpen) {
        TFlashLitePlugin_SetTimer(instance, instance->fFrameInterval > 0 ? instance->fFrameInterval : 8);
        return;
    }
    const uint32_t pauses = Kernel_Generation().fFlashHiddenPauseStates;
    TFlashLitePlugin_TimerStep(instance, pauses ? pauses : 1u << TOVA_FLASHLITE_STATE_PLAYING);
    // A failed movie in view shows its placeholder only: nothing is left for a player to do.
    if (TFlashLitePlugin_PlayerState(instance) == TOVA_FLASHLITE_STATE_FAILED && instance->fIcon >= 0 &&
        instance->fPlayer && InView(instance))
        TFlashLitePlugin_ReleasePlayer(instance);
}

BREK2GlueFlashRecord* TFlashLitePlugin_BREK_HostRecord(const TFlashLitePlugin* instance)
{
    const TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    return record ? record->fHostRecord : nullptr;
}

void TFlashLitePlugin_BREK_SetHostRecord(TFlashLitePlugin* instance, BREK2GlueFlashRecord* host)
{
    if (TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance)) record->fHostRecord = host;
}

TBrowserPane* TFlashLitePlugin_BREK_Pane(const TFlashLitePlugin* instance)
{
    return instance && instance->fDepot ? instance->fDepot->fPane : nullptr;
}

void* TFlashLitePlugin_BREK_PageWindow(const TFlashLitePlugin* instance)
{
    const TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    return pane && pane->fWindow ? pane->fWindow->fHostWindowObject : nullptr;
}

void TFlashLitePlugin_BREK_SetFlag16(TPageDepot* depot, tova_pix embed, tova_bool on)
{
    if (!depot || !embed) return;
    TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
    record.fEmbedFlag = on ? record.fEmbedFlag | kEmbedFlag16 : record.fEmbedFlag & ~kEmbedFlag16;
    TPageDepot_WriteEmbed(depot, embed, record);
}

tova_bool TFlashLitePlugin_BREK_Flag16(TPageDepot* depot, tova_pix embed)
{
    return depot && embed && (TPageDepot_ReadEmbed(depot, embed).fEmbedFlag & kEmbedFlag16) ? tova_true : tova_false;
}

namespace {

constexpr uint32_t kPane_UserRequest = 0x80000;
// Origins a movie's navigation leaves on the frame it targets.
constexpr int16_t kOrigin_MovieByUser = 35;
constexpr int16_t kOrigin_MovieByTimeline = 36;

TFlashLitePlugin* InstanceOf(const FLPlayer* object)
{
    return object ? static_cast<TFlashLitePlugin*>(object->fInstance) : nullptr;
}

// Whether the host counts the pane's requests as the user's, and the pane's
// bit that says so while the player's opener runs.
int16_t OpenAsUser(TFlashLitePlugin* instance, TBrowser* browser, TBrowserPane* pane, const FLStreamURL* url,
                   uint16_t id)
{
    if (!TBrowser_BREK_IsUserRequest(browser, pane)) {
        pane->fPage.fFlags &= ~kPane_UserRequest;
        return TFlashLitePlugin_SIOpenURLStream(instance, url, id);
    }
    const bool wasSet = (pane->fPage.fFlags & kPane_UserRequest) != 0;
    pane->fPage.fFlags |= kPane_UserRequest;
    const int16_t opened = TFlashLitePlugin_SIOpenURLStream(instance, url, id);
    if (!wasSet) pane->fPage.fFlags &= ~kPane_UserRequest;
    return opened;
}

}  // namespace

tova_bool TFlashLitePlugin_BREK_GetURL(FLPlayer* object, const FLGetURLRequest* request)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    TBrowser* browser = BrowserOf(instance);
    if (!request || !TFlashLitePlugin_BREK_Record(instance) || !browser) return tova_false;
    // A movie from elsewhere may not lead the page anywhere.
    if (!TBrowser_BREK_FeaturesOff(browser) && !FromPagesPlace(instance)) return tova_false;
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    const int32_t length = request->fURL ? int32_t(request->fURLLength) : 0;
    if ((tova_ss_iprefix_cs(request->fURL, length, "http:") || tova_ss_iprefix_cs(request->fURL, length, "https:")) &&
        request->fTarget && *request->fTarget && pane->fWindow) {
        TBrowserPane* target = TBrowserWindow_FindTargetPane(pane->fWindow, pane, request->fTarget);
        TPageDepot* depot = target && target != pane ? TBrowserPane_PageDepot(target) : nullptr;
        if (depot) {
            const auto* origin = static_cast<const FLOrigin*>(request->fOrigin);
            depot->fRequestOrigin = TRequestOrigin{};
            depot->fRequestOrigin.fKind = origin && origin->fCode ? kOrigin_MovieByUser : kOrigin_MovieByTimeline;
        }
    }
    return TFlashLitePlugin_SIGetURL(instance, request) == 1 ? tova_true : tova_false;
}

tova_bool TFlashLitePlugin_BREK_RunScriptURL(FLPlayer* object, const char* script)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (!script || !TFlashLitePlugin_BREK_Record(instance)) return tova_false;
    // A movie from elsewhere may not run script in the page, as it may not lead it.
    if (!TFlashLitePlugin_BREK_SameSite(instance)) return tova_false;
    return TFlashLitePlugin_RunScriptURL(instance, script) == 1 ? tova_true : tova_false;
}

char* TFlashLitePlugin_BREK_ObjectReference(FLPlayer* object, void* (*allocate)(size_t))
{
    TFlashLitePlugin* instance = InstanceOf(object);
    return instance && allocate ? TFlashLitePlugin_ObjectReference(instance, allocate) : nullptr;
}

tova_bool TFlashLitePlugin_BREK_OpenLocalStream(FLPlayer* object, const FLStreamURL* url, uint16_t id)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    TBrowser* browser = BrowserOf(instance);
    if (!url || !url->fPath || !pane || !browser) return tova_false;
    const int32_t charset = TBrowserPane_Charset(pane, 0);
    TURLString made = tova_handle_nil;
    int32_t madeCharset = 0;
    if (WWWUtil_MakeURL(&made, url->fPath, int32_t(std::strlen(url->fPath)), charset, charset,
                        TURLString{TBrowserPane_DocURL(pane)}, &browser->fURLSchemeInfo, &madeCharset) != TOVA_E_OK ||
        !made) {
        if (made) TFixedString_AddRefCount(made, -1);
        return tova_false;
    }
    // A local page's movie reads its neighbours as the page itself would, never as the user's request.
    pane->fPage.fFlags &= ~kPane_UserRequest;
    int16_t opened = 0;
    {
        const TURLStringText text(made);
        opened = text.Text() ? TFlashLitePlugin_OpenStream(instance, text.Text(), id, url, TFlashLiteStreamForm::kLocalPage)
                             : 0;
    }
    TFixedString_AddRefCount(made, -1);
    return opened == 1 ? tova_true : tova_false;
}

tova_bool TFlashLitePlugin_BREK_OpenURLStream(FLPlayer* object, const FLStreamURL* url, uint16_t id)
{
    TFlashLitePlugin* instance = InstanceOf(object);
    if (Kernel_Generation().fFlashStreamGate)
        return TFlashLitePlugin_BREK2_SIOpenURLStream(instance, url, id) == 1 ? tova_true : tova_false;
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    TBrowser* browser = BrowserOf(instance);
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    if (!url || !record || !browser || !pane) return tova_false;
    if (TBrowser_BREK_IsLocalPage(browser, pane)) return TFlashLitePlugin_BREK_OpenLocalStream(object, url, id);
    const auto* origin = static_cast<const FLOrigin*>(url->fOrigin);
    if (!origin) return tova_false;
    const int32_t kind = url->fStreamFlag ? 2 : origin->fCode == 0 ? 1 : 0;
    // A movie cut off for its size, or one whose page forbids the load, loads nothing more.
    if ((kind && TBrowser_BREK_LoadCheck(browser, pane, kind)) || record->fSizeError) {
        if (url->fPath)
            tovaDebugPrintfPeer("SI_OpenURLStream failed. Path = %s, streamID = %d \n", url->fPath, id);
        else
            tovaDebugPrintfPeer("SI_OpenURLStream failed. streamID = %d\n", id);
        return tova_false;
    }
    const uint32_t eventId = origin->fEventId;
    tovaDebugPrintfPeer("*SI_OpenURLStream(%s)(event id:%d->%d)\n", url->fPath ? url->fPath : "",
                        record->fSaveDataEventId, int32_t(eventId));
    if (origin->fCode != 0 && uint32_t(record->fSaveDataEventId) < eventId && !url->fStreamFlag) {
        TFlashLitePlugin_BREK_SizeInfoByUserFinalize(instance);
        TFlashLitePlugin_BREK_CancelPreviousURLStream(instance);
        record->fSaveDataEventId = int32_t(eventId);
        TFlashLitePlugin_BREK_SizeInfoByUserInitialize(instance);
    }
    return OpenAsUser(instance, browser, pane, url, id) == 1 ? tova_true : tova_false;
}

// ---- The stream gate of one stream per user event ----------------------------------------------

TBREK2FlashState* TFlashLitePlugin_BREK2_State(const TFlashLitePlugin* instance)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    return record ? &record->fGate : nullptr;
}

namespace {

constexpr char kPolicyPath[] = "/crossdomain.xml";

// The port a URL names, its scheme's default when it names none; -1 for a
// scheme other than "http" and "https" or a port that is not all digits.
int32_t PolicyPort(const TURLStringParts& parts)
{
    const TURLRange scheme = parts.fPart[TOVA_URLPART_SCHEME];
    const int32_t fallback = tova_ss_istreq_ss(scheme.fText, scheme.fLength, "http:", 5)    ? 80
                             : tova_ss_istreq_ss(scheme.fText, scheme.fLength, "https:", 6) ? 443
                                                                                            : -1;
    int32_t digits = 0;
    const int32_t port = URLString_PortValue(&parts, fallback, &digits);
    return fallback < 0 || digits != parts.fPart[TOVA_URLPART_PORT].fLength ? -1 : port;
}

}  // namespace

tova_bool TFlashLitePlugin_BREK2_IsPolicyOfURL(TURLString eventURL, const FLStreamURL* url)
{
    if (!eventURL || !url || !url->fSchemeHost || !url->fUser || !url->fPath) return tova_false;
    // The request's URL as the player gives it: the port only when it is not 80.
    char port[8] = {};
    if (url->fPort && url->fPort != 80) std::snprintf(port, sizeof(port), ":%u", unsigned(url->fPort));
    const char* parts[] = {url->fSchemeHost, url->fUser, port, url->fPath};
    size_t total = 0;
    for (const char* p : parts) total += std::strlen(p);
    char* text = static_cast<char*>(tova_std_memory_alloc(int32_t(total + 1)));
    if (!text) return tova_false;
    text[0] = 0;
    for (const char* p : parts) std::strcat(text, p);
    TURLStringParts asked;
    URLString_Parse(text, int32_t(total), &asked);
    const TURLStringText recordedText(eventURL);
    TURLStringParts recorded;
    URLString_Parse(recordedText.Text(), recordedText.Length(), &recorded);
    const TURLRange& a = asked.fPart[TOVA_URLPART_HOST];
    const TURLRange& b = recorded.fPart[TOVA_URLPART_HOST];
    const TURLRange& path = asked.fPart[TOVA_URLPART_PATH];
    const int32_t askedPort = PolicyPort(asked);
    const bool same = askedPort >= 0 && askedPort == PolicyPort(recorded) &&
                      tova_ss_istreq_ss(a.fText, a.fLength, b.fText, b.fLength) &&
                      tova_ss_streq_ss(path.fText, path.fLength, kPolicyPath, int32_t(sizeof(kPolicyPath) - 1));
    tova_std_memory_free(text);
    return same ? tova_true : tova_false;
}

int16_t TFlashLitePlugin_BREK2_SIOpenURLStream(TFlashLitePlugin* instance, const FLStreamURL* url, uint16_t id)
{
    TBREK2FlashState* gate = TFlashLitePlugin_BREK2_State(instance);
    if (!url || !gate || !BrowserOf(instance) || !TFlashLitePlugin_BREK_Pane(instance)) return 0;
    const auto* origin = static_cast<const FLOrigin*>(url->fOrigin);
    // A request of no event, or of an event older than the newest seen, loads nothing.
    if (!origin || origin->fEventId < gate->fLastEventId) return 0;
    const bool policy = url->fStreamFlag != 0;
    if (origin->fCode == 0) {
        // Not the user's: only the policy file of where the current event's data came from, once.
        if (origin->fEventId != gate->fLastEventId || !policy || !gate->fEventURL ||
            !TFlashLitePlugin_BREK2_IsPolicyOfURL(gate->fEventURL, url))
            return 0;
        FixedString_Release(&gate->fEventURL);
        gate->fPolicyStreamId = id;
    } else if (origin->fEventId == gate->fLastEventId) {
        if (policy || gate->fEventStreamId) return 0;
        gate->fEventStreamId = id;
    } else {
        // A new event: what the last one still loads is not wanted any more.
        gate->fLastEventId = origin->fEventId;
        if (gate->fEventStreamId) TFlashLitePlugin_SICancelURLStream(instance, gate->fEventStreamId);
        if (gate->fPolicyStreamId) TFlashLitePlugin_SICancelURLStream(instance, gate->fPolicyStreamId);
        gate->fEventStreamId = policy ? 0 : id;
        gate->fPolicyStreamId = policy ? id : 0;
    }
    return TFlashLitePlugin_SIOpenURLStream(instance, url, id);
}

// ---- Playback count, pausing and stopping ------------------------------------------------------

namespace {

TBrowserPane* TopPane(TBrowserPane* pane) { return pane && pane->fWindow ? &pane->fWindow->fRootPane : pane; }

// Calls `step` on every animation of the class whose pane `shows` picks.
template <typename Shows, typename Step>
void ForEachShown(Shows shows, Step step)
{
    TFlashLiteClass* cls = FlashHost_AnimationClass();
    for (TFlashLitePlugin* r = cls ? cls->fInstances : nullptr; r;) {
        TFlashLitePlugin* next = r->fNext;  // a step may end the player, never the record
        if (shows(TFlashLitePlugin_BREK_Pane(r))) step(r);
        r = next;
    }
}

// Calls `step` on every animation of the class shown in the window.
template <typename Step>
void ForEachInWindow(TBrowserWindow* window, Step step)
{
    ForEachShown([window](const TBrowserPane* pane) { return pane && pane->fWindow == window; }, step);
}

}  // namespace

int32_t TFlashLitePlugin_BREK_CountPlayback(TFlashLitePlugin* instance)
{
    TBrowserPane* page = TopPane(TFlashLitePlugin_BREK_Pane(instance));
    TBrowser* browser = BrowserOf(instance);
    if (!page || !browser) return 0;
    const int32_t counted = TBrowser_BREK_PaneParam(browser, page, kBrekParam_AnimationCount, -1);
    if (counted < 0) return 0;
    // A window that forbids plug-ins leaves the count alone: New decides on the movie itself.
    if (PluginsForbidden(instance)) return 0;
    const int32_t limit = TBrowser_BREK_FlashNum(browser);
    // The brek2 handsets hold each page to the limit alone; the newest count
    // the animations of the browser's other pages against it too.
    const int32_t others = Kernel_Generation().fOperatorPackageBrek2 ? 0 : TBrowser_BREK_CountPlaybacks(browser, page);
    (void)TBrowser_BREK_SetPaneParam(browser, page, kBrekParam_AnimationCount, counted + 1);
    if (limit >= others + counted + 1) return 0;
    if (TContent* movie = MovieContent(instance)) TContent_Abort(movie);
    return 1;
}

void TFlashLitePlugin_BREK_PauseForNewWindow(TBrowser*, TBrowserWindow* pageWindow)
{
    ForEachInWindow(pageWindow, [](TFlashLitePlugin* r) {
        TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(r);
        if (!record) return;
        record->fStartWhenVisible = 0;
        int32_t state = 0;
        if (r->fPlayerState == TOVA_FLASHLITE_STATE_PLAYING) {
            tovaDebugPrintfPeer("*** Flash Player Pause....\n");
            if (TFlashLitePlugin_Pause(r, &state)) record->fResumeLater = 1;
        } else if (r->fPlayerState == TOVA_FLASHLITE_STATE_PAUSED && r->fPausedWhenHidden) {
            record->fResumeLater = 1;
        }
    });
}

namespace {

// An animation that plays or holds a player goes back to waiting.
void Stop(TFlashLitePlugin* r, bool noStartInView)
{
    if (TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(r); record && noStartInView)
        record->fStartWhenVisible = 0;
    const int32_t state = r->fPlayerState;
    if (state < TOVA_FLASHLITE_STATE_PLAYING || state > TOVA_FLASHLITE_STATE_INTERRUPTED) return;
    if ((state == TOVA_FLASHLITE_STATE_INTERRUPTING || state == TOVA_FLASHLITE_STATE_INTERRUPTED) && r->fInterrupt)
        *r->fInterrupt = 0;
    if (state != TOVA_FLASHLITE_STATE_DESTROYING && state != TOVA_FLASHLITE_STATE_DESTROYED)
        TFlashLitePlugin_ReleasePlayer(r);
    r->fPlayerState = TOVA_FLASHLITE_STATE_READY;
}

// Every animation of the window but `keep` goes back to waiting.
void StopOthers(TBrowserWindow* window, const TFlashLitePlugin* keep, bool noStartInView)
{
    ForEachInWindow(window, [keep, noStartInView](TFlashLitePlugin* r) {
        if (r != keep) Stop(r, noStartInView);
    });
}

}  // namespace

void TFlashLitePlugin_BREK_StopAll(TBrowser*, TBrowserPane* pane)
{
    if (!pane) return;
    // The pane's tree only: a frame's neighbours play on.
    TBrowserPane_EachDown(pane, [](TBrowserPane* inTree) {
        ForEachShown([inTree](const TBrowserPane* shown) { return shown == inTree; },
                     [](TFlashLitePlugin* r) { Stop(r, true); });
    });
}

// ---- Size info and SaveData events ------------------------------------------------------------

void TFlashLitePlugin_BREK_SizeInfoByUserInitialize(TFlashLitePlugin* instance)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record || record->fSizeInfoInitialised) return;
    record->fSizeInfoDone = 0;
    record->fSizeInfoCount = 0;
    record->fSizeInfoInitialised = 1;
}

namespace {

void FreeSizeInfo(TFlashLitePluginBREK* record)
{
    TViewerItems_FreeList(reinterpret_cast<void**>(&record->fSizeInfo), &record->fSizeInfoRoom);
    record->fSizeInfoCount = 0;
}

}  // namespace

void TFlashLitePlugin_BREK_SizeInfoByUserFinalize(TFlashLitePlugin* instance)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record || !record->fSizeInfoInitialised) return;
    FreeSizeInfo(record);
    record->fSizeInfoInitialised = 0;
}

tova_bool TFlashLitePlugin_BREK_SizeInfoByUserAdd(TFlashLitePluginBREK* record, TContent* content)
{
    if (!record || !record->fSizeInfoInitialised || !content) return tova_false;
    for (int32_t i = 0; i < record->fSizeInfoCount; ++i)
        if (record->fSizeInfo[i] == content) return tova_true;
    // The table grows with what the event brings: an answer it could not
    // hold would escape the limit.
    if (!TViewerItems_GrowList(reinterpret_cast<void**>(&record->fSizeInfo), record->fSizeInfoCount,
                               &record->fSizeInfoRoom, int32_t(sizeof(TContent*))))
        return tova_false;
    record->fSizeInfo[record->fSizeInfoCount++] = content;
    return tova_true;
}

void TFlashLitePlugin_BREK_AbortRequests(TFlashLitePlugin* instance)
{
    TPageDepot* depot = instance ? instance->fDepot : nullptr;
    if (!TFlashLitePlugin_BREK_Record(instance) || !depot || !depot->fInclusionRoot) return;
    // What the page's plug-ins asked for (their streams but the embeds' own data) and is still on its way.
    tova_pix next = tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = next) {
        next = TTree_Next(&depot->fTree, pix);
        if (!TNSPlugin_IsStream(depot, pix)) continue;
        const TPageInclusion_NPStream stream = TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, pix);
        TContent* content = stream.fBase.fContent;
        if (!(stream.fFlags & TOVA_NPSTREAMINC_SOURCE) && content && !TContent_IsComplete(content) &&
            TContent_ContentType(content) != kMIME_BrowserOwn)
            TContent_Abort(content);
    }
}

void TFlashLitePlugin_BREK_AbortForSize(TFlashLitePlugin* instance)
{
    TFlashLitePlugin_BREK_AbortRequests(instance);
    TBrowserPane* pane = TFlashLitePlugin_BREK_Pane(instance);
    if (TBrowser* browser = BrowserOf(instance))
        (void)TBrowser_PostErrorNotice(browser, 2, pane, kBrekFlash_NoticeSizeOver, 0, 0);
}

void TFlashLitePlugin_BREK_SizeInfoByUserCheck(TFlashLitePlugin* instance)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record || !record->fSizeInfoInitialised || record->fSizeInfoDone) return;
    bool streams = false;
    for (const TFlashLiteStream& s : instance->fStreams) streams = streams || s.fStatus != 0;
    if (!streams) return;
    int64_t sum = 0;
    for (int32_t i = 0; i < record->fSizeInfoCount && !record->fSizeInfoDone; ++i) {
        TContent* content = record->fSizeInfo[i];
        // Without an announced length: what arrived. (No content here is a
        // later range of an entity: none starts past offset 0. Its entity
        // length, once known, is what arrived in all, not an offset.)
        int32_t size = TContent_ContentLength(content);
        if (size < 0) size = TContent_CurrentLength(content);
        TOVA_ASSERT(size >= 0);
        if (size < 0) continue;
        sum += size;
        if (TContent_ErrorCode(content) == kBrekFlash_SizeOver) {
            TFlashLitePlugin_BREK_AbortRequests(instance);
            record->fSizeInfoDone = 1;
        } else if (sum > record->fSizeLimit) {
            TFlashLitePlugin_BREK_AbortForSize(instance);
            record->fSizeInfoDone = 1;
        }
    }
}

void TFlashLitePlugin_BREK_StreamData(TFlashLitePlugin* instance, const TFlashLiteStream* stream, TContent* content)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record || !stream) return;
    // A content another plug-in request of the page failed for size stops the movie's loading.
    if (TContent_ErrorCode(content) == kBrekFlash_SizeOver) record->fSizeError = 1;
    if (int32_t(stream->fEventId) == record->fSaveDataEventId)
        (void)TFlashLitePlugin_BREK_SizeInfoByUserAdd(record, content);
    TFlashLitePlugin_BREK_SizeInfoByUserCheck(instance);
}

void TFlashLitePlugin_BREK_SizeInfoByUserCheckPane(TBrowserPane* pane)
{
    TFlashLiteClass* cls = FlashHost_AnimationClass();
    for (TFlashLitePlugin* r = cls ? cls->fInstances : nullptr; r; r = r->fNext)
        if (TFlashLitePlugin_BREK_Pane(r) == pane) TFlashLitePlugin_BREK_SizeInfoByUserCheck(r);
}

void TFlashLitePlugin_BREK_SizeInfoByUserCheckAll(TBrowser*, TBrowserWindow* window)
{
    ForEachInWindow(window, [](TFlashLitePlugin* r) { TFlashLitePlugin_BREK_SizeInfoByUserCheck(r); });
}

void TFlashLitePlugin_BREK_CancelPreviousURLStream(TFlashLitePlugin* instance)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record) return;
    for (TFlashLiteStream& s : instance->fStreams) {
        if (!s.fStatus) continue;
        tovaDebugPrintfPeer("* : TFlashLitePlugin_BREK_CancelPreviousURLStream[SaveData] :eventId=%d eventCode=%d "
                            "streamId=%d\n",
                            int32_t(s.fEventId), s.fEventCode, s.fId);
        if (int32_t(s.fEventId) != record->fSaveDataEventId || s.fEventCode == 0 || s.fStreamFlag ||
            s.fGeneration != instance->fGeneration)
            continue;
        // The player's own cancel, so that a stream the player reads at its own pace after the
        // network has finished goes with its copy of the content, and one being written ends there.
        TFlashLitePlugin_SICancelURLStream(instance, s.fId);
    }
}

// ---- The movie's arrival ----------------------------------------------------------------------

void TFlashLitePlugin_BREK_SizeLimitFromSpec(TFlashLitePlugin* instance, TBrowser* browser)
{
    TFlashLitePluginBREK* record = TFlashLitePlugin_BREK_Record(instance);
    if (!record || !browser) return;
    const TContentClass& contents = browser->fContentClass;
    for (int32_t i = 0; i < contents.fSizeLimitCount; ++i)
        if (contents.fSizeLimitList[i].fType == TOVA_MIMEID_FLASH) {
            record->fSizeLimit = contents.fSizeLimitList[i].fMax;
            return;
        }
}

void TFlashLitePlugin_BREK_MovieArrived(TFlashLitePlugin* instance)
{
    if (!TFlashLitePlugin_BREK_Record(instance)) return;
    TFlashLitePlugin_BREK_SizeLimitFromSpec(instance, BrowserOf(instance));
    TFlashLitePlugin_BREK_ApplyOptions(instance, reinterpret_cast<const uint8_t*>(instance->fMovieBytes),
                                       instance->fMovieLength);
}

// ---- The key of a movie's shared objects --------------------------------------------------------

namespace {

// Keeps a copy of the text handed to it; UTF-16 text is turned into the
// page code page first.
struct TGuidReceiver : FLStringReceiver {
    char* fText;
    int32_t fLength;
};

// A length the player hands is believed only as far as a text here can hold
// it (with its NUL, or as bytes of UTF-16): past that its sum wrapped round,
// and a UTF-16 key came out empty, the key of every such movie.
void Keep8(FLStringReceiver* self, const char* text, int32_t length)
{
    auto* r = static_cast<TGuidReceiver*>(self);
    if (r->fText || !text || length < 0 || length == INT32_MAX) return;
    r->fText = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!r->fText) return;
    std::memcpy(r->fText, text, size_t(length));
    r->fText[length] = 0;
    r->fLength = length;
}

void Keep16(FLStringReceiver* self, const uint16_t* text, int32_t length)
{
    auto* r = static_cast<TGuidReceiver*>(self);
    if (r->fText || !text || length < 0 || length > INT32_MAX / 2) return;
    int32_t made = 0;
    char* sjis = TFlashLitePlugin_ConvertText(reinterpret_cast<const char*>(text), length * 2, TOVA_CHARSET_SHIFT_JIS,
                                              TOVA_CHARSET_UTF_16LE, &made);
    if (!sjis) return;
    r->fText = sjis;
    r->fLength = made;
}

}  // namespace

int32_t TFlashLitePlugin_BREK_SharedObjectGUID(TFlashLitePlugin* instance, const uint8_t* bytes, int32_t length,
                                               char** out)
{
    if (!out) return 0;
    *out = nullptr;
    TGuidReceiver receiver{};
    receiver.fText8 = Keep8;
    receiver.fText16 = Keep16;
    int16_t answer = 0;
    if (instance) {
        if (!TFlashLitePlugin_BREK_Record(instance) || !instance->fMovieValid || !instance->fPlayer) return 0;
        answer = FI_GetSharedObjectGUID(instance->fPlayer, nullptr, 0, nullptr, 0, &receiver);
    } else {
        // The work the player needs grows with the movie: larger buffers are tried in turn.
        for (const int32_t size : {65536, 81920, 98304, 114688, 131072}) {
            void* work = tova_std_memory_alloc(size);
            if (!work) return 0;
            answer = FI_GetSharedObjectGUID(nullptr, bytes, length, work, size, &receiver);
            tova_std_memory_free(work);
            if (answer >= 0) break;
        }
    }
    if (answer <= 0 || !receiver.fText) {
        if (receiver.fText) tova_std_memory_free(receiver.fText);
        return 0;
    }
    *out = receiver.fText;
    return 1;
}
