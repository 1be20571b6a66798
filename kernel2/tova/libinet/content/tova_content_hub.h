// The content hub: every load of one URL with one method and one body is one
// content load, shared by the contents that use it; its bytes and response
// sit in a load core that a cache may keep after the load. The hub holds the
// loads (active ones before the cursor, finished ones after it, and a hash by
// request key), the channel of each scheme, the defaults and limits, and
// drives the open loads forward from the browser's progress loop.
//
// One thread: channels answer "waiting" and a sleep time instead of blocking.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

struct TCertList;
struct TContent;
struct TContentHub;
struct TContentRequest;
struct TContentSpec;

inline constexpr int32_t TOVA_CONTENT_METHOD_GET = 1;
inline constexpr int32_t TOVA_CONTENT_METHOD_POST = 3;

// Load flags.
inline constexpr uint32_t TOVA_SPEC_DONE = 0x1;
inline constexpr uint32_t TOVA_SPEC_ERROR = 0x2;
inline constexpr uint32_t TOVA_SPEC_ABORTED = 0x4;
inline constexpr uint32_t TOVA_SPEC_HAS_DATA = 0x8;
inline constexpr uint32_t TOVA_SPEC_TYPE_KNOWN = 0x10;
// The state bits above, which a request's flags never bring along.
inline constexpr uint32_t TOVA_SPEC_STATE_BITS = 0x1F;
inline constexpr uint32_t TOVA_SPEC_WRITE_OPEN = 0x80;
inline constexpr uint32_t TOVA_SPEC_HIGH_PRIORITY = 0x200;
inline constexpr uint32_t TOVA_SPEC_NOT_SHAREABLE = 0x400000;

// Cache modes (request and load flag bits 10-13).
inline constexpr uint32_t TOVA_CONTENT_CACHE_MASK = 0x3C00;
inline constexpr uint32_t TOVA_CONTENT_CACHE_ORIGIN = 0x400;  // the origin content's mode
inline constexpr uint32_t TOVA_CONTENT_CACHE_RELOAD = 0x800;  // never shares a running load
inline constexpr uint32_t TOVA_CONTENT_CACHE_DEFAULT = 0x1000;
inline constexpr uint32_t TOVA_CONTENT_CACHE_FORCED = 0x1800;  // as hub default: overrides every request

// Origin bits of a request (the by-flags).
inline constexpr uint32_t TOVA_CONTENT_BY_MASK = 0xFFC000;
inline constexpr uint32_t TOVA_CONTENT_BY_INCLUSION = 0x4000;
inline constexpr uint32_t TOVA_CONTENT_BY_HISTORY = 0x30000;

// Load core flags.
inline constexpr uint32_t TOVA_CORESPEC_FLAG_IMAGE_SEEN = 0x4;
inline constexpr uint32_t TOVA_CORESPEC_FLAG_CACHE_PENDING = 0x8;
inline constexpr uint32_t TOVA_CORESPEC_FLAG_PARTIAL = 0x10;
inline constexpr uint32_t TOVA_CORESPEC_FLAG_NO_STORE = 0x40;
inline constexpr uint32_t TOVA_CORESPEC_FLAG_EXPIRED = 0x80;

inline constexpr int32_t TOVA_CONTENT_EXPIRE_NONE = 0;
inline constexpr int32_t TOVA_CONTENT_EXPIRE_TIME = 1;
inline constexpr int32_t TOVA_CONTENT_EXPIRE_MUST_REVALIDATE = 2;

// Source words of a load.
inline constexpr int32_t TOVA_SPEC_SOURCE_CHANNEL = 0;
inline constexpr int32_t TOVA_SPEC_SOURCE_ENGINE = 7;  // the cache, a multi-content or the engine
inline constexpr int32_t TOVA_SPEC_SOURCE_FILE = 8;

// Errors stored on a load by the hub.
inline constexpr int32_t TOVA_CONTENT_E_EMPTY_REPLY = -599;  // finished empty with a status other than 200
inline constexpr int32_t TOVA_CONTENT_E_TOO_LARGE = -600;    // above the size limit of its MIME type

