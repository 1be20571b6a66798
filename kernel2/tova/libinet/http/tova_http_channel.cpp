// The HTTP channel: cache decision, open, progress through the stream's
// states, header check with authentication and redirection, and the cache
// upkeep when a load ends.
#include "tova/libinet/http/tova_http_channel.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/http/tova_http_channel_neighbours.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2::http {

namespace {

// THTTPChannelClass_Initialize points fExpiredPage at this text and DeliverExpiredPage measures it
// with strlen, so a page put in its place must be zero-terminated and outlive the loads that may
// deliver it.
constexpr char kExpiredPage[] = "<html><body>Content is expired.</body></html>";
// The load word that says the load already asked again with credentials.
constexpr int32_t kWordRerequested = 2;

// The attribute lets the compiler check the arguments against the format. It stands on a
// declaration of its own because GCC does not accept it after the declarator of a definition.
void Debug(const THTTPChannelClass* klass, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Debug(const THTTPChannelClass* klass, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    HTTPTrace_Print(klass->fDebugPrint, format, args);
    va_end(args);
}

uint32_t CacheMode(const THTTPChannel* c) { return c->fRequestFlags & TOVA_CONTENT_CACHE_MASK; }
// True when at least one of the bits is set, not when all are. Progress relies on this when it
// passes the three dialog flags together to ask whether any question is open.
bool Has(const THTTPChannel* c, uint16_t bits) { return (c->fFlags & bits) != 0; }
void Set(THTTPChannel* c, uint16_t bits) { c->fFlags = uint16_t(c->fFlags | bits); }
// The complement is computed as an int after promotion, so the result is cast back to the 16 bits
// of fFlags.
void Clear(THTTPChannel* c, uint16_t bits) { c->fFlags = uint16_t(c->fFlags & ~bits); }
bool IsHTTPS(TURLString url) { return TURLString_IsHTTPS(url) != 0; }

// The key borrows the channel's handles without taking references, so it may be used only while
// the channel and its request body live. The callers here build it on the stack for one lookup.
THTTPCacheKey KeyOf(const THTTPChannel* c) { return THTTPCacheKey{c->fURL, c->fMethod, c->fBody}; }
// As the cache decision's exact lookups: a history move, the cache-only and
// the revalidate-only modes find a copy through the alias of its URL.
tova_bool ResolveAlias(const THTTPChannel* c)
{
    // Finding, sticking and loading must all use the same answer. If one followed the alias and
    // another did not, they could reach different entries, and a stick would be put on one copy
    // and taken from another.
    return (c->fRequestFlags & TOVA_CONTENT_BY_HISTORY) == TOVA_CONTENT_BY_HISTORY ||
                   (c->fRequestFlags & TOVA_CONTENT_CACHE_MASK) == TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY ||
                   (c->fRequestFlags & TOVA_HTTP_CHANNEL_REVALIDATE_ONLY)
               ? tova_true
               : tova_false;
}

void FreeString(TString* string)
{
    // The handle is set to nil after the free, so a second call does nothing. BuildRequest depends
    // on that: it frees the validators once sent, and FreeChannel goes over the same fields again.
    if (*string)
        tova_std_vhandle_free(*string);
    *string = tova_vhandle_nil;
}

void CountFailure(THTTPChannelClass* klass, int32_t code)
{
    // These two codes mean that the operation has to go on later, so they are not counted as
    // failures.
    if (code == TOVA_E_WOULDBLOCK || code == TOVA_E_IOSLEEP)
        return;
    // Codes -1 to -6 get a slot of their own and everything else shares slot 0. For example, -3 is
    // counted in slot 3, while -20 and any positive code are counted in slot 0.
    const int32_t index = code <= -1 && code >= -6 ? -code : 0;
    ++klass->fStatistics.fFailures[index];
}

// Counts the failure, stores the code in the load and makes the state final. The stream is left
// alone: Progress deletes it once a step ends in a final state, so code that fails the load
// outside Progress must delete an existing stream itself.
void Fail(THTTPChannel* c, int32_t code)
{
    CountFailure(c->fClass, code);
    TContentSpec_StoreError(c->fContentSpec, code);
    c->fState = kHTTPChannel_Finished;
}

void DeleteStream(THTTPChannel* c)
{
    // Without a stream the class count must stay as it is. Start compares that count with
    // fMaxStreams, so each stream may be taken off once, and repeated calls end here.
    if (!c->fStream)
        return;
    THTTPStream_Delete(c->fStream);
    c->fStream = nullptr;
    THTTPChannelClass* klass = c->fClass;
    if (klass->fHTTPStreams > 0)
        --klass->fHTTPStreams;
}

// A copy of the text as a string; nil for an empty text or without memory.
TString NewString(const char* text, int32_t length)
{
    if (!text || length <= 0)
        return tova_vhandle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    return String_NewSS(text, length);
}

char* CopyText(const char* text, int32_t length) { return HTTPStream_CopyText(text, length); }

// ---- Cache adapter ------------------------------------------------------------------------

THTTPCacheEntry* CacheFindItem(THTTPChannelClass* klass, const THTTPCacheKey* key, tova_bool resolve_alias,
                               int32_t* out_kind)
{
    return THTTPCacheStore_Find(&klass->fCache, resolve_alias, key, out_kind);
}

tova_bool CacheItemInfo(THTTPChannelClass* klass, int32_t kind, THTTPCacheEntry* entry, ContentCacheInfo* out_info)
{
    // When this fails the callers return without calling fRelease, so a failure must leave them
    // nothing to clear. The flag added below goes into the caller's info, not into the stored
    // copy, and THTTPChannel_CacheDecision turns it into a fetch unless the lookup is forced or
    // cache-only.
    if (!THTTPCacheStore_Info(&klass->fCache, kind, entry, out_info))
        return tova_false;
    // A copy marked not to be stored must not answer a request without the network.
    if (out_info->fFlags & TOVA_CORESPEC_FLAG_NO_STORE)
        out_info->fFlags |= TOVA_HTTP_CACHEINFO_MUST_FETCH;
    return tova_true;
}

void CacheRelease(THTTPChannelClass*, ContentCacheInfo* info) { ContentCacheInfo_Clear(info); }

// Sticks (+1) or unsticks (-1) the copy in its level; a copy in memory is kept by its use count.
tova_bool CacheStick(THTTPChannel* c, int32_t delta)
{
    // The decision rests on fCacheType, so callers set it before a +1 and reset it only after the
    // -1. With type 0 nothing is held and the call does nothing, which lets ReleaseCachedItem run
    // on a channel that has no copy.
    if (c->fCacheType != TOVA_HTTPCACHE_IN_L1 && c->fCacheType != TOVA_HTTPCACHE_IN_L2)
        return tova_false;
    const THTTPCacheKey key = KeyOf(c);
    return THTTPCacheStore_Stick(&c->fClass->fCache, &key, delta, ResolveAlias(c));
}

// The load takes the cached copy: a use of the one in memory, or the level's
// copy moved into memory. 0 or TOVA_E_NOTFOUND / TOVA_E_NOMEM.
int32_t CacheLoad(THTTPChannel* c)
{
    THTTPCacheStore* store = &c->fClass->fCache;
    const THTTPCacheKey key = KeyOf(c);
    int32_t where = 0;
    THTTPCacheEntry* found = THTTPCacheStore_Find(store, ResolveAlias(c), &key, &where);
    if (where == TOVA_HTTPCACHE_IN_MEMORY) {
        auto* entry = reinterpret_cast<THTTPMemoryCacheEntry*>(found);
        // The use is counted before the core is attached to the load. ReleaseCachedItem ends this
        // use later, through the entry remembered in fCacheItemID.
        THTTPCacheStore_Use(store, entry, 1);
        THTTPCacheStore_AttachCoreSpec(store, entry, c->fContentSpec);
        c->fCacheType = TOVA_HTTPCACHE_IN_MEMORY;
        c->fCacheItemID = entry;
        return TOVA_E_OK;
    }
    // Realizing unsticks the copy whether it finds it or not.
    THTTPMemoryCacheEntry* entry = nullptr;
    const int32_t r = THTTPCacheStore_Realize(store, &key, &entry, c->fContentSpec, ResolveAlias(c));
    // Because realizing has already taken the stick away, a failure must leave type 0 here. With
    // the old level still recorded, ReleaseCachedItem would unstick the copy a second time.
    c->fCacheType = r == TOVA_E_OK ? TOVA_HTTPCACHE_IN_MEMORY : 0;
    c->fCacheItemID = entry;
    return r;
}

void CacheDelete(THTTPChannel* c)
{
    const THTTPCacheKey key = KeyOf(c);
    THTTPCacheStore_Delete(&c->fClass->fCache, &key);
}

// Ends the channel's hold on the cached copy: a use ended or a stick taken away.
void ReleaseCachedItem(THTTPChannel* c)
{
    // A copy in memory is held by its use count and one in a level by a stick, so exactly one of
    // the two is given back. Resetting both fields afterwards makes a second call harmless: Finish
    // releases before a new request, and THTTPChannel_Delete releases again.
    if (c->fCacheType == TOVA_HTTPCACHE_IN_MEMORY && c->fCacheItemID) {
        THTTPCacheStore_Use(&c->fClass->fCache, c->fCacheItemID, -1);
    } else {
        c->fClass->fCacheProcs.fStick(c, -1);
    }
    c->fCacheType = 0;
    c->fCacheItemID = nullptr;
}

// ---- Validators ---------------------------------------------------------------------------

void FreeValidators(THTTPChannel* c)
{
    FreeString(&c->fIfRange);
    FreeString(&c->fRange);
    FreeString(&c->fIfNoneMatch);
    FreeString(&c->fIfModifiedSince);
}

// The copy's length so far (the partial copy's bytes).
int32_t CachedLength(THTTPCacheEntry* entry, int32_t kind)
{
    // Both entry types begin with THTTPCacheEntry, so the head can be cast back to the whole
    // entry. The kind must come from the same find as the entry, since it alone tells which type
    // is behind the pointer. A nil core counts as length 0.
    const TContentCoreSpec* core = kind == TOVA_HTTPCACHE_IN_MEMORY
                                       ? reinterpret_cast<THTTPMemoryCacheEntry*>(entry)->fCore
                                       : reinterpret_cast<THTTPL1CacheEntry*>(entry)->fCore;
    return core ? core->fCurrentLength : 0;
}

TString CopyOf(TString string)
{
    if (!string)
        return tova_vhandle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    return String_NewTS(string);
}

// 0, TOVA_E_NOTFOUND when the copy is gone, TOVA_E_NOMEM.
int32_t SetValidators(THTTPChannel* c)
{
    // Turns the copy's validators into strings for the request headers and holds the copy until
    // the server answers. A copy with no validator still gives TOVA_E_OK, but
    // iTHTTPChannel_IsValidating stays clear, and the channel then sends a plain request for the
    // whole content.
    THTTPChannelClass* klass = c->fClass;
    const THTTPCacheKey key = KeyOf(c);
    int32_t kind = 0;
    THTTPCacheEntry* entry = klass->fCacheProcs.fFindItem(klass, &key, ResolveAlias(c), &kind);
    if (!entry)
        return TOVA_E_NOTFOUND;
    ContentCacheInfo info;
    if (!klass->fCacheProcs.fItemInfo(klass, kind, entry, &info))
        return TOVA_E_NOMEM;
    // These two handles belong to info, so they are copied before fRelease clears it. The order is
    // fixed: index 0 goes out as If-Modified-Since and index 1 as If-None-Match.
    const TString modified = info.fValidator[0];
    const TString tag = info.fValidator[1];
    bool made = true;
    if (info.fFlags & TOVA_CORESPEC_FLAG_PARTIAL) {
        // Without If-Range a server sends the range of whatever it has now,
        // which would be joined to bytes of an older version: such a copy is
        // fetched again whole.
        if (modified || tag) {
            Set(c, iTHTTPChannel_IsValidating);
            Debug(klass, "SET VALIDATOR (If-Range)");
            // If-Range carries a single validator, so the tag is preferred and the date is used
            // only without one.
            made = (c->fIfRange = CopyOf(tag ? tag : modified)) != tova_vhandle_nil;
        }
        char range[32];
        // Byte positions count from 0, so the copy's length is the position of the first missing
        // byte: with 500 bytes stored the text is "bytes=500-". The longest int32_t has ten
        // digits, so 32 bytes hold the text in full and n is its true length.
        const int n = std::snprintf(range, sizeof range, "bytes=%d-", CachedLength(entry, kind));
        made = made && (!Has(c, iTHTTPChannel_IsValidating) || (c->fRange = NewString(range, n)) != tova_vhandle_nil);
    } else if (modified || tag) {
        Set(c, iTHTTPChannel_IsValidating);
        if (tag) {
            Debug(klass, "SET VALIDATOR (If-None-Match)");
            made = (c->fIfNoneMatch = CopyOf(tag)) != tova_vhandle_nil;
        }
        if (modified) {
            Debug(klass, "SET VALIDATOR (If-Modified-Since)");
            made = made && (c->fIfModifiedSince = CopyOf(modified)) != tova_vhandle_nil;
        }
    }
    // The copies above are finished, so the info can go now, and it is released on the failure
    // path as well.
    klass->fCacheProcs.fRelease(klass, &info);
    // Some headers may have been made before one failed. A request with half of them could get an
    // answer that fits no copy, so all are freed and the validating flag is taken back.
    if (!made) {
        FreeValidators(c);
        Clear(c, iTHTTPChannel_IsValidating);
        return TOVA_E_NOMEM;
    }
    if (Has(c, iTHTTPChannel_IsValidating)) {
        // CacheStick reads fCacheType to learn which level holds the copy, so the kind has to be
        // stored before the stick.
        c->fCacheType = kind;
        // Purging must spare the copy until the server has answered.
        klass->fCacheProcs.fStick(c, 1);
    }
    return TOVA_E_OK;
}

// Validation ends: the copy is no longer held.
void ClearValidating(THTTPChannel* c)
{
    Clear(c, iTHTTPChannel_IsValidating);
    // The stick must be taken away while fCacheType still names the level. With the two lines in
    // the other order CacheStick would do nothing and the copy would stay stuck.
    c->fClass->fCacheProcs.fStick(c, -1);
    c->fCacheType = 0;
}

// Validation ends with the cached copy taken by the load.
bool TakeValidatedCopy(THTTPChannel* c)
{
    Clear(c, iTHTTPChannel_IsValidating);
    // No separate unstick is needed here, because loading a copy from a level drops the stick that
    // SetValidators put on it. If the copy is gone the load fails, since the server's answer has
    // no content that could stand in for it.
    if (c->fClass->fCacheProcs.fLoad(c) != TOVA_E_OK) {
        Fail(c, TOVA_HTTP_CHANNEL_E_NO_CACHE);
        return false;
    }
    // In the normal mode THTTPChannel_CacheDecision uses a copy with this flag without asking the
    // server again. It is set after fLoad because only then is the load's core the cached copy.
    c->fContentSpec->fCore->fFlags |= TOVA_HTTP_CACHEINFO_VALIDATED;
    return true;
}

// ---- Channel class procedures for the hub -------------------------------------------------

THTTPChannelClass* ClassOf(TContentChannel* procs) { return reinterpret_cast<THTTPChannelClass*>(procs); }
// The hub knows a channel only as an integer word, which is the channel's address. HubOpen makes
// the word and the other hub procedures turn it back.
THTTPChannel* ChannelOf(intptr_t word) { return reinterpret_cast<THTTPChannel*>(word); }

intptr_t HubOpen(TContentChannel* procs, TContentSpec* spec, uint32_t flags)
{
    // A failed open gives a null pointer and so the word 0. A request that the cache cannot answer
    // still gives a channel, which reports its error through Progress.
    return reinterpret_cast<intptr_t>(THTTPChannel_Open(ClassOf(procs), spec, flags));
}
void HubDelete(intptr_t word, TContentSpec* spec) { THTTPChannel_Delete(ChannelOf(word), spec); }
int32_t HubProgress(intptr_t word, TContentSpec* spec, int32_t* out_sleep)
{
    return THTTPChannel_Progress(ChannelOf(word), spec, out_sleep);
}
void HubAbort(intptr_t word) { THTTPChannel_Abort(ChannelOf(word)); }
void HubKeep(intptr_t word, tova_bool keep) { THTTPChannel_Keep(ChannelOf(word), keep); }
int32_t HubCacheDecision(TContentChannel* procs, TURLString url, int32_t method, TString body, uint32_t cache_mode,
                         int32_t kind, intptr_t* out_word)
{
    int32_t found = 0;
    // The hub's kind argument arrives as the lookup flags, and the word handed back is the copy's
    // expire kind, which is 0 unless the answer is to use or to validate.
    const int32_t answer =
        THTTPChannel_CacheDecision(ClassOf(procs), url, method, body, cache_mode, uint32_t(kind), &found);
    *out_word = found;
    return answer;
}

}  // namespace

// ---- Class --------------------------------------------------------------------------------

tova_bool THTTPChannelClass_Initialize(THTTPChannelClass* klass, intptr_t browser_a, intptr_t browser_b)
{
    // All that is not set below starts as zero or nil, among it the dialogs, the trace procedure
    // and the stream count. The clearing must come first, since the cache and the stream class are
    // members of this record.
    std::memset(klass, 0, sizeof *klass);
    // The hub's procedures get back the address of this table and ClassOf casts it to the class,
    // so fProcs must stay the first member of THTTPChannelClass.
    klass->fProcs = TContentChannel{HubOpen, HubDelete, HubProgress, HubAbort, HubKeep, nullptr, HubCacheDecision, nullptr};
    klass->fBrowserData[0] = browser_a;
    klass->fBrowserData[1] = browser_b;
    klass->fReadSize = TOVA_HTTP_CHANNEL_READ_SIZE;
    klass->fHTTPVersion = TOVA_HTTP_VERSION_1_1;
    klass->fSSLFlags = TOVA_HTTP_CHANNEL_DEFAULT_SSL_FLAG;
    klass->fPipelining = tova_true;
    klass->fReadWholeBuffer = tova_true;
    klass->fHeaderParserSetting = -1;
    klass->fExpiredPage = kExpiredPage;
    // Start applies the limit only from 0 up, so -1 means that the number of streams is not
    // limited. A limit of 0 would keep every load waiting without a stream.
    klass->fMaxStreams = -1;
    // The channel code does its finding, sticking, loading and deleting through this table, so the
    // procedures can be exchanged as a set. Some uses, such as THTTPCacheStore_Write and
    // THTTPCacheStore_Use, go to fCache directly.
    klass->fCacheProcs = THTTPChannelCacheProcs{CacheFindItem, CacheItemInfo, CacheRelease,
                                                CacheStick,    CacheLoad,     CacheDelete};
    if (!THTTPCacheStore_Init(&klass->fCache))
        return tova_false;
    if (!HTTPStream_Initialize(&klass->fHTTPStream)) {
        // The cache was set up before the stream class, so it is taken down here. After a false
        // return there is nothing left to finalize.
        THTTPCacheStore_Finalize(&klass->fCache);
        return tova_false;
    }
    return tova_true;
}

void THTTPChannelClass_Finalize(THTTPChannelClass* klass)
{
    HTTPStream_Finalize(&klass->fHTTPStream);
    THTTPCacheStore_Finalize(&klass->fCache);
    FreeString(&klass->fExtraHeaders);
}

void THTTPChannelClass_SetRules(THTTPChannelClass* klass, uint32_t rules)
{
    HTTPStream_SetRules(&klass->fHTTPStream, rules);
    // The rule only takes the print procedures away. Setting the rules again without it does not
    // bring them back; they must then be installed anew.
    if (rules & kHTTPRules_NoTraces) {
        klass->fDebugPrint = nullptr;
        THTTPCacheStore_SetTraceProc(&klass->fCache, nullptr);
    }
}

int32_t THTTPChannelClass_SetExtraHeaders(THTTPChannelClass* klass, const char* lines, int32_t length)
{
    TString made = tova_vhandle_nil;
    // The new text is made before the old one is freed, so the former lines stay in force when
    // memory runs out. A null text or a length of 0 makes nothing and simply removes the lines.
    if (lines && length > 0 && !(made = NewString(lines, length)))
        return TOVA_E_NOMEM;
    FreeString(&klass->fExtraHeaders);
    klass->fExtraHeaders = made;
    return TOVA_E_OK;
}

// ---- Cache decision -----------------------------------------------------------------------

int32_t THTTPChannel_CacheDecision(THTTPChannelClass* klass, TURLString url, int32_t method, TString body,
                                   uint32_t cache_mode, uint32_t lookup_flags, int32_t* out_kind)
{
    *out_kind = 0;
    // Works from the strictest answer down: modes that skip the cache, then a missing copy, then
    // the copy's own flags, and last its expiry. The order matters, because a cache-only request
    // must be answered before the tests for partial or expired copies could send it to the
    // network.
    const uint32_t mode = cache_mode & TOVA_CONTENT_CACHE_MASK;
    if (mode == TOVA_HTTP_CHANNEL_MODE_RELOAD)
        return kHTTPCache_Fetch;
    const bool cache_only = mode == TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY;
    // HTTPS content is fetched anew unless the class allows caching it or the mode asks for the
    // cache, as cache-only and prefer-cache do.
    if (IsHTTPS(url) && !cache_only && mode != TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE && !klass->fCacheHTTPS)
        return kHTTPCache_Fetch;
    const bool forced = (lookup_flags & kHTTPLookup_Forced) != 0;
    THTTPCacheEntry* entry = nullptr;
    int32_t where = 0;
    ContentCacheInfo info;
    ContentCacheInfo_Init(&info);
    // THTTPChannel_Open sets the skip flag after a copy vanished between decision and use. The
    // decision then goes on as if nothing were stored.
    if (!(lookup_flags & kHTTPLookup_Skip)) {
        const THTTPCacheKey key{url, method, body};
        entry = klass->fCacheProcs.fFindItem(klass, &key, (lookup_flags & kHTTPLookup_Exact) ? tova_true : tova_false,
                                             &where);
        if (entry && !klass->fCacheProcs.fItemInfo(klass, where, entry, &info))
            return TOVA_E_NOMEM;
    }
    if (!entry)
        return cache_only ? kHTTPCache_None : kHTTPCache_Fetch;
    int32_t answer;
    // The flag on the copy gives way to a forced lookup and to the cache-only mode, neither of
    // which is meant to fall back to a plain fetch here.
    if ((info.fFlags & TOVA_HTTP_CACHEINFO_MUST_FETCH) && !forced && !cache_only) {
        answer = kHTTPCache_Fetch;
    } else {
        ++klass->fStatistics.fCacheLookups;
        if (cache_only) {
            answer = kHTTPCache_Use;
        } else if (info.fFlags & TOVA_CORESPEC_FLAG_PARTIAL) {
            // The missing bytes must come from the server, so a partial copy is validated even
            // when the mode prefers the cache.
            answer = kHTTPCache_Validate;
        } else if (info.fExpireKind == TOVA_CONTENT_EXPIRE_MUST_REVALIDATE && !forced) {
            answer = kHTTPCache_Validate;
        } else if (mode == TOVA_HTTP_CHANNEL_MODE_PREFER_CACHE ||
                   (mode == TOVA_HTTP_CHANNEL_MODE_NORMAL && (info.fFlags & TOVA_HTTP_CACHEINFO_VALIDATED))) {
            answer = kHTTPCache_Use;
        } else if (info.fExpireKind == TOVA_CONTENT_EXPIRE_TIME) {
            TTimeStamp now{};
            (void)tova_time_current(&now);
            // A positive difference counts as expired. With a difference of exactly 0 the copy is
            // still used, and from the first second above it the server is asked.
            answer = tova_time_diff_secs(&now, &info.fExpires) > 0 ? kHTTPCache_Validate : kHTTPCache_Use;
        } else {
            answer = kHTTPCache_Validate;
        }
    }
    // A form is never sent again only to learn whether its answer changed.
    if (answer == kHTTPCache_Validate && method == TOVA_CONTENT_METHOD_POST)
        answer = kHTTPCache_Fetch;
    // A fetch leaves the kind at 0, so a caller sees an expire kind only for a copy that plays a
    // part in the answer.
    if (answer == kHTTPCache_Validate || answer == kHTTPCache_Use)
        *out_kind = info.fExpireKind;
    // Each return after a successful fItemInfo must pass here, because the info holds copies of
    // the validators.
    klass->fCacheProcs.fRelease(klass, &info);
    return answer;
}

// ---- Open ---------------------------------------------------------------------------------

namespace {

void FreeChannel(THTTPChannel* c)
{
    // The stream must already be deleted, as it is not touched here. The request body is not freed
    // either: THTTPChannel_Open borrowed it from the load, whereas fURL is a reference of the
    // channel's own.
    FreeValidators(c);
    FreeString(&c->fCookie);
    tova_std_memory_free(c->fAuthChallenge);
    tova_std_memory_free(c->fAuthRealm);
    if (c->fURL)
        TFixedString_Delete(c->fURL);
    tova_std_memory_free(c);
}

// The copy serves the load: 0, TOVA_E_NOTFOUND when it is gone, or TOVA_E_NOMEM.
int32_t UseCache(THTTPChannel* c, int32_t kind)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec* spec = c->fContentSpec;
    Debug(klass, "GET CONTENT FROM CACHE");
    // The copy is stuck in its level so that purging spares it until fLoad has moved it into
    // memory. Loading takes that stick away again, even when it fails, so the early return has
    // nothing to undo.
    c->fCacheType = kind;
    klass->fCacheProcs.fStick(c, 1);
    const int32_t r = klass->fCacheProcs.fLoad(c);
    if (r != TOVA_E_OK)
        return r;
    int32_t status = -1;
    if (TString header = spec->fCore->fHeader) {
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(header));
        status = tova_inet_parse_status_line(text, TString_Length(header), nullptr, nullptr);
        tova_std_vhandle_unlock(header);
    }
    // The status starts at -1 and stays negative when the copy has no header or its first line
    // cannot be parsed. Such a copy is answered as 200.
    c->fStatusCode = int16_t(status < 0 ? 200 : status);
    Set(c, iTHTTPChannel_DropBody);
    // The state is final from the start, so THTTPChannel_Progress reports the finished load at
    // once and no stream is ever made.
    c->fState = kHTTPChannel_Answered;
    TContentSpec_StoreStatus(spec, c->fStatusCode);
    TContentSpec_StoreWord(spec, TOVA_SPEC_WORD_CACHE_ENTRY, 1);
    TContentSpec_StoreSource(spec, TOVA_HTTP_CHANNEL_SOURCE_CACHE);
    return TOVA_E_OK;
}

