// HTTP channel: the cache decision, one stream per exchange with its phases,
// validators, redirects, credentials and the host's dialogs (the cache's
// procedures are in tova_httpchannel_cache.cpp).
#include "tova/libinet/http/tova_httpchannel.h"

#include <cstring>

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libinet/http/tova_httpchannel_parts.h"

using namespace httpchannel;

namespace {

// While one of these bits is set, THTTPChannel_Progress neither starts nor transfers, and Delete
// asserts that none is left. The matching answer procedure (accept, reject, cancel or credentials)
// clears its bit.
constexpr uint16_t kWaitFlags =
    TOVA_HTTPCHANNEL_WAIT_CONNECT | TOVA_HTTPCHANNEL_WAIT_REDIRECT | TOVA_HTTPCHANNEL_WAIT_AUTH;
// Slots of fValidators. SetValidators fills either the first two (a partial copy) or the last two
// (a whole one), so a request asks for a range or for a change check, not both.
enum : int32_t { kIfRange = 0, kRange = 1, kIfNoneMatch = 2, kIfModifiedSince = 3 };
// Header token for the validator in the same slot: OpenStream walks both arrays with one index, so
// the order here must follow the enum above.
constexpr int32_t kValidatorTokens[4] = {22, 26, 21, 20};
enum : int32_t { kTokenAcceptRanges = 31, kTokenProxyAuthenticate = 35, kTokenWWWAuthenticate = 39 };
// The request's by-flags of a move in the session history, and of a resent form.
constexpr uint32_t kResendByFlags = 0xC000 | 0x30000;
// The same-origin rule of the content record (attribute flag) and its URL parts (scheme, host, port).
constexpr uint32_t kSameOriginParts = 13;
// The content record's attribute flag of the one silent answer to a stale Digest nonce.
constexpr uint32_t kAttrStaleAnswered = 0x02;
// The header stored for a reply that came without status line and header.
constexpr char kSimpleResponseHeader[] = "HTTP/0.9 200 OK\r\n\r\n";


// A text of the authentication exchange, with its NUL, as long as it came:
// a server's challenge or realm, or what the user typed, has no length of
// ours to fit. Wiped before it goes, as it may be a password.
class AuthText {
public:
    AuthText() = default;
    // Not copyable: two objects with the same fText would both wipe and free it.
    AuthText(const AuthText&) = delete;
    AuthText& operator=(const AuthText&) = delete;
    // The wipe covers fLength bytes, so fLength must keep the length the text was stored with. An
    // object that was never set has nothing to free.
    ~AuthText()
    {
        if (!fText)
            return;
        memset(fText, 0, size_t(fLength));
        tova_std_memory_free(fText);
    }
    // False when there is no memory for it.
    bool Set(const char* text, int32_t length)
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
        // One byte more than the length, for the NUL. An empty text therefore still gets a block,
        // and get() returns "" rather than null. Call Set once per object, since a second call
        // would drop the first block without wiping or freeing it.
        fText = static_cast<char*>(tova_std_memory_alloc(length + 1));
        if (!fText)
            return false;
        if (length > 0)
            memcpy(fText, text, size_t(length));
        // A text from a server or a header slice has no NUL of its own, while the stream layer's
        // credential calls take plain C strings. fLength is stored only after the copy, so a
        // failed Set leaves null and 0.
        fText[length] = 0;
        fLength = length;
        return true;
    }
    // A string's text; none (and true) for none.
    bool Set(TString s)
    {
        // With no string, get() stays null. StoreCredentials depends on this to pass on a record
        // that has a user name but no password, or the reverse.
        if (!s)
            return true;
        // The lock lasts until the copy has been made; afterwards the object no longer depends on
        // the string.
        TovaLocked<const char, TString> t(s);
        return Set(t.get(), TString_Length(s));
    }
    const char* get() const { return fText; }
    int32_t length() const { return fLength; }

private:
    char* fText = nullptr;
    int32_t fLength = 0;
};

// Gives back one reference to a URL and accepts nil, so that error paths can call it without a
// test of their own.
void ReleaseURL(TFixedString url)
{
    if (url)
        TFixedString_Delete(url);
}

void Error(THTTPChannel* c, int32_t code) { TContentSpec_SetErrorCode(c->fContentSpec, code); }


// Can run several times over one channel (ClearValidating, then Reset), and OpenStream releases
// slots one by one before it. This depends on the release leaving the handle nil.
void FreeValidators(THTTPChannel* c)
{
    for (TString& v : c->fValidators)
        HTTPStream_ReleaseTS(&v);
}

// Stops the stream's timeout while a host dialog is open, so that the time the user takes to
// answer does not count against the server. Each answer that ends a redirect or authentication
// wait calls ResumeTimer, and so does CloseStream for a channel closed during one.
void SuspendTimer(THTTPChannel* c)
{
    if (c->fStream)
        THTTPStream_SuspendTimer(c->fStream);
}
void ResumeTimer(THTTPChannel* c)
{
    if (c->fStream)
        THTTPStream_ResumeTimer(c->fStream);
}

}  // namespace

// Undoes SetValidators: drops the hold on the cached copy, forgets the binding and frees the
// validators. It also frees the cookie text, so the request must already be built or be given up.
// The result is true only when the channel was validating and the cache reported the copy as
// released; HeaderReceived uses that to decide whether to delete the old copy.
bool httpchannel::ClearValidating(THTTPChannel* c)
{
    if (!Has(c, TOVA_HTTPCHANNEL_VALIDATING))
        return false;
    tova_bool unstuck = tova_false;
    // The hold goes first, because fStick finds the copy through the channel's fCacheType and
    // fCacheItemID, which the next lines clear.
    c->fChannelClass->fCacheProcs.fStick(c, -1, &unstuck);
    c->fCacheType = 0;
    c->fCacheItemID = nullptr;
    Clear(c, TOVA_HTTPCHANNEL_VALIDATING);
    FreeValidators(c);
    HTTPStream_ReleaseTS(&c->fCookie);
    return unstuck != tova_false;
}

void httpchannel::SetCoreFlag(THTTPChannel* c, uint32_t bits, bool on)
{
    // A content record may have no core yet, in which case the flag is dropped without notice.
    if (TContentCoreSpec* core = c->fContentSpec->fCoreSpec)
        TContentCoreSpec_SetFlag(core, bits, on ? tova_true : tova_false);
}

