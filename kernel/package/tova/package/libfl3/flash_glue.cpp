// Vector-animation plug-in: the animation class, its registration with the
// plug-in host, and the life of an instance's player.
#include "package/tova/package/libfl3/flash_glue.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <strings.h>

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"

namespace {

// Connects the browser's plug-in host to the Flash Lite player. The host finds the class through
// its registry entry and calls the flNPP functions: New builds a record that hangs on the NPP's
// pdata and in the class's fInstances list, and the stream calls gather the movie's bytes until
// Ended loads and starts it. MakePlayer may put the player off; the state RESTORING and the timer
// then lead back through Start. Failures to make or load a movie end in ShowPlaceholder, which
// releases the player but keeps the instance. DestroyRecord takes the record apart again.
constexpr char kFlashLite_ClassIDs[] = "clsid:D27CDB6E-AE6D-11cf-96B8-444553540000";
constexpr char kFlashLite_MIMEText[] = "application/x-shockwave-flash";

// The registry's record of the animation class: its own words, then the
// class the entry serves (the registrar's trailing word, which neither the
// host nor a user-data setter writes).
struct TOVA_NSPLUGIN_RECORD TFlashLiteNPClassRecord {
    // Must stay first: TNSPlugin_RegisterClass is given the address of this part, with fSize
    // counting the whole record.
    TNSPlugin_Class fBase;
    TFlashLiteClass* fFlashClass;
};

// Does no work of its own. Its address is the mark by which IsFlashClassPix knows an entry of this
// plug-in.
tova_bool FlashClassInit(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
void FlashClassFin(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}

bool IsFlashClassPix(TNSPlugin* registry, tova_pix classPix)
{
    const TNSPlugin_Class base = TNSPlugin_ReadClass(registry, classPix);
    // Both tests come before anything reads the longer record: an entry of another plug-in may be
    // shorter and has no class pointer behind its base.
    return base.fSize >= sizeof(TFlashLiteNPClassRecord) && base.fClassInitProc == FlashClassInit;
}

// Nil for an entry of any other plug-in, so callers also use it to test whether an instance
// belongs to this class.
TFlashLiteClass* FlashClassOf(TNSPlugin* registry, tova_pix classPix)
{
    if (!registry || !classPix || !IsFlashClassPix(registry, classPix)) return nullptr;
    return TTree_ReadItem<TFlashLiteNPClassRecord>(&registry->fTree, classPix).fFlashClass;
}

// The registry's animation class entry, nil before one is registered.
tova_pix FlashClassPix(TNSPlugin* registry)
{
    for (tova_pix pix = TNSPlugin_FirstClass(registry); pix; pix = TTree_Next(&registry->fTree, pix))
        if (IsFlashClassPix(registry, pix)) return pix;
    return tova_pix_nil;
}

// The entry itself stays in the registry; only its MIME type and class id are switched.
// Unregistering relies on this, and so does registering again, which finds the old entry and turns
// it back on.
void EnableFlashClass(TNSPlugin* registry, bool enable)
{
    TNSPlugin_SetMIMEHandler(registry, TOVA_MIMEID_FLASH, enable ? tova_true : tova_false,
                             enable ? tova_true : tova_false);
    TNSPlugin_EnableClassID(registry, kFlashLite_ClassIDs, -1, enable ? tova_true : tova_false);
}

TNSPlugin* RegistryOf(const TFlashLitePlugin* self)
{
    return self->fDepot && self->fDepot->fPane ? TBrowser_PluginRegistry(TBrowserPane_Browser(self->fDepot->fPane))
                                               : nullptr;
}

// This and the three functions below are the player's callbacks. MakePlayer puts the instance
// first in FLHostServices, and it comes back here as context.
int16_t ServiceFrameInterval(void* context, uint32_t ms)
{
    TFlashLitePlugin_SIUpdateFrameInterval(static_cast<TFlashLitePlugin*>(context), ms);
    return 1;
}
int16_t ServiceGetURL(void* context, const FLGetURLRequest* request)
{
    return TFlashLitePlugin_SIGetURL(static_cast<TFlashLitePlugin*>(context), request);
}
int16_t ServiceOpenURLStream(void* context, const FLStreamURL* url, uint16_t id)
{
    return TFlashLitePlugin_SIOpenURLStream(static_cast<TFlashLitePlugin*>(context), url, id);
}
void ServiceLoadURLStreamBuffer(void* context, uint16_t id, const FLStreamBuffer* buffer)
{
    TFlashLitePlugin_SILoadURLStreamBuffer(static_cast<TFlashLitePlugin*>(context), id, buffer);
}

TBrowserWindow* WindowOf(const TFlashLitePlugin* self)
{
    return self->fDepot && self->fDepot->fPane ? self->fDepot->fPane->fWindow : nullptr;
}

// Raises the window's count of inline animations while it is below the
// limit; false when the window has no place left.
bool TakeWindowPlace(TFlashLiteClass* cls, TBrowserWindow* window)
{
    // A limit of 0 or less admits no inline movie at all.
    if (cls->fWindowLimit <= 0) return false;
    TFlashLiteWindowCount* free = nullptr;
    for (TFlashLiteWindowCount& c : cls->fCounts) {
        // The count, not the pointer, says whether an entry is in use, so even a nil window can be
        // counted.
        if (c.fWindow == window && c.fCount > 0) {
            if (c.fCount >= cls->fWindowLimit) return false;
            ++c.fCount;
            return true;
        }
        // The search goes on past a free entry, because the window's own may come later. Taking
        // the free one at once would split the window's count over two entries and let it exceed
        // the limit.
        if (!free && c.fCount == 0) free = &c;
    }
    // With each entry counting some other window, the movie is refused just as if its own window
    // were full.
    if (!free) return false;
    *free = TFlashLiteWindowCount{window, 1};
    return true;
}

void GiveBackWindowPlace(TFlashLiteClass* cls, TBrowserWindow* window)
{
    for (TFlashLiteWindowCount& c : cls->fCounts)
        if (c.fWindow == window && c.fCount > 0) {
            // At 0 the entry is free again and may serve another window.
            if (--c.fCount == 0) c.fWindow = nullptr;
            return;
        }
}

}  // namespace

// The length does not include the terminator: "swf" with length 3 takes four bytes, and copy[3] is
// set to 0. The caller releases the copy with tova_std_memory_free.
char* TFlashLite_Copy(const char* text, size_t length)
{
    char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1)));
    if (!copy) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void TFlashLitePlugin_FreePicture(TFlashLitePlugin* self)
{
    if (!self->fHasPicture) return;
    // Taken before the map is finalized. The pixels are MakeFrameBuffer's block, which the map
    // only borrows, so they are freed here separately.
    void* pixels = reinterpret_cast<void*>(self->fPicture.fPixels);
    TWWWPixelMap_Finalize(&self->fPicture);
    if (pixels) tova_std_memory_free(pixels);
    self->fHasPicture = 0;
    self->fIcon = -1;
}

