// Vector-animation plug-in: the player's URL requests, decided by the
// class's permissions and the instance's network mode, and the player's URL
// streams fed from the plug-in host's streams.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"

namespace {

enum : int32_t { kAllowed = 0, kRefused = 1, kPackaged = 2, kNotAllowed = 3 };
enum : int32_t {
    kStreamRequested = 1,
    kStreamOpen = 2,
    kStreamWithPlayer = 3,
    kStreamCancelled = 4,
    kStreamEnded = 5,
    kStreamParked = 6
};
// The buffer mode of a player that reads at its own pace.
constexpr uint32_t kBufferMode_Parked = 4;

bool StartsWith(const char* text, size_t length, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + 32) : text[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

uint16_t OriginCode(const void* origin)
{
    return origin ? static_cast<const FLOrigin*>(origin)->fCode : 0;
}

// Whether the player may make a request of this origin, by the class's
// permission word for its kind.
int32_t Permission(const TFlashLitePlugin* self, uint32_t word, uint16_t code)
{
    if (self->fInline && !(word & 0x10000)) return kRefused;
    if (code == 0) {
        if (self->fInline && (word & 0x20000)) return kRefused;
        if (self->fPackagedPage) return kPackaged;
        return (word & 0x1) ? kAllowed : kNotAllowed;
    }
    struct Row {
        uint16_t fCode;
        uint32_t fBit;
    };
    static constexpr Row kRows[] = {{16, 0x10}, {17, 0x20}, {18, 0x40}, {32, 0x100}, {33, 0x200}, {34, 0x400}, {64, 0x1000}};
    for (const Row& r : kRows)
        if (r.fCode == code) return (word & r.fBit) ? kAllowed : kNotAllowed;
    return kNotAllowed;
}

// A stopped page serves no more of its plug-ins' requests.
bool Serving(const TFlashLitePlugin* self)
{
    return self->fDepot && self->fDepot->fPane && !(self->fDepot->fFlag & TOVA_DEPOT_STOPPED);
}

bool HasNetworkScheme(const char* url, size_t length)
{
    if (StartsWith(url, length, "http:") || StartsWith(url, length, "https:")) return true;
    for (size_t i = 0; i < length; ++i) {
        if (url[i] == ':') return false;
        if (url[i] == '/' || url[i] == '?' || url[i] == '#') return true;
    }
    return true;
}

TFlashLiteStream* StreamOf(TFlashLitePlugin* self, tova_pix stream)
{
    for (TFlashLiteStream& s : self->fStreams)
        if (s.fStatus && s.fStream == stream) return &s;
    return nullptr;
}

TFlashLiteStream* FreeStream(TFlashLitePlugin* self)
{
    for (TFlashLiteStream& s : self->fStreams)
        if (!s.fStatus) return &s;
    return nullptr;
}

// The stream whose bytes the host is handing over now: its content is the
// host's, held for the call, and must not be let go under it.
TFlashLiteStream* gWriting = nullptr;

// The player's buffer copied into the stream; none for a buffer without
// bytes, and never more filled than it holds.
void SetBuffer(TFlashLiteStream* s, const FLStreamBuffer* buffer)
{
    if (!buffer || !buffer->fAddress || !buffer->fSize) {
        s->fReceive = FLStreamBuffer{};
        s->fBuffer = nullptr;
        return;
    }
    s->fReceive = *buffer;
    if (s->fReceive.fFilled > s->fReceive.fSize) s->fReceive.fFilled = s->fReceive.fSize;
    s->fBuffer = &s->fReceive;
}

uint32_t Room(const TFlashLiteStream* s) { return s->fBuffer ? s->fReceive.fSize - s->fReceive.fFilled : 0; }

// The stream leaves the list, with its own handle on the content.
void Remove(TFlashLiteStream* s)
{
    if (s->fContent) TContent_Delete(s->fContent);
    *s = TFlashLiteStream{};
}

// How a stream's end is told to the player.
enum class TEnd { kSuccess, kQuiet, kNotice };

void TellEnd(TFlashLitePlugin* self, uint16_t id, TEnd kind, int32_t status)
{
    if (!self->fPlayer) return;
    self->fPlayer->fInterface->fEndStream(self->fPlayer, id, kind == TEnd::kSuccess ? 1 : 0, status);
    if (kind == TEnd::kNotice) {
        tovaDebugPrintfPeer("Call fFlashNotifyProc(TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR)\n");
        (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_STREAM_NETWORK_ERROR);
    }
    (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_STREAM_FINISHED);
}

enum class THanded { kNext, kNoMore, kCancelled };

// After a hand-over the player cancelled: the stream goes, unless the player
// went too (which emptied the list, where a new stream may stand now).
void RemoveCancelled(TFlashLiteStream* s, uint16_t id, int32_t generation)
{
    if (s->fStatus == kStreamCancelled && s->fId == id && s->fGeneration == generation) Remove(s);
}

// The buffer goes back to the player, which gives the next one (filled
// from its start) or none; one of no room says it wants no more. The
// stream then returns to `back` unless the player cancelled it (or went)
// during the call.
THanded HandOver(TFlashLitePlugin* self, TFlashLiteStream* s, int32_t back)
{
    const uint16_t id = s->fId;
    const int32_t generation = s->fGeneration;
    // The player reads its copy: a buffer it hands out meanwhile lands in the stream.
    FLStreamBuffer full = s->fReceive;
    s->fStatus = kStreamWithPlayer;
    FLStreamBuffer* next = self->fPlayer->fInterface->fNextBuffer(self->fPlayer, id, &full);
    if (s->fStatus != kStreamWithPlayer || s->fId != id || s->fGeneration != generation || !self->fPlayer)
        return THanded::kCancelled;
    s->fStatus = back;
    if (next && !next->fSize) {
        SetBuffer(s, nullptr);
        return THanded::kNoMore;
    }
    SetBuffer(s, next);
    s->fReceive.fFilled = 0;
    return THanded::kNext;
}

// The content's bytes from the read position up to `end`, as many as the
// buffer holds, copied to it.
void CopyFromContent(TFlashLiteStream* s, const TContent* content, int32_t end)
{
    const tova_vhandle body = content ? TContent_Content(content) : tova_vhandle(0);
    if (content && end > TContent_CurrentLength(content)) end = TContent_CurrentLength(content);
    int32_t count = end - s->fReadPosition;
    if (!body || count <= 0 || !s->fBuffer) return;
    if (uint32_t(count) > Room(s)) count = int32_t(Room(s));
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(body));
    std::memcpy(s->fReceive.fAddress + s->fReceive.fFilled, bytes + s->fReadPosition, size_t(count));
    tova_std_vhandle_unlock(body);
    s->fReceive.fFilled += uint32_t(count);
    s->fReadPosition += count;
}

}  // namespace