bool PrepareFetch(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec_StoreWord(c->fContentSpec, TOVA_SPEC_WORD_NETWORK, 1);
    if (!(klass->fHTTPStream.fFlags & kHTTPClass_SendCookies))
        return true;
    int32_t length = 0;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_COOKIES);
    // The cookies are collected when the channel opens, not when the request is built, so cookies
    // set while the load waits for a dialog or a free stream are not in it. A nil string is left
    // out by AddLine.
    c->fCookie = HTTPStream_MakeCookiesString(&klass->fHTTPStream, c->fURL, IsHTTPS(c->fURL), &length);
    return true;
}

}  // namespace

THTTPChannel* THTTPChannel_Open(THTTPChannelClass* klass, TContentSpec* spec, uint32_t request_flags)
{
    Debug(klass, "NEW: THERE IS NO OPENED THTTPChannel, CREATE NEW ONE");
    THTTPChannel* c;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
        c = static_cast<THTTPChannel*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPChannel))));
    }
    if (!c)
        return nullptr;
    c->fClass = klass;
    c->fSelf = c;
    c->fURL = FixedString_NewFS(spec->fURL);
    c->fMethod = spec->fMethod;
    // The body is borrowed without a reference, so the load must keep it for as long as the
    // channel exists.
    c->fBody = spec->fBody;
    c->fBodyLength = spec->fBodyLength;
    c->fStreamStateSeen = -2;
    // No stream state has this value, so the first state seen in THTTPChannel_Progress differs
    // from it and gets its source stored.
    c->fStreamStateReported = -2;
    c->fContentSpec = spec;
    c->fRequestFlags = request_flags;
    c->fAuthTarget = -1;
    ++klass->fStatistics.fChannels;

    const uint32_t mode = CacheMode(c);
    uint32_t lookup = mode == TOVA_HTTP_CHANNEL_MODE_CACHE_ONLY ? uint32_t(kHTTPLookup_Exact) : 0u;
    if (request_flags & TOVA_HTTP_CHANNEL_REVALIDATE_ONLY)
        lookup = kHTTPLookup_Exact | kHTTPLookup_Forced;
    // The decision looks where the copy will be taken from.
    if (ResolveAlias(c))
        lookup |= kHTTPLookup_Exact;
    // The loop runs twice at most. When a copy is gone by the time it is wanted, the skip flag
    // makes the second decision either a fetch or, in the cache-only mode, no answer, and both
    // return.
    for (;;) {
        int32_t kind = 0;
        const int32_t answer = THTTPChannel_CacheDecision(klass, c->fURL, c->fMethod, c->fBody, mode, lookup, &kind);
        int32_t r = TOVA_E_OK;
        switch (answer) {
            case kHTTPCache_Fetch:
                PrepareFetch(c);
                return c;
            case kHTTPCache_Validate:
                r = SetValidators(c);
                if (r == TOVA_E_OK) {
                    PrepareFetch(c);
                    return c;
                }
                break;
            case kHTTPCache_Use: {
                int32_t where = 0;
                const THTTPCacheKey key = KeyOf(c);
                (void)klass->fCacheProcs.fFindItem(klass, &key, ResolveAlias(c), &where);
                // The decision reports only the expire kind, so the copy is looked up once more to
                // learn its level. If it has gone meanwhile, the level is 0, nothing is stuck and
                // fLoad reports TOVA_E_NOTFOUND.
                r = UseCache(c, where);
                if (r == TOVA_E_OK)
                    return c;
                break;
            }
            case kHTTPCache_None:
                Debug(klass, "CACHE NONE ERROR");
                // The channel is still returned, so the hub learns of the missing copy from
                // THTTPChannel_Progress. There a revalidate-only request gets the expired page
                // first.
                c->fState = kHTTPChannel_NoAnswer;
                TContentSpec_StoreError(spec, TOVA_HTTP_CHANNEL_E_NO_CACHE);
                return c;
            default:
                r = answer;
                break;
        }
        // Only a vanished copy is worth another round. Other errors, such as a lack of memory, end
        // the open, and no stream exists yet that would have to be deleted.
        if (r != TOVA_E_NOTFOUND) {
            FreeChannel(c);
            return nullptr;
        }
        lookup |= kHTTPLookup_Skip;
    }
}