namespace {

// The counters live in the stream, so they have to be copied out before it is deleted; with no
// stream the last values stay.
void CopyProgress(THTTPChannel* c)
{
    if (c->fStream)
        THTTPStream_GetReceiveProgress(c->fStream, &c->fTotal, &c->fReceived);
}

// Where a load whose content record the cache now holds is also asked for by its first URL.
void UpdateAlias(THTTPChannel* c)
{
    TContentSpec* spec = c->fContentSpec;
    THTTPCache* cache = &c->fChannelClass->fCache;
    if (spec->fInitialURL)
        THTTPCache_AddAlias(cache, spec->fURL, spec->fInitialURL);
    else
        THTTPCache_DeleteAlias(cache, spec->fURL);
}

// Ends the content record's load and the stream. It can run more than once, for instance from
// Progress when the load ends and again from Delete: a completed record, a closed write and a
// missing stream are each passed over.
void CloseStream(THTTPChannel* c, bool abort)
{
    TContentSpec* spec = c->fContentSpec;
    // A content record that already completed is left as it is: closing the channel
    // after a finished load is no abort of that load.
    if (!(spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE)) {
        TContentSpec_SetFlag(spec, TOVA_CONTENTSPEC_FLAG_COMPLETE, tova_true);
        TContentSpec_SetFlag(spec, TOVA_CONTENTSPEC_FLAG_ABORT, abort ? tova_true : tova_false);
    }
    // An open write is ended here whether the load finished or broke off, so the record is not
    // left waiting for more data.
    if (TContentSpec_IsWriteOpen(spec))
        TContentSpec_EndWrite(spec);
    if (c->fStream) {
        THTTPChannelClass* klass = c->fChannelClass;
        // Only these two waits suspend the timer. The connect wait comes before there is a stream.
        if (Has(c, TOVA_HTTPCHANNEL_WAIT_REDIRECT | TOVA_HTTPCHANNEL_WAIT_AUTH))
            ResumeTimer(c);
        // A load that counts as done though no header came has nothing to judge its freshness by,
        // so it is kept out of the cache.
        if (c->fResult == kDone && !THTTPStream_IsHeaderReceived(c->fStream))
            SetCoreFlag(c, TOVA_CORESPEC_FLAG_NOCACHE, true);
        CopyProgress(c);
        THTTPStream_Delete(c->fStream);
        c->fStream = nullptr;
        // Balances the increment in Start. Leaving it out would use up fStreamLimit and in the end
        // keep new channels from opening a stream.
        if (klass->fHTTPStreams > 0)
            --klass->fHTTPStreams;
        klass->fCacheProcs.fMaintenance(c);
    }
    // Aliases are brought up to date only for a load that went to the network and whose copy is in
    // the memory level; UpdateAlias also removes an old alias when the record has no first URL.
    if ((spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_NETWORK) && c->fCacheType == TOVA_HTTP_CACHE_TYPE_MEMORY)
        UpdateAlias(c);
}

// The cached copy after a 304 or 206 becomes the content record's content.
bool UseCachedCopy(THTTPChannel* c)
{
    if (c->fChannelClass->fCacheProcs.fUse(c, tova_false, tova_true) == TOVA_E_OK)
        return true;
    // Whatever the reason the copy could not be used, the load reports it as a missing cache copy.
    Error(c, TOVA_E_HTTP_CACHE_NONE);
    return false;
}

// Whether a 206 answers the range asked for the bound partial copy: the
// same entity (by the validator sent) and bytes from the copy's end on.
// Appending another entity's bytes or another range would corrupt the copy.
bool RangeContinuesCopy(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fChannelClass;
    TContentCoreSpecInfo info;
    TContentCoreSpecInfo_Initialize(&info);
    // Without a bound copy or its information there is nothing to compare the range with, so the
    // answer is no and the caller drops the copy.
    if (!c->fCacheItemID || !klass->fCacheProcs.fGetInfo(klass, c->fCacheType, c->fCacheItemID, &info))
        return false;
    TString header = THTTPStream_GetResponseHeader(c->fStream);
    // The same choice as in SetValidators: the entity tag when there is one, else the date. The
    // reply has to be checked against the validator that went out in If-Range.
    TString validator = info.fETag ? info.fETag : info.fLastModified;
    bool ok = false;
    if (header && validator) {
        TovaLocked<const char, TString> head(header);
        const TTextSlice head_slice{head.get(), THTTPStream_GetResponseHeaderLength(c->fStream)};
        TovaLocked<const char, TString> text(validator);
        const TTextSlice validator_slice{text.get(), TString_Length(validator)};
        const TTextSlice* etag = info.fETag ? &validator_slice : nullptr;
        const TTextSlice* last_modified = info.fETag ? nullptr : &validator_slice;
        // For a copy holding 600 of 1000 bytes, 600 is passed as the stored length and 1000 as the
        // entity length, matching the "bytes=600-" that was sent. A reply that starts elsewhere or
        // belongs to another total is refused.
        ok = tova_inet_check_206_headers(&head_slice, etag, last_modified, info.fContentLength, -1, info.fEntityLength,
                 THTTPStream_GetContentLength(c->fStream)) == TOVA_E_OK;
    }
    // Released only after the comparison, since the validator text used above belongs to this
    // information.
    klass->fCacheProcs.fReleaseInfo(klass, c->fCacheType, c->fCacheItemID, &info);
    return ok;
}

// Validators from the copy's information: a byte range for a partial copy,
// else its entity tag and date. 0 (bound and stuck, or nothing to validate
// with), TOVA_E_NOMEM, or -5 when the copy cannot be stuck.
int32_t SetValidators(THTTPChannel* c, int32_t type, THTTPCacheItem* item)
{
    THTTPChannelClass* klass = c->fChannelClass;
    TContentCoreSpecInfo info;
    TContentCoreSpecInfo_Initialize(&info);
    // Information that cannot be had is reported as lack of memory, which makes Decide give up the
    // channel instead of falling back to the network.
    if (!klass->fCacheProcs.fGetInfo(klass, type, item, &info))
        return TOVA_E_NOMEM;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    bool ok = true;
    // A partial copy asks for the rest only. With 600 bytes stored the range text becomes
    // "bytes=600-", and If-Range lets the server send the whole entity when it has changed since.
    if (info.fFlag & TOVA_CORESPEC_FLAG_PARTIAL) {
        if (TString validator = info.fETag ? info.fETag : info.fLastModified) {
            Log(c, "SET VALIDATOR (If-Range)");
            ok = (c->fValidators[kIfRange] = String_NewTS(validator)) != tova_vhandle_nil;
        }
        if (ok)
            ok = (c->fValidators[kRange] = String_NewCS("bytes=")) != tova_vhandle_nil;
        if (ok) {
            TStringCookie cookie;
            TStringCookie_Open(c->fValidators[kRange], &cookie);
            ok = TStringCookie_AppendInt(c->fValidators[kRange], &cookie, info.fContentLength) &&
                 TStringCookie_AppendChar(c->fValidators[kRange], &cookie, '-');
            // The cookie is closed even after a failed append; the failure is handled once for all
            // cases further down.
            TStringCookie_Close(c->fValidators[kRange], &cookie);
        }
    } else {
        // With neither tag nor date no question can be put to the server. The copy stays unbound
        // and the load goes out as a plain one, so TOVA_E_OK does not by itself mean that the
        // channel is validating.
        if (!info.fETag && !info.fLastModified) {
            klass->fCacheProcs.fReleaseInfo(klass, type, item, &info);
            return TOVA_E_OK;
        }
        if (info.fETag) {
            Log(c, "SET VALIDATOR (If-None-Match)");
            ok = (c->fValidators[kIfNoneMatch] = String_NewTS(info.fETag)) != tova_vhandle_nil;
        }
        if (ok && info.fLastModified) {
            Log(c, "SET VALIDATOR (If-Modified-Since)");
            ok = (c->fValidators[kIfModifiedSince] = String_NewTS(info.fLastModified)) != tova_vhandle_nil;
        }
    }
    // The validators are strings of their own by now, so the information can go before success or
    // failure is looked at.
    klass->fCacheProcs.fReleaseInfo(klass, type, item, &info);
    if (!ok) {
        FreeValidators(c);
        return TOVA_E_NOMEM;
    }
    // The binding is set before fStick, which works on the channel's bound copy, and taken back if
    // the hold is refused. Because the validators come first, running out of memory leaves nothing
    // held.
    c->fCacheType = type;
    c->fCacheItemID = item;
    tova_bool unstuck = tova_false;
    if (!klass->fCacheProcs.fStick(c, +1, &unstuck)) {
        c->fCacheType = 0;
        c->fCacheItemID = nullptr;
        FreeValidators(c);
        return -5;
    }
    // From here on the flag stands for one hold on the copy. Whoever clears it must drop the hold
    // or hand it on.
    Set(c, TOVA_HTTPCHANNEL_VALIDATING);
    return TOVA_E_OK;
}

// Looks up the copy that fCheckCache has just spoken of. The alias bit has to be the one given to
// that check, or the two could settle on different copies.
bool Find(THTTPChannel* c, uint32_t bits, int32_t* io_type, THTTPCacheItem** out_item)
{
    THTTPChannelClass* klass = c->fChannelClass;
    THTTPCacheKey key = KeyOf(c);
    *io_type = 2;
    return klass->fCacheProcs.fFind(klass, &key, (bits & TOVA_HTTPCHANNEL_CHECK_ALIAS) ? tova_true : tova_false,
               io_type, out_item) != tova_false;
}

// The cache decision when the channel opens; false when the channel cannot be made.
bool Decide(THTTPChannel* c)
{
    // The result says whether the channel is usable, not whether the load will succeed: a
    // cache-only load without a copy returns true and carries its error in the content record.
    THTTPChannelClass* klass = c->fChannelClass;
    TContentSpec* spec = c->fContentSpec;
    const uint32_t mode = CacheMode(c);
    uint32_t bits = mode == kModeCacheOnly ? TOVA_HTTPCHANNEL_CHECK_ALIAS : 0u;
    if (c->fRequestFlag & TOVA_CONTENT_BY_HISTORY)
        bits |= TOVA_HTTPCHANNEL_CHECK_HISTORY | TOVA_HTTPCHANNEL_CHECK_ALIAS;
    // Taken once before the loop, since later rounds add only the skip bit.
    const tova_bool alias = (bits & TOVA_HTTPCHANNEL_CHECK_ALIAS) ? tova_true : tova_false;
    // A further round is made only after a copy turned out to be unusable, and by then the bits
    // carry TOVA_HTTPCHANNEL_CHECK_SKIP, which tells the check to pass the copy by.
    for (;;) {
        int32_t type = 0;
        const int32_t answer = klass->fBase.fCheckCache(&klass->fBase, c->fURL, c->fMethod, spec->fPostData,
            spec->fRequestID, mode, bits, &type);
        if (answer == TOVA_HTTPCHANNEL_CACHE_REVALIDATE) {
            THTTPCacheItem* item = nullptr;
            if (!Find(c, bits, &type, &item))
                return false;
            const int32_t r = SetValidators(c, type, item);
            if (r == -5) {
                bits |= TOVA_HTTPCHANNEL_CHECK_SKIP;
                continue;
            }
            if (r != TOVA_E_OK)
                return false;
        }
        if (answer == TOVA_HTTPCHANNEL_CACHE_LOAD || answer == TOVA_HTTPCHANNEL_CACHE_REVALIDATE) {
            TContentSpec_SetAttrFlag(spec, TOVA_CONTENTSPEC_ATTR_NETWORK, tova_true);
            // Made here for loads that go to the network; OpenStream sends it if the record and
            // the stream class allow cookies.
            c->fCookie = HTTPStream_MakeCookiesString(&klass->fStreamClass, c->fURL, TURLString_IsHTTPS(c->fURL));
            return true;
        }
        if (answer == TOVA_HTTPCHANNEL_CACHE_USE) {
            Log(c, "GET CONTENT FROM CACHE");
            THTTPCacheItem* item = nullptr;
            if (!Find(c, bits, &type, &item))
                return false;
            c->fCacheType = type;
            c->fCacheItemID = item;
            tova_bool unstuck = tova_false;
            // The copy is held before it is used, so that a purge in between cannot free it. A
            // refused hold is treated like a copy that cannot be used.
            const bool stuck = klass->fCacheProcs.fStick(c, +1, &unstuck) != tova_false;
            const int32_t used = stuck ? klass->fCacheProcs.fUse(c, alias, tova_false) : int32_t(-5);
            // A copy that cannot be handed over (its file cut short on disk)
            // is passed by: the page comes from the network instead.
            if (used != TOVA_E_OK && used != TOVA_E_NOMEM) {
                // Drop the hold only if it was obtained. The binding is cleared as well, or Delete
                // would later drop a hold that no longer exists.
                if (stuck)
                    klass->fCacheProcs.fStick(c, -1, &unstuck);
                c->fCacheType = 0;
                c->fCacheItemID = nullptr;
                bits |= TOVA_HTTPCHANNEL_CHECK_SKIP;
                continue;
            }
            // Out of memory ends the attempt with the hold still in place; fCacheType is still
            // set, so Delete drops it.
            if (used != TOVA_E_OK)
                return false;
            // URLs are interned, so comparing the handles is enough to see that the copy was found
            // under another URL, as an alias can lead to.
            if (spec->fURL != c->fURL) {
                // The cache gave the content record the URL the copy is kept under.
                TFixedString url = FixedString_NewFS(spec->fURL);
                if (!url)
                    return false;
                ReleaseURL(c->fURL);
                c->fURL = url;
            }
            TContentCoreSpec* core = spec->fCoreSpec;
            // The status is read again from the stored header, as no stream will report one; -1
            // stands for a copy without a header.
            c->fStatusCode = int16_t(core && core->fHeader
                                         ? tova_inet_parse_status_line(core->fHeader, nullptr, nullptr, nullptr, nullptr)
                                         : -1);
            // Finished without a stream: Progress skips its loop and goes straight to closing.
            c->fResult = kDone;
            // A plain assignment is enough because no other flag has been set at this point.
            // Delete reads this bit to refresh the file level instead of storing the copy anew.
            c->fFlag = TOVA_HTTPCHANNEL_FROM_CACHE;
            TContentSpec_SetCacheType(spec, c->fCacheType);
            TContentSpec_SetStatusCode(spec, c->fStatusCode);
            TContentSpec_SetProgressStage(spec, 7);
            return true;
        }
        if (answer == TOVA_HTTPCHANNEL_CACHE_NONE) {
            // Cache only, and no copy: no stream is opened.
            Log(c, "CACHE NONE ERROR");
            // The channel is still made, so that the error reaches the caller through Progress and
            // the content record rather than as a failed open.
            c->fResult = kFailed;
            TContentSpec_SetCacheType(spec, 1);
            Error(c, TOVA_E_HTTP_CACHE_NONE);
            return true;
        }
        return false;
    }
}

// With `fresh` the fields hold nothing yet and are only set; otherwise the channel's strings and
// URL are released first. The stream and the cache hold are not released here, so Delete deals
// with both beforehand.
void Reset(THTTPChannel* c, bool fresh)
{
    if (!fresh) {
        ReleaseURL(c->fURL);
        FreeValidators(c);
        HTTPStream_ReleaseTS(&c->fCookie);
    }
    c->fURL = tova_handle_nil;
    c->fStream = nullptr;
    c->fFlag = 0;
    c->fStatusCode = -1;
    c->fResult = 0;
    c->fCacheType = 0;
    c->fCacheItemID = nullptr;
    c->fUserValue = 0;
    for (TString& v : c->fValidators)
        v = tova_vhandle_nil;
    c->fCookie = tova_vhandle_nil;
}

// Works on a half-made channel too, such as one from THTTPChannel_Open without a URL, as long as
// its class and content record are set. The order matters: validation and stream end first, then
// the copy is stored, then the hold is dropped, and deletion comes last.
void Delete(THTTPChannel* c)
{
    Log(c, "Delete");
    TOVA_ASSERT_MSG(!Has(c, kWaitFlags), "a channel waiting for a dialog is not closed");
    THTTPChannelClass* klass = c->fChannelClass;
    ClearValidating(c);
    CloseStream(c, true);
    // A copy that came from the cache, or was already made persistent, only has its file level
    // updated. A newly loaded one gets its chance to become persistent here, after CloseStream has
    // ended the write.
    if (Has(c, TOVA_HTTPCHANNEL_FROM_CACHE)) {
        if (c->fCacheType == TOVA_HTTP_CACHE_TYPE_MEMORY && c->fCacheItemID)
            THTTPCache_UpdateL2(&klass->fCache, c->fCacheItemID);
    } else {
        THTTPChannel_CacheHint(c, tova_true);
    }
    const bool in_use = c->fCacheType == TOVA_HTTP_CACHE_TYPE_MEMORY;
    // Covers a hold from Decide or from a finished load. ClearValidating above has already set
    // fCacheType to 0 for a channel that was still validating, so the hold is not dropped twice.
    if (c->fCacheType) {
        tova_bool unstuck = tova_false;
        klass->fCacheProcs.fStick(c, -1, &unstuck);
    }
    // Comes after the hold is dropped, so the deletion does not meet this channel's own hold, and
    // before Reset, because the key needs the URL.
    if (in_use && Has(c, TOVA_HTTPCHANNEL_DELETE_ON_CLOSE) && !(c->fRequestFlag & TOVA_HTTPCHANNEL_REQUEST_KEEP_CACHED)) {
        THTTPCacheKey key = KeyOf(c);
        THTTPCache_Delete(&klass->fCache, &key);
    }
    c->fCacheType = 0;
    c->fCacheItemID = nullptr;
    Reset(c, false);
    tova_std_memory_free(c);
}

// The header lines for the request: the class's, then the content record's.
int32_t ExtraHeader(THTTPChannel* c, TString* out_text, bool* out_owned)
{
    TString klass_text = c->fChannelClass->fExtraHeader;
    TString spec_text = c->fContentSpec->fHeaders;
    const bool has_class = klass_text && TString_Length(klass_text) > 0;
    const bool has_spec = spec_text && TString_Length(spec_text) > 0;
    *out_owned = false;
    *out_text = has_class ? klass_text : has_spec ? spec_text : tova_vhandle_nil;
    if (!(has_class && has_spec))
        return TOVA_E_OK;
    // The join grows a new string, because the class's own text serves the other channels as well.
    TString both = String_NewTS(klass_text);
    if (!both)
        return TOVA_E_NOMEM;
    TStringCookie cookie;
    TStringCookie_Open(both, &cookie);
    const bool ok = TStringCookie_AppendTS(both, &cookie, spec_text);
    TStringCookie_Close(both, &cookie);
    if (!ok) {
        HTTPStream_ReleaseTS(&both);
        return TOVA_E_NOMEM;
    }
    *out_text = both;
    *out_owned = true;
    return TOVA_E_OK;
}

void DeleteStream(THTTPChannel* c)
{
    THTTPStream_Delete(c->fStream);
    c->fStream = nullptr;
}

// Builds the whole request but sends nothing; Transfer does that. Each failure deletes the stream,
// since Start takes a non-null fStream to mean an open stream and counts it.
int32_t OpenStream(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fChannelClass;
    TContentSpec* spec = c->fContentSpec;
    Log(c, "USE STREAM");
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    c->fStream = HTTPStream_New(&klass->fStreamClass);
    if (!c->fStream)
        return TOVA_E_NOMEM;
    // A new stream carries a new request, which TellRequest has to announce again.
    Clear(c, TOVA_HTTPCHANNEL_REQUEST_TOLD);
    TContentSpec_SetProgressStage(spec, 1);
    const uint32_t mode = CacheMode(c);
    const int32_t cache_control = mode == kModeReload ? 2 : mode == kModeRevalidate ? 1 : 0;
    TString extra = tova_vhandle_nil;
    bool owned = false;
    int32_t r = ExtraHeader(c, &extra, &owned);
    if (r == TOVA_E_OK)
        r = THTTPStream_CreateSimpleRequest(c->fStream, c->fMethod, c->fURL, extra, klass->fVersion, cache_control,
            (klass->fFlags & TOVA_HTTPCHANNEL_FLAG_PIPELINE) ? tova_true : tova_false, klass->fSSLFlags);
    // The request has been created or has failed by now, so a joined header text is no longer
    // needed.
    if (owned)
        HTTPStream_ReleaseTS(&extra);
    if (r != TOVA_E_OK) {
        DeleteStream(c);
        return r;
    }
    bool headers = true;
    // The stream class's switches hold for every request, as they do for the streams' own.
    const uint32_t sending = klass->fStreamClass.fFlags;
    // Both the content record and the stream class must permit the referer; either one can keep it
    // back.
    if (!(spec->fFlag & TOVA_HTTPCHANNEL_REQUEST_NO_REFERER) && (sending & TOVA_HTTP_CLASS_SEND_REFERER)) {
        TURLString referer = TContentSpec_Referer(spec);
        if (referer && (klass->fFlags & TOVA_HTTPCHANNEL_FLAG_REFERER_NO_QUERY)) {
            TURLString stripped = tova_handle_nil;
            r = TURLString_StripQuery(referer, klass->fBase.fURLSchemeInfo, &stripped);
            // The unstripped referer goes whatever the result, and the variable then holds the new
            // one or nil. This way a single release is right on both the error path and the normal
            // one.
            ReleaseURL(referer);
            referer = stripped;
            if (r != TOVA_E_OK) {
                ReleaseURL(referer);
                DeleteStream(c);
                return r;
            }
        }
        if (referer && TFixedString_Length(referer) > 0) {
            const HTTPFixedText text(referer);
            headers = THTTPStream_AddHeaderSS(c->fStream, TOVA_HPHDR_REFERER, text.text(), text.length()) != tova_false;
        }
        ReleaseURL(referer);
    }
    if (headers && !(spec->fFlag & TOVA_HTTPCHANNEL_REQUEST_NO_COOKIE) && (sending & TOVA_HTTP_CLASS_SEND_COOKIES) &&
        c->fCookie && TString_Length(c->fCookie) > 0)
        headers = THTTPStream_AddHeaderTS(c->fStream, TOVA_HPHDR_COOKIE, c->fCookie) != tova_false;
    // The load wants the bytes as they are, so it asks for no coding and also tells the stream not
    // to unpack one that the server applies anyway.
    if (headers && (spec->fFlag & TOVA_HTTPCHANNEL_REQUEST_IDENTITY)) {
        headers = THTTPStream_AddHeaderCS(c->fStream, TOVA_HPHDR_ACCEPT_ENCODING, "identity") != tova_false;
        THTTPStream_SetFlags(c->fStream, TOVA_HTTP_STREAM_NO_DECODE, tova_true);
    }
    if (headers && Has(c, TOVA_HTTPCHANNEL_VALIDATING))
        for (int32_t i = 0; headers && i < 4; ++i)
            if (c->fValidators[i]) {
                headers = THTTPStream_AddHeaderTS(c->fStream, kValidatorTokens[i], c->fValidators[i]) != tova_false;
                // A validator is given up as soon as it is in the request. The channel stays
                // validating through its flag and the held copy, not through these strings.
                HTTPStream_ReleaseTS(&c->fValidators[i]);
            }
    if (!headers) {
        DeleteStream(c);
        return TOVA_E_NOMEM;
    }
    if (c->fMethod == TOVA_CONTENT_METHOD_POST) {
        r = THTTPStream_SetPostData(c->fStream, spec->fPostData);
        if (r != TOVA_E_OK) {
            DeleteStream(c);
            return r;
        }
    }
    c->fResult = kWorking;
    // Sets both states to the stream's own, replacing the -1 from Start, so that Progress goes on
    // to Transfer and Transfer can notice the next change.
    c->fStreamState = c->fLastState = THTTPStream_GetState(c->fStream);
    return TOVA_E_OK;
}

// Credentials of an answered record go to the authentication cache. A
// record without them (the answer to a stale nonce) names a realm whose
// credentials the cache already holds: nothing is left to store.
bool StoreCredentials(THTTPChannel* c, const TCredentialRecord* record)
{
    if (!record->fUser && !record->fPassword)
        return true;
    // Copied out as C strings for the call below; the destructors wipe all four on each way out,
    // including the early one.
    AuthText challenge, realm, user, password;
    if (!challenge.Set(record->fChallenge) || !realm.Set(record->fRealm) || !user.Set(record->fUser) ||
        !password.Set(record->fPassword))
        return false;
    return HTTPStream_SetUserPassX(&c->fChannelClass->fStreamClass, record->fScheme,
               record->fTarget == TOVA_HTTP_AUTH_TARGET_PROXY ? tova_true : tova_false, challenge.get(), realm.get(),
               user.get(), password.get(), c->fURL,
               record->fProxyHost, record->fProxyPort, (record->fFlag & TOVA_CREDENTIAL_KEEP_USER) ? tova_true : tova_false,
               (record->fFlag & TOVA_CREDENTIAL_KEEP_PASSWORD) ? tova_true : tova_false) != tova_false;
}

// Makes ready what the stream layer should know of one target before the request is built. An
// answered record of an earlier try is moved to the authentication cache; without a record the
// host may supply the data.
int32_t PrepareTarget(THTTPChannel* c, TCredentialRecord** slot, bool proxy, TFixedString url)
{
    THTTPChannelClass* klass = c->fChannelClass;
    if (*slot) {
        // A record not yet marked as answered waits for a challenge. HandleAuth completes it when
        // the 401 or 407 comes.
        if (!((*slot)->fFlag & TOVA_CREDENTIAL_ANSWERED))
            return TOVA_E_OK;
        const bool stored = StoreCredentials(c, *slot);
        // Deleted even if storing failed. Once it is gone, a second refusal of the same
        // credentials finds no record and goes on to the count of tries and the dialog, so the
        // retry does not repeat itself.
        TCredentialRecord_Delete(*slot);
        *slot = nullptr;
        return stored ? int32_t(TOVA_E_OK) : int32_t(TOVA_E_NOMEM);
    }
    if (!klass->fAuthInfoProc)
        return TOVA_E_OK;
    THTTPAuthInfo info;
    memset(&info, 0, sizeof(info));
    int32_t extra = 0;
    const int32_t r = klass->fAuthInfoProc(url, &extra, &info, klass->fAuthInfoUser);
    // -5 means that the host has nothing for this URL, which is no error.
    if (r == -5)
        return TOVA_E_OK;
    if (r != TOVA_E_OK)
        return r;
    const int32_t stored = HTTPStream_SetAuthInfo(&klass->fStreamClass, proxy ? tova_true : tova_false, url, extra,
        &info);
    // The information the host filled in is tidied whether or not it could be stored.
    THTTPAuthInfo_Tidy(&info, tova_false);
    return stored;
}

int32_t PrepareAuth(THTTPChannel* c)
{
    TContentSpec* spec = c->fContentSpec;
    int32_t r = PrepareTarget(c, &spec->fServerAuth, false, c->fURL);
    // The server's credentials come first; the proxy's are looked at only when that worked and the
    // class uses a proxy.
    if (r != TOVA_E_OK || !(c->fChannelClass->fStreamClass.fFlags & TOVA_HTTP_CLASS_USE_PROXY))
        return r;
    TFixedString proxy_url = tova_handle_nil;
    r = HTTPStream_MakeProxyURL(&c->fChannelClass->fStreamClass, TURLString_IsHTTPS(c->fURL), &proxy_url);
    if (r == -5)
        return TOVA_E_OK;
    if (r != TOVA_E_OK)
        return r;
    r = PrepareTarget(c, &spec->fProxyAuth, true, proxy_url);
    ReleaseURL(proxy_url);
    return r;
}

// The first step of a channel that goes to the network. fStreamState -2 means that the host has
// not been asked yet and -1 that it has, so a later turn does not raise the connect dialog again.
int32_t Start(THTTPChannel* c, int32_t* out_wake)
{
    THTTPChannelClass* klass = c->fChannelClass;
    *out_wake = 0;
    if (c->fStreamState == -2) {
        c->fStreamState = -1;
        if (klass->fConnectDialogProc) {
            const int32_t answer = klass->fConnectDialogProc(c->fSelf, c->fURL, c->fMethod,
                c->fContentSpec->fPostData, klass->fConnectDialogUser);
            if (answer == TOVA_HTTPCHANNEL_DIALOG_RAISED) {
                // The host answers later. AcceptConnect clears the bit, and the next turn comes
                // back here with state -1 and opens the stream.
                Set(c, TOVA_HTTPCHANNEL_WAIT_CONNECT);
                return kWaiting;
            }
            if (answer != 0) {
                Error(c, TOVA_HTTPCHANNEL_E_CONNECT_REFUSED);
                return kFailed;
            }
        }
    }
    int32_t r = TOVA_E_OK;
    // A negative limit means no limit. When the streams are used up, nothing is opened and no
    // error is set: the result is kWaiting, and the next Progress tries again.
    if (klass->fStreamLimit < 0 || klass->fHTTPStreams < klass->fStreamLimit) {
        r = PrepareAuth(c);
        if (r == TOVA_E_OK)
            r = OpenStream(c);
        if (c->fStream) {
            // Counted only once a stream really exists; CloseStream takes it off again.
            ++klass->fHTTPStreams;
            SetCoreFlag(c, kCoreViaProxy, (THTTPStream_GetFlags(c->fStream) & TOVA_HTTP_STREAM_VIA_PROXY) != 0);
        }
    }
    if (r != TOVA_E_OK) {
        Error(c, r);
        return kFailed;
    }
    return c->fStream ? kWorking : kWaiting;
}

// The end of a response: a redirect or a retry with credentials reopens the content record.
int32_t Finish(THTTPChannel* c)
{
    THTTPChannelStatistics& counts = c->fChannelClass->fStatistics;
    if (Has(c, TOVA_HTTPCHANNEL_REDIRECT)) {
        ++counts.fRedirect;
    } else if (Has(c, TOVA_HTTPCHANNEL_AUTH_RETRY)) {
        ++counts.fAuthRetry;
        // A retry is expressed as a redirect to the load's own URL, so reopening the record
        // follows one path for both. The copy is needed because the content record takes the
        // reference over.
        TFixedString url = FixedString_NewFS(c->fURL);
        if (!url) {
            Error(c, TOVA_E_NOMEM);
            return kFailed;
        }
        TContentSpec_SetRedirectURL(c->fContentSpec, url);
        Set(c, TOVA_HTTPCHANNEL_REDIRECT);
    } else {
        return kDone;
    }
    // The next exchange decides about the cache afresh, so a hold left from this one must not
    // outlive it.
    ClearValidating(c);
    return kReopen;
}

// Records the answer to a challenge in the content record and gives it to the stream layer. With
// both user and password these are stored; without them the kept pair for the realm is stored
// again under the new challenge. On failure the record in the slot stays as it was.
bool SetCredentials(THTTPChannel* c, int32_t scheme, int32_t target, const char* challenge, const char* realm,
                    const char* user, const char* password, TFixedString host, int32_t port, bool keep_user,
                    bool keep_password)
{
    TContentSpec* spec = c->fContentSpec;
    const bool proxy = target == TOVA_HTTP_AUTH_TARGET_PROXY;
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    TCredentialRecord* record = CredentialRecord_New(scheme, target);
    if (!record)
        return false;
    auto length = [](const char* s) { return s ? int32_t(strlen(s)) : 0; };
    bool ok = TCredentialRecord_SetRealm(record, realm, length(realm)) &&
              TCredentialRecord_SetChallenge(record, challenge, length(challenge));
    if (ok && user)
        ok = TCredentialRecord_SetUser(record, user, length(user), keep_user ? tova_true : tova_false);
    if (ok && password)
        ok = TCredentialRecord_SetPassword(record, password, length(password), keep_password ? tova_true : tova_false);
    if (ok && proxy) {
        // A proxy record without its host could not be matched to a proxy later, so it counts as a
        // failure.
        ok = host != tova_handle_nil;
        if (ok)
            TCredentialRecord_SetHost(record, host, port);
    }
    if (ok) {
        TCredentialRecord_SetFlag(record, TOVA_CREDENTIAL_ANSWERED, tova_true);
        HTTPStreamClass* streams = &c->fChannelClass->fStreamClass;
        if (user && password) {
            ok = HTTPStream_SetUserPassX(streams, scheme, proxy ? tova_true : tova_false, challenge, realm, user,
                     password, c->fURL, host, port, keep_user ? tova_true : tova_false,
                     keep_password ? tova_true : tova_false) != tova_false;
        } else {
            // A new nonce for the kept user name and password.
            TString kept_user = tova_vhandle_nil, kept_password = tova_vhandle_nil;
            tova_bool keep_u = tova_false, keep_p = tova_false;
            // The kept pair is looked up by target and realm. If one half is missing, the silent
            // retry fails and HandleAuth goes on to its ordinary path.
            ok = HTTPStream_GetUserPass(streams, c->fURL, proxy ? tova_true : tova_false, host, port, realm, &kept_user,
                     &kept_password, &keep_u, &keep_p) != tova_false &&
                 kept_user && kept_password;
            if (ok) {
                AuthText u, p;
                ok = u.Set(kept_user) && p.Set(kept_password) &&
                     HTTPStream_SetUserPassX(streams, scheme, proxy ? tova_true : tova_false, challenge, realm,
                         u.get(), p.get(), c->fURL, host, port, keep_u, keep_p) != tova_false;
            }
            // Released outside the branch above because the lookup may have filled one of the two
            // and still not given a usable pair.
            HTTPStream_ReleaseTS(&kept_user);
            HTTPStream_ReleaseTS(&kept_password);
        }
    }
    if (!ok) {
        TCredentialRecord_Delete(record);
        return false;
    }
    TCredentialRecord** slot = proxy ? &spec->fProxyAuth : &spec->fServerAuth;
    // The old record goes only after the new one is complete, and the slot then owns the new one.
    if (*slot)
        TCredentialRecord_Delete(*slot);
    *slot = record;
    return true;
}

// A 401 or 407: true when the header handling goes on.
bool HandleAuth(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fChannelClass;
    TContentSpec* spec = c->fContentSpec;
    THTTPStream* s = c->fStream;
    int32_t target, token;
    if (c->fStatusCode == 401) {
        target = TOVA_HTTP_AUTH_TARGET_SERVER;
        token = kTokenWWWAuthenticate;
    } else if (c->fStatusCode == 407 && (THTTPStream_GetFlags(s) & TOVA_HTTP_STREAM_VIA_PROXY)) {
        target = TOVA_HTTP_AUTH_TARGET_PROXY;
        token = kTokenProxyAuthenticate;
    } else {
        return true;
    }
    int32_t offset = 0, length = 0;
    // The error code is recorded but the load goes on, so the body of the server's reply is still
    // taken as the page.
    if (!THTTPStream_GetHeaderSSWithOffset(s, token, 0, &offset, &length)) {
        Error(c, TOVA_E_HTTP_AUTH_NOHEADER);
        return true;
    }
    // The page sent with a challenge must not stand in the cache for the content at this URL.
    SetCoreFlag(c, TOVA_CORESPEC_FLAG_NOCACHE, true);
    AuthText challenge_text, realm_text;
    int32_t scheme = -1;
    bool stale = false;
    bool has_realm = false;
    bool stored = true;
    {
        // The pointers into the header are good only while this lock lasts. The challenge and
        // realm are therefore copied inside the block, and the stream, record and host calls come
        // after it.
        TovaLocked<const char, TString> text(THTTPStream_GetResponseHeader(s));
        const char* rest = nullptr;
        int32_t rest_length = 0;
        // The first Basic or Digest challenge among the headers of the token.
        for (int32_t from = 0; THTTPStream_GetHeaderSSWithOffset(s, token, from, &offset, &length);
             from = offset + length) {
            scheme = THTTPAuth_ParseScheme(text.get() + offset, length, &rest, &rest_length);
            if (scheme == TOVA_HTTP_AUTH_TYPE_BASIC || scheme == TOVA_HTTP_AUTH_TYPE_DIGEST)
                break;
            scheme = -1;
        }
        if (scheme >= 0) {
            // A failed copy is only noted in `stored`, so the more telling format error for a
            // missing realm is looked at first.
            stored = challenge_text.Set(rest, rest_length);
            const char* value = nullptr;
            int32_t value_length = 0;
            has_realm = THTTPAuth_FindParam(rest, rest_length, "realm=", &value, &value_length);
            if (has_realm)
                stored = realm_text.Set(value, value_length) && stored;
            stale = THTTPAuth_FindParam(rest, rest_length, "stale=", &value, &value_length) &&
                    tova_ss_istreq_cs(value, value_length, "true");
        }
    }
    Log(c, scheme == TOVA_HTTP_AUTH_TYPE_BASIC    ? "---- Authentication (Basic) ----"
           : scheme == TOVA_HTTP_AUTH_TYPE_DIGEST ? "---- Authentication (Digest) ----"
                                                   : "---- Authentication (Unknown) ----");
    if (scheme < 0) {
        Error(c, TOVA_E_HTTP_AUTH_UNKNOWN);
        return true;
    }
    if (!has_realm) {
        Error(c, TOVA_E_HTTP_AUTH_FORMAT);
        return true;
    }
    if (!stored) {
        Error(c, TOVA_E_NOMEM);
        return false;
    }
    const char* challenge = challenge_text.get();
    const char* realm = realm_text.get();
    TFixedString host = tova_handle_nil;
    int32_t port = 0;
    if (target == TOVA_HTTP_AUTH_TARGET_PROXY) {
        int32_t http_port = 0, https_port = 0;
        TString no_proxy = tova_vhandle_nil;
        HTTPStream_MakeProxy(&klass->fStreamClass, &host, &http_port, &https_port, &no_proxy);
        HTTPStream_ReleaseTS(&no_proxy);
        // The proxy can have a port for each scheme; the one that belongs to the load's URL also
        // identifies the stored credentials.
        port = TURLString_IsHTTPS(c->fURL) ? https_port : http_port;
    }
    // Gives the proxy's host URL back on each of the many returns below; for a server challenge it
    // stays nil and nothing is released.
    struct HostRef {
        TFixedString& h;
        ~HostRef() { ReleaseURL(h); }
    } host_ref{host};
    TCredentialRecord* record = target == TOVA_HTTP_AUTH_TARGET_PROXY ? spec->fProxyAuth : spec->fServerAuth;
    if (record && !(record->fFlag & TOVA_CREDENTIAL_ANSWERED)) {
        // The requester filled in user and password before the load.
        if (target == TOVA_HTTP_AUTH_TARGET_PROXY)
            TCredentialRecord_SetHost(record, host, port);
        if (!TCredentialRecord_SetRealm(record, realm, realm_text.length()) ||
            !TCredentialRecord_SetChallenge(record, challenge, challenge_text.length())) {
            Error(c, TOVA_E_NOMEM);
            return false;
        }
        TCredentialRecord_SetFlag(record, TOVA_CREDENTIAL_ANSWERED, tova_true);
        // The reply's body is read and dropped, then Finish reopens the record. PrepareTarget of
        // that next exchange puts the completed record into the authentication cache.
        Set(c, TOVA_HTTPCHANNEL_DISCARD | TOVA_HTTPCHANNEL_AUTH_RETRY);
        return true;
    }
    // One silent answer per content record to a stale Digest nonce.
    if (!(spec->fAttrFlag & kAttrStaleAnswered) && scheme == TOVA_HTTP_AUTH_TYPE_DIGEST && stale &&
        SetCredentials(c, scheme, target, challenge, realm, nullptr, nullptr, host, port, false, false)) {
        Set(c, TOVA_HTTPCHANNEL_DISCARD | TOVA_HTTPCHANNEL_AUTH_RETRY);
        // Kept in the content record, which outlives this channel; a flag of the channel would be
        // lost on the retry, and a server that calls each nonce stale would be answered without
        // end.
        TContentSpec_SetAttrFlag(spec, kAttrStaleAnswered, tova_true);
        return true;
    }
    // Counted per target in the content record, so wrong credentials cannot be tried without
    // limit. Neither the requester's own credentials nor a stale nonce uses up a try.
    if (!TContentSpec_AddAuthTry(spec, target)) {
        Error(c, TOVA_HTTPCHANNEL_E_AUTH_LIMIT);
        return false;
    }
    if ((klass->fFlags & TOVA_HTTPCHANNEL_FLAG_AUTH_DIALOG) && klass->fAuthDialogProc) {
        const int32_t answer = klass->fAuthDialogProc(c->fSelf, target, scheme, challenge, realm, c->fURL, host, port,
            klass->fAuthDialogUser);
        // The host declines to answer, so the reply's own page is loaded.
        if (answer == TOVA_HTTPCHANNEL_NO_CREDENTIALS)
            return true;
        if (answer == 0) {
            // The two retry bits are set before the answer is known. THTTPChannel_SetUserPass then
            // only has to clear the wait, while THTTPChannel_CancelAuth clears all three so that
            // the body is kept as the page.
            Set(c, TOVA_HTTPCHANNEL_WAIT_AUTH | TOVA_HTTPCHANNEL_DISCARD | TOVA_HTTPCHANNEL_AUTH_RETRY);
            SuspendTimer(c);
            return true;
        }
        Error(c, answer);
        return false;
    }
    // Without a dialog no further try can be made: the load fails as one
    // past its tries would, not without a code (which reads as a page).
    Error(c, TOVA_HTTPCHANNEL_E_AUTH_LIMIT);
    return false;
}

// The redirect's new location may be followed (the same-origin rule of the
// content record): a script's load goes on only within its site, so that no
// other site is asked on its behalf.
bool CanRedirect(THTTPChannel* c, TFixedString location)
{
    if (!(c->fContentSpec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_XHR))
        return true;
    THTTPChannelClass* klass = c->fChannelClass;
    if (klass->fRedirectCheckProc)
        return klass->fRedirectCheckProc(klass, c->fURL, location) != tova_false;
    // The comparison answers non-zero when the parts match.
    return TURLString_CompareUS(c->fURL, location, kSameOriginParts) != 0;
}

// A 301, 302, 303 or 307: true when the header handling goes on.
bool HandleRedirect(THTTPChannel* c)
{
    const int32_t status = c->fStatusCode;
    if (status != 301 && status != 302 && status != 303 && status != 307)
        return true;
    THTTPChannelClass* klass = c->fChannelClass;
    TContentSpec* spec = c->fContentSpec;
    // Done before the location is looked at: credentials given for this site are not carried to
    // the next unless the class asks for it.
    if (!(klass->fFlags & TOVA_HTTPCHANNEL_FLAG_KEEP_AUTH))
        TContentSpec_ClearAuth(spec);
    int32_t offset = 0, length = 0;
    if (!THTTPStream_GetHeaderSSWithOffset(c->fStream, TOVA_HPHDR_LOCATION, 0, &offset, &length) || length <= 0) {
        Error(c, TOVA_E_HTTP_REDIRECT_FORMAT);
        return false;
    }
    // The count is held by the content record and so spans the whole chain of redirects, which is
    // what ends a loop between two URLs.
    if (!TContentSpec_AddRedirect(spec)) {
        Error(c, TOVA_HTTPCHANNEL_E_REDIRECT_LIMIT);
        return false;
    }
    TFixedString location = tova_handle_nil;
    int32_t charset = 0;
    int32_t made = TOVA_E_NOMEM;
    {
        TovaLocked<const char, TString> text(THTTPStream_GetResponseHeader(c->fStream));
        // Raw bytes beyond ASCII in a Location are taken as UTF-8 and escaped so.
        made = URLString_MakeI18NAbsoluteURL(c->fURL, text.get() + offset, length, TOVA_CHARSET_UTF_8,
            TOVA_CHARSET_UTF_8, klass->fBase.fURLSchemeInfo, &location, &charset);
    }
    // A Location that makes no URL (a port past the last one) fails the load
    // as a bad redirect, never with no error at all.
    if (!location) {
        Error(c, made == TOVA_E_NOMEM ? int32_t(TOVA_E_NOMEM) : int32_t(TOVA_E_HTTP_REDIRECT_FORMAT));
        return false;
    }
    // A server may send the load on only to http and https: never to a
    // local file or any other scheme.
    if ((!TURLString_IsHTTP(location) && !TURLString_IsHTTPS(location)) || !CanRedirect(c, location)) {
        ReleaseURL(location);
        Error(c, TOVA_E_HTTP_REDIRECT_FORMAT);
        return false;
    }
    if (!(klass->fFlags & TOVA_HTTPCHANNEL_FLAG_REDIRECT_DIALOG) || !klass->fRedirectDialogProc) {
        // A 307 repeats the request as it was. The others go on as GET: a form posted and answered
        // with 302 is followed without its post data.
        if (status != 307) {
            c->fMethod = TOVA_CONTENT_METHOD_GET;
            TContentSpec_SetMethod(spec, TOVA_CONTENT_METHOD_GET);
            if (spec->fPostData)
                TContentSpec_SetPostData(spec, nullptr);
        }
        // The content record takes the location over, which is why it is not released on this
        // path, unlike on the dialog path below.
        TContentSpec_SetRedirectURL(spec, location);
        Set(c, TOVA_HTTPCHANNEL_REDIRECT | TOVA_HTTPCHANNEL_DISCARD);
        Log(c, "---- Redirection ----");
        return true;
    }
    // The host only borrows the location, as it is released right after the call. A host that
    // answers later passes a location of its own to THTTPChannel_AcceptRedirect.
    const int32_t answer = klass->fRedirectDialogProc(c->fSelf, status, ByFlags(c), c->fMethod, c->fURL, location,
        klass->fRedirectDialogUser);
    ReleaseURL(location);
    // The redirect is not followed and the reply's own body becomes the page.
    if (answer == TOVA_HTTPCHANNEL_DECLINE_REDIRECT)
        return true;
    if (answer == 0) {
        // Unlike the authentication wait, no discard bit is set yet; THTTPChannel_AcceptRedirect
        // sets it together with the redirect bit.
        Set(c, TOVA_HTTPCHANNEL_WAIT_REDIRECT);
        SuspendTimer(c);
        return true;
    }
    Error(c, answer);
    return false;
}

// Acts once per exchange, on the first turn with a complete header; before and after that it hands
// `result` back unchanged. It sorts replies into three: 304 for a copy being validated, 206 for a
// partial one, and the rest, which brings new content and may be a challenge or a redirect.
int32_t HeaderReceived(THTTPChannel* c, int32_t result)
{
    THTTPStream* s = c->fStream;
    if (Has(c, TOVA_HTTPCHANNEL_HEADER_DONE) || !THTTPStream_IsHeaderReceived(s))
        return result;
    TContentSpec* spec = c->fContentSpec;
    // A reply without status line is all body: the page itself, as a
    // server of the oldest protocol sends it.
    const bool simple = s->fHTTPVersion == 0;
    c->fStatusCode = int16_t(simple ? 200 : THTTPStream_GetStatusCode(s));
    TContentSpec_SetStatusCode(spec, c->fStatusCode);
    const bool validating = Has(c, TOVA_HTTPCHANNEL_VALIDATING);
    if (validating && c->fStatusCode == 304) {
        Log(c, "NOT_MODIFIED");
        // The copy is not taken over yet. DiscardBody does that once the reply has ended.
        Set(c, TOVA_HTTPCHANNEL_DISCARD);
        TContentSpec_SetCacheType(spec, c->fCacheType);
    } else if (validating && c->fStatusCode == 206) {
        if (!RangeContinuesCopy(c)) {
            // The copy is dropped; the next load takes the whole. A copy in
            // use stays with its users but is no longer taken for a load.
            if (c->fCacheType == TOVA_HTTP_CACHE_TYPE_MEMORY && c->fCacheItemID)
                TContentCoreSpec_SetFlag(THTTPCache_MemEntry(c->fCacheItemID)->fCoreSpec, TOVA_CORESPEC_FLAG_NOCACHE,
                    tova_true);
            ClearValidating(c);
            THTTPCacheKey key = KeyOf(c);
            THTTPCache_Delete(&c->fChannelClass->fCache, &key);
            Error(c, TOVA_E_HTTP_CACHE_NONE);
            return kFailed;
        }
        Log(c, "PARTIAL_CONTENT, clear SetValidating and Unstick");
        // Cleared directly and not through ClearValidating, which would forget the copy that
        // UseCachedCopy is about to hand to the content record. The body then continues that copy
        // in KeepBody.
        Clear(c, TOVA_HTTPCHANNEL_VALIDATING);
        if (!UseCachedCopy(c))
            return kFailed;
    } else {
        // The server answered the check with something else. After a 200 the old copy is outdated
        // and is deleted unless the request keeps cached data; a 401 or 407 says nothing about it,
        // so it stays and the reply is kept out of the cache.
        if (ClearValidating(c)) {
            if (c->fStatusCode == 401 || c->fStatusCode == 407) {
                Set(c, TOVA_HTTPCHANNEL_NO_CACHE);
            } else if (!(c->fRequestFlag & TOVA_HTTPCHANNEL_REQUEST_KEEP_CACHED)) {
                Log(c, "Delete sticked cached data (new content will be written in memory)");
                THTTPChannel_CacheDelete(c);
            }
        }
        // Counts as partial from the start. Only KeepBody clears this, so a load that breaks off
        // leaves a copy marked as incomplete.
        SetCoreFlag(c, TOVA_CORESPEC_FLAG_PARTIAL, true);
        if (THTTPStream_GetFlags(s) & TOVA_HTTP_STREAM_CODED)
            Set(c, TOVA_HTTPCHANNEL_CODED);
        TString header = THTTPStream_GetResponseHeader(s);
        TContentCoreSpec* core = spec->fCoreSpec;
        if ((!header && !simple) || !core) {
            Error(c, TOVA_E_GENERIC);
            return kFailed;
        }
        // The stored header of a reply without one names its status, so that
        // its readers (the log, a later look at the page) see what came; it
        // carries nothing to revalidate it by and is not kept.
        TString copy = header ? String_NewTS(header) : String_NewCS(kSimpleResponseHeader);
        if (!copy) {
            Error(c, TOVA_E_NOMEM);
            return kFailed;
        }
        if (simple)
            SetCoreFlag(c, TOVA_CORESPEC_FLAG_NOCACHE, true);
        // The core takes the string over, so it is not released here; the parsing below still
        // reads it.
        TContentCoreSpec_SetHeader(core, copy);
        TTime now{};
        // With no clock the core gets no time, and the header is parsed against a zero time.
        const bool known = tova_time_now(&now) != 0;
        if (known)
            TContentCoreSpec_SetTime(core, &now);
        TContentCoreSpecInfo info;
        TContentCoreSpecInfo_Initialize(&info);
        const uint32_t options = spec->fClass ? spec->fClass->fOption : 0u;
        const int32_t parsed =
            TContentCoreSpecInfo_ParseHeaderTS(&info, copy, &now, c->fChannelClass->fDefaultFreshness, options);
        if (parsed != TOVA_E_OK) {
            Error(c, parsed);
            return kFailed;
        }
        TContentSpec_SetCoreSpecInfo(spec, &info);
        TContentCoreSpecInfo_Tidy(&info);
        const int32_t type = TContentSpec_HeaderContentType(spec);
        // A negative type means that the header named none, and the record's type is then left
        // open.
        if (type >= 0) {
            TContentCoreSpec_SetContentType(core, type);
            TContentSpec_SetFlag(spec, TOVA_CONTENTSPEC_FLAG_TYPE, tova_true);
        }
        if (TCertList* certs = THTTPStream_MakeCertList(s))
            TContentCoreSpec_SetCertList(core, certs);
        Clear(c, TOVA_HTTPCHANNEL_RANGES);
        int32_t offset = 0, length = 0;
        if (THTTPStream_GetHeaderSSWithOffset(s, kTokenAcceptRanges, 0, &offset, &length)) {
            TovaLocked<const char, TString> text(header);
            if (tova_ss_istreq_cs(text.get() + offset, length, "bytes"))
                Set(c, TOVA_HTTPCHANNEL_RANGES);
        }
        // An answer that fails here still came whole: the response procedure
        // hears it with the failure (the log names the status that failed).
        if (!HandleAuth(c) || !HandleRedirect(c))
            result = kFailed;
        else if (c->fStatusCode == 205)
            Set(c, TOVA_HTTPCHANNEL_DISCARD);
        // A 304 stands for the copy its validator named. To a load that named
        // none it brings no page, which the content class would let pass as
        // a 304's empty body: it is an answer without a body like any other.
        if (c->fStatusCode == 304)
            Error(c, TOVA_CONTENT_E_EMPTYSTATUS);
    }
    Set(c, TOVA_HTTPCHANNEL_HEADER_DONE);
    THTTPChannelClass* klass = c->fChannelClass;
    // The host's procedure has the last word: its return value replaces the result, and it is
    // called also when handling the reply has failed.
    if (klass->fResponseProc)
        result = klass->fResponseProc(c->fSelf, result, klass->fResponseUser);
    return result;
}

// Sorts a timeout by how far the stream had come. The comparisons depend on the stream states
// being numbered in the order of an exchange.
void CountTimeout(THTTPChannel* c)
{
    THTTPChannelStatistics& counts = c->fChannelClass->fStatistics;
    const int32_t state = c->fStream ? THTTPStream_GetState(c->fStream) : 0;
    if (state <= TOVA_HTTP_STREAM_ST_REQ_SENT) {
        Log(c, "TIMEOUT SENDING REQUEST");
        ++counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_SENDING];
    } else if (state <= TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED) {
        Log(c, "TIMEOUT RECEIVING RESPONSE HEADER");
        ++counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_HEADER];
    } else {
        Log(c, "TIMEOUT RECEIVING RESPONSE ENTITY");
        ++counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_ENTITY];
    }
}