namespace {

// Looks through the tag's own attributes only: the first entry without a value marks where the
// parameters begin, and nothing after it matches. With names "src", "PARAM", "src" and values
// "a.swf", null, "b.swf" the answer is "a.swf". An empty value counts as missing, and names are
// compared with their case.
const char* ParamValue(int32_t count, char* const* names, char* const* values, const char* name)
{
    bool inParams = false;
    for (int32_t i = 0; names && values && i < count; ++i) {
        const char* n = names[i];
        const char* v = values[i];
        if (!v) {
            inParams = true;
            continue;
        }
        if (!inParams && n && std::strcmp(n, name) == 0 && *v) return v;
    }
    return nullptr;
}

void DestroyRecord(TFlashLitePlugin* self);

}  // namespace

// Overwrites the whole structure, including the pointers the class owns and its list of instances,
// so it is for a class not yet in use or one already finalized.
void TFlashLiteClass_Initialize(TFlashLiteClass* cls)
{
    *cls = TFlashLiteClass{};
    cls->fHostPixelFormat = TOVA_WWWPIXMAP_RGB16;
    cls->fOptions = 3;
    cls->fWindowLimit = 10;
    // Sets no limit of its own on a movie's size; NewRecord and Take compare against whatever a
    // host puts here.
    cls->fContentLimit = INT32_MAX;
    cls->fDefaultLoop = 1;
    cls->fDefaultQuality = 1;
    cls->fURLPermission = 0x30771;
    cls->fStreamPermission = 0x10771;
    cls->fFocusItems[0] = 0;
    cls->fFocusItems[1] = 2;
    cls->fFocusItems[2] = 12;
    cls->fVisibilitySwitch = 1;
    cls->fRequestOptions = 1;
    cls->fLoadOption = 2;
    cls->fParamMask = kFlashLite_AllParams;
    cls->fAttributeMask = kFlashLite_AllParams;
}

// Frees the blocks the class owns and sets their pointers to nil, so a second call finds nothing
// to free. It does not touch fInstances: ending the instances is the work of
// TNSPlugin_UnregisterFlashLiteClass.
void TFlashLiteClass_Finalize(TFlashLiteClass* cls)
{
    if (cls->fUserAgent) tova_std_memory_free(cls->fUserAgent);
    cls->fUserAgent = nullptr;
    if (cls->fSharedBlock) tova_std_memory_free(cls->fSharedBlock);
    cls->fSharedBlock = nullptr;
    cls->fSharedCount = 0;
    for (TFlashLiteWindowCount& c : cls->fCounts) c = TFlashLiteWindowCount{};
}

tova_bool TNSPlugin_RegisterFlashLiteClass(TNSPluginRegistry* registry, TFlashLiteClass* cls)
{
    return TNSPlugin_RegisterFlashLiteNPClass(registry, cls, TFlashLitePlugin_NPPFuncs());
}

// Goes from the page's handle to the record. The class is checked first, because pdata is each
// plug-in's own and for another class would not be a TFlashLitePlugin.
TFlashLitePlugin* TFlashLitePlugin_OfInstance(TPageDepot* depot, tova_pix instance)
{
    TNSPlugin* registry = depot && depot->fPane ? TBrowser_PluginRegistry(TBrowserPane_Browser(depot->fPane)) : nullptr;
    if (!registry || !instance || !FlashClassOf(registry, TNSPlugin_InstanceClass(registry, instance))) return nullptr;
    const NPP npp = TNSPlugin_ReadInstance(registry, instance).fNPInstance;
    return npp ? static_cast<TFlashLitePlugin*>(npp->pdata) : nullptr;
}

uint32_t TFlashLitePlugin_Now(const TFlashLitePlugin*) { return tovaGetTickCountPeer(); }

namespace {

// The host calls this for the timer set in HostTimer. A tick that comes after the record was
// disarmed is dropped through fTimerArmed. The class's fTimerProc, when there is one, takes the
// place of TimerTick.
void NPPTick(NPP npp)
{
    auto* self = npp ? static_cast<TFlashLitePlugin*>(npp->pdata) : nullptr;
    // The host's timers repeat; the record's is one-shot and armed again by its tick.
    TNPNFunc_ClearTimer(npp);
    if (!self || !self->fTimerArmed) return;
    // Cleared before the tick's work, so that the work can arm the next tick and the flag then
    // stays up.
    self->fTimerArmed = 0;
    if (self->fClass && self->fClass->fTimerProc)
        self->fClass->fTimerProc(self);
    else
        TFlashLitePlugin_TimerTick(self);
}

}  // namespace

// Keeps the instance locked in the host for as long as the object lives, so that host functions
// can be called from outside a host call. Without a record, a registry or a known class nothing is
// locked.
TFlashLiteHostCall::TFlashLiteHostCall(TFlashLitePlugin* self)
{
    TNSPlugin* registry = self && self->fNPP ? RegistryOf(self) : nullptr;
    const tova_pix classPix = registry && self->fInstance ? TNSPlugin_InstanceClass(registry, self->fInstance)
                                                         : tova_pix_nil;
    if (!classPix || classPix == TNSPlugin_UncertainClass(registry) ||
        !TNSPlugin_LockInstance(registry, self->fInstance, tova_pix_nil, &fView))
        return;
    // Set only once the lock is held. The destructor tests fRegistry and so unlocks exactly what
    // was locked.
    fRegistry = registry;
    fInstance = self->fInstance;
}

TFlashLiteHostCall::~TFlashLiteHostCall()
{
    if (fRegistry) TNSPlugin_UnlockInstance(fRegistry, fInstance, tova_pix_nil, &fView);
}

namespace {

// The host's instance timer, armed or stopped (ms < 0); the operator's
// controls and the host layer arm it outside any host call too.
void HostTimer(TFlashLitePlugin* self, int32_t ms)
{
    const TFlashLiteHostCall call(self);
    // Without the lock the host's timer is left as it is; the record's own fTimerArmed and
    // fTimerDue have been updated by then.
    if (!call.NPP_()) return;
    if (ms < 0)
        TNPNFunc_ClearTimer(call.NPP_());
    else
        TNPNFunc_SetTimer(call.NPP_(), ms, NPPTick);
}

}  // namespace