inline constexpr int32_t TOVA_HTTP_AUTH_TARGET_SERVER = 0;
inline constexpr int32_t TOVA_HTTP_AUTH_TARGET_PROXY = 1;

inline constexpr int32_t TOVA_CONTENT_NO_TIMER = 0x7FFFFFFF;
inline constexpr int32_t TOVA_CONTENT_FIRST_BLOCK_MAX = 204800;
inline constexpr int32_t TOVA_CONTENTHUB_CHANNELS = 8;
inline constexpr int32_t TOVA_CONTENTHUB_BUCKETS = 256;
inline constexpr int32_t TOVA_CONTENTHUB_SIZE_LIMITS = 8;  // the size limits held without growing

// ---- Channels -----------------------------------------------------------------------------

// Progress bits of a channel.
inline constexpr int32_t TOVA_CHANNEL_FINISHED = 1;
inline constexpr int32_t TOVA_CHANNEL_FAILED = 3;    // 2 with 1
inline constexpr int32_t TOVA_CHANNEL_REDIRECT = 2;  // 2 alone
inline constexpr int32_t TOVA_CHANNEL_WAITING = 4;   // on the network

// The procedures a channel module registers for a scheme id. A channel
// record begins with this table.
struct TContentChannel {
    // The channel's state word for the load, 0 on failure.
    intptr_t (*fOpen)(TContentChannel* channel, TContentSpec* spec, uint32_t spec_flags);
    void (*fClose)(intptr_t state, TContentSpec* spec);
    int32_t (*fProgress)(intptr_t state, TContentSpec* spec, int32_t* out_sleep);
    void (*fAbort)(intptr_t state);
    // keep 0: do not cache; 1: hand the finished data to the cache.
    void (*fCacheHandOver)(intptr_t state, tova_bool keep);
    void (*fReserved)();  // never called here
    // 0 or 1 when loading would use the network.
    int32_t (*fNetworkCheck)(TContentChannel* channel, TURLString url, int32_t method, TString body,
                             uint32_t cache_mode, int32_t kind, intptr_t* out_word);
    void (*fIdle)(TContentChannel* channel);
};

// ---- Load cores ---------------------------------------------------------------------------

struct TContentCoreSpec {
    uint32_t fFlags;
    int32_t fRefCount;
    TTimeStamp fTime;  // when the body was first opened for writing; zero until then
    tova_vhandle fBody;  // nil: none
    TString fHeader;     // the raw response header lines, nil none
    int32_t fCurrentLength;
    int32_t fContentLength;   // -1: not announced
    int32_t fExpectedLength;  // sizes the first body block
    int32_t fMIMEType;        // -2 not decided, -1 none found
    TString fValidator[2];
    TTimeStamp fExpires;
    int32_t fExpireKind;
    TCertList* fCertList;
    int32_t fCertListSize;
};

// What a cache reads from and writes into a load core.
struct ContentCacheInfo {
    uint32_t fFlags;
    TTimeStamp fTime;
    int32_t fContentLength;
    int32_t fExpectedLength;
    TString fValidator[2];
    TTimeStamp fExpires;
    int32_t fExpireKind;
};