// Translates a stream state into the stage shown to the user, relying on the same ascending order
// of states. While the proxy connects, and after a 304, the stage stays as it was; stage 7 is not
// given here but by Decide for a copy from the cache.
int32_t ProgressStage(int32_t state, int32_t stage, bool not_modified)
{
    if (state <= TOVA_HTTP_STREAM_ST_REQ_CONNECTING)
        return 1;
    if (state <= TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING)
        return stage;
    if (state == TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING)
        return 2;
    if (state <= TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING)
        return 3;
    if (state <= TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING)
        return 4;
    if (state <= TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING)
        return 5;
    return not_modified ? stage : 6;
}

// A receive that did not end the body: a response timeout fails it, a sleep or a full
// pipe leaves it to the next turn.
bool UnfinishedReceive(int32_t r, int32_t* out_state)
{
    // Only the result is set here. Transfer adds the error code and the count for timeouts.
    if (r == TOVA_E_HTTP_RSPTIMEDOUT)
        *out_state = kFailed;
    else if (r == TOVA_E_IOSLEEP)
        *out_state = kSleeping;
    else if (r == TOVA_E_WOULDBLOCK)
        *out_state = kWorking;
    else
        return false;
    return true;
}

// The body of a 304 or an answered redirect or retry goes nowhere.
int32_t DiscardBody(THTTPChannel* c, int32_t* out_wake, int32_t* out_r)
{
    THTTPChannelClass* klass = c->fChannelClass;
    TContentSpec* spec = c->fContentSpec;
    int32_t count = 0;
    // No buffer is given, so the bytes are taken from the connection and dropped, a read size at a
    // time.
    const int32_t r = THTTPStream_ReceiveResponse(c->fStream, nullptr, klass->fReadSize, &count, out_wake);
    *out_r = r;
    if (r == TOVA_E_OK) {
        if (Has(c, TOVA_HTTPCHANNEL_VALIDATING) && c->fStatusCode == 304) {
            Log(c, "NOT_MODIFIED, clear SetValidating and Unstick");
            // As for a 206, the binding must survive for UseCachedCopy, so only the flag is
            // cleared.
            Clear(c, TOVA_HTTPCHANNEL_VALIDATING);
            if (!UseCachedCopy(c))
                return kFailed;
            // The 304's caching headers refresh the copy's expiry.
            TContentCoreSpecInfo info;
            TContentCoreSpecInfo_Initialize(&info);
            TTime now{};
            tova_time_now(&now);
            TString header = THTTPStream_GetResponseHeader(c->fStream);
            const uint32_t options = spec->fClass ? spec->fClass->fOption : 0u;
            if (header && spec->fCoreSpec) {
                int32_t parsed;
                {
                    TovaLocked<const char, TString> text(header);
                    parsed = TContentCoreSpecInfo_ParseHeader(&info, text.get(),
                        THTTPStream_GetResponseHeaderLength(c->fStream), &now, klass->fDefaultFreshness, options);
                }
                if (parsed == TOVA_E_OK) {
                    // Only a new expiry time or a demand to revalidate changes the copy. A 304
                    // that says nothing about freshness leaves the values it had, and one that
                    // cannot be parsed does so too.
                    if (info.fExpiresType == TOVA_CONTENT_EXPIRE_TIME) {
                        TContentCoreSpec_SetExpires(spec->fCoreSpec, TOVA_CONTENT_EXPIRE_TIME, &info.fExpires);
                        // The copy may have been marked as expired, which is what led to the
                        // check; with a new time it counts as fresh again.
                        TContentCoreSpec_SetFlag(spec->fCoreSpec, kInfoExpired, tova_false);
                    } else if (info.fExpiresType == TOVA_CONTENT_EXPIRE_MUST_REVALIDATE) {
                        TContentCoreSpec_SetExpires(spec->fCoreSpec, TOVA_CONTENT_EXPIRE_MUST_REVALIDATE, &info.fExpires);
                    }
                }
                TContentCoreSpecInfo_Tidy(&info);
            }
            Set(c, TOVA_HTTPCHANNEL_FROM_CACHE);
            return Finish(c);
        }
        // Opens and ends an empty write, so the content record ends its content in the usual way
        // though nothing was stored.
        if (!TContentSpec_IsWriteOpen(spec)) {
            TContentSpec_BeginWrite(spec, 0);
            TContentSpec_EndWrite(spec);
        }
        return Finish(c);
    }
    int32_t unfinished = 0;
    if (UnfinishedReceive(r, &unfinished))
        return unfinished;
    // A stream error while the body goes nowhere ends the response as complete.
    return Finish(c);
}