// Arms the single tick a record can have waiting; another call replaces the earlier one. A
// negative delay counts as 0, because HostTimer takes a negative value as the order to stop.
void TFlashLitePlugin_SetTimer(TFlashLitePlugin* self, int32_t ms)
{
    if (!self || !self->fClass) return;
    self->fTimerArmed = 1;
    // Unsigned, so the sum wraps together with the tick counter: at 0xFFFFFFFE a delay of 8 gives
    // 6.
    self->fTimerDue = TFlashLitePlugin_Now(self) + uint32_t(ms < 0 ? 0 : ms);
    HostTimer(self, ms < 0 ? 0 : ms);
    if (self->fDepot && self->fDepot->fPane) TBrowser_WakeUpApplication(TBrowserPane_Browser(self->fDepot->fPane));
}

void TFlashLitePlugin_ClearTimer(TFlashLitePlugin* self)
{
    if (!self) return;
    // Lowered even when the host cannot be reached, so that NPPTick ignores a tick already on its
    // way.
    self->fTimerArmed = 0;
    HostTimer(self, -1);
}

uintptr_t TFlashLitePlugin_UserValue(const TFlashLitePlugin* self)
{
    if (!self || !self->fClass) return 0;
    // Prefers the registry's word, which the host may have changed since the class was registered;
    // the class's own copy serves an instance that is not tied to the host.
    return self->fNPP && self->fNPP->ndata ? TNPNFunc_ClassData(self->fNPP) : self->fClass->fUserValue;
}

// Answers 0 when the class has no procedure, which NewRecord reads as consent to the new instance.
int32_t TFlashLitePlugin_Notify(TFlashLitePlugin* self, int32_t code)
{
    const TFlashLiteClass* cls = self->fClass;
    return cls && cls->fNotifyProc ? cls->fNotifyProc(TFlashLitePlugin_UserValue(self), self, code) : 0;
}

// Gets a heap and builds the player inside it. 0 means READY. -2 means later, with the timer armed
// to try again; -3 means later, without a timer. -1 is failure: the state is not touched, and the
// callers show the placeholder. The two deferrals can only come from the class's
// fHeapAllocateProc, as the built-in allocation gives 0 or -1.
int32_t TFlashLitePlugin_MakePlayer(TFlashLitePlugin* self)
{
    // Keeps a second player from being made over a living one, whose pointer and heap would be
    // lost.
    if (self->fPlayerState != TOVA_FLASHLITE_STATE_NONE && self->fPlayerState != TOVA_FLASHLITE_STATE_RESTORING) {
        tovaDebugPrintfPeer("flash: a player is made only before one or after a deferral\n");
        return -1;
    }
    TFlashLiteClass* cls = self->fClass;
    const int32_t size = cls && cls->fHeapSizeProc ? cls->fHeapSizeProc(self) : kFlashLite_HeapBytes;
    void* heap = nullptr;
    int32_t outcome = 0;
    if (cls && cls->fHeapAllocateProc) {
        outcome = cls->fHeapAllocateProc(self, size, &heap);
    } else {
        heap = tova_std_memory_alloc(size);
        outcome = heap ? 0 : -1;
    }
    if (outcome == 0) {
        const FLHostServices services{self, ServiceFrameInterval, ServiceGetURL, ServiceOpenURLStream,
                                      cls ? cls->fHostServices : nullptr, ServiceLoadURLStreamBuffer};
        FLPlayer* player = FL_CreatePlayer(heap, size, self, &services, self->fOptions);
        if (player) {
            player->fInterface->fSetUp(player, 12);
            player->fInterface->fSetRate(player, 300);
            // Each player gets a fresh number from the class. Ended compares it to find out
            // whether a class procedure has replaced the player in the meantime.
            if (cls) self->fGeneration = ++cls->fGeneration;
            self->fPlayer = player;
            self->fHeap = heap;
            self->fHeapSize = size;
            self->fInterrupt = player->fInterface->fInterruptFlag(player);
        } else {
            // The heap goes back the way it came: a block from the class's allocator through the
            // class, otherwise through the tank.
            if (cls && cls->fHeapFreeProc)
                cls->fHeapFreeProc(self, heap);
            else
                tova_std_memory_free(heap);
            outcome = -1;
        }
    }
    switch (outcome) {
    case 0:
        self->fPlayerState = TOVA_FLASHLITE_STATE_READY;
        (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_PLAYER_CREATED);
        return 0;
    case -2:
        // RESTORING is what makes the next TimerStep call Start, and so try again.
        self->fPlayerState = TOVA_FLASHLITE_STATE_RESTORING;
        TFlashLitePlugin_SetTimer(self, 8);
        return -2;
    case -3:
        self->fPlayerState = TOVA_FLASHLITE_STATE_RESTORING;
        // Holds back further attempts: TimerStep does not call Start while this is 0.
        self->fCanAllocate = 0;
        TFlashLitePlugin_ClearTimer(self);
        return -3;
    default: return -1;
    }
}

// Ends the player and everything that would still feed it: ticks, queued events, its streams and
// pending requests. It can also be called without a player, as happens when ShowPlaceholder
// follows a failed attempt to make one.
void TFlashLitePlugin_ReleasePlayer(TFlashLitePlugin* self)
{
    if (self->fPlayer) {
        (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_PLAYER_DESTROY);
        self->fPlayer->fInterface->fDestroy(self->fPlayer);
        self->fPlayer = nullptr;
        // The flag was obtained from the player that has just been destroyed, and FrameStep reads
        // through this pointer.
        self->fInterrupt = nullptr;
    }
    // Freed only after fDestroy, because the player was built inside this block.
    if (self->fHeap) {
        if (self->fClass && self->fClass->fHeapFreeProc)
            self->fClass->fHeapFreeProc(self, self->fHeap);
        else
            tova_std_memory_free(self->fHeap);
        self->fHeap = nullptr;
    }
    TFlashLitePlugin_ClearTimer(self);
    TFlashLitePlugin_ClearEvents(self);
    TFlashLitePlugin_DropStreams(self);
    TFlashLitePlugin_FreePending(self);
}

namespace {

char* CopyText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(length + 1)));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// The URL the player is told its movie came from: the movie content's, an
// "x-mcd:" one by its path part alone (up to a question mark). A tank text,
// "" without a content; nil without memory.
char* MovieURLText(const TFlashLitePlugin* self)
{
    const TContent* content = TFlashLitePlugin_MovieContent(self);
    const TURLStringText url(content ? TContent_URL(content) : TURLString{});
    const char* text = url.Text() ? url.Text() : "";
    size_t length = url.Text() ? size_t(url.Length()) : 0;
    // The scheme is matched without regard to case. For "x-mcd:a/b.swf?c=1" the length goes from
    // 17 to 11 when the scheme is cut and to 7 at the question mark, which leaves "a/b.swf".
    if (length >= 6 && strncasecmp(text, "x-mcd:", 6) == 0) {
        text += 6;
        length -= 6;
        if (const void* query = std::memchr(text, '?', length)) length = size_t(static_cast<const char*>(query) - text);
    }
    return CopyText(text, length);
}