// ---- Header check -------------------------------------------------------------------------

namespace {

// The first value of the header in the response (name without its colon).
bool FindHeader(const char* header, int32_t length, const char* name, TInetHeaderCursor* cursor)
{
    *cursor = TInetHeaderCursor{header, length, nullptr, 0, nullptr, 0};
    // The cursor remembers where it stopped, so a further call of tova_inet_find_header_field with
    // it finds the next header of the same name. HandleAuth walks over several challenges in this
    // way.
    return tova_inet_find_header_field(cursor, name, int32_t(std::strlen(name))) != 0;
}

bool StoreChallenge(THTTPChannel* c, int32_t target, int32_t scheme, const char* challenge, int32_t challenge_length,
                    const char* realm, int32_t realm_length)
{
    // A channel keeps one challenge at a time, so the former one is freed first. If only one of
    // the two copies succeeds the result is false, and FreeChannel frees the one that was made.
    tova_std_memory_free(c->fAuthChallenge);
    tova_std_memory_free(c->fAuthRealm);
    c->fAuthChallenge = CopyText(challenge, challenge_length);
    c->fAuthRealm = CopyText(realm, realm_length);
    c->fAuthTarget = target;
    c->fAuthScheme = scheme;
    return c->fAuthChallenge && c->fAuthRealm;
}

// The proxy's host and port for the URL's scheme (new reference, or nil).
TFixedString ProxyOf(THTTPChannel* c, int32_t* out_port)
{
    TFixedString host = tova_handle_nil;
    int32_t http_port = 0, https_port = 0;
    HTTPStream_MakeProxy(&c->fClass->fHTTPStream, &host, &http_port, &https_port, nullptr);
    *out_port = IsHTTPS(c->fURL) ? https_port : http_port;
    return host;
}

// False when the load ends at once.
bool HandleAuth(THTTPChannel* c, const char* header, int32_t length)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec* spec = c->fContentSpec;
    const bool proxy = c->fStatusCode == 407;
    const int32_t target = proxy ? TOVA_HTTP_AUTH_TARGET_PROXY : TOVA_HTTP_AUTH_TARGET_SERVER;
    // The body of a challenge is not the content of the URL, so it must not be stored under that
    // URL.
    Set(c, iTHTTPChannel_NoMemoryCache);
    TInetHeaderCursor cursor;
    if (!FindHeader(header, length, proxy ? "Proxy-Authenticate" : "WWW-Authenticate", &cursor)) {
        TContentSpec_StoreError(spec, TOVA_HTTP_CHANNEL_E_NO_CHALLENGE);
        return true;  // the answer's body is still delivered
    }
    int32_t scheme = -1;
    const char* rest = nullptr;
    int32_t rest_length = 0;
    do {
        // A server may offer several schemes, one per header. The first one that is known wins and
        // unknown ones are passed over. The lengths 18 and 16 below are those of the two header
        // names and must change with them.
        scheme = tova_http_auth_read_header(cursor.fValue, cursor.fValueLength, &rest, &rest_length);
        Debug(klass, scheme == TOVA_HTTP_AUTH_SCHEME_BASIC    ? "---- Authentication (Basic) ----"
                     : scheme == TOVA_HTTP_AUTH_SCHEME_DIGEST ? "---- Authentication (Digest) ----"
                                                              : "---- Authentication (Unknown) ----");
    } while (scheme < 0 &&
             tova_inet_find_header_field(&cursor, proxy ? "Proxy-Authenticate" : "WWW-Authenticate", proxy ? 18 : 16));
    if (scheme < 0) {
        Fail(c, TOVA_HTTP_CHANNEL_E_UNKNOWN_SCHEME);
        return false;
    }
    const char* realm = nullptr;
    int32_t realm_length = 0;
    if (!tova_http_auth_read_challenge(rest, rest_length, "realm=", &realm, &realm_length)) {
        Fail(c, TOVA_HTTP_CHANNEL_E_NO_REALM);
        return false;
    }
    const char* stale_text = nullptr;
    int32_t stale_length = 0;
    const bool stale = tova_http_auth_read_challenge(rest, rest_length, "stale=", &stale_text, &stale_length) &&
                       stale_length == 4 && HTTPText_IEquals(stale_text, "true", 4);
    if (!StoreChallenge(c, target, scheme, cursor.fValue, cursor.fValueLength, realm, realm_length)) {
        Fail(c, TOVA_E_NOMEM);
        return false;
    }
    int32_t proxy_port = 0;
    TFixedString proxy_host = proxy ? ProxyOf(c, &proxy_port) : tova_handle_nil;
    bool go_on = false;
    // The load's word allows this silent retry once. Without it, a server that calls every nonce
    // stale would be asked again and again, since each retry opens a new channel but keeps the
    // load.
    if (scheme == TOVA_HTTP_AUTH_SCHEME_DIGEST && stale && !TContentSpec_Word(spec, kWordRerequested)) {
        // Only the nonce grew old: the same credentials answer the new challenge.
        if (HTTPStream_SetUserPassX(&klass->fHTTPStream, scheme, target, c->fAuthChallenge, c->fAuthRealm, nullptr,
                                    nullptr, c->fURL, proxy_host, proxy_port, tova_false, tova_false)) {
            // The rest of this answer is read and thrown away. Finish then sees the credentials
            // flag and has the same URL requested again.
            Set(c, iTHTTPChannel_DropBody | iTHTTPChannel_Credentials);
            TContentSpec_StoreWord(spec, kWordRerequested, 1);
            go_on = true;
        }
    }
    if (!go_on) {
        // Asking the user counts against the load's limit for this target, while the stale retry
        // above does not.
        if (!TContentSpec_CountAuth(spec, target)) {
            Fail(c, TOVA_HTTP_CHANNEL_E_AUTH_LIMIT);
        } else if (klass->fAuthDialogEnabled && klass->fAuthDialog) {
            const int32_t r = klass->fAuthDialog(c, spec->fWindow, target, scheme, c->fAuthChallenge, c->fAuthRealm,
                                                 c->fURL, proxy_host, proxy_port, klass->fAuthDialogData);
            if (r == TOVA_E_OK) {
                // TOVA_E_OK means that the question is open, not that it is answered. Progress
                // stands still until THTTPChannel_AuthAnswer or THTTPChannel_AuthCancelled clears
                // the waiting flag. The flags for a new request are set in advance, and a cancel
                // takes them back.
                Set(c, iTHTTPChannel_DropBody | iTHTTPChannel_Credentials | iTHTTPChannel_IsWaitforAuthDialog);
                // The time the user needs for the dialog must not count as a timeout of the
                // stream, so the answer procedures resume the timer.
                THTTPStream_SuspendTimer(c->fStream);
                go_on = true;
            } else {
                Fail(c, r);
            }
        } else {
            // Without a dialog the 401/407 with its header is the answer.
            c->fState = kHTTPChannel_Finished;
        }
    }
    if (proxy_host)
        TFixedString_Delete(proxy_host);
    return go_on;
}