// One read of the body into the content record's own buffer. The write is opened on the first turn
// and stays open between turns; it ends here with the body or with an error, and otherwise in
// CloseStream.
int32_t KeepBody(THTTPChannel* c, int32_t* out_wake, int32_t* out_r)
{
    THTTPChannelClass* klass = c->fChannelClass;
    TContentSpec* spec = c->fContentSpec;
    THTTPStream* s = c->fStream;
    if (!TContentSpec_IsWriteOpen(spec))
        TContentSpec_BeginWrite(spec, THTTPStream_GetContentLength(s));
    int32_t room = 0;
    void* buffer = TContentSpec_GetWriteBuffer(spec, klass->fReadSize, &room);
    if (!buffer) {
        TContentSpec_CommitWrite(spec, 0);
        Error(c, TOVA_E_NOMEM);
        *out_r = TOVA_E_NOMEM;
        return kFailed;
    }
    // The buffer may offer more than was asked for. With room for 65536 bytes and a read size of
    // 16384, a class with the whole-reads flag reads up to 65536, one without it 16384.
    if (!(klass->fFlags & TOVA_HTTPCHANNEL_FLAG_WHOLE_READS) && room > klass->fReadSize)
        room = klass->fReadSize;
    int32_t count = 0;
    const int32_t r = THTTPStream_ReceiveResponse(s, buffer, room, &count, out_wake);
    *out_r = r;
    // Committed before the result is looked at, so bytes that arrived along with an error or a
    // wait are not lost.
    TContentSpec_CommitWrite(spec, count);
    if (r == TOVA_E_OK) {
        TContentSpec_EndWrite(spec);
        TContentCoreSpec* core = spec->fCoreSpec;
        // A chunked body is the whole entity once it ends: a coding left
        // packed (the load asked for identity) still counts what came; an
        // unpacked body's length differs from the wire's, and a range only
        // completes the copy, whose entity length stays the one it was kept with.
        const uint32_t flags = THTTPStream_GetFlags(s);
        if ((flags & TOVA_HTTP_STREAM_CHUNKED) && !(flags & (TOVA_HTTP_STREAM_GZIP | TOVA_HTTP_STREAM_DEFLATE)) &&
            c->fStatusCode != 206)
            TContentCoreSpec_SetEntityLength(core, THTTPStream_GetContentLength(s));
        // Complete when the length was never announced or all of it is there. With 1000 announced,
        // 600 stored leaves the copy partial; a later range that adds 400 brings it to 1000 and
        // clears the flag.
        if (core->fEntityLength < 0 || core->fEntityLength == core->fCurrentLength)
            TContentCoreSpec_SetFlag(core, TOVA_CORESPEC_FLAG_PARTIAL, tova_false);
        return Finish(c);
    }
    int32_t unfinished = 0;
    if (UnfinishedReceive(r, &unfinished))
        return unfinished;
    Error(c, r);
    TContentSpec_EndWrite(spec);
    return kFailed;
}