// The text made an absolute URL against the page's, read in the character
// set given; nil when it cannot be made. The caller releases it.
TURLString AgainstPage(TFlashLitePlugin* self, const char* text, int32_t charset)
{
    TBrowserPane* pane = self->fDepot ? self->fDepot->fPane : nullptr;
    if (!pane || !text) return tova_handle_nil;
    TURLString made = tova_handle_nil;
    int32_t madeCharset = 0;
    if (WWWUtil_MakeURL(&made, text, int32_t(std::strlen(text)), charset, TBrowserPane_Charset(pane, 0),
                        TURLString{TBrowserPane_DocURL(pane)}, &TBrowserPane_Browser(pane)->fURLSchemeInfo,
                        &madeCharset) != TOVA_E_OK)
        return tova_handle_nil;
    return made;
}

// A URL's text in a tank block, nil without memory.
char* URLText(TURLString url)
{
    const TURLStringText text(url);
    return CopyText(text.Text() ? text.Text() : "", text.Text() ? size_t(text.Length()) : 0);
}

// The base URL the player resolves the movie's own URLs against: the page's
// without a base parameter, the movie's for ".", else the parameter (UTF-8)
// made absolute against the page in the page's character set. A tank text,
// nil when it cannot be made.
char* BaseURLText(TFlashLitePlugin* self, const char* movieURL)
{
    const char* base = self->fParams.fBase;
    if (!base) return URLText(TURLString{self->fDepot && self->fDepot->fPane ? TBrowserPane_DocURL(self->fDepot->fPane) : 0});
    if (std::strcmp(base, ".") == 0) return CopyText(movieURL, std::strlen(movieURL));
    const TURLString made = AgainstPage(self, base, TOVA_CHARSET_UTF_8);
    char* copy = made ? URLText(made) : nullptr;
    // Gives up the reference AgainstPage handed over; URLText has copied the text by then.
    if (made) TFixedString_AddRefCount(made, -1);
    return copy;
}

}  // namespace

// Checks the gathered bytes, loads them into the player and reads the movie's version and size. An
// answer of 0 means nothing is playable, and the callers show the placeholder. A base URL that
// cannot be made, or a header FI_GetSwfInfo cannot read, does not fail the load; the latter leaves
// version -1 and size 0.
tova_bool TFlashLitePlugin_LoadMovie(TFlashLitePlugin* self)
{
    if (!self->fPlayer || self->fMovieLength <= 0) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(self->fMovieBytes);
    if (!FL_ValidateMovie(bytes, self->fMovieLength, nullptr)) {
        tovaDebugPrintfPeer("Call NotifyProc(TOVA_FLASHLITE_NOTIFYEX_INVALID_SWF\n");
        (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_INVALID_SWF);
        return 0;
    }
    const FLPlayerInterface& ops = *self->fPlayer->fInterface;
    char* movieURL = MovieURLText(self);
    if (!movieURL) return 0;
    const bool loaded = ops.fLoad(self->fPlayer, movieURL, bytes, self->fMovieLength, self->fInline, 1,
                                  self->fClass ? self->fClass->fLoadOption : 2) != 0;
    if (loaded) {
        if (char* base = BaseURLText(self, movieURL)) {
            ops.fSetBaseURL(self->fPlayer, base);
            tova_std_memory_free(base);
        }
    }
    // Freed before the result is looked at, so that both outcomes release it.
    tova_std_memory_free(movieURL);
    if (!loaded) return 0;
    TFlashLitePlugin_ReadMetadata(self);
    self->fMovieValid = 1;
    FLSwfInfo info{};
    if (FI_GetSwfInfo(bytes, self->fMovieLength, nullptr, &info)) {
        self->fMovieVersion = info.fVersion;
        // The header gives edges, not sizes: from 20 to 4820 the width is 4800.
        self->fMovieWidth = info.fXMax - info.fXMin;
        self->fMovieHeight = info.fYMax - info.fYMin;
        const TRect& d = self->fDisplayRect;
        (void)ops.fSetDisplayRect(self->fPlayer, int16_t(d.fX), int16_t(d.fY), int16_t(d.fX + d.fWidth),
                                  int16_t(d.fY + d.fHeight));
    } else {
        self->fMovieVersion = -1;
        self->fMovieWidth = self->fMovieHeight = 0;
    }
    (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_SWF_INFO);
    return 1;
}

// Brings an instance up from the beginning: reset, player, parameters, movie, frame buffer, first
// frame. With restore set, a deferred player keeps the timer running and answers 1, and the
// class's fStartedProc is not asked. Without it a deferral answers 0, though the timer MakePlayer
// armed for -2 still leads back here.
int32_t TFlashLitePlugin_Start(TFlashLitePlugin* self, tova_bool restore)
{
    self->fMovieValid = 0;
    self->fDirty = 0;
    self->fPlayerState = TOVA_FLASHLITE_STATE_NONE;
    self->fDisplayStage = 0;
    self->fPausedWhenHidden = 0;
    self->fRequestStatus = 0;
    self->fSavedState = 0;
    // Without a page there is nowhere to draw, and a movie that arrived without bytes will never
    // play.
    if (!self->fDepot || !self->fDepot->fPane || (self->fMovieArrived && self->fMovieLength == 0)) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return 0;
    }
    // Lets MakePlayer past its state check. Nothing here releases an older player, so the instance
    // must have none when Start is called.
    self->fPlayerState = TOVA_FLASHLITE_STATE_RESTORING;
    const int32_t made = TFlashLitePlugin_MakePlayer(self);
    if (made == -2 || made == -3) {
        if (restore) TFlashLitePlugin_SetTimer(self, 8);
        return restore ? 1 : 0;
    }
    if (made != 0) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return 0;
    }
    TFlashLitePlugin_ApplyParams(self);
    TFlashLitePlugin_SetScriptContext(self);
    // A movie still on its way counts as fine here: the player is set up without it, and loading
    // is left to Ended.
    bool ok = !self->fMovieArrived || TFlashLitePlugin_LoadMovie(self);
    if (ok && self->fHasWindow) {
        const TRect& d = self->fDisplayRect;
        ok = self->fPlayer->fInterface->fSetDisplayRect(self->fPlayer, int16_t(d.fX), int16_t(d.fY),
                                                        int16_t(d.fX + d.fWidth), int16_t(d.fY + d.fHeight)) == 1 &&
             TFlashLitePlugin_MakeFrameBuffer(self);
    }
    // The player is ready but the bytes are still coming. Ended will load the movie, replace the
    // buffer and run the first frame.
    if (ok && !self->fMovieArrived) {
        TFlashLitePlugin_SetTimer(self, 8);
        return 1;
    }
    if (ok) ok = TFlashLitePlugin_FirstFrame(self);
    if (ok) {
        if (self->fDirty) TFlashLitePlugin_Invalidate(self);
        TFlashLitePlugin_SetTimer(self, 8);
        // On a fresh start the class has the last word: a 0 from fStartedProc sends even a running
        // movie to the placeholder.
        if (!restore && self->fClass && self->fClass->fStartedProc && !self->fClass->fStartedProc(self)) ok = false;
    }
    if (!ok) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        self->fDisplayStage = 1;
        TFlashLitePlugin_ClearTimer(self);
        return 0;
    }
    return 1;
}