// False when the load ends at once.
bool HandleRedirect(THTTPChannel* c, const char* header, int32_t length)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec* spec = c->fContentSpec;
    TInetHeaderCursor cursor;
    if (!FindHeader(header, length, "Location", &cursor) || cursor.fValueLength <= 0) {
        Fail(c, TOVA_HTTP_CHANNEL_E_NO_LOCATION);
        return false;
    }
    // Counted on the load, which outlives this channel, so a chain of redirects that leads back to
    // itself ends at the limit. The dialog is not shown for a redirect beyond it.
    if (!TContentSpec_CountRedirect(spec)) {
        Fail(c, TOVA_HTTP_CHANNEL_E_REDIRECT_LIMIT);
        return false;
    }
    TURLString target = tova_handle_nil;
    int32_t scheme = -1;
    const int32_t r = URLString_MakeAbsoluteURL(c->fURL, cursor.fValue, cursor.fValueLength, spec->fHub->fSchemes,
                                                &target, &scheme);
    if (r != TOVA_E_OK || !target) {
        Fail(c, r != TOVA_E_OK ? r : TOVA_E_GENERIC);
        return false;
    }
    bool go_on = true;
    if (klass->fRedirectDialogEnabled && klass->fRedirectDialog) {
        const int32_t answer = klass->fRedirectDialog(c, spec->fWindow, c->fStatusCode, c->fRequestFlags & 0xFFC000,
                                                      c->fMethod, c->fURL, target, klass->fRedirectDialogData);
        if (answer != TOVA_E_OK) {
            Fail(c, answer);
            go_on = false;
        } else {
            // With a dialog the target is not stored yet. THTTPChannel_RedirectAnswer does that
            // with the URL it is given, and sets the flags that the other branch sets at once.
            Set(c, iTHTTPChannel_IsWaitforRedirectDialog);
            THTTPStream_SuspendTimer(c->fStream);
        }
    } else {
        TContentSpec_StoreRedirectURL(spec, target);
        // The body of the redirect is read to its end and dropped before Finish asks for the new
        // request, so the stream is not cut off in the middle of an answer.
        Set(c, iTHTTPChannel_DropBody | iTHTTPChannel_Redirection);
        Debug(klass, "---- Redirection ----");
    }
    TFixedString_Delete(target);
    return go_on;
}