namespace {

// A request sent now: to the instance itself without a target, else loaded
// into the target's pane.
int16_t SendGetURL(TFlashLitePlugin* self, const char* url, const char* target)
{
    return TFlashLitePlugin_RequestGET(self, url, target, nullptr, nullptr, 0, 0, 0) == 0 ? 1 : 0;
}
// The class's permission bit that keeps a movie's requests to its page's
// kind of scheme, and a secure page's requests to its own origin.
constexpr uint32_t kPermission_SecureOrigin = 0x100000;

// Whether the URL, made absolute against the page, mixes a secure and a
// plain scheme with the page, or is secure and of another origin than it.
// A URL that cannot be made crosses (it cannot be shown not to).
bool CrossesSecureOrigin(TFlashLitePlugin* self, const char* url)
{
    TBrowserPane* pane = self->fDepot ? self->fDepot->fPane : nullptr;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (!browser) return true;
    const TURLString page{TBrowserPane_DocURL(pane)};
    const int32_t charset = TBrowserPane_Charset(pane, 0);
    TURLString made = tova_handle_nil;
    int32_t madeCharset = 0;
    const bool ok = WWWUtil_MakeURL(&made, url, int32_t(std::strlen(url)), charset, charset, page,
                                    &browser->fURLSchemeInfo, &madeCharset) == TOVA_E_OK &&
                    made;
    bool crosses = true;
    if (ok) {
        const bool secure = TURLString_IsHTTPS(made) != 0;
        const bool pageSecure = page && TURLString_IsHTTPS(page) != 0;
        // The comparison answers nonzero when the parts agree.
        const uint32_t origin = TOVA_URLCMP_SCHEME | TOVA_URLCMP_HOST | TOVA_URLCMP_PORT;
        crosses = secure != pageSecure || (secure && !TURLString_CompareUS(made, page, origin));
    }
    if (made) TFixedString_AddRefCount(made, -1);
    return crosses;
}

bool RefusedBySecureOrigin(TFlashLitePlugin* self, uint32_t permission, const char* url, int32_t notice)
{
    if (!(permission & kPermission_SecureOrigin) || !CrossesSecureOrigin(self, url)) return false;
    (void)TFlashLitePlugin_Notify(self, notice);
    return true;
}

// A stream's request: the player's opener sends a GET with the class's
// user-agent text and the load flag, or a POST of the player's data with
// its type and length; a local page's opener a POST when the record asks
// one, of its data as it stands, and the user's when its origin is.
int32_t SendStreamRequest(TFlashLitePlugin* self, const char* url, const FLStreamURL* record, void* notifyData,
                          TFlashLiteStreamForm form)
{
    const char* agent = self->fClass ? self->fClass->fUserAgent : nullptr;
    const bool local = form == TFlashLiteStreamForm::kLocalPage;
    const bool user = local && record && OriginCode(record->fOrigin) != 0;
    const bool hasData = record && record->fPost && record->fPostLength;
    const bool post = local ? record && (record->fMethod || record->fPostType || hasData) : hasData;
    if (!post) return TFlashLitePlugin_RequestGET(self, url, nullptr, notifyData, agent, record && record->fLoad, user, 0);
    if (local)
        return TFlashLitePlugin_RequestPOST(self, url, nullptr, record->fPostLength, record->fPost, 0, notifyData, agent,
                                            nullptr, 0, user);
    char length[12];
    (void)std::snprintf(length, sizeof(length), "%u", unsigned(record->fPostLength));
    const TNPNFunc_Header block[] = {
        {"Content-Type", record->fPostType ? record->fPostType : "application/x-www-form-urlencoded"},
        {"Content-Length", length},
    };
    return TFlashLitePlugin_RequestPOST(self, url, nullptr, record->fPostLength, record->fPost, 0, notifyData, agent,
                                        block, int32_t(std::size(block)), 0);
}

}  // namespace

int16_t TFlashLitePlugin_OpenStream(TFlashLitePlugin* self, const char* url, uint16_t id, const FLStreamURL* record,
                                    TFlashLiteStreamForm form)
{
    TFlashLiteStream* s = self && url ? FreeStream(self) : nullptr;
    if (!s) return 0;
    const auto* origin = record ? static_cast<const FLOrigin*>(record->fOrigin) : nullptr;
    // The plug-in stream is named to the slot when it opens (TFlashLitePlugin_StreamOpened).
    *s = TFlashLiteStream{tova_pix_nil, id, kStreamRequested, self->fGeneration, nullptr, 0,
                          origin ? origin->fEventId : 0, origin ? origin->fCode : uint16_t(0),
                          record ? record->fStreamFlag : uint16_t(0)};
    if (SendStreamRequest(self, url, record, TFlashLitePlugin_StreamNotifyData(s), form) == 0) return 1;
    *s = TFlashLiteStream{};
    return 0;
}