// A stream that retries on a fresh connection sends the same request again:
// it is told once.
void TellRequest(THTTPChannel* c)
{
    THTTPChannelClass* klass = c->fChannelClass;
    // Waits until the stream has reached the sent state, so the host is not told of a request that
    // failed before going out.
    if (!klass->fRequestProc || Has(c, TOVA_HTTPCHANNEL_REQUEST_TOLD) ||
        THTTPStream_GetState(c->fStream) < TOVA_HTTP_STREAM_ST_REQ_SENT)
        return;
    Set(c, TOVA_HTTPCHANNEL_REQUEST_TOLD);
    klass->fRequestProc(c->fSelf, klass->fRequestUser);
}

// One turn of the stream: send, wait for the header, or take the body, by the state at entry.
// `result` starts as failed, so a branch that only records an error ends the load.
int32_t Transfer(THTTPChannel* c, int32_t* out_wake)
{
    TContentSpec* spec = c->fContentSpec;
    THTTPStream* s = c->fStream;
    int32_t result = kFailed;
    int32_t r = TOVA_E_WOULDBLOCK;
    const int32_t state = THTTPStream_GetState(s);
    if (state <= TOVA_HTTP_STREAM_ST_REQ_SENT) {
        r = THTTPStream_SendRequest(s, out_wake);
        if (r == TOVA_E_OK || r == TOVA_E_WOULDBLOCK) {
            result = kWorking;
        } else if (r == TOVA_E_HTTP_REQTIMEDOUT || r == TOVA_E_HTTP_RSPTIMEDOUT) {
            result = kFailed;
        } else if (r == TOVA_E_IOSLEEP) {
            result = kSleeping;
        } else {
            // An error while the proxy is still connecting comes with the proxy's own status,
            // which is passed on because no reply header of the server will follow.
            if (THTTPStream_GetState(s) == TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING) {
                c->fStatusCode = int16_t(THTTPStream_GetStatusCode(s));
                TContentSpec_SetStatusCode(spec, c->fStatusCode);
            }
            Error(c, r);
        }
        int32_t total = 0, sent = 0;
        THTTPStream_GetSendProgress(s, &total, &sent);
        TContentSpec_SetSendProgress(spec, total, sent);
        TellRequest(c);
    } else if (state <= TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED) {
        int32_t count = 0;
        // Reads no body bytes: where the body goes depends on the discard bit, which
        // HeaderReceived sets after looking at the header.
        r = THTTPStream_ReceiveResponse(s, nullptr, 0, &count, out_wake);
        if (r == TOVA_E_WOULDBLOCK)
            result = HeaderReceived(c, kWorking);
        else if (r == TOVA_E_IOSLEEP)
            result = HeaderReceived(c, kSleeping);
        else if (r == TOVA_E_HTTP_RSPTIMEDOUT)
            result = kFailed;
        else if (r != TOVA_E_OK)
            Error(c, r);
        else
            result = HeaderReceived(c, kWorking);
    } else {
        result = Has(c, TOVA_HTTPCHANNEL_DISCARD) ? DiscardBody(c, out_wake, &r) : KeepBody(c, out_wake, &r);
        CopyProgress(c);
    }
    THTTPChannelStatistics& counts = c->fChannelClass->fStatistics;
    // Codes -1 to -6 have a slot each and the rest share slot 0: -3 counts in slot 3, -20 in slot
    // 0. Waiting and sleeping are no errors and are not counted.
    if (r != TOVA_E_OK && r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP)
        ++counts.fStreamErrors[r <= -1 && r >= -6 ? -r : 0];
    const int32_t now_state = THTTPStream_GetState(s);
    if (now_state != c->fLastState)
        c->fStreamState = c->fLastState = now_state;
    // Also overrides what the branches made of it: UnfinishedReceive sets no error code, and
    // DiscardBody treats errors it does not know as the end of the reply.
    if (r == TOVA_E_HTTP_REQTIMEDOUT || r == TOVA_E_HTTP_RSPTIMEDOUT) {
        Error(c, r);
        result = kFailed;
        CountTimeout(c);
    }
    TContentSpec_SetProgressStage(spec,
        ProgressStage(now_state, spec->fProgressStage, c->fStatusCode == 304 && Has(c, TOVA_HTTPCHANNEL_DISCARD)));
    return result;
}