// The 206's Content-Range starts where the copy the load took ends.
bool RangeContinuesCopy(THTTPChannel* c)
{
    // Must run after TakeValidatedCopy, since only then is the load's core the cached copy. With
    // 500 bytes stored, "bytes 500-999/1000" passes, while "bytes 0-999/1000" fails because its
    // start is 0.
    const char* header = THTTPStream_GetResponseHeader(c->fStream);
    TInetHeaderCursor cursor;
    if (!header || !FindHeader(header, THTTPStream_GetResponseHeaderLength(c->fStream), "Content-Range", &cursor))
        return false;
    const char* p = cursor.fValue;
    const char* end = p + cursor.fValueLength;
    if (end - p < 6 || !HTTPText_IEquals(p, "bytes ", 6))
        return false;
    p += 6;
    int64_t start = 0;
    const char* digits = p;
    // Reading stops once the number exceeds INT32_MAX, so the 64-bit value cannot overflow. A
    // longer number leaves a digit where the '-' is expected, and one that ends there is larger
    // than any stored length, so both fail below.
    while (p < end && *p >= '0' && *p <= '9' && start <= INT32_MAX)
        start = start * 10 + (*p++ - '0');
    return p > digits && p < end && *p == '-' && start == c->fContentSpec->fCore->fCurrentLength;
}

// The header's fields into the load: returns false when the load ends.
bool HeaderCheck(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec* spec = c->fContentSpec;
    THTTPStream* stream = c->fStream;
    c->fStatusCode = int16_t(THTTPStream_GetStatusCode(stream));
    TContentSpec_StoreStatus(spec, c->fStatusCode);
    if (Has(c, iTHTTPChannel_IsValidating)) {
        if (c->fStatusCode == 304) {
            Debug(klass, "NOT_MODIFIED");
            // The copy is not taken yet. The stream is first read to its end, and DroppedBodyEnd
            // then takes the copy while the validating flag is still set.
            Set(c, iTHTTPChannel_DropBody);
        } else if (c->fStatusCode == 206) {
            Debug(klass, "PARTIAL_CONTENT, clear SetValidating and Unstick");
            // The copy has to become the load's core before the header is stored and the body
            // arrives, because the new bytes are appended to it.
            if (!TakeValidatedCopy(c))
                return false;
            if (!RangeContinuesCopy(c)) {
                // Bytes from another offset would be joined to the copy as if they followed it.
                Set(c, iTHTTPChannel_DeleteCached | iTHTTPChannel_NoMemoryCache);
                Fail(c, TOVA_HTTP_CHANNEL_E_NO_CACHE);
                return false;
            }
        } else {
            // Any other status means that the copy was not confirmed. The stick goes first, and
            // then the copy is deleted because new content replaces it. A 401 or 407 says nothing
            // about the content, so the copy stays for the request that follows with credentials.
            ClearValidating(c);
            if (c->fStatusCode == 401 || c->fStatusCode == 407) {
                Set(c, iTHTTPChannel_NoMemoryCache);
            } else if (!(c->fRequestFlags & TOVA_HTTP_CHANNEL_PAGE_SAVE)) {
                Debug(klass, "Delete sticked cached data (new content will be written in memory)");
                klass->fCacheProcs.fDelete(c);
            }
        }
    }
    const char* header = THTTPStream_GetResponseHeader(stream);
    const int32_t length = THTTPStream_GetResponseHeaderLength(stream);
    if (c->fStatusCode != 304) {
        // A 304 leaves the cached copy's header and validators as they are.
        TContentCoreSpec* core = spec->fCore;
        const TString raw = NewString(header, length);
        if (!raw && header && length > 0) {
            // A load without its header would pass for one that has none.
            Fail(c, TOVA_E_NOMEM);
            return false;
        }
        // After a 206 this core is the cached copy taken above, so the copy gets the header of the
        // newer answer.
        TContentCoreSpec_StoreHeader(core, raw);
        TContentCoreSpec_SetCertList(core, THTTPStream_MakeCertList(stream), 0);
        TTimeStamp now{};
        (void)tova_time_current(&now);
        TContentCoreSpec_StoreTime(core, &now);
        if (InetUtil_ParseResponseHeader(spec, header, length, klass->fHeaderParserSetting) != TOVA_E_OK) {
            Fail(c, TOVA_E_NOMEM);
            return false;
        }
    }
    // Remembered for CacheMaintenance, which keeps the bytes of an interrupted load only when the
    // server has said that it can send the rest by range.
    TInetHeaderCursor cursor;
    if (header && FindHeader(header, length, "Accept-Ranges", &cursor) && cursor.fValueLength == 5 &&
        HTTPText_IEquals(cursor.fValue, "bytes", 5))
        Set(c, iTHTTPChannel_AcceptRanges);
    switch (c->fStatusCode) {
        case 401:
        case 407:
            if (!HandleAuth(c, header, length))
                return false;
            break;
        case 301:
        case 302:
        case 303:
        case 307:
            if (!HandleRedirect(c, header, length))
                return false;
            break;
        case 205:
            // A 205 carries no content, so whatever follows is dropped and DroppedBodyEnd gives
            // the load an empty body.
            Set(c, iTHTTPChannel_DropBody);
            break;
        default:
            break;
    }
    Set(c, iTHTTPChannel_HeaderHandled);
    if (klass->fHeaderReceived) {
        // The procedure may end the load by returning a final state. It is called after the
        // redirect and challenge handling, so it sees the flags that these have set.
        c->fState = klass->fHeaderReceived(c, c->fState, klass->fHeaderReceivedData);
        return c->fState == kHTTPChannel_Working || c->fState == kHTTPChannel_Waiting;
    }
    return true;
}

// ---- Progress -----------------------------------------------------------------------------

void Finish(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fClass;
    // Credentials are tested first: the request is repeated for the same URL, which is therefore
    // stored as the redirect target. To the hub both cases look alike, as HubResult reports either
    // as a redirect.
    if (Has(c, iTHTTPChannel_Credentials)) {
        ++klass->fStatistics.fRerequests;
        TContentSpec_StoreRedirectURL(c->fContentSpec, c->fURL);
        Set(c, iTHTTPChannel_Redirection);
    } else if (Has(c, iTHTTPChannel_Redirection)) {
        ++klass->fStatistics.fRedirections;
    }
    if (Has(c, iTHTTPChannel_Redirection)) {
        // The request that follows gets a channel of its own, so this one must give up its hold on
        // the copy before that.
        ReleaseCachedItem(c);
        c->fState = kHTTPChannel_Rerequest;
    } else {
        c->fState = kHTTPChannel_Answered;
    }
}

void Timeout(THTTPChannel* c, int32_t code, int32_t stream_state)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec_StoreError(c->fContentSpec, code);
    // The callers pass the state read before the stream call that timed out, so the timeout is
    // counted for the phase in which the waiting took place, even if the call has changed the
    // state.
    if (stream_state <= TOVA_HTTP_STREAM_ST_REQ_SENT) {
        Debug(klass, "TIMEOUT SENDING REQUEST");
        ++klass->fStatistics.fSendTimeouts;
    } else if (stream_state <= TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED) {
        Debug(klass, "TIMEOUT RECEIVING RESPONSE HEADER");
        ++klass->fStatistics.fHeaderTimeouts;
    } else {
        Debug(klass, "TIMEOUT RECEIVING RESPONSE ENTITY");
        ++klass->fStatistics.fEntityTimeouts;
    }
    CountFailure(klass, code);
    c->fState = kHTTPChannel_Finished;
}