namespace {

int16_t OpenStreamNow(TFlashLitePlugin* self, const char* url, uint16_t id, const FLStreamURL* record = nullptr)
{
    const uint32_t permission = self->fClass ? self->fClass->fStreamPermission : 0;
    if (RefusedBySecureOrigin(self, permission, url, TOVA_FLASHLITE_NOTIFYEX_STREAM_SECURE_REFUSED)) return 0;
    return TFlashLitePlugin_OpenStream(self, url, id, record, TFlashLiteStreamForm::kPlayer);
}

// Holds the request until the host answers whether the movie may go online.
bool Hold(TFlashLitePlugin* self, uint16_t id, tova_bool stream, const char* url, const char* target,
          const FLGetURLRequest* get, const FLStreamURL* record)
{
    if (self->fPendingCount >= kFlashLite_Pending) return false;
    const bool withData = get && get->fPost && get->fPostLength;
    if (withData && get->fPostLength > uint32_t(INT32_MAX)) return false;
    char* u = TFlashLite_Copy(url, std::strlen(url));
    char* t = target && *target ? TFlashLite_Copy(target, std::strlen(target)) : nullptr;
    char* post = withData ? TFlashLite_Copy(get->fPost, get->fPostLength) : nullptr;
    if (!u || (target && *target && !t) || (withData && !post)) {
        if (u) tova_std_memory_free(u);
        if (t) tova_std_memory_free(t);
        if (post) tova_std_memory_free(post);
        return false;
    }
    self->fPending[self->fPendingCount++] =
        TFlashLitePending{id,   stream,         u, t, post, withData ? get->fPostLength : 0,
                          tova_bool(get && OriginCode(get->fOrigin) != 0), record ? *record : FLStreamURL{}};
    return true;
}

void FreeHeld(TFlashLitePending& p)
{
    tova_std_memory_free(p.fURL);
    if (p.fTarget) tova_std_memory_free(p.fTarget);
    if (p.fPost) tova_std_memory_free(p.fPost);
    p = TFlashLitePending{};
}

// A getURL sent: the player's data goes with it as a POST; a key's or a
// click's request is the user's. 1 when it went.
int16_t SendPlayerGetURL(TFlashLitePlugin* self, const char* url, const char* target, const char* post,
                         uint32_t postLength, tova_bool user)
{
    const uint32_t permission = self->fClass ? self->fClass->fURLPermission : 0;
    if (!StartsWith(url, std::strlen(url), "mailto:") &&
        RefusedBySecureOrigin(self, permission, url, TOVA_FLASHLITE_NOTIFYEX_URL_SECURE_REFUSED))
        return 0;
    const int32_t sent = post && postLength ? TFlashLitePlugin_RequestPOST(self, url, target, postLength, post, 0,
                                                                           nullptr, nullptr, nullptr, 0, user)
                                            : TFlashLitePlugin_RequestGET(self, url, target, nullptr, nullptr, 0, user, 0);
    return sent == 0 ? 1 : 0;
}

void AskNetwork(TFlashLitePlugin* self)
{
    if (self->fClass && self->fClass->fNetworkAskProc) self->fClass->fNetworkAskProc(TFlashLitePlugin_UserValue(self), self);
}

bool IsFileURL(const TFlashLitePlugin* self, const char* url)
{
    const size_t length = std::strlen(url);
    if (StartsWith(url, length, "file:")) return true;
    if (!HasNetworkScheme(url, length) || StartsWith(url, length, "http")) return false;
    // A relative URL is of the page's scheme.
    TURLStringText page(TURLString{TBrowserPane_DocURL(self->fDepot->fPane)});
    return page.Text() && StartsWith(page.Text(), size_t(page.Length()), "file:");
}

// The answer's headers as the player reads them: its Content-Type (with no
// value when it sent none), after its Content-Length when the length is known.
struct TStreamHeaders {
    explicit TStreamHeaders(const TContent* content)
    {
        int32_t announced = -1;
        if (const TString header = content ? TContent_HTTPHeader(content) : tova_vhandle_nil) {
            TovaLocked<const char, tova_vhandle> text(header);
            TInetHeaderScan scan{{text.get(), TString_Length(header)}, {}, {}};
            static constexpr char kName[] = "Content-Type:";
            fHasType = tova_inet_find_http_headerX(&scan, kName, int32_t(sizeof kName) - 2) != 0;
            if (fHasType) fType.assign(scan.fValue.s, size_t(scan.fValue.len));
            // The stream opens as soon as the answer's head is read, before its
            // body has begun and made the entity length known: the head tells it.
            TInetHeaderScan lengthScan{{text.get(), TString_Length(header)}, {}, {}};
            static constexpr char kLength[] = "Content-Length:";
            if (tova_inet_find_http_headerX(&lengthScan, kLength, int32_t(sizeof kLength) - 2) != 0) {
                const char* rest = nullptr;
                int32_t restLength = 0;
                tova_bool overflow = tova_false;
                const uint32_t value = tova_ss_to_ulong(lengthScan.fValue.s, lengthScan.fValue.len, &rest,
                                                        &restLength, 10, &overflow);
                // Only a whole decimal number that fits counts.
                if (!overflow && restLength == 0 && rest != lengthScan.fValue.s && value <= uint32_t(INT32_MAX))
                    announced = int32_t(value);
            }
        }
        int32_t length = content ? TContent_EntityLength(content) : -1;
        if (length < 0) length = announced;
        if (length > 0) {
            fLength = std::to_string(length);
            fNames[0] = "Content-Length";
            fValues[0] = fLength.c_str();
            fList.fCount = 1;
        }
        fNames[fList.fCount] = "Content-Type";
        fValues[fList.fCount] = fHasType ? fType.c_str() : nullptr;
        ++fList.fCount;
        fList.fNames = fNames;
        fList.fValues = fValues;
    }
    TStreamHeaders(const TStreamHeaders&) = delete;
    TStreamHeaders& operator=(const TStreamHeaders&) = delete;

    std::string fType, fLength;
    bool fHasType = false;
    const char* fNames[2] = {};
    const char* fValues[2] = {};
    FLHeaderList fList{0, nullptr, nullptr};
};

bool IsSuccess(int32_t status) { return status == 200 || status == 206 || status == 304; }

// The answer's status as the stream reads it: an HTTP answer's own; a
// plug-in request of a page read into the window from a saved page, and
// any other scheme's answer, count as a whole body.
int32_t StreamStatus(TFlashLitePlugin* self, const TContent* content)
{
    if (!content) return 200;
    constexpr uint32_t kUser = 0x2000, kPlugin = 0x80000;
    TBrowserPane* pane = self->fDepot ? self->fDepot->fPane : nullptr;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (browser && TBrowser_WindowSavedPageType(browser, TBrowserPane_Window(pane)) == 2 &&
        !(content->fRequestFlag & kUser) && (content->fRequestFlag & kPlugin))
        return 200;
    const TURLStringText url(TContent_URL(content));
    const size_t length = url.Text() ? size_t(url.Length()) : 0;
    if (!length || !(StartsWith(url.Text(), length, "http:") || StartsWith(url.Text(), length, "https:"))) return 200;
    return TContent_StatusCode(content);
}

}  // namespace

TFlashLitePlugin::~TFlashLitePlugin()
{
    for (TFlashLiteRequestedURL* r = fRequestedURLs; r;) {
        TFlashLiteRequestedURL* next = r->fNext;
        tova_std_memory_free(r->fURL);
        tova_std_memory_free(r);
        r = next;
    }
}