[[nodiscard]] TContentCoreSpec* ContentCoreSpec_Create();
void TContentCoreSpec_Ref(TContentCoreSpec* core);
void TContentCoreSpec_Unref(TContentCoreSpec* core);
void TContentCoreSpec_ChangeFlag(TContentCoreSpec* core, uint32_t bits, tova_bool set);
void TContentCoreSpec_StoreTime(TContentCoreSpec* core, const TTimeStamp* time);
void TContentCoreSpec_GetTime(const TContentCoreSpec* core, TTimeStamp* out_time);
// The core takes the string (the old one is freed).
void TContentCoreSpec_StoreHeader(TContentCoreSpec* core, TString header);
void TContentCoreSpec_StoreBody(TContentCoreSpec* core, tova_vhandle body, int32_t length);
void TContentCoreSpec_StoreMIMEType(TContentCoreSpec* core, int32_t type);
void TContentCoreSpec_StoreValidators(TContentCoreSpec* core, TString first, TString second);
// Kind 1 takes the time, 0 and 2 take none.
void TContentCoreSpec_StoreExpires(TContentCoreSpec* core, int32_t kind, const TTimeStamp* time);
int32_t TContentCoreSpec_GetExpires(const TContentCoreSpec* core, TTimeStamp* out_time);
// Replaces and deletes the old list; the size is kept for cache accounting.
void TContentCoreSpec_SetCertList(TContentCoreSpec* core, TCertList* list, int32_t size);
// 1 with the body locked (unlock it again), 0 without a body. The length is
// all that arrived: what a windowed reader consumed is gone from the front,
// so the body holds that many bytes less.
tova_bool TContentCoreSpec_LockBody(TContentCoreSpec* core, const char** out_bytes, int32_t* out_length);
void TContentCoreSpec_UnlockBody(TContentCoreSpec* core);
// The validators are copied; 0 without memory (the record holds none then).
tova_bool TContentCoreSpec_FillCacheInfo(const TContentCoreSpec* core, ContentCacheInfo* info);
void ContentCacheInfo_Init(ContentCacheInfo* info);
void ContentCacheInfo_Clear(ContentCacheInfo* info);

// ---- Loads --------------------------------------------------------------------------------

struct TContentSpec {
    TContentHub* fHub;
    TContentSpec* fPrev;  // in the hub's list
    TContentSpec* fNext;
    TContentSpec* fBucketNext;
    tova_bool fListed;
    tova_bool fActive;  // listed before the cursor
    uint32_t fFlags;
    int32_t fUnused;
    int16_t fRefCount;
    int16_t fAbortCount;
    uint16_t fRedirectCount;
    uint8_t fServerAuthCount;
    uint8_t fProxyAuthCount;
    int32_t fMethod;
    TURLString fURL;  // the current one after redirects
    TURLString fReferer;
    int32_t fBodyEncoding;
    TString fBody;
    int32_t fBodyLength;
    TURLString fRedirectURL;  // set by the channel, taken by the scheduler
    TURLString fStartURL;     // before the first redirect
    TString fExtraHeaders;
    TContentChannel* fChannel;
    intptr_t fChannelState;
    intptr_t fChannelWords[4];  // cache-entry marker, network-in-use marker, a pair
    int32_t fSource;
    int32_t fStatus;
    int32_t fError;
    TContentCoreSpec* fCore;
    int32_t fWindow;  // -1: no window
    int32_t fConsumed;
    tova_bool fBodyLocked;  // between WriteBuffer and CommitWrite
    uint32_t fPass;         // the scheduler pass that last ran it
    // What made a load outside the hub and answers for it (the browser's
    // saved page of its items), nil none: every content over the load sees it.
    const void* fEngineOwner;
};

inline constexpr int32_t TOVA_SPEC_WORD_CACHE_ENTRY = 0;
inline constexpr int32_t TOVA_SPEC_WORD_NETWORK = 1;

// From a request (or none): flags (low five bits cleared), method, URL and
// referer references; the request's body and extra header lines are taken
// over. Nil without memory.
[[nodiscard]] TContentSpec* ContentSpec_Create(TContentHub* hub, TContentRequest* request);
// A load already done with error -1; nil without memory.
[[nodiscard]] TContentSpec* ContentSpec_CreateFailed(TContentHub* hub, TContentRequest* request);
// The new reference count; at 0 the load is gone.
int32_t TContentSpec_ChangeRefCount(TContentSpec* spec, int32_t delta, tova_bool with_abort);
void TContentSpec_AddAbort(TContentSpec* spec);
void TContentSpec_Abort(TContentSpec* spec);
int32_t TContentSpec_OpenChannel(TContentSpec* spec, int32_t scheme_id);
void TContentSpec_CloseChannel(TContentSpec* spec);
// The channel's progress bits (1 for a done load or one without a channel).
int32_t TContentSpec_Progress(TContentSpec* spec, int32_t* out_sleep);
void TContentSpec_DoNotCache(TContentSpec* spec);
void TContentSpec_KeepCached(TContentSpec* spec);
tova_bool TContentSpec_FollowRedirect(TContentSpec* spec);
void TContentSpec_SniffType(TContentSpec* spec);
tova_bool TContentSpec_CountRedirect(TContentSpec* spec);
tova_bool TContentSpec_CountAuth(TContentSpec* spec, int32_t target);