bool IsTimeout(int32_t code) { return code == TOVA_HTTP_E_READ_TIMEOUT || code == TOVA_HTTP_E_WRITE_TIMEOUT; }

void StoreSourceByState(THTTPChannel* c, int32_t state)
{
    // The states are grouped by ranges: 7 gives source 1, 10 gives 2, 15 gives 4. States 8 and 9
    // leave the source as it is, and so does a 304 above 18, since its content does not come from
    // the network.
    int32_t source;
    if (state <= 7)
        source = 1;
    else if (state <= 9)
        return;
    else if (state == 10)
        source = 2;
    else if (state <= 14)
        source = 3;
    else if (state <= 16)
        source = 4;
    else if (state <= 18)
        source = 5;
    else if (c->fStatusCode == 304)
        return;
    else
        source = 6;
    TContentSpec_StoreSource(c->fContentSpec, source);
}

// The extra header lines: the class's, then the load's; a new text or nil.
char* ExtraLines(THTTPChannel* c, bool* out_failed)
{
    *out_failed = false;
    // Measured in a first pass and copied in a second, so one allocation is enough: lines of 20
    // and 12 bytes take 33 with the final zero. A nil result is also normal without any lines,
    // which is why a lack of memory is reported through out_failed.
    const TString parts[2] = {c->fClass->fExtraHeaders, c->fContentSpec->fExtraHeaders};
    int32_t total = 0;
    for (TString part : parts)
        total += part ? TString_Length(part) : 0;
    if (total == 0)
        return nullptr;
    char* text;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
        text = static_cast<char*>(tova_std_memory_alloc(total + 1));
    }
    if (!text) {
        *out_failed = true;
        return nullptr;
    }
    int32_t at = 0;
    for (TString part : parts) {
        if (!part)
            continue;
        const int32_t n = TString_Length(part);
        std::memcpy(text + at, tova_std_vhandle_lock(part), size_t(n));
        tova_std_vhandle_unlock(part);
        at += n;
    }
    text[at] = '\0';
    return text;
}

int32_t AddLine(THTTPStream* stream, const char* name, TString value)
{
    if (!value)
        return TOVA_E_OK;
    // The line is built without a final zero or line end and handed over with its length. "Cookie"
    // with a value of 10 bytes takes 6 + 2 + 10 = 18 bytes. A nil value adds no line and counts as
    // success, so callers need not test for it.
    const int32_t name_length = int32_t(std::strlen(name));
    const int32_t value_length = TString_Length(value);
    char* line;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
        line = static_cast<char*>(tova_std_memory_alloc(name_length + 2 + value_length));
    }
    if (!line)
        return TOVA_E_NOMEM;
    std::memcpy(line, name, size_t(name_length));
    line[name_length] = ':';
    line[name_length + 1] = ' ';
    std::memcpy(line + name_length + 2, tova_std_vhandle_lock(value), size_t(value_length));
    tova_std_vhandle_unlock(value);
    const int32_t r = THTTPStream_AddHeaderLineSS(stream, line, name_length + 2 + value_length);
    tova_std_memory_free(line);
    return r;
}

int32_t AddRefererLine(THTTPStream* stream, TURLString referer)
{
    if (!referer)
        return TOVA_E_OK;
    const TURLStringText text(referer);
    const int32_t n = text.Length();
    char* line;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
        line = static_cast<char*>(tova_std_memory_alloc(n + 9));
    }
    if (!line)
        return TOVA_E_NOMEM;
    // Copies the nine characters of the prefix without the final zero, because the URL follows at
    // once at offset 9.
    std::memcpy(line, "Referer: ", 9);
    std::memcpy(line + 9, text.Text(), size_t(n));
    const int32_t r = THTTPStream_AddHeaderLineSS(stream, line, n + 9);
    tova_std_memory_free(line);
    return r;
}

void FetchAuthInfo(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fClass;
    // Runs before the stream is made, so that credentials which the procedure stores are there
    // when the request is built. Its results are ignored: without credentials the request goes out
    // and the server's challenge decides.
    if (!klass->fFetchAuthInfoProc)
        return;
    (void)klass->fFetchAuthInfoProc(klass, c->fURL, TOVA_HTTP_AUTH_TARGET_SERVER, klass->fFetchAuthInfoData);
    if (!(klass->fHTTPStream.fFlags & kHTTPClass_UseProxy))
        return;
    TFixedString proxy_url = tova_handle_nil;
    if (HTTPStream_MakeProxyURL(&klass->fHTTPStream, IsHTTPS(c->fURL), &proxy_url) == TOVA_E_OK && proxy_url) {
        (void)klass->fFetchAuthInfoProc(klass, proxy_url, TOVA_HTTP_AUTH_TARGET_PROXY, klass->fFetchAuthInfoData);
        TFixedString_Delete(proxy_url);
    }
}

int32_t BuildRequest(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec* spec = c->fContentSpec;
    THTTPStream* stream = c->fStream;
    bool failed = false;
    char* extra = ExtraLines(c, &failed);
    if (failed)
        return TOVA_E_NOMEM;
    // The request must exist before the single lines below are added to it. From here on r carries
    // the first error through all steps, each of which is skipped once it is set.
    int32_t r = THTTPStream_CreateSimpleRequest(stream, c->fMethod, c->fURL, extra, klass->fHTTPVersion,
                                                CacheMode(c) == TOVA_HTTP_CHANNEL_MODE_RELOAD, klass->fPipelining,
                                                klass->fSSLFlags);
    tova_std_memory_free(extra);
    // The hub's options forbid cookies (option 0) and the referer (option 1) for its loads.
    if (r == TOVA_E_OK && (klass->fHTTPStream.fFlags & kHTTPClass_SendReferer) &&
        !(c->fRequestFlags & TOVA_REQUEST_HUB_OPTION1))
        r = AddRefererLine(stream, spec->fReferer);
    if (r == TOVA_E_OK && (klass->fHTTPStream.fFlags & kHTTPClass_SendCookies) &&
        !(c->fRequestFlags & TOVA_REQUEST_HUB_OPTION0))
        r = AddLine(stream, "Cookie", c->fCookie);
    if (r == TOVA_E_OK && Has(c, iTHTTPChannel_IsValidating)) {
        const struct {
            const char* fName;
            TString* fValue;
        } validators[] = {{"If-Range", &c->fIfRange},
                          {"Range", &c->fRange},
                          {"If-None-Match", &c->fIfNoneMatch},
                          {"If-Modified-Since", &c->fIfModifiedSince}};
        for (const auto& v : validators) {
            if (r == TOVA_E_OK)
                r = AddLine(stream, v.fName, *v.fValue);
            // Freed whether or not the line was added, since the validators serve one request. The
            // fields become nil, so FreeChannel finds nothing left.
            FreeString(v.fValue);
        }
    }
    if (r == TOVA_E_OK && c->fMethod == TOVA_CONTENT_METHOD_POST && c->fBody) {
        // A negative length means that the load gave none, and the length of the string is taken.
        // A length of 0 is respected and sends an empty body.
        const int32_t length = c->fBodyLength >= 0 ? c->fBodyLength : TString_Length(c->fBody);
        r = THTTPStream_SetPostDataSS(stream, spec->fBodyEncoding, tova_std_vhandle_lock(c->fBody), length);
        tova_std_vhandle_unlock(c->fBody);
    }
    return r;
}

void SendStep(THTTPChannel* c, int32_t* out_wait);

void Start(THTTPChannel* c, int32_t* out_wait)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec* spec = c->fContentSpec;
    // The question is asked once per channel. When its answer is still open, Start leaves without
    // a stream, and after THTTPChannel_ConnectAccepted it runs again and goes straight on.
    if (!c->fConnectAsked) {
        c->fConnectAsked = tova_true;
        if (klass->fConnectConfirm) {
            const int32_t r =
                klass->fConnectConfirm(c, spec->fWindow, c->fURL, c->fRequestFlags, klass->fConnectConfirmData);
            if (r == TOVA_E_WOULDBLOCK) {
                Set(c, iTHTTPChannel_IsWaitforConnectDialog);
                c->fState = kHTTPChannel_Working;
                return;
            }
            if (r != TOVA_E_OK) {
                Fail(c, TOVA_HTTP_CHANNEL_E_REFUSED);
                return;
            }
        }
    }
    if (klass->fMaxStreams >= 0 && klass->fHTTPStreams >= klass->fMaxStreams) {
        // The state stays working without a stream, so each further call of THTTPChannel_Progress
        // comes back to Start until another channel has deleted its stream.
        c->fState = kHTTPChannel_Working;
        return;
    }
    FetchAuthInfo(c);
    Debug(klass, "USE STREAM");
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPSTREAM);
        c->fStream = HTTPStream_New(&klass->fHTTPStream);
    }
    if (!c->fStream) {
        Fail(c, TOVA_E_NOMEM);
        return;
    }
    // Counted as soon as the stream exists. If building the request fails, THTTPChannel_Progress
    // deletes the stream and takes the count back.
    ++klass->fHTTPStreams;
    c->fStreamStateSeen = -1;
    TContentSpec_StoreSource(spec, 1);
    const int32_t r = BuildRequest(c);
    if (r != TOVA_E_OK) {
        Fail(c, r);
        return;
    }
    c->fState = kHTTPChannel_Working;
    SendStep(c, out_wait);
}