namespace {

constexpr uint32_t kRequest_Movie = 0x60;
constexpr uint32_t kRequest_Plugin = 0x80060;
constexpr uint32_t kRequest_User = 0x2000;
constexpr uint32_t kRequest_Bypass = 0x200;
// The class's request options: a load may use the caches (bit 0); a first
// request never bypasses them (bit 1).
constexpr uint32_t kClassRequest_LoadCached = 0x1;
constexpr uint32_t kClassRequest_FirstCached = 0x2;
// The pane's flag that has the first request of a URL bypass the caches.
constexpr uint32_t kPane_FirstRequestBypass = 0x20000;

// Whether the URL was asked for before; a new one is remembered (one that
// cannot be is taken as new again next time).
bool AskedBefore(TFlashLitePlugin* self, const char* url)
{
    for (const TFlashLiteRequestedURL* r = self->fRequestedURLs; r; r = r->fNext)
        if (std::strcmp(r->fURL, url) == 0) return true;
    auto* added = static_cast<TFlashLiteRequestedURL*>(tova_std_memory_alloc(int32_t(sizeof(TFlashLiteRequestedURL))));
    char* copy = added ? TFlashLite_Copy(url, std::strlen(url)) : nullptr;
    if (!copy) {
        if (added) tova_std_memory_free(added);
        return false;
    }
    *added = TFlashLiteRequestedURL{self->fRequestedURLs, copy};
    self->fRequestedURLs = added;
    return false;
}

uint32_t ExtraGetFlags(TFlashLitePlugin* self, const char* url, bool load)
{
    const uint32_t options = self->fClass ? self->fClass->fRequestOptions : 0;
    if (load && !(options & kClassRequest_LoadCached)) return kRequest_Bypass;
    if (AskedBefore(self, url)) return 0;
    const TBrowserPane* pane = self->fDepot ? self->fDepot->fPane : nullptr;
    return pane && (pane->fPage.fFlags & kPane_FirstRequestBypass) && !(options & kClassRequest_FirstCached)
               ? kRequest_Bypass
               : 0;
}

int32_t Send(TFlashLitePlugin* self, TNPNFunc_Request& request, const char* userAgent, TNPNFunc_Header* headers,
             int32_t count)
{
    if (userAgent) headers[count++] = TNPNFunc_Header{"User-Agent", userAgent};
    request.fHeaders = headers;
    request.fHeaderCount = count;
    const TFlashLiteHostCall call(self);
    if (!call.NPP_()) return 1;
    const NPError sent = TNPNFunc_SendRequest(call.NPP_(), &request);
    return sent == NPERR_NO_ERROR ? 0 : sent == NPERR_OUT_OF_MEMORY_ERROR ? 5 : 1;
}

}  // namespace

int32_t TFlashLitePlugin_RequestGET(TFlashLitePlugin* self, const char* url, const char* target, void* notifyData,
                                    const char* userAgent, tova_bool load, tova_bool userInitiated, tova_bool movie)
{
    if (!self || !url) return 1;
    tovaDebugPrintfPeer("NPN_PostURLNotify url = %s, target = %s\n", url, target ? target : "");
    TNPNFunc_Request request{};
    request.fURL = url;
    request.fTarget = target;
    request.fFlags = (movie ? kRequest_Movie : kRequest_Plugin) | (userInitiated ? kRequest_User : 0) |
                     ExtraGetFlags(self, url, load != 0);
    request.fNotify = notifyData != nullptr;
    request.fNotifyData = notifyData;
    TNPNFunc_Header headers[1];
    return Send(self, request, userAgent, headers, 0);
}

int32_t TFlashLitePlugin_RequestPOST(TFlashLitePlugin* self, const char* url, const char* target, uint32_t length,
                                     const char* buffer, tova_bool file, void* notifyData, const char* userAgent,
                                     const TNPNFunc_Header* block, int32_t blockCount, tova_bool userInitiated)
{
    if (file) {
        TOVA_ASSERT_MSG(tova_false, "a player's POST of a file");
        return 1;
    }
    // The length travels as a signed count: a larger one cannot be sent.
    if (!self || !url || length > uint32_t(INT32_MAX) || blockCount < 0 || blockCount > kFlashLite_HeaderBlock)
        return 1;
    tovaDebugPrintfPeer("NPN_PostURLNotify url = %s, target = %s\n", url, target ? target : "");
    TNPNFunc_Request request{};
    request.fURL = url;
    request.fTarget = target;
    request.fFlags = kRequest_Plugin | (userInitiated ? kRequest_User : 0);
    request.fPost = 1;
    request.fBodyHasHeaders = 1;
    request.fBuffer = buffer;
    request.fLength = buffer ? length : 0;
    request.fNotify = notifyData != nullptr;
    request.fNotifyData = notifyData;
    TNPNFunc_Header headers[kFlashLite_HeaderBlock + 1];
    for (int32_t i = 0; i < blockCount; ++i) headers[i] = block[i];
    return Send(self, request, userAgent, headers, blockCount);
}

namespace {

int16_t SendScript(TFlashLitePlugin* self, const char* prefix, const char* text, int32_t length, const char* target,
                   tova_bool user);

// The charset of the movie's texts: Shift_JIS before version 6, UTF-8 from
// it; -1 for a movie whose version was never read.
int32_t MovieCharset(const TFlashLitePlugin* self)
{
    if (self->fMovieVersion < 0) return -1;
    return self->fMovieVersion < 6 ? TOVA_CHARSET_SHIFT_JIS : TOVA_CHARSET_UTF_8;
}

// The charset of the page's URLs: UTF-8 where the browser builds its URLs so.
constexpr uint32_t kSchemes_UTF8URLs = 0x1;
int32_t PageCharset(const TFlashLitePlugin* self)
{
    const TBrowser* browser = TBrowserPane_Browser(self->fDepot->fPane);
    return browser && (browser->fURLSchemeInfo.fFlags & kSchemes_UTF8URLs) ? TOVA_CHARSET_UTF_8 : TOVA_CHARSET_SHIFT_JIS;
}

// A text in another charset, zero-ended in a tank block; nil when memory is
// short or the text does not convert.
char* Converted(const char* text, size_t length, int32_t target, int32_t source)
{
    if (target == source) return TFlashLite_Copy(text, length);
    return TFlashLitePlugin_ConvertText(text, int32_t(length), target, source, nullptr);
}

// A percent-decoded copy; nil when memory is short.
char* Decoded(const char* text, size_t length, int32_t* outLength)
{
    char* out = TFlashLite_Copy(text, length);
    if (!out) return nullptr;
    *outLength = tova_format_url_unescape(out, out, int32_t(length));
    out[*outLength] = 0;
    return out;
}

// A player URL as the page takes it: a mail URL in Shift_JIS; any other,
// its part up to its query in the page's charset and the query as it stands.
char* PageURL(const TFlashLitePlugin* self, const FLGetURLRequest* request, int32_t movie)
{
    const char* text = request->fURL;
    const size_t length = request->fURLLength;
    if (StartsWith(text, length, "mailto:")) {
        int32_t n = int32_t(length);
        char* decoded = request->fEscaped ? Decoded(text, length, &n) : TFlashLite_Copy(text, length);
        if (!decoded) return nullptr;
        char* mail = Converted(decoded, size_t(n), TOVA_CHARSET_SHIFT_JIS,
                               request->fUTF8 ? TOVA_CHARSET_UTF_8 : TOVA_CHARSET_SHIFT_JIS);
        tova_std_memory_free(decoded);
        return mail;
    }
    const auto* query = static_cast<const char*>(std::memchr(text, '?', length));
    const size_t head = query ? size_t(query - text) + 1 : length;
    char* converted = Converted(text, head, PageCharset(self), movie);
    if (!converted || head == length) return converted;
    const size_t made = std::strlen(converted);
    char* joined = static_cast<char*>(tova_std_memory_alloc(int32_t(made + length - head + 1)));
    if (joined) {
        std::memcpy(joined, converted, made);
        std::memcpy(joined + made, text + head, length - head);
        joined[made + length - head] = 0;
    }
    tova_std_memory_free(converted);
    return joined;
}

// A script URL runs in the page only where the movie lets the page script
// it: the movie's say would otherwise reach a page it does not trust.
int16_t RunPlayerScript(TFlashLitePlugin* self, const FLGetURLRequest* request, const char* target)
{
    if (!TFlashLitePlugin_PageMayScript(self)) return 0;
    int32_t n = 0;
    char* decoded = Decoded(request->fURL, request->fURLLength, &n);
    if (!decoded) return 0;
    const int16_t taken = SendScript(self, "", decoded, n, target, OriginCode(request->fOrigin) != 0);
    tova_std_memory_free(decoded);
    return taken;
}

}  // namespace