// Ends play but keeps the instance on the page, drawn as an icon in the state FAILED. Loading
// failures, refused sources and used-up limits all come here.
void TFlashLitePlugin_ShowPlaceholder(TFlashLitePlugin* self, int32_t icon)
{
    // The player goes before the picture, because it draws into the picture's pixels.
    TFlashLitePlugin_ReleasePlayer(self);
    TFlashLitePlugin_FreePicture(self);
    // Set after FreePicture, which puts -1 here. An icon outside 0 to 2 becomes 0.
    self->fIcon = icon >= 0 && icon <= 2 ? icon : 0;
    self->fPlayerState = TOVA_FLASHLITE_STATE_FAILED;
    self->fDisplayStage = 1;
    self->fDirty = 1;
    TFlashLitePlugin_Invalidate(self);
}

// Asks for a paint event instead of drawing. Before the instance has a window it does nothing.
void TFlashLitePlugin_Invalidate(TFlashLitePlugin* self)
{
    if (!self->fHasWindow || !self->fDepot || !self->fDepot->fPane) return;
    TBrowserPane* pane = self->fDepot->fPane;
    const TRect at{self->fWindow.fX, self->fWindow.fY, self->fWindow.fWidth, self->fWindow.fHeight};
    TBrowserPane_InvalidateRect(pane, &at);
    TBrowser_WakeUpApplication(TBrowserPane_Browser(pane));
}

namespace {

void SetOwnerData(TFlashLitePlugin* self, TFlashLitePlugin* data)
{
    if (self->fNPP) self->fNPP->pdata = data;
}

// A new instance: its record, its parameters and, once it may be, its
// player; the NPP owns it. The error New answers when the instance is refused.
NPError NewRecord(TFlashLiteClass* cls, TPageDepot* depot, tova_pix instance, NPP npp, uint16_t mode, int32_t count,
                  char* const* names, char* const* values)
{
    // Only two cases answer an error: no memory for the record, and a class that refuses the
    // instance when notified. Every later failure leaves the record alive with a placeholder and
    // answers NPERR_NO_ERROR, so the page still has an instance to draw.
    void* block = tova_std_memory_alloc(int32_t(sizeof(TFlashLitePlugin)));
    if (!block) return NPERR_OUT_OF_MEMORY_ERROR;
    // Built in place inside a tank block, which is why DestroyRecord calls the destructor by hand
    // before freeing the block.
    auto* self = new (block) TFlashLitePlugin{};
    self->fAlive = 1;
    self->fDepot = depot;
    self->fInstance = instance;
    self->fNPP = npp;
    self->fClass = cls;
    self->fOptions = cls->fOptions;
    // The defaults go in before the parameters are parsed, so that a value given on the page can
    // replace them.
    self->fParams.fBackground = 0xFFFFFF;
    self->fParams.fQuality = cls->fDefaultQuality;
    self->fParams.fLoop = cls->fDefaultLoop;
    self->fParams.fScriptAccess = TOVA_FLASHLITE_ACCESS_NEVER;
    if (names && values) TFlashLitePlugin_ParseParams(self, count, const_cast<char**>(names), const_cast<char**>(values));
    // A page that is the movie alone, in its window's top pane, shows it full-page.
    self->fInline = !(mode == NP_FULL && depot->fPane && depot->fPane->fWindow &&
                      depot->fPane == depot->fPane->fWindow->fTopPane);
    SetOwnerData(self, self);
    self->fNext = cls->fInstances;
    cls->fInstances = self;
    // The host layer's pausing and text input reach the instances of its table.
    (void)FlashHost_AddInstance(self);
    // Asked only after the record is linked into the class, the host layer and the NPP, so that
    // DestroyRecord can undo all of it when the answer is not 0.
    if (TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_NEW) != 0) {
        DestroyRecord(self);
        return NPERR_GENERIC_ERROR;
    }
    if (cls->fNewRuleProc && cls->fNewRuleProc(self) != 0) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return NPERR_NO_ERROR;
    }
    // The movie parameter wins over the embed's src. With neither, there is no movie to fetch.
    const char* source = self->fParams.fMovie ? self->fParams.fMovie : ParamValue(count, names, values, "src");
    if (!source) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_NoMovie);
        return NPERR_NO_ERROR;
    }
    TBrowserPane* pane = depot->fPane;
    const TURLString movieURL = AgainstPage(self, source, pane ? TBrowserPane_Charset(pane, 0) : 0);
    if (!movieURL) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return NPERR_NO_ERROR;
    }
    bool checked = true;
    if (cls->fSourceCheckProc) {
        // The two text objects must last as long as the check, which reads through them. Their
        // block ends before the movie URL's reference is given up below.
        const TURLStringText movie(movieURL);
        const TURLStringText page(TURLString{pane ? TBrowserPane_DocURL(pane) : 0});
        checked = cls->fSourceCheckProc(self, movie.Text(), page.Text());
    }
    TFixedString_AddRefCount(movieURL, -1);
    if (!checked) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_NoMovie);
        return NPERR_NO_ERROR;
    }
    // Without a movie parameter the movie is the embed's own data.
    if (!self->fParams.fMovie) {
        TNSPlugin* registry = RegistryOf(self);
        const tova_pix stream =
            registry ? TNSPlugin_FindSourceStream(depot, TNSPlugin_ReadInstance(registry, instance).fPageEmbedPix)
                     : tova_pix_nil;
        const TContent* content = stream ? TPageDepot_InclusionContent(depot, stream) : nullptr;
        if (!stream || !content) {
            TFlashLitePlugin_ShowPlaceholder(self, stream ? kFlashIcon_Failed : kFlashIcon_NoMovie);
            return NPERR_NO_ERROR;
        }
        // A length of 0 or less is not judged here; Take compares the running total with the limit
        // as the bytes come in.
        const int32_t length = TContent_ContentLength(content);
        if (length > 0 && length > cls->fContentLimit) {
            TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
            (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_CONTENT_SIZE_OVER);
            tovaDebugPrintfPeer("flNPP_New: Content size over --- size=%d, limit=%d\n", length, cls->fContentLimit);
            return NPERR_NO_ERROR;
        }
    }
    TBrowserWindow* window = WindowOf(self);
    if (window && (TBrowser_WindowModeBits(window) & kFlashLite_NoPluginsModeBits)) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_NotAllowed);
        return NPERR_NO_ERROR;
    }
    // Comes after the source checks, so an instance refused by them uses up none of the window's
    // places. A full-page movie does not ask for one.
    if (self->fInline && !TakeWindowPlace(cls, window)) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_NotAllowed);
        return NPERR_NO_ERROR;
    }
    self->fCountedWindow = window;
    // A page that came packaged with its contents asks before its movies go online.
    const TContent* page = pane ? TBrowser_PaneContent(TBrowserPane_Browser(pane), pane) : nullptr;
    if (page && TContent_IsMultiContentType(page, TOVA_MULTICONTENT_SAVEDPAGE)) {
        self->fPackagedPage = 1;
        self->fNetworkMode = 2;
    }
    // Only -1 is a failure. After -2 or -3 the instance goes on without a player, and the movie's
    // bytes gather in the record until one can be made.
    if (self->fCanAllocate && TFlashLitePlugin_MakePlayer(self) == -1) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return NPERR_NO_ERROR;
    }
    TFlashLitePlugin_ApplyParams(self);
    TFlashLitePlugin_SetScriptContext(self);
    // The address of fMovieStream goes along with the request and comes back as notifyData;
    // NewStream and URLNotify know the movie's request by it.
    if (self->fParams.fMovie)
        (void)TFlashLitePlugin_RequestGET(self, self->fParams.fMovie, nullptr, &self->fMovieStream,
                                          cls->fUserAgent, tova_true, tova_false, tova_true);
    // The movie is drawn on the page, into the pane's own drawing context.
    (void)TNSPlugin_BrowserFuncs()->setvalue(npp, NPPVpluginWindowBool, reinterpret_cast<void*>(uintptr_t(1)));
    return NPERR_NO_ERROR;
}