void SendStep(THTTPChannel* c, int32_t* out_wait)
{
    THTTPStream* stream = c->fStream;
    // Read before sending, because the call may move the stream on. Both the timeout count and the
    // proxy test below need the phase in which the call began.
    const int32_t before = THTTPStream_GetState(stream);
    const int32_t r = THTTPStream_SendRequest(stream, out_wait);
    if (r == TOVA_E_OK || r == TOVA_E_WOULDBLOCK) {
        c->fState = kHTTPChannel_Working;
    } else if (r == TOVA_E_IOSLEEP) {
        c->fState = kHTTPChannel_Waiting;
    } else if (IsTimeout(r)) {
        Timeout(c, r, before);
    } else {
        // A proxy that refuses the connection has answered with a status of its own. It is stored
        // because HeaderCheck is not reached in this case.
        if (before == TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING)
            TContentSpec_StoreStatus(c->fContentSpec, THTTPStream_GetStatusCode(stream));
        Fail(c, r);
    }
}

void HeaderStep(THTTPChannel* c, int32_t* out_wait)
{
    THTTPStream* stream = c->fStream;
    const int32_t before = THTTPStream_GetState(stream);
    int32_t got = 0;
    // With no buffer and a size of 0 the call can only bring the header forward. Body bytes must
    // wait until HeaderCheck has decided whether they are dropped or written.
    const int32_t r = THTTPStream_ReceiveResponse(stream, nullptr, 0, &got, out_wait);
    if (IsTimeout(r)) {
        Timeout(c, r, before);
        return;
    }
    if (r != TOVA_E_OK && r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP) {
        Fail(c, r);
        return;
    }
    c->fState = r == TOVA_E_IOSLEEP ? kHTTPChannel_Waiting : kHTTPChannel_Working;
    // The flag makes sure that the header is examined once, even when the stream needs several
    // steps before its state leaves the header phase.
    if (THTTPStream_IsHeaderReceived(stream) && !Has(c, iTHTTPChannel_HeaderHandled)) {
        if (!HeaderCheck(c))
            return;
        c->fState = r == TOVA_E_IOSLEEP ? kHTTPChannel_Waiting : kHTTPChannel_Working;
    }
}

// At the end of a dropped body.
void DroppedBodyEnd(THTTPChannel* c)
{
    // The whole 304 answer has been read, so the cached copy now becomes the content of the load.
    if (c->fStatusCode == 304 && Has(c, iTHTTPChannel_IsValidating)) {
        Debug(c->fClass, "NOT_MODIFIED, clear SetValidating and Unstick");
        if (!TakeValidatedCopy(c))
            return;
        Set(c, iTHTTPChannel_DropBody);
    } else if (!Has(c, iTHTTPChannel_Redirection | iTHTTPChannel_Credentials)) {
        TContentSpec* spec = c->fContentSpec;
        // Opening and closing the write with no bytes marks the content as complete but empty. A
        // redirect or a new request for credentials skips this, since its content is still to
        // come.
        TContentSpec_OpenWrite(spec, 0);
        TContentSpec_CloseWrite(spec);
    }
    Finish(c);
}

void DropStep(THTTPChannel* c, int32_t* out_wait)
{
    THTTPStream* stream = c->fStream;
    const int32_t before = THTTPStream_GetState(stream);
    int32_t r = TOVA_E_WOULDBLOCK;
    char scratch[4096];
    // One step drops about TOVA_HTTP_CHANNEL_READ_SIZE bytes at most, in pieces of 4096, so a long
    // unwanted body does not hold up the other loads.
    for (int32_t dropped = 0; dropped < TOVA_HTTP_CHANNEL_READ_SIZE;) {
        int32_t got = 0;
        r = THTTPStream_ReceiveResponse(stream, scratch, int32_t(sizeof scratch), &got, out_wait);
        dropped += got;
        // The loop goes on only while the stream delivers bytes and expects more. A call without
        // bytes means that nothing is waiting, and another try at once would only spin.
        if (r != TOVA_E_WOULDBLOCK || got == 0 || THTTPStream_GetState(stream) > TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED)
            break;
    }
    if (r == TOVA_E_OK || THTTPStream_GetState(stream) > TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED) {
        DroppedBodyEnd(c);
    } else if (r == TOVA_E_WOULDBLOCK) {
        c->fState = kHTTPChannel_Working;
    } else if (r == TOVA_E_IOSLEEP) {
        c->fState = kHTTPChannel_Waiting;
    } else if (IsTimeout(r)) {
        Timeout(c, r, before);
    } else {
        Fail(c, r);
    }
}

void BodyStep(THTTPChannel* c, int32_t* out_wait)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec* spec = c->fContentSpec;
    THTTPStream* stream = c->fStream;
    const int32_t before = THTTPStream_GetState(stream);
    if (!TContentSpec_IsWriteOpen(spec))
        TContentSpec_OpenWrite(spec, THTTPStream_GetContentLength(stream));
    int32_t room = 0;
    char* buffer = TContentSpec_WriteBuffer(spec, klass->fReadSize, &room);
    if (!buffer || room <= 0) {
        // The buffer request is closed with a commit of 0 bytes before the write is closed, so the
        // load is not left with an open write when it fails.
        TContentSpec_CommitWrite(spec, 0);
        TContentSpec_CloseWrite(spec);
        Fail(c, TOVA_E_NOMEM);
        return;
    }
    if (!klass->fReadWholeBuffer && room > klass->fReadSize)
        room = klass->fReadSize;
    int32_t got = 0;
    const int32_t r = THTTPStream_ReceiveResponse(stream, buffer, room, &got, out_wait);
    // Committed before the result is examined, because bytes can arrive together with an error or
    // a timeout. CacheMaintenance may keep them as a partial copy.
    TContentSpec_CommitWrite(spec, got);
    if (r == TOVA_E_OK || THTTPStream_GetState(stream) > TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED) {
        TContentSpec_CloseWrite(spec);
        TContentCoreSpec* core = spec->fCore;
        // The length is corrected when the server gave none, or when a partial copy was continued,
        // where the header may state only the length of the missing part. A copy of 500 bytes
        // joined by 500 more ends with a length of 1000.
        if (core->fContentLength < 0 || (core->fFlags & TOVA_CORESPEC_FLAG_PARTIAL))
            core->fContentLength = core->fCurrentLength;
        // Cleared only at the regular end of the body. If the continuation is cut short again, the
        // copy stays marked as partial.
        core->fFlags &= ~TOVA_CORESPEC_FLAG_PARTIAL;
        Finish(c);
    } else if (r == TOVA_E_WOULDBLOCK) {
        c->fState = kHTTPChannel_Working;
    } else if (r == TOVA_E_IOSLEEP) {
        c->fState = kHTTPChannel_Waiting;
    } else {
        TContentSpec_CloseWrite(spec);
        if (IsTimeout(r))
            Timeout(c, r, before);
        else
            Fail(c, r);
    }
}

int32_t HubResult(THTTPChannel* c)
{
    switch (c->fState) {
        case kHTTPChannel_Answered:
            return TOVA_CHANNEL_FINISHED;
        case kHTTPChannel_Rerequest:
            return TOVA_CHANNEL_REDIRECT;
        case kHTTPChannel_Finished:
        case kHTTPChannel_NoAnswer:
            return TOVA_CHANNEL_FAILED;
        case kHTTPChannel_Waiting:
            return TOVA_CHANNEL_WAITING;
        default:
            return 0;
    }
}

// A failed revalidation delivers the expired-content page.
void DeliverExpiredPage(THTTPChannel* c)
{
    TContentSpec* spec = c->fContentSpec;
    const int32_t length = int32_t(std::strlen(c->fClass->fExpiredPage));
    TContentSpec_OpenWrite(spec, length);
    int32_t room = 0;
    char* buffer = TContentSpec_WriteBuffer(spec, length, &room);
    // The buffer may offer less or more room than asked for, so the smaller of the two numbers is
    // copied. Without a buffer the page is empty, but the write is still closed properly.
    const int32_t n = buffer ? (room < length ? room : length) : 0;
    if (n > 0)
        std::memcpy(buffer, c->fClass->fExpiredPage, size_t(n));
    TContentSpec_CommitWrite(spec, n);
    TContentSpec_CloseWrite(spec);
    // An error that is already stored is kept, such as the one THTTPChannel_Open stores together
    // with the no-answer state.
    if (!(c->fRequestFlags & TOVA_HTTP_CHANNEL_NO_ERROR_PAGE) && spec->fError == 0)
        TContentSpec_StoreError(spec, TOVA_HTTP_CHANNEL_E_REFUSED);
}

}  // namespace

int32_t THTTPChannel_Progress(THTTPChannel* c, TContentSpec*, int32_t* out_wait)
{
    *out_wait = TOVA_CONTENT_NO_TIMER;
    // The test for data keeps the page from being written a second time when Progress is called
    // again in the same final state.
    if (c->fState == kHTTPChannel_NoAnswer && (c->fRequestFlags & TOVA_HTTP_CHANNEL_REVALIDATE_ONLY) &&
        !(c->fContentSpec->fFlags & TOVA_SPEC_HAS_DATA))
        DeliverExpiredPage(c);
    if (c->fState != kHTTPChannel_Working && c->fState != kHTTPChannel_Waiting)
        return HubResult(c);
    // While a dialog is open no step is taken at all, and the state stays as it was. The browser's
    // answer clears the flag and a later call goes on from there.
    if (Has(c, iTHTTPChannel_IsWaitforConnectDialog | iTHTTPChannel_IsWaitforRedirectDialog |
                   iTHTTPChannel_IsWaitforAuthDialog))
        return HubResult(c);
    if (!c->fStream) {
        Start(c, out_wait);
    } else {
        // The stream's states rise through sending, header and body, so comparing with the end of
        // each phase picks the step. The tests must stay in rising order.
        const int32_t state = THTTPStream_GetState(c->fStream);
        if (state <= TOVA_HTTP_STREAM_ST_REQ_SENT)
            SendStep(c, out_wait);
        else if (state <= TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED)
            HeaderStep(c, out_wait);
        else if (state <= TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED && Has(c, iTHTTPChannel_DropBody))
            DropStep(c, out_wait);
        else if (state <= TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED)
            BodyStep(c, out_wait);
        else
            c->fState = kHTTPChannel_Finished;
    }
    if (c->fStream) {
        const int32_t now = THTTPStream_GetState(c->fStream);
        // The source is stored only when the state has changed. This must happen before the stream
        // is deleted below, since the state is read from it.
        if (now != c->fStreamStateReported) {
            StoreSourceByState(c, now);
            c->fStreamStateReported = now;
        }
        c->fStreamStateSeen = now;
    }
    if (c->fState != kHTTPChannel_Working && c->fState != kHTTPChannel_Waiting)
        DeleteStream(c);
    if (*out_wait < 0)
        *out_wait = 0;
    return HubResult(c);
}