int16_t TFlashLitePlugin_SIGetURL(TFlashLitePlugin* self, const FLGetURLRequest* request)
{
    if (!self || !request || !request->fURL || !Serving(self)) return 0;
    const uint32_t word = self->fClass ? self->fClass->fURLPermission : 0x30771;
    const int32_t allowed = Permission(self, word, OriginCode(request->fOrigin));
    if (allowed == kRefused) (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_URL_REFUSED);
    const int32_t movie = MovieCharset(self);
    if (allowed != kAllowed || movie < 0) return 0;
    const size_t length = request->fURLLength;
    char* target = request->fTarget ? Converted(request->fTarget, std::strlen(request->fTarget), TOVA_CHARSET_SHIFT_JIS,
                                                movie)
                                    : nullptr;
    if (request->fTarget && !target) return 0;
    int16_t taken = 0;
    if (StartsWith(request->fURL, length, "javascript:")) {
        taken = RunPlayerScript(self, request, target);
    } else if (char* url = PageURL(self, request, movie)) {
        if (!HasNetworkScheme(url, std::strlen(url)) || self->fNetworkMode == 1) {
            taken = SendPlayerGetURL(self, url, target, request->fPost, request->fPostLength,
                                     OriginCode(request->fOrigin) != 0);
        } else if (self->fNetworkMode == 2 || self->fNetworkMode == 3) {
            if (Hold(self, 0, 0, url, target, request, nullptr)) {
                AskNetwork(self);
                self->fNetworkMode = 4;
                taken = 1;
            }
        }
        tova_std_memory_free(url);
    }
    if (target) tova_std_memory_free(target);
    return taken;
}

namespace {

// A script text being written; a failed growth leaves it failed.
struct ScriptText {
    char* fText = nullptr;
    int32_t fLength = 0;
    int32_t fCapacity = 0;
    bool fFailed = false;

    ~ScriptText()
    {
        if (fText) tova_std_memory_free(fText);
    }
    void Put(const char* text, int32_t length)
    {
        if (fFailed || length <= 0) return;
        if (fLength + length + 1 > fCapacity) {
            int32_t capacity = fCapacity ? fCapacity : 128;
            while (capacity < fLength + length + 1) capacity *= 2;
            char* grown = static_cast<char*>(tova_std_memory_alloc(capacity));
            if (!grown) {
                fFailed = true;
                return;
            }
            if (fText) {
                std::memcpy(grown, fText, size_t(fLength));
                tova_std_memory_free(fText);
            }
            fText = grown;
            fCapacity = capacity;
        }
        std::memcpy(fText + fLength, text, size_t(length));
        fLength += length;
        fText[fLength] = 0;
    }
    void Put(const char* text) { Put(text, int32_t(std::strlen(text))); }
    // UTF-16 units inside a quoted string literal: printable ASCII stays,
    // except what would end the literal or escape out of it (the URL is
    // percent-decoded before it runs, so "%" too); everything
    // else (line breaks and other controls too) is written as a
    // backslash, "u" and four hexadecimal digits.
    void PutLiteral(const uint16_t* units, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            const uint16_t u = units[i];
            if (u >= 0x20 && u < 0x7F && u != '\'' && u != '"' && u != '\\' && u != '%') {
                const char c = char(u);
                Put(&c, 1);
                continue;
            }
            PutEscape(u);
        }
    }
    // A backslash, "u" and four lower-case hexadecimal digits.
    void PutEscape(uint16_t u)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escape[6] = {'\\', 'u', kHex[u >> 12], kHex[(u >> 8) & 15], kHex[(u >> 4) & 15], kHex[u & 15]};
        Put(escape, 6);
    }
    // UTF-16 units of script code: ASCII stays (a "%" written so that it
    // survives the URL's percent-decoding), every other unit is escaped.
    void PutScript(const uint16_t* units, int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            const uint16_t u = units[i];
            if (u == '%') {
                Put("%25", 3);
            } else if (u < 0x80) {
                const char c = char(u);
                Put(&c, 1);
            } else {
                PutEscape(u);
            }
        }
    }
};

// A player text as a literal: UTF-16 as it is, any other encoding read as Shift_JIS.
bool PutLiteralText(ScriptText* out, const FLTextRecord* text)
{
    if (!text->fText || text->fLength == 0) return true;
    if (text->fEncoding == 2) {
        out->PutLiteral(reinterpret_cast<const uint16_t*>(text->fText), int32_t(text->fLength));
        return !out->fFailed;
    }
    TTextSlice span{text->fText, int32_t(text->fLength)};
    const int32_t bytes = CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_SHIFT_JIS);
    if (bytes < 0) return false;
    auto* units = static_cast<uint16_t*>(tova_std_memory_alloc(bytes + 2));
    if (!units) return false;
    span = TTextSlice{text->fText, int32_t(text->fLength)};
    const int32_t made = CharSet_ConvertSS(reinterpret_cast<char*>(units), &span, TOVA_CHARSET_UTF_16LE,
                                           TOVA_CHARSET_SHIFT_JIS);
    if (made >= 0) out->PutLiteral(units, made / 2);
    tova_std_memory_free(units);
    return made >= 0 && !out->fFailed;
}

}  // namespace