// Content channel procedures as the content layer calls them.
void* ChannelOpen(TContentChannelClass* base, TContentSpec* spec, uint32_t flags)
{
    return THTTPChannel_Open(reinterpret_cast<THTTPChannelClass*>(base), spec, flags);
}
void ChannelClose(void* instance, TContentSpec* spec) { THTTPChannel_Close(static_cast<THTTPChannel*>(instance), spec); }
int32_t ChannelProgress(void* instance, TContentSpec* spec, int32_t* out_wake)
{
    return THTTPChannel_Progress(static_cast<THTTPChannel*>(instance), spec, out_wake);
}
void ChannelAbort(void* instance, TContentSpec* spec) { THTTPChannel_Abort(static_cast<THTTPChannel*>(instance), spec); }
void ChannelCacheHint(void* instance, tova_bool persist)
{
    THTTPChannel_CacheHint(static_cast<THTTPChannel*>(instance), persist);
}

}  // namespace

// ---- The class --------------------------------------------------------------------------------
tova_bool HTTPChannel_Initialize(THTTPChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes)
{
    // Clears the whole record first, so the host's procedures, counters and limits not set below
    // start as null or zero. On failure the parts already set up are undone in reverse.
    memset(static_cast<void*>(klass), 0, sizeof(*klass));
    TContentChannelClass_Initialize(&klass->fBase, mime, schemes);
    klass->fBase.fOpen = ChannelOpen;
    klass->fBase.fClose = ChannelClose;
    klass->fBase.fProgress = ChannelProgress;
    klass->fBase.fAbort = ChannelAbort;
    klass->fBase.fCacheHint = ChannelCacheHint;
    klass->fBase.fCheckCache = HTTPChannel_CheckCache;
    klass->fBase.fIdle = HTTPChannel_SyncCache;
    klass->fReadSize = 16384;
    klass->fVersion = TOVA_HTTP_VERSION_1_1;
    klass->fDefaultFreshness = -1;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
        klass->fExtraHeader = String_NewCS("");
    }
    if (!klass->fExtraHeader)
        return tova_false;
    klass->fSSLFlags = 6;
    klass->fStreamLimit = -1;
    // Filled by position: the order must follow the members of the procedure table.
    klass->fCacheProcs = {HTTPChannel_CacheFind, HTTPChannel_CacheGetInfo, HTTPChannel_CacheReleaseInfo,
        THTTPChannel_CacheStick, THTTPChannel_CacheUse, THTTPChannel_CacheDelete, THTTPChannel_CacheMaintenance,
        HTTPChannel_WakeTime};
    klass->fFlags = TOVA_HTTPCHANNEL_FLAG_PIPELINE | TOVA_HTTPCHANNEL_FLAG_WHOLE_READS;
    if (!THTTPCache_Initialize(&klass->fCache)) {
        HTTPStream_ReleaseTS(&klass->fExtraHeader);
        return tova_false;
    }
    // The file level's first place; the browser moves it to its preferences'.
    if (THTTPL2Cache_ChangeDir(&klass->fCache.fL2, "cache", 5) != TOVA_E_OK ||
        !HTTPStream_Initialize(&klass->fStreamClass)) {
        THTTPCache_Finalize(&klass->fCache);
        HTTPStream_ReleaseTS(&klass->fExtraHeader);
        return tova_false;
    }
    return tova_true;
}