void THTTPChannel_Abort(THTTPChannel* c)
{
    // No error is stored and no failure is counted. CacheMaintenance treats the load as cut short,
    // so its bytes may still be kept as a partial copy.
    c->fState = kHTTPChannel_Finished;
    DeleteStream(c);
}

void THTTPChannel_Keep(THTTPChannel* c, tova_bool keep)
{
    if (!keep) {
        Clear(c, iTHTTPChannel_Persistent);
        // Nothing is deleted at once, because the load may still be using the copy. Both flags are
        // read in THTTPChannel_Delete: one prevents the storing, the other removes a copy that
        // exists.
        Set(c, iTHTTPChannel_DeleteCached | iTHTTPChannel_NoMemoryCache);
        return;
    }
    // Works only while the channel holds a copy in memory. In all other cases the call has no
    // effect and the persistent flag stays clear.
    if (c->fCacheType == TOVA_HTTPCACHE_IN_MEMORY && c->fCacheItemID) {
        THTTPCacheStore_MakePersistent(&c->fClass->fCache, c->fCacheItemID);
        Set(c, iTHTTPChannel_Persistent);
    }
}

// ---- Delete -------------------------------------------------------------------------------

namespace {

void CacheMaintenance(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fClass;
    TContentSpec* spec = c->fContentSpec;
    if (c->fState == kHTTPChannel_NoAnswer)
        return;
    // A load that took its copy into memory has nothing to write, as its core is already the
    // stored one. This covers a confirmed copy as well as a continued one, whose partial flag is
    // still set if the rest did not arrive in full.
    if (c->fCacheType != 0 && c->fCacheType != TOVA_HTTPCACHE_IN_L1 && c->fCacheType != TOVA_HTTPCACHE_IN_L2)
        return;
    TContentCoreSpec* core = spec->fCore;
    const bool from_network = c->fCacheType == 0;
    const bool good_status = c->fStatusCode == 200 || c->fStatusCode == 206 || c->fStatusCode == 304;
    // A load cut short keeps its bytes only when the rest can be asked for by range.
    const bool cut_short = c->fState != kHTTPChannel_Answered;
    // For example, 300 bytes of a 200 answer that allows ranges are kept as partial. A later
    // decision then validates the copy, and if it has a validator SetValidators asks for
    // "bytes=300-".
    if (cut_short && Has(c, iTHTTPChannel_AcceptRanges) && good_status && core->fCurrentLength > 0 &&
        c->fState != kHTTPChannel_Rerequest)
        core->fFlags |= TOVA_CORESPEC_FLAG_PARTIAL;
    else if (cut_short)
        Set(c, iTHTTPChannel_NoMemoryCache);
    if ((from_network && !good_status) || c->fState == kHTTPChannel_Rerequest || core->fCurrentLength < 1 ||
        (Has(c, iTHTTPChannel_NoMemoryCache) && !Has(c, iTHTTPChannel_AcceptRanges))) {
        Set(c, iTHTTPChannel_NoMemoryCache);
        ++klass->fStatistics.fNotStored;
    }
    if (Has(c, iTHTTPChannel_NoMemoryCache) || (c->fRequestFlags & TOVA_HTTP_CHANNEL_PAGE_SAVE)) {
        c->fState = kHTTPChannel_Finished;
        return;
    }
    if (THTTPMemoryCacheEntry* entry = THTTPCacheStore_Write(&klass->fCache, spec)) {
        // Recorded so that ReleaseCachedItem in THTTPChannel_Delete ends a use of this entry
        // instead of trying to unstick a level's copy.
        c->fCacheType = TOVA_HTTPCACHE_IN_MEMORY;
        c->fCacheItemID = entry;
    }
}

}  // namespace

void THTTPChannel_Delete(THTTPChannel* c, TContentSpec* spec)
{
    THTTPChannelClass* klass = c->fClass;
    // Called first, while the channel still has its stream, URL and cached copy, so the procedure
    // can look at all of them.
    if (klass->fContentDeleted)
        klass->fContentDeleted(c, spec, klass->fContentDeletedData);
    Debug(klass, "Delete");
    // An open question must be answered before the channel goes, since the answer would otherwise
    // arrive for a channel that has been freed.
    TOVA_ASSERT(!Has(c, iTHTTPChannel_IsWaitforConnectDialog | iTHTTPChannel_IsWaitforRedirectDialog |
                            iTHTTPChannel_IsWaitforAuthDialog));
    DeleteStream(c);
    // Still set when the load ends before the server's answer to the validation was dealt with.
    // The stick is taken away and the type becomes 0, without which the copy could not be purged
    // any more.
    if (Has(c, iTHTTPChannel_IsValidating))
        ClearValidating(c);
    Debug(klass, "CacheMaintenance");
    CacheMaintenance(c);
    // The load ends with the channel: its use of the copy in memory ends too,
    // which hands the copy to level 1.
    ReleaseCachedItem(c);
    // Comes after the release, because ending the use hands the copy to level 1. Deleting first
    // would let the release put it back.
    if (Has(c, iTHTTPChannel_DeleteCached))
        klass->fCacheProcs.fDelete(c);
    FreeChannel(c);
}

// ---- The browser's answers ----------------------------------------------------------------

void THTTPChannel_ConnectAccepted(THTTPChannel* c) { Clear(c, iTHTTPChannel_IsWaitforConnectDialog); }

void THTTPChannel_ConnectRefused(THTTPChannel* c)
{
    Clear(c, iTHTTPChannel_IsWaitforConnectDialog);
    // No stream exists yet, because Start asks before it makes one, so nothing has to be deleted
    // here.
    Fail(c, TOVA_HTTP_CHANNEL_E_REFUSED);
}

void THTTPChannel_RedirectAnswer(THTTPChannel* c, TURLString new_url)
{
    Clear(c, iTHTTPChannel_IsWaitforRedirectDialog);
    if (c->fStream)
        THTTPStream_ResumeTimer(c->fStream);
    // The given URL is stored, which need not be the one the server named. With the flags below
    // the next steps drop the body and Finish asks for the new request.
    TContentSpec_StoreRedirectURL(c->fContentSpec, new_url);
    Set(c, iTHTTPChannel_DropBody | iTHTTPChannel_Redirection);
    Debug(c->fClass, "---- Redirection ----");
}

void THTTPChannel_RedirectRefused(THTTPChannel* c)
{
    Clear(c, iTHTTPChannel_IsWaitforRedirectDialog);
    if (c->fStream)
        THTTPStream_ResumeTimer(c->fStream);
    Fail(c, TOVA_HTTP_CHANNEL_E_REDIRECT_REFUSED);
    // THTTPChannel_Progress returns at once in a final state and would not reach its own deletion,
    // so the stream goes here and frees its place under the limit.
    DeleteStream(c);
}

int32_t THTTPChannel_AuthAnswer(THTTPChannel* c, const char* user, const char* password)
{
    Clear(c, iTHTTPChannel_IsWaitforAuthDialog);
    if (c->fStream)
        THTTPStream_ResumeTimer(c->fStream);
    int32_t proxy_port = 0;
    // Credentials for a proxy are stored under the proxy's host and port, those for a server under
    // the URL. The host is a reference of our own and is given back below.
    TFixedString proxy_host = c->fAuthTarget == TOVA_HTTP_AUTH_TARGET_PROXY ? ProxyOf(c, &proxy_port) : tova_handle_nil;
    const tova_bool stored =
        HTTPStream_SetUserPassX(&c->fClass->fHTTPStream, c->fAuthScheme, c->fAuthTarget, c->fAuthChallenge,
                                c->fAuthRealm, user, password, c->fURL, proxy_host, proxy_port, tova_false, tova_false);
    if (proxy_host)
        TFixedString_Delete(proxy_host);
    // On success nothing more is needed: HandleAuth has already set the flags that drop the body
    // and repeat the request. On failure the load ends, since a repeated request would go out
    // without the credentials.
    if (!stored) {
        Fail(c, TOVA_E_NOMEM);
        DeleteStream(c);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

void THTTPChannel_AuthCancelled(THTTPChannel* c)
{
    // Without the two flags cleared below, BodyStep delivers the body and Finish ends the load as
    // answered instead of repeating it. iTHTTPChannel_NoMemoryCache stays set, so the page is not
    // cached.
    Clear(c, iTHTTPChannel_IsWaitforAuthDialog);
    if (c->fStream)
        THTTPStream_ResumeTimer(c->fStream);
    // The challenge's own page is the answer.
    Clear(c, iTHTTPChannel_DropBody | iTHTTPChannel_Credentials);
}

}  // namespace tova2::http