int16_t TFlashLitePlugin_SIDoFSCommand(TFlashLitePlugin* self, const FLTextRecord* command,
                                       const FLTextRecord* arguments, const void* request)
{
    const char* name = TFlashLitePlugin_GetObjectName(self);
    if (!self || !command || !arguments || !name || !*name) return 0;
    (void)request;  // the request goes as the player's own GET either way
    ScriptText url;
    url.Put("javascript:");
    url.Put(name);
    url.Put("_DoFSCommand('");
    if (!PutLiteralText(&url, command)) return 0;
    url.Put("','");
    if (!PutLiteralText(&url, arguments)) return 0;
    url.Put("');");
    return url.fFailed ? 0 : SendGetURL(self, url.fText, "_self");
}

namespace {

// A script (UTF-8) sent as a script URL, its text beyond ASCII escaped.
int16_t SendScript(TFlashLitePlugin* self, const char* prefix, const char* text, int32_t length, const char* target,
                   tova_bool user)
{
    int32_t bytes = 0;
    char* units = TFlashLitePlugin_ConvertText(text, length, TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_UTF_8, &bytes);
    if (!units) return 0;
    ScriptText url;
    url.Put(prefix);
    url.PutScript(reinterpret_cast<const uint16_t*>(units), bytes / 2);
    tova_std_memory_free(units);
    return url.fFailed ? 0 : TFlashLitePlugin_RequestGET(self, url.fText, target, nullptr, nullptr, 0, user, 0) == 0 ? 1 : 0;
}

}  // namespace

int16_t TFlashLitePlugin_RunScriptURL(TFlashLitePlugin* self, const char* script)
{
    TBrowserPane* pane = self && self->fDepot ? self->fDepot->fPane : nullptr;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (!script || !browser || !TBrowser_PrefInteger(browser, kBrowserPref_PageScripts)) return 0;
    return SendScript(self, "javascript:", script, int32_t(std::strlen(script)), "_self", 0);
}

int16_t TFlashLitePlugin_SIOpenURLStream(TFlashLitePlugin* self, const FLStreamURL* url, uint16_t id)
{
    if (!self || !url || !Serving(self)) return 0;
    const uint32_t word = self->fClass ? self->fClass->fStreamPermission : 0x10771;
    const int32_t allowed = Permission(self, word, OriginCode(url->fOrigin));
    if (allowed == kRefused) (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_STREAM_REFUSED);
    const int32_t movie = MovieCharset(self);
    if (allowed != kAllowed || self->fNetworkMode == 0 || movie < 0) return 0;
    // The URL: scheme and host, the user part, the port unless it is the
    // default, the path; made in the page's charset.
    char port[8] = {};
    if (url->fPort && url->fPort != 80) {
        port[0] = ':';
        uint16_t p = url->fPort;
        char digits[6];
        int32_t n = 0;
        while (p) {
            digits[n++] = char('0' + p % 10);
            p = uint16_t(p / 10);
        }
        for (int32_t i = 0; i < n; ++i) port[1 + i] = digits[n - 1 - i];
    }
    int32_t userLength = 0;
    char* user = url->fUser ? Decoded(url->fUser, std::strlen(url->fUser), &userLength) : nullptr;
    if (url->fUser && !user) return 0;
    const char* parts[] = {url->fSchemeHost ? url->fSchemeHost : "", user ? user : "", port, url->fPath ? url->fPath : ""};
    size_t total = 0;
    for (const char* p : parts) total += std::strlen(p);
    char* joined = static_cast<char*>(tova_std_memory_alloc(int32_t(total + 1)));
    if (joined) {
        joined[0] = 0;
        for (const char* p : parts) std::strcat(joined, p);
    }
    if (user) tova_std_memory_free(user);
    char* text = joined ? Converted(joined, total, PageCharset(self), movie) : nullptr;
    if (joined) tova_std_memory_free(joined);
    if (!text) return 0;
    int16_t taken = 0;
    if (self->fNetworkMode == 1 || IsFileURL(self, text)) {
        taken = OpenStreamNow(self, text, id, url);
    } else if (Hold(self, id, 1, text, nullptr, nullptr, url)) {
        if (self->fNetworkMode == 2) {
            AskNetwork(self);
            self->fNetworkMode = 3;
        }
        taken = 1;
    }
    tova_std_memory_free(text);
    return taken;
}

void TFlashLitePlugin_SICancelURLStream(TFlashLitePlugin* self, uint16_t id)
{
    if (!self) return;
    // A stream still held while the host is asked never goes out.
    for (int32_t i = 0; i < self->fPendingCount; ++i) {
        if (!self->fPending[i].fStream || self->fPending[i].fId != id) continue;
        FreeHeld(self->fPending[i]);
        for (int32_t j = i + 1; j < self->fPendingCount; ++j) self->fPending[j - 1] = self->fPending[j];
        self->fPending[--self->fPendingCount] = TFlashLitePending{};
        break;
    }
    for (TFlashLiteStream& s : self->fStreams) {
        if (!s.fStatus || s.fId != id || s.fGeneration != self->fGeneration) continue;
        switch (s.fStatus) {
        case kStreamRequested:
        case kStreamWithPlayer:
            // The answer, or the player's call, is still to come back: it ends the stream there.
            s.fStatus = kStreamCancelled;
            break;
        case kStreamOpen:
        case kStreamEnded:
            if (&s == gWriting) {
                // Cancelled from inside the host's write: the write's answer ends it.
                s.fStatus = kStreamCancelled;
                break;
            }
            if (s.fStream && self->fDepot) {
                NPStream stream{};
                stream.fDepot = self->fDepot;
                stream.fStreamPix = uintptr_t(s.fStream);
                (void)TNSPlugin_DestroyNPStream(&stream);
            }
            Remove(&s);
            break;
        case kStreamParked: Remove(&s); break;
        default: tovaDebugPrintfPeer("flash: stream %u cancelled twice\n", unsigned(id)); break;
        }
        return;
    }
}

int32_t TFlashLitePlugin_GetNetworkMode(const TFlashLitePlugin* self) { return self ? self->fNetworkMode : 0; }

void TFlashLitePlugin_SetNetworkMode(TFlashLitePlugin* self, int32_t mode)
{
    if (!self || mode < 0 || mode > 2) return;
    if (mode != 2) {
        // The host's answer: every held request goes now, or none does.
        const int32_t count = self->fPendingCount;
        self->fPendingCount = 0;
        for (int32_t i = 0; i < count; ++i) {
            TFlashLitePending& p = self->fPending[i];
            if (mode == 1 && self->fDepot && self->fDepot->fPane) {
                if (!p.fStream)
                    (void)SendPlayerGetURL(self, p.fURL, p.fTarget, p.fPost, p.fPostLength, p.fUser);
                else if (!OpenStreamNow(self, p.fURL, p.fId, &p.fRecord))
                    TellEnd(self, p.fId, TEnd::kNotice, 503);
            } else if (p.fStream) {
                TellEnd(self, p.fId, TEnd::kQuiet, 503);
            }
            FreeHeld(p);
        }
    }
    self->fNetworkMode = mode;
}