// Bytes of one of the instance's streams: the movie's are kept until it is
// whole, the others go to the player stream they feed.
int32_t Take(TFlashLitePlugin* self, bool movie, tova_pix stream, int32_t offset, const char* data, int32_t length)
{
    // An empty or negative length is handed straight back and changes nothing.
    if (length <= 0) return length;
    if (!movie) return TFlashLitePlugin_StreamWrite(self, stream, offset, data, length);
    // Added in 64 bits, so the sum cannot overflow before it is compared with the limit. The
    // movie's bytes are appended as they arrive; the offset is used for the player's streams only.
    const int64_t total = int64_t(self->fMovieLength) + length;
    if (self->fClass && total > self->fClass->fContentLimit) {
        tovaDebugPrintfPeer("flNPP_NewStream: Content size over --- size=%d, limit=%d\n", int32_t(total),
                            self->fClass->fContentLimit);
        (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_CONTENT_SIZE_OVER);
        // The -1 that follows tells the host to end the stream, so no more of an oversized movie
        // is delivered.
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return -1;
    }
    if (total > self->fMovieCapacity) {
        // Doubles until the total fits: 10000 bytes go through 4096 and 8192 to 16384. Above half
        // of INT32_MAX the capacity jumps to INT32_MAX, since one more doubling would overflow.
        int32_t capacity = self->fMovieCapacity ? self->fMovieCapacity : 4096;
        while (capacity < total) capacity = capacity > INT32_MAX / 2 ? INT32_MAX : capacity * 2;
        char* grown = static_cast<char*>(tova_std_memory_alloc(capacity));
        // Nothing has been changed yet: the old block and its length still belong together, and
        // DestroyRecord frees it.
        if (!grown) return -1;
        if (self->fMovieBytes) {
            std::memcpy(grown, self->fMovieBytes, size_t(self->fMovieLength));
            tova_std_memory_free(self->fMovieBytes);
        }
        self->fMovieBytes = grown;
        self->fMovieCapacity = capacity;
    }
    std::memcpy(self->fMovieBytes + self->fMovieLength, data, size_t(length));
    self->fMovieLength = int32_t(total);
    return length;
}

// One of the instance's streams ended: the movie, once whole, is loaded
// and started; a player stream's end goes to the player.
void Ended(TFlashLitePlugin* self, bool movie, tova_pix stream, int32_t reason)
{
    if (!movie) {
        (void)TFlashLitePlugin_StreamEnd(self, stream, reason);
        return;
    }
    // Says only that the stream is over, even if it failed; TimerStep combines it with a length of
    // 0 to give up. fMovieArrived is the stronger mark: ended normally, not empty and of the
    // animation type.
    self->fMovieFinished = 1;
    if (self->fPlayerState == TOVA_FLASHLITE_STATE_FAILED) {
        self->fDisplayStage = 1;
        return;
    }
    // Only a content of the animation type is a movie, whatever the page's embed said it would be.
    const TContent* content = stream && self->fDepot ? TPageDepot_InclusionContent(self->fDepot, stream) : nullptr;
    const bool animation = content && TContent_ContentType(content) == TOVA_MIMEID_FLASH;
    if (reason == TOVA_NPREASON_DONE && self->fMovieLength > 0 && animation) {
        self->fMovieArrived = 1;
        // Kept because fMovieArrivedProc may release the player and make another. If the number is
        // the same afterwards, no new player has been made and the movie still has to be loaded
        // below.
        const int32_t generation = self->fGeneration;
        if (self->fClass && self->fClass->fMovieArrivedProc) self->fClass->fMovieArrivedProc(self);
        // A player the class's procedure made again has loaded the movie already.
        if (self->fPlayerState == TOVA_FLASHLITE_STATE_DESTROYED || self->fGeneration != generation) return;
    }
    if (!self->fPlayer) {
        if (self->fMovieArrived) {
            // The bytes are here but the player was put off. This state and a tick let TimerStep
            // run Start, which loads the movie from the record.
            self->fPlayerState = TOVA_FLASHLITE_STATE_RESTORING;
            TFlashLitePlugin_SetTimer(self, 8);
        } else {
            TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        }
        return;
    }
    // Without fMovieArrived the stream failed, was empty or held another type, so LoadMovie is not
    // even tried.
    if (!self->fMovieArrived || !TFlashLitePlugin_LoadMovie(self)) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return;
    }
    // The buffer takes its size from the window. If none has been set yet, SetWindow makes the
    // buffer when the first one comes.
    if (self->fHasWindow && !TFlashLitePlugin_MakeFrameBuffer(self)) {
        TFlashLitePlugin_ShowPlaceholder(self, kFlashIcon_Failed);
        return;
    }
    (void)TFlashLitePlugin_FirstFrame(self);
    if (self->fDirty) TFlashLitePlugin_Invalidate(self);
    TFlashLitePlugin_SetTimer(self, 8);
}