// Sets or clears the bits of the load's flag word (done, error, write-open,
// type known).
void TContentSpec_ChangeFlag(TContentSpec* spec, uint32_t bits, tova_bool set);
void TContentSpec_StoreStatus(TContentSpec* spec, int32_t status);
void TContentSpec_StoreError(TContentSpec* spec, int32_t error);
// Takes one more reference to the URL; nothing while one is pending.
void TContentSpec_StoreRedirectURL(TContentSpec* spec, TURLString url);
void TContentSpec_StoreURL(TContentSpec* spec, TURLString url);
// The body is copied; 0 without memory.
tova_bool TContentSpec_StorePostData(TContentSpec* spec, int32_t encoding, const char* bytes, int32_t length);
void TContentSpec_StoreCacheMode(TContentSpec* spec, uint32_t mode);
void TContentSpec_StoreSource(TContentSpec* spec, int32_t source);
void TContentSpec_StoreWord(TContentSpec* spec, int32_t which, intptr_t value);
intptr_t TContentSpec_Word(const TContentSpec* spec, int32_t which);
// The load takes the caller's reference to the core.
void TContentSpec_AttachCoreSpec(TContentSpec* spec, TContentCoreSpec* core);
void TContentSpec_ApplyCacheInfo(TContentSpec* spec, ContentCacheInfo* info);

inline tova_bool TContentSpec_IsWriteOpen(const TContentSpec* spec) { return (spec->fFlags & TOVA_SPEC_WRITE_OPEN) != 0; }

// 1 with the header value's span in the core's header (by name, or by the
// index in the header table when name is nil).
tova_bool TContentSpec_LocateHeader(TContentSpec* spec, const char* name, int32_t length_or_index,
                                    int32_t* out_offset, int32_t* out_length);
int32_t TContentSpec_HeaderMIMEType(TContentSpec* spec);
int32_t TContentSpec_CharSetFromHeader(TContentSpec* spec);
int32_t TContentSpec_MIMETypeByExtension(TContentSpec* spec);
// Sources: 4 the Content-Disposition file name, 1 the current URL's last
// path segment, 2 the starting URL's. 0, TOVA_E_NOTFOUND or TOVA_E_NOMEM.
inline constexpr int32_t TOVA_FILENAME_FROM_URL = 1;
inline constexpr int32_t TOVA_FILENAME_FROM_START_URL = 2;
inline constexpr int32_t TOVA_FILENAME_FROM_DISPOSITION = 4;
int32_t TContentSpec_BuildFileName(TContentSpec* spec, TString* out_name, int32_t sources);

// Writing a body: OpenWrite first, then WriteBuffer and CommitWrite in pairs,
// CloseWrite last. WriteBuffer leaves the body locked until the commit.
void TContentSpec_OpenWrite(TContentSpec* spec, int32_t expected);
char* TContentSpec_WriteBuffer(TContentSpec* spec, int32_t wanted, int32_t* out_size);
void TContentSpec_CommitWrite(TContentSpec* spec, int32_t written);
void TContentSpec_CloseWrite(TContentSpec* spec);
// Appends the bytes to the body, opening it for writing when needed (the
// type counts as known once the core has one); 0 with error -6 stored when
// no room can be had.
tova_bool TContentSpec_AppendData(TContentSpec* spec, const char* bytes, int32_t length);

// ---- Hub ----------------------------------------------------------------------------------

struct TContentHubSlot {
    int32_t fScheme;  // -1: free
    TContentChannel* fChannel;
};

struct TContentHubSizeLimit {
    int32_t fMIMEType;
    int32_t fLength;
};