void TFlashLitePlugin_FreePending(TFlashLitePlugin* self)
{
    for (int32_t i = 0; i < self->fPendingCount; ++i) FreeHeld(self->fPending[i]);
    self->fPendingCount = 0;
}

int32_t TFlashLitePlugin_StreamWriteReady(TFlashLitePlugin* self, tova_pix stream)
{
    const TFlashLiteStream* s = self ? StreamOf(self, stream) : nullptr;
    // A stream that is not receiving for the current player takes its next
    // write at once: an ended one reads the rest unread, any other ends there.
    if (!s || s->fStatus != kStreamOpen || !self->fPlayer || s->fGeneration != self->fGeneration)
        return kFlashLite_MovieWriteReady;
    const uint32_t room = Room(s);
    return room > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(room);
}

namespace {

// The stream's content is all with the player, or the player wants no more
// of it: it ends as a success, told unless the player reads at its own
// pace. A player that wants no more has what still arrives taken unread.
void Completed(TFlashLitePlugin* self, TFlashLiteStream* s, bool wantsNoMore)
{
    self->fRequestStatus = 2;
    if (s->fParked && !wantsNoMore) return;
    s->fStatus = kStreamEnded;
    SetBuffer(s, nullptr);
    if (!s->fParked) TellEnd(self, s->fId, TEnd::kSuccess, 200);
}

}  // namespace

int32_t TFlashLitePlugin_StreamWrite(TFlashLitePlugin* self, tova_pix stream, int32_t offset, const char* data,
                                     int32_t length)
{
    TFlashLiteStream* s = StreamOf(self, stream);
    if (!s) return -1;
    // A stream of a player made before the current one, one the player
    // cancelled, or one whose player is gone, is dropped at its first answer.
    if (!self->fPlayer || s->fGeneration != self->fGeneration ||
        (s->fStatus != kStreamOpen && s->fStatus != kStreamEnded)) {
        Remove(s);
        return -1;
    }
    if (length <= 0) return 0;
    if (s->fStatus == kStreamEnded) {
        s->fDelivered += length;
        return length;
    }
    const TContent* content = TPageDepot_InclusionContent(self->fDepot, stream);
    TFlashLiteStream* const outer = gWriting;
    gWriting = s;
    int32_t taken = 0;
    if (offset > s->fReadPosition) {
        // Bytes between are the content's already: they go first, the chunk comes again.
        CopyFromContent(s, content, offset);
    } else {
        // What lies before the read position the player has: acknowledged, not copied again.
        const int32_t behind = s->fReadPosition - offset < length ? s->fReadPosition - offset : length;
        const uint32_t rest = uint32_t(length - behind);
        const int32_t n = int32_t(rest < Room(s) ? rest : Room(s));
        if (n > 0) std::memcpy(s->fReceive.fAddress + s->fReceive.fFilled, data + behind, size_t(n));
        s->fReceive.fFilled += uint32_t(n);
        s->fReadPosition += n;
        taken = behind + n;
    }
    s->fDelivered += taken;
    const TFlashLiteStream record = *s;
    if (s->fBuffer && s->fReceive.fFilled == s->fReceive.fSize) {
        if (HandOver(self, s, kStreamOpen) == THanded::kNoMore) Completed(self, s, true);
    }
    // The player may have cancelled the stream, or gone, in any of its calls.
    const auto ours = [&] { return s->fStatus && s->fId == record.fId && s->fGeneration == record.fGeneration; };
    if (ours() && s->fStatus == kStreamOpen && content && TContent_IsComplete(content) &&
        s->fReadPosition >= TContent_CurrentLength(content)) {
        // The last byte has reached the buffer: it goes to the player before the end is told.
        if (!s->fBuffer || !s->fReceive.fFilled || HandOver(self, s, kStreamOpen) != THanded::kCancelled)
            Completed(self, s, false);
    }
    gWriting = outer;
    if (!ours() || s->fStatus == kStreamCancelled) {
        if (ours()) Remove(s);
        return -1;
    }
    // The class may stop the movie's requests here: the record was copied first.
    if (self->fClass && self->fClass->fStreamDataProc && content)
        self->fClass->fStreamDataProc(self, &record, const_cast<TContent*>(content));
    return taken;
}

tova_bool TFlashLitePlugin_StreamEnd(TFlashLitePlugin* self, tova_pix stream, int32_t reason)
{
    TFlashLiteStream* s = StreamOf(self, stream);
    if (!s) return 0;
    if (!self->fPlayer || s->fGeneration != self->fGeneration || s->fStatus == kStreamCancelled) {
        Remove(s);
        return 1;
    }
    const TContent* content = TPageDepot_InclusionContent(self->fDepot, stream);
    if (s->fStatus != kStreamEnded) {
        if (reason == TOVA_NPREASON_DONE) {
            // What the last buffer holds goes to the player first.
            const uint16_t id = s->fId;
            const int32_t generation = s->fGeneration;
            if (s->fBuffer && s->fReceive.fFilled > 0 && HandOver(self, s, kStreamOpen) == THanded::kCancelled) {
                RemoveCancelled(s, id, generation);
                return 1;
            }
            self->fRequestStatus = 2;
        } else if (reason == TOVA_NPREASON_NETWORK) {
            self->fRequestStatus = content && TContent_StatusCode(content) == 408 ? 4 : 3;
        }
        if (s->fParked) {
            // The player reads on at its own pace from the stream's own handle on the content.
            s->fStatus = kStreamParked;
            s->fStream = tova_pix_nil;
            s->fContent = content ? TContent_Clone(const_cast<TContent*>(content)) : nullptr;
            return 1;
        }
        // Removed before the player hears of it: it may open another stream meanwhile.
        const uint16_t id = s->fId;
        Remove(s);
        TellEnd(self, id, reason == TOVA_NPREASON_DONE ? TEnd::kSuccess : TEnd::kNotice,
                reason == TOVA_NPREASON_DONE ? 200 : 503);
        return 1;
    }
    Remove(s);
    return 1;
}

void TFlashLitePlugin_ServeParkedStreams(TFlashLitePlugin* self)
{
    if (!self || !self->fPlayer) return;
    for (TFlashLiteStream& s : self->fStreams) {
        if (s.fStatus != kStreamParked) continue;
        if (s.fGeneration != self->fGeneration) {
            Remove(&s);
            continue;
        }
        if (!s.fBuffer || !Room(&s)) continue;
        CopyFromContent(&s, s.fContent, s.fDelivered);
        const uint16_t id = s.fId;
        if ((s.fReceive.fFilled == s.fReceive.fSize || s.fReadPosition >= s.fDelivered) &&
            HandOver(self, &s, kStreamParked) == THanded::kCancelled)
            RemoveCancelled(&s, id, self->fGeneration);
        if (!self->fPlayer) return;
    }
}