// Takes apart what NewRecord and the streams built up; self is freed memory on return. The class
// hears of the end while the record is still linked and holds its parameters and movie bytes,
// though player and picture are already gone.
void DestroyRecord(TFlashLitePlugin* self)
{
    TFlashLiteClass* cls = self->fClass;
    TFlashLitePlugin_ClearTimer(self);
    TFlashLitePlugin_ReleasePlayer(self);
    TFlashLitePlugin_FreePicture(self);
    (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY);
    if (self->fCountedWindow) GiveBackWindowPlace(cls, self->fCountedWindow);
    // Walks the links rather than the records: at points either at cls->fInstances or at some
    // record's fNext, so the first entry is taken out in the same way as a later one.
    for (TFlashLitePlugin** at = &cls->fInstances; *at; at = &(*at)->fNext)
        if (*at == self) {
            *at = self->fNext;
            break;
        }
    TFlashLiteParams_Free(&self->fParams);
    if (self->fMovieBytes) tova_std_memory_free(self->fMovieBytes);
    if (self->fHasMetadata) TFLMetadata_Finalize(&self->fMetadata);
    FlashHost_RemoveInstance(self);
    // The flNPP functions reach the record through pdata. With nil there, a later call finds no
    // record instead of freed memory.
    SetOwnerData(self, nullptr);
    // Matches the placement new in NewRecord, and is also what frees a scaled picture still held.
    self->~TFlashLitePlugin();
    tova_std_memory_free(self);
}

}  // namespace

// ---- The plug-in API's form of the class -----------------------------------

namespace {

// Nil both for a missing NPP and for one whose record was refused or destroyed, so the entry
// points need just one test.
TFlashLitePlugin* RecordOf(NPP npp) { return npp ? static_cast<TFlashLitePlugin*>(npp->pdata) : nullptr; }

bool IsMovieNPStream(TFlashLitePlugin* self, const NPStream* stream)
{
    auto* depot = static_cast<TPageDepot*>(stream->fDepot);
    const tova_pix pix = tova_pix(stream->fStreamPix);
    if (!depot || !pix) return false;
    // A stream is the movie's in two ways: it answers the request made for the movie parameter, or
    // it is the embed's own source, which the page marks in its inclusion record.
    if (self->fMovieStream && pix == self->fMovieStream) return true;
    return (TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, pix).fFlags & TOVA_NPSTREAMINC_SOURCE) != 0;
}

}  // namespace

tova_bool TFlashLitePlugin_IsMovieNPStream(TFlashLitePlugin* self, const NPStream* stream)
{
    return self && stream && IsMovieNPStream(self, stream) ? tova_true : tova_false;
}

NPError flNPP_New(NPMIMEType, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*)
{
    // ndata is the host's side of the instance. Registry, page depot and handle are taken from it,
    // and FlashClassOf confirms that the entry is this plug-in's.
    const auto* host = instance ? static_cast<const TNSPlugin_Instance*>(instance->ndata) : nullptr;
    TFlashLiteClass* cls =
        host ? FlashClassOf(host->fNSPlugin, TNSPlugin_InstanceClass(host->fNSPlugin, host->fNPInstancePix)) : nullptr;
    if (!host || !host->fPageDepot || !cls) return NPERR_INVALID_INSTANCE_ERROR;
    // The registrar's word, which a host may have set since (0 included), is the
    // class's user value: registering copies the value in, the host's setter
    // changes only the word.
    cls->fUserValue = TNPNFunc_ClassData(instance);
    return NewRecord(cls, host->fPageDepot, host->fNPInstancePix, instance, mode, argc, argn, argv);
}

// Answers no error even when there is no record, as after a New that was refused.
NPError flNPP_Destroy(NPP instance, NPSavedData**)
{
    if (TFlashLitePlugin* self = RecordOf(instance)) DestroyRecord(self);
    return NPERR_NO_ERROR;
}

NPError flNPP_SetWindow(NPP instance, NPWindow* window)
{
    TFlashLitePlugin* self = RecordOf(instance);
    if (!self || !window) return NPERR_INVALID_INSTANCE_ERROR;
    const TFlashLiteWindow at{window->window, window->x, window->y, int32_t(window->width), int32_t(window->height)};
    // SetWindow's 1 and 5 both become the one generic error.
    return TFlashLitePlugin_SetWindow(self, &at) == 0 ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
}

NPError flNPP_NewStream(NPP instance, NPMIMEType, NPStream* stream, NPBool, uint16_t* stype)
{
    TFlashLitePlugin* self = RecordOf(instance);
    if (!self) return NPERR_INVALID_INSTANCE_ERROR;
    // From here on the stream's handle identifies the movie: IsMovieNPStream compares it when
    // WriteReady, Write and DestroyStream are called.
    if (stream && stream->notifyData == &self->fMovieStream)
        self->fMovieStream = tova_pix(stream->fStreamPix);
    else if (stream && !TFlashLitePlugin_StreamOpened(self, stream->notifyData, tova_pix(stream->fStreamPix)))
        return NPERR_GENERIC_ERROR;
    // NP_NORMAL asks for the data in pieces through Write as it arrives, which is how Take gathers
    // it.
    if (stype) *stype = NP_NORMAL;
    return NPERR_NO_ERROR;
}

// The movie is taken 64 KB at a pass; a player stream takes what its buffer has room for.
int32_t flNPP_WriteReady(NPP instance, NPStream* stream)
{
    TFlashLitePlugin* self = RecordOf(instance);
    if (!self || !stream) return 0;
    return IsMovieNPStream(self, stream) ? kFlashLite_MovieWriteReady
                                         : TFlashLitePlugin_StreamWriteReady(self, tova_pix(stream->fStreamPix));
}