// Channels keep a pointer to the class and use its cache and procedures when they are deleted, so
// they must be closed before this.
void HTTPChannel_Finalize(THTTPChannelClass* klass)
{
    THTTPCache_Finalize(&klass->fCache);
    HTTPStream_Finalize(&klass->fStreamClass);
    HTTPStream_ReleaseTS(&klass->fExtraHeader);
    TContentChannelClass_Finalize(&klass->fBase);
}

// Defines one setter from one entry of the hook list; the user pointer is stored beside the
// procedure and handed back to it on each call. Installing a hook replaces the earlier one.
#define TOVA_HTTPCHANNEL_HOOK_DEFINE(setter, Proc, procField, userField)      \
    void HTTPChannel_##setter(THTTPChannelClass* klass, Proc proc, void* user) \
    {                                                                          \
        klass->procField = proc;                                               \
        klass->userField = user;                                               \
    }
TOVA_HTTPCHANNEL_HOOKS(TOVA_HTTPCHANNEL_HOOK_DEFINE)
#undef TOVA_HTTPCHANNEL_HOOK_DEFINE

void HTTPChannel_SetLogProc(THTTPChannelClass* klass, THTTPChannelLogProc proc) { klass->fLogProc = proc; }

void HTTPChannel_DumpStatistics(THTTPChannelClass* klass)
{
    const THTTPChannelStatistics& counts = klass->fStatistics;
    tovaDebugPrintfPeer("\n**** HTTP CHANNEL STATISTIC begin ****");
    tovaDebugPrintfPeer("Channel         = %d", counts.fChannel);
    tovaDebugPrintfPeer("Cache Hits      = %d", counts.fCacheHits);
    tovaDebugPrintfPeer("Redirect        = %d", counts.fRedirect);
    tovaDebugPrintfPeer("AuthRetry       = %d", counts.fAuthRetry);
    tovaDebugPrintfPeer("Stream Errors");
    // Slot 0 gathers the errors outside -1 to -6 and is printed as code 0; slots without a count
    // are left out.
    for (int32_t i = 0; i < 7; ++i)
        if (counts.fStreamErrors[i] != 0)
            tovaDebugPrintfPeer("\tcode %2d          = %d", -i, counts.fStreamErrors[i]);
    tovaDebugPrintfPeer("Timeout Abort");
    tovaDebugPrintfPeer("\tSending          = %d", counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_SENDING]);
    tovaDebugPrintfPeer("\tReceiving Header = %d", counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_HEADER]);
    tovaDebugPrintfPeer("\tReceiving Entity = %d", counts.fTimeouts[TOVA_HTTPCHANNEL_TIMEOUT_ENTITY]);
    tovaDebugPrintfPeer("PartialContents = %d", counts.fPartialContents);
    tovaDebugPrintfPeer("**** HTTP CHANNEL STATISTIC end ****");
}