namespace {

TFlashLiteStream* StreamOfId(TFlashLitePlugin* self, uint16_t id)
{
    for (TFlashLiteStream& s : self->fStreams)
        if (s.fStatus && s.fId == id && s.fGeneration == self->fGeneration) return &s;
    return nullptr;
}

}  // namespace

void TFlashLitePlugin_SILoadURLStreamBuffer(TFlashLitePlugin* self, uint16_t id, const FLStreamBuffer* buffer)
{
    if (TFlashLiteStream* s = self && buffer ? StreamOfId(self, id) : nullptr) SetBuffer(s, buffer);
}

int16_t TFlashLitePlugin_SISetURLStreamBuffer(TFlashLitePlugin* self, uint16_t id, uint32_t extra,
                                              const FLStreamBuffer* buffer)
{
    TFlashLiteStream* s = self && buffer ? StreamOfId(self, id) : nullptr;
    if (!s) return 0;
    SetBuffer(s, buffer);
    s->fExtraValue = extra;
    return 1;
}

void* TFlashLitePlugin_StreamNotifyData(const TFlashLiteStream* s)
{
    // Odd, so that it is told from the record's own addresses; the generation
    // keeps a stream of an earlier player from a slot used again.
    return reinterpret_cast<void*>(uintptr_t(uint32_t(s->fGeneration)) << 17 | uintptr_t(s->fId) << 1 | 1);
}

namespace {

// A stream whose request is out and whose plug-in stream is not yet made
// (the player may have cancelled it meanwhile).
TFlashLiteStream* WaitingSlot(TFlashLitePlugin* self, void* notifyData)
{
    for (TFlashLiteStream& s : self->fStreams)
        if ((s.fStatus == kStreamRequested || s.fStatus == kStreamCancelled) && !s.fStream &&
            notifyData == TFlashLitePlugin_StreamNotifyData(&s))
            return &s;
    return nullptr;
}

}  // namespace

TFlashLiteStream* TFlashLitePlugin_StreamOfNotifyData(TFlashLitePlugin* self, void* notifyData)
{
    return self && notifyData ? WaitingSlot(self, notifyData) : nullptr;
}

tova_bool TFlashLitePlugin_StreamOpened(TFlashLitePlugin* self, void* notifyData, tova_pix stream)
{
    if (!notifyData) return 1;
    // A request of a player made before the current one (its record gone with it) opens nothing.
    TFlashLiteStream* s = WaitingSlot(self, notifyData);
    auto* content = const_cast<TContent*>(TPageDepot_InclusionContent(self->fDepot, stream));
    // A refused stream's content is not wanted: its load stops.
    const auto refuse = [content] {
        if (content) TContent_Abort(content);
        return tova_bool(0);
    };
    if (!s) return refuse();
    if (!self->fPlayer || s->fGeneration != self->fGeneration) {
        Remove(s);
        return refuse();
    }
    const int32_t status = StreamStatus(self, content);
    const uint16_t id = s->fId;
    if (!IsSuccess(status) || s->fStatus == kStreamCancelled) {
        // A failure's answer ends the stream with its status before any of it reaches the player.
        if (!IsSuccess(status)) self->fRequestStatus = status == 408 ? 4 : 3;
        Remove(s);
        TellEnd(self, id, TEnd::kNotice, status);
        return refuse();
    }
    FLStreamBuffer* buffer = nullptr;
    const TStreamHeaders headers(content);
    const int32_t opened = self->fPlayer->fInterface->fOpenStream(self->fPlayer, id, &headers.fList, &buffer);
    (void)TFlashLitePlugin_Notify(self, TOVA_FLASHLITE_NOTIFYEX_STREAM_OPENED);
    // The player (or a notice's handler) may have let the stream go meanwhile.
    if (s->fStatus != kStreamRequested || s->fId != id || !self->fPlayer) {
        if (s->fStatus == kStreamCancelled && s->fId == id) Remove(s);
        return refuse();
    }
    if (opened <= 0) {
        // The player would not take it: it hears the stream failed.
        Remove(s);
        TellEnd(self, id, TEnd::kNotice, 503);
        return refuse();
    }
    SetBuffer(s, buffer);
    s->fParked = buffer && buffer->fMode == kBufferMode_Parked;
    s->fStream = stream;
    s->fStatus = kStreamOpen;
    // The player learns where the data came from, after any redirection.
    const TURLStringText from(content ? TContent_URL(content) : TURLString{});
    const std::string url(from.Text() ? from.Text() : "", from.Text() ? size_t(from.Length()) : 0);
    self->fPlayer->fInterface->fStreamURL(self->fPlayer, id, url.c_str());
    // A cancel meanwhile has let the plug-in stream go already.
    return s->fStatus == kStreamOpen && s->fStream == stream ? 1 : 0;
}

void TFlashLitePlugin_StreamNotified(TFlashLitePlugin* self, void* notifyData, int32_t reason)
{
    // A request that never opened a stream: the player hears of it as a network failure.
    TFlashLiteStream* s = notifyData && reason != TOVA_NPREASON_DONE ? WaitingSlot(self, notifyData) : nullptr;
    if (!s) return;
    const TFlashLiteStream ended = *s;
    Remove(s);
    if (!self->fPlayer || ended.fGeneration != self->fGeneration) return;
    if (reason == TOVA_NPREASON_BREAK) {
        // The user stopped it: no network error to tell, nothing failed.
        self->fRequestStatus = 0;
        TellEnd(self, ended.fId, TEnd::kQuiet, 503);
    } else {
        self->fRequestStatus = 3;
        TellEnd(self, ended.fId, TEnd::kNotice, 503);
    }
}

void TFlashLitePlugin_DropStreams(TFlashLitePlugin* self)
{
    for (TFlashLiteStream& s : self->fStreams) Remove(&s);
}

int32_t TFlashLitePlugin_SIGetURLStreamLength(TFlashLitePlugin* self, uint16_t id)
{
    if (!self || !self->fDepot) return 0;
    const TFlashLiteStream* s = StreamOfId(self, id);
    const TContent* content = !s                ? nullptr
                              : s->fContent     ? s->fContent
                              : s->fStream      ? TPageDepot_InclusionContent(self->fDepot, s->fStream)
                                                : nullptr;
    return content ? TContent_CurrentLength(content) : 0;
}