int32_t flNPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer)
{
    TFlashLitePlugin* self = RecordOf(instance);
    // A negative answer makes the host end the stream, which is right when no record is left to
    // take the bytes.
    if (!self || !stream) return -1;
    return Take(self, IsMovieNPStream(self, stream), tova_pix(stream->fStreamPix), offset,
                static_cast<const char*>(buffer), len);
}

NPError flNPP_DestroyStream(NPP instance, NPStream* stream, NPError reason)
{
    TFlashLitePlugin* self = RecordOf(instance);
    if (!self || !stream) return NPERR_INVALID_INSTANCE_ERROR;
    Ended(self, IsMovieNPStream(self, stream), tova_pix(stream->fStreamPix), reason);
    return NPERR_NO_ERROR;
}

// The plug-in API's entry: it finds the record and passes the event to the overload that takes
// one, answering 0 when either is missing.
int16_t flNPP_HandleEvent(NPP instance, void* event)
{
    TFlashLitePlugin* self = RecordOf(instance);
    return self && event ? int16_t(flNPP_HandleEvent(self, static_cast<const TAWSEvent*>(event))) : 0;
}

void flNPP_URLNotify(NPP instance, const char*, NPError reason, void* notifyData)
{
    TFlashLitePlugin* self = RecordOf(instance);
    if (!self) return;
    // The movie parameter's request that never opened a stream leaves nothing to play.
    if (notifyData == &self->fMovieStream && !self->fMovieStream && reason != TOVA_NPREASON_DONE)
        Ended(self, true, tova_pix_nil, reason);
    else
        TFlashLitePlugin_StreamNotified(self, notifyData, reason);
}

// Makes the registry entry the first time and reuses it after that. False means a missing
// argument, a class that still has instances in the entry, or texts or an entry that could not be
// made.
tova_bool TNSPlugin_RegisterFlashLiteNPClass(TNSPluginRegistry* registry, TFlashLiteClass* cls,
                                             const NPPluginFuncs* funcs)
{
    if (!registry || !cls || !funcs) return tova_false;
    // The registry never forgets a class, and a second entry for the type
    // would never be found: the one entry serves whichever class came last.
    if (const tova_pix pix = FlashClassPix(registry)) {
        TFlashLiteNPClassRecord record = TTree_ReadItem<TFlashLiteNPClassRecord>(&registry->fTree, pix);
        // Another class may take over the entry only when the present one has no instances.
        // FlashClassOf answers by the entry, so living instances would otherwise be taken for the
        // new class's.
        if (record.fFlashClass != cls && record.fFlashClass && record.fFlashClass->fInstances) return tova_false;
        // The word is where the host's setter writes the class's user value:
        // the same class registered again keeps what the host set since its
        // last player was made; another class brings its own value.
        if (record.fFlashClass != cls) record.fBase.fClassData = cls->fUserValue;
        record.fFlashClass = cls;
        record.fBase.fNPPFuncs = *funcs;
        // The record above is a copy read from the tree; its changes take effect only with this
        // write.
        TTree_WriteItem(&registry->fTree, pix, record);
        EnableFlashClass(registry, true);
        return tova_true;
    }
    TFlashLiteNPClassRecord record{};
    // The size covers the class pointer behind the base as well, and IsFlashClassPix tests for at
    // least this much.
    record.fBase.fSize = sizeof(record);
    record.fBase.fName = String_NewCS("Shockwave Flash");
    record.fBase.fDescription = String_NewCS("Shockwave Flash 9.1 r116");
    record.fBase.fMIMEType = String_NewCS(kFlashLite_MIMEText);
    record.fBase.fSuffixes = String_NewCS("swf");
    record.fBase.fClassIDs = String_NewCS(kFlashLite_ClassIDs);
    record.fBase.fFileOpenName = String_NewCS("Flash Lite 3.1 file (*.swf)");
    record.fBase.fClassInitProc = FlashClassInit;
    record.fBase.fClassFinProc = FlashClassFin;
    record.fBase.fNPPFuncs = *funcs;
    record.fBase.fClassData = cls->fUserValue;
    record.fFlashClass = cls;
    // Collected so that one missing text, or a registration that is refused, can free them all.
    // After success they are left to the registry.
    const TString texts[] = {record.fBase.fName,     record.fBase.fDescription, record.fBase.fMIMEType,
                             record.fBase.fSuffixes, record.fBase.fClassIDs,    record.fBase.fFileOpenName};
    bool made = true;
    for (const TString text : texts) made = made && text;
    if (made && TNSPlugin_RegisterClass(registry, &record.fBase)) return tova_true;
    for (const TString text : texts)
        if (text) tova_std_vhandle_free(text);
    return tova_false;
}

void TNSPlugin_UnregisterFlashLiteClass(TNSPluginRegistry* registry, TFlashLiteClass* cls)
{
    if (!registry || !cls) return;
    // Each instance ends through the host, which forgets it with its embed and streams.
    while (TFlashLitePlugin* r = cls->fInstances) {
        const tova_pix instance = r->fInstance;
        const tova_pix classPix = instance ? TNSPlugin_InstanceClass(registry, instance) : tova_pix_nil;
        if (FlashClassOf(registry, classPix) == cls)
            TNSPlugin_DestroyInstance(registry, instance);
        // Destroying through the host normally reaches DestroyRecord by way of flNPP_Destroy,
        // which unlinks the record. If it still heads the list it is destroyed here, so each round
        // removes one and the loop ends. The pointer is only compared before that, as the record
        // may be gone.
        if (cls->fInstances == r) DestroyRecord(r);
    }
    const tova_pix pix = FlashClassPix(registry);
    // The entry may serve another class by now, and then it stays enabled.
    if (pix && FlashClassOf(registry, pix) == cls) EnableFlashClass(registry, false);
}

const NPPluginFuncs* TFlashLitePlugin_NPPFuncs()
{
    // Static, so the pointer stays good after the return. The order of the fields is fixed by the
    // plug-in API, and unused slots hold nil. The empty function stands where a stream would be
    // delivered as a file, which NP_NORMAL streams are not.
    static const NPPluginFuncs funcs{60,
                                     0,
                                     flNPP_New,
                                     flNPP_Destroy,
                                     flNPP_SetWindow,
                                     flNPP_NewStream,
                                     flNPP_DestroyStream,
                                     [](NPP, NPStream*, const char*) {},
                                     flNPP_WriteReady,
                                     flNPP_Write,
                                     nullptr,
                                     flNPP_HandleEvent,
                                     flNPP_URLNotify,
                                     nullptr,
                                     TFlashLitePlugin_GetScriptObject,
                                     nullptr};
    return &funcs;
}