// Finds the image information of a content; 0 or an error code. A hook
// record begins with this word.
struct TContentImageHook {
    int32_t (*fDecode)(TContentImageHook* hook, TContent* content, tova_handle* out_image, void* out_info);
};
// Opens a load for a request in place of the hub.
struct TContentOpenHook {
    void* fFirst;
    int32_t (*fOpen)(TContentOpenHook* hook, TContentHub* hub, TContentRequest* request, TContentSpec** out_spec);
};
using TContentHubHostProc = intptr_t (*)(void* argument, int32_t what, intptr_t value);
// The referer to send for a target, a new reference or nil.
using TContentRefererProc = TURLString (*)(TContentHub* hub, TURLString target, TURLString referer, uint32_t by);

struct TContentHub {
    TContentHubSlot fSlots[TOVA_CONTENTHUB_CHANNELS];
    TContentSpec* fFirst;
    TContentSpec* fLast;
    TContentSpec* fCursor;  // the first finished load, nil when none
    int32_t fHighPriority;  // active high-priority loads
    TContentSpec* fBuckets[TOVA_CONTENTHUB_BUCKETS];
    uint32_t fBucketMask;
    uint32_t fOptions;  // bits 0 and 1 go into every new request
    uint32_t fDefaultCacheMode;
    int32_t fCachePolicy;
    int32_t fCachePending;
    TContentHubHostProc fHostProc;
    void* fHostArgument;
    const MIMEInfo* fMIMEInfo;
    const URLSchemeInfo* fSchemes;
    TContentHubSizeLimit* fSizeLimits;  // room for TOVA_CONTENTHUB_SIZE_LIMITS at least
    int32_t fSizeLimitCount;
    int32_t fSizeLimitRoom;
    int32_t fRedirectLimit;  // negative: no limit
    int32_t fServerAuthLimit;  // -1 or 0: no limit
    int32_t fProxyAuthLimit;
    const void* fGuessSettings;  // nil: no guess
    TContentImageHook* fImageHook;
    TContentOpenHook* fOpenHook;
    TContentRefererProc fRefererProc;
    uint32_t fPass;
};

// 0 when memory ran out (nothing is held then).
[[nodiscard]] tova_bool ContentHub_Init(TContentHub* hub, TContentHubHostProc host_proc, void* host_argument,
                                        const MIMEInfo* mime, const URLSchemeInfo* schemes);
void ContentHub_Finalize(TContentHub* hub);
tova_bool TContentHub_RegisterChannel(TContentHubSlot* slots, int32_t scheme_id, TContentChannel* channel);
void TContentHub_UnregisterChannel(TContentHubSlot* slots, int32_t scheme_id);
// With id -1 the id is found from the URL's scheme.
TContentChannel* TContentHub_ChannelByScheme(TContentHub* hub, TURLString url, int32_t scheme_id);
tova_bool TContentHub_SetSizeLimit(TContentHub* hub, int32_t mime_type, int32_t length);
// Sleep in milliseconds before the next call, TOVA_CONTENT_NO_TIMER when none.
int32_t TContentHub_Progress(TContentHub* hub, int32_t* out_network_count);
TContentSpec* TContentHub_FindSpec(TContentHub* hub, const TContentRequest* request, tova_bool* out_shareable,
                                   uint32_t* out_cache_mode);
int32_t TContentHub_OpenSpec(TContentHub* hub, TContentRequest* request, TContentSpec** out_spec);
int32_t TContentHub_NewSpec(TContentHub* hub, TContentRequest* request, TContentSpec** out_spec);
// Lists the load as active (and in the hash by its request key).
void TContentHub_AddSpec(TContentHub* hub, TContentSpec* spec);
// Takes a listed load out of the hash: no request shares it any more.
void TContentHub_UnhashSpec(TContentHub* hub, TContentSpec* spec);
TURLString ContentHub_DefaultReferer(TContentHub* hub, TURLString target, TURLString referer, uint32_t by);

// The registry the load's types are read with: its hub's; nil (the built-in
// types alone) for a load of no hub.
inline const MIMEInfo* TContentSpec_MIMEInfo(const TContentSpec* spec)
{
    return spec && spec->fHub ? spec->fHub->fMIMEInfo : nullptr;
}

// Two request bodies: both absent, or the same bytes (a length below 0: the
// string's own).
tova_bool ContentBody_Equal(TString a, int32_t a_length, TString b, int32_t b_length);

}  // namespace tova2