// ---- Channels -------------------------------------------------------------------------------
THTTPChannel* THTTPChannel_Open(THTTPChannelClass* klass, TContentSpec* spec, uint32_t request_flags)
{
    Log(klass, "NEW: THERE IS NO OPENED THTTPChannel, CREATE NEW ONE");
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    auto* c = static_cast<THTTPChannel*>(tova_std_memory_zeroalloc(int32_t(sizeof(THTTPChannel))));
    if (!c)
        return nullptr;
    // The block is new, so nothing may be released; `fresh` only sets the fields, among them the
    // status -1.
    Reset(c, true);
    c->fChannelClass = klass;
    c->fSelf = c;
    c->fRequestFlag = request_flags;
    c->fURL = FixedString_NewFS(spec->fURL);
    c->fMethod = spec->fMethod;
    c->fContentSpec = spec;
    if (!c->fURL) {
        // The class and content record are already set, which Delete needs to log, end the record
        // and reach the cache.
        Delete(c);
        return nullptr;
    }
    // Negative states lie before any stream: Progress calls Start for them, and -2 in particular
    // lets Start ask the host about the connection.
    c->fStreamState = -2;
    c->fLastState = -2;
    c->fReceived = 0;
    c->fTotal = -1;
    ++klass->fStatistics.fChannel;
    if (!Decide(c)) {
        Delete(c);
        return nullptr;
    }
    return c;
}

void THTTPChannel_Close(THTTPChannel* channel, TContentSpec* spec)
{
    TOVA_ASSERT(spec == channel->fContentSpec);
    (void)spec;
    const THTTPChannelClass* klass = channel->fChannelClass;
    // The hook runs while the channel is still whole; after Delete the pointer is no longer valid.
    if (klass->fCloseHookProc)
        klass->fCloseHookProc(channel->fSelf, klass->fCloseHookUser);
    Delete(channel);
}

// Opens the stream and makes its first transfer in one call if it can, and later makes one
// transfer per call. A wait or a sleep returns to the caller, who calls again; a finished or
// failed load closes the stream here at once.
int32_t THTTPChannel_Progress(THTTPChannel* c, TContentSpec*, int32_t* out_wake_time)
{
    *out_wake_time = 0x7FFFFFFF;
    if (c->fResult == kWorking || c->fResult == kSleeping) {
        do {
            if (Has(c, kWaitFlags))
                c->fResult = kWaiting;
            else if (c->fStreamState < 0)
                c->fResult = Start(c, out_wake_time);
            else {
                c->fResult = Transfer(c, out_wake_time);
                // Within the loop kWaiting means "enough for this turn". Without this change a
                // stream that keeps working would hold the caller until the load ends; after the
                // loop it is turned back into kWorking.
                if (c->fResult == kWorking)
                    c->fResult = kWaiting;
            }
        } while (c->fResult == kWorking);
    }
    if (c->fResult == kWaiting)
        c->fResult = kWorking;
    // The result is a set of signal bits, so a done, a failed and a reopened load can be told from
    // a running one by testing them.
    if (c->fResult & (TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR))
        CloseStream(c, false);
    return c->fResult;
}

void THTTPChannel_Abort(THTTPChannel* c, TContentSpec*)
{
    // Set before CloseStream, which looks at the result to tell a finished load from a broken one.
    c->fResult = kFailed;
    CloseStream(c, true);
}

void THTTPChannel_CacheHint(THTTPChannel* c, tova_bool persist)
{
    if (persist) {
        // Success sets the from-cache bit, so neither a second hint nor Delete stores the copy
        // again; Delete then only updates the file level.
        if (c->fCacheType == TOVA_HTTP_CACHE_TYPE_MEMORY && c->fCacheItemID && !Has(c, TOVA_HTTPCHANNEL_FROM_CACHE) &&
            THTTPCache_MakePersistent(&c->fChannelClass->fCache, c->fCacheItemID))
            Set(c, TOVA_HTTPCHANNEL_FROM_CACHE);
        return;
    }
    Clear(c, TOVA_HTTPCHANNEL_FROM_CACHE);
    // The copy must not be kept: it is removed from the memory level when the channel is deleted,
    // unless the request asks to keep cached data.
    Set(c, TOVA_HTTPCHANNEL_DELETE_ON_CLOSE | TOVA_HTTPCHANNEL_NO_CACHE);
}

// ---- Dialog answers -----------------------------------------------------------------------------
void THTTPChannel_AcceptConnect(THTTPChannel* c) { Clear(c, TOVA_HTTPCHANNEL_WAIT_CONNECT); }

// True when the form has already gone out once in this load, to an earlier URL or before a
// challenge, and is now to be sent again. A null channel is accepted and answers false.
tova_bool THTTPChannel_IsReposting(const THTTPChannel* c)
{
    const TContentSpec* spec = c ? c->fContentSpec : nullptr;
    if (!spec || !spec->fPostData || c->fMethod != TOVA_CONTENT_METHOD_POST)
        return tova_false;
    return spec->fRedirectCount > 0 || spec->fServerAuthTries > 0 || spec->fProxyAuthTries > 0 ? tova_true
                                                                                               : tova_false;
}

void THTTPChannel_RejectConnect(THTTPChannel* c)
{
    Error(c, TOVA_HTTPCHANNEL_E_CONNECT_REFUSED);
    Clear(c, TOVA_HTTPCHANNEL_WAIT_CONNECT);
    // There is no stream yet to report the failure, so the result is set here and the next
    // Progress closes the load.
    c->fResult = kFailed;
    ClearValidating(c);
}

void THTTPChannel_AcceptRedirect(THTTPChannel* c, int32_t method, TFixedString location)
{
    TContentSpec* spec = c->fContentSpec;
    // The host chooses the method here, so it decides whether a form is posted again; for another
    // method than POST the post data is dropped.
    c->fMethod = method;
    TContentSpec_SetMethod(spec, method);
    // The content record takes this reference over, while the caller keeps its own. A nil location
    // and a failed copy are treated alike, as lack of memory.
    TFixedString copy = location ? FixedString_NewFS(location) : tova_handle_nil;
    Clear(c, TOVA_HTTPCHANNEL_WAIT_REDIRECT);
    if (copy) {
        TContentSpec_SetRedirectURL(spec, copy);
        if (method != TOVA_CONTENT_METHOD_POST && spec->fPostData)
            TContentSpec_SetPostData(spec, nullptr);
        Set(c, TOVA_HTTPCHANNEL_REDIRECT | TOVA_HTTPCHANNEL_DISCARD);
    } else {
        Error(c, TOVA_E_NOMEM);
        c->fResult = kFailed;
    }
    ResumeTimer(c);
}

void THTTPChannel_RejectRedirect(THTTPChannel* c)
{
    Error(c, TOVA_E_HTTP_REDIRECT_CANCELED);
    Clear(c, TOVA_HTTPCHANNEL_WAIT_REDIRECT);
    ResumeTimer(c);
}

tova_bool THTTPChannel_SetUserPass(THTTPChannel* c, int32_t scheme, int32_t target, const char* challenge,
                                   const char* realm, const char* user, const char* password,
                                   TFixedString proxy_host, int32_t proxy_port, tova_bool keep_user,
                                   tova_bool keep_password)
{
    // If the credentials cannot be stored, the wait is ended as a cancel, so the channel is not
    // left waiting for an answer that has already been given.
    if (!SetCredentials(c, scheme, target, challenge, realm, user, password, proxy_host, proxy_port, keep_user != 0,
            keep_password != 0)) {
        THTTPChannel_CancelAuth(c);
        return tova_false;
    }
    Clear(c, TOVA_HTTPCHANNEL_WAIT_AUTH);
    ResumeTimer(c);
    return tova_true;
}

void THTTPChannel_CancelAuth(THTTPChannel* c)
{
    // Without the discard and retry bits the body of the 401 or 407 is loaded as the page. The
    // no-cache bit that HeaderReceived may have set goes too; the core's own flag from HandleAuth
    // still keeps the page out of the cache.
    Clear(c, TOVA_HTTPCHANNEL_WAIT_AUTH | TOVA_HTTPCHANNEL_DISCARD | TOVA_HTTPCHANNEL_AUTH_RETRY |
                 TOVA_HTTPCHANNEL_NO_CACHE);
    ResumeTimer(c);
}

tova_bool THTTPChannel_IsWaitforConnectDialog(const THTTPChannel* c)
{
    return Has(c, TOVA_HTTPCHANNEL_WAIT_CONNECT) ? tova_true : tova_false;
}
tova_bool THTTPChannel_IsWaitforRedirectDialog(const THTTPChannel* c)
{
    return Has(c, TOVA_HTTPCHANNEL_WAIT_REDIRECT) ? tova_true : tova_false;
}
tova_bool THTTPChannel_IsWaitforAuthDialog(const THTTPChannel* c)
{
    return Has(c, TOVA_HTTPCHANNEL_WAIT_AUTH) ? tova_true : tova_false;
}
tova_bool THTTPChannel_IsValidating(const THTTPChannel* c)
{
    return Has(c, TOVA_HTTPCHANNEL_VALIDATING) ? tova_true : tova_false;
}

// Concerns a form sent again by a move in the session history or by the user, as the request's
// by-flags tell; THTTPChannel_IsReposting looks at repeats within one load instead.
tova_bool THTTPChannel_IsPostResend(const THTTPChannel* c)
{
    return c->fMethod == TOVA_CONTENT_METHOD_POST && c->fContentSpec->fPostData && (ByFlags(c) & kResendByFlags)
               ? tova_true
               : tova_false;
}

tova_bool THTTPChannel_HasCertificates(const THTTPChannel* c)
{
    const TContentCoreSpec* core = c->fContentSpec->fCoreSpec;
    return core && core->fServerCertList ? tova_true : tova_false;
}
