// The content hub, content loads, load cores and the load scheduler.
#include "tova/libinet/content/tova_content_hub.h"

#include <cstring>

#include "tova/libinet/content/tova_content_private.h"
#include "tova/libssl/cert/tova_cert.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// The hash picks the bucket by mask when the hub has one, which ContentHub_Init sets, and by
// remainder otherwise. With a mask of 63, hash 130 lands in bucket 2. The URL must not be nil
// here; HashAdd, HashRemove and TContentHub_FindSpec test it first.
TContentSpec** BucketOf(TContentHub* hub, TURLString url)
{
    auto hash = uint32_t(TFixedString_HashCode(url));
    uint32_t bucket = hub->fBucketMask ? hash & hub->fBucketMask : hash % TOVA_CONTENTHUB_BUCKETS;
    return &hub->fBuckets[bucket];
}

// A load without URL (an item of a multi-content asked for none) is in no bucket.
void HashAdd(TContentHub* hub, TContentSpec* spec)
{
    if (!spec->fURL)
        return;
    // The newest load goes to the head of its chain, so TContentHub_FindSpec meets it before older
    // loads with the same key.
    TContentSpec** head = BucketOf(hub, spec->fURL);
    spec->fBucketNext = *head;
    *head = spec;
}

// The bucket is found again from fURL, so this has to run before the load's URL changes. A load
// that is not in the chain is no error: after TContentHub_UnhashSpec, the later ListRemove comes
// through here a second time and finds nothing.
void HashRemove(TContentHub* hub, TContentSpec* spec)
{
    for (TContentSpec** link = spec->fURL ? BucketOf(hub, spec->fURL) : nullptr; link && *link;
         link = &(*link)->fBucketNext) {
        if (*link == spec) {
            *link = spec->fBucketNext;
            break;
        }
    }
    spec->fBucketNext = nullptr;
}

// Takes the load out of the double list without looking at fCursor. A caller that removes the load
// under the cursor has to move the cursor on first, as ListRemove does.
void Unlink(TContentHub* hub, TContentSpec* spec)
{
    if (spec->fPrev)
        spec->fPrev->fNext = spec->fNext;
    else
        hub->fFirst = spec->fNext;
    if (spec->fNext)
        spec->fNext->fPrev = spec->fPrev;
    else
        hub->fLast = spec->fPrev;
    spec->fPrev = spec->fNext = nullptr;
}

// A nil `before` appends at the end of the list. This is also how a new load is placed while no
// load has finished yet and the cursor is nil.
void LinkBefore(TContentHub* hub, TContentSpec* spec, TContentSpec* before)
{
    spec->fNext = before;
    spec->fPrev = before ? before->fPrev : hub->fLast;
    if (spec->fPrev)
        spec->fPrev->fNext = spec;
    else
        hub->fFirst = spec;
    if (before)
        before->fPrev = spec;
    else
        hub->fLast = spec;
}

// The list has two parts: active loads from fFirst up to the cursor, finished loads from the
// cursor to fLast. A finished load goes to the very end. With A, B active and C under the cursor,
// finishing A gives B, C, A with the cursor still on C; without a finished load before, A itself
// becomes the cursor.
void PlaceFinished(TContentHub* hub, TContentSpec* spec)
{
    spec->fActive = tova_false;
    if (hub->fCursor == spec)
        return;  // it heads the finished part already
    Unlink(hub, spec);
    LinkBefore(hub, spec, nullptr);
    if (!hub->fCursor)
        hub->fCursor = spec;
}

// New and redirected loads are active: they go just before the cursor.
void ListAdd(TContentHub* hub, TContentSpec* spec)
{
    spec->fListed = tova_true;
    spec->fActive = tova_true;
    LinkBefore(hub, spec, hub->fCursor);
    // fHighPriority counts the active loads with the flag. TContentHub_Progress uses it to skip
    // the high pass when there are none, so the flag must not change on an active load without the
    // count.
    if (spec->fFlags & TOVA_SPEC_HIGH_PRIORITY)
        ++hub->fHighPriority;
    HashAdd(hub, spec);
}

// Harmless on a load that is not listed, which lets TContentSpec_ChangeRefCount call it on loads
// that never reached the list.
void ListRemove(TContentHub* hub, TContentSpec* spec)
{
    if (!spec->fListed)
        return;
    HashRemove(hub, spec);
    // A finished load was already taken off the count by MoveToFinished, hence the test for
    // fActive.
    if (spec->fActive && (spec->fFlags & TOVA_SPEC_HIGH_PRIORITY))
        --hub->fHighPriority;
    // The cursor moves on while fNext is still there, for Unlink clears it. When the last finished
    // load goes, the cursor becomes nil.
    if (hub->fCursor == spec)
        hub->fCursor = spec->fNext;
    Unlink(hub, spec);
    spec->fListed = spec->fActive = tova_false;
}

// The test for fActive makes a second call do nothing, so the priority count drops once per load.
void MoveToFinished(TContentHub* hub, TContentSpec* spec)
{
    if (spec->fListed && spec->fActive) {
        if (spec->fFlags & TOVA_SPEC_HIGH_PRIORITY)
            --hub->fHighPriority;
        PlaceFinished(hub, spec);
    }
}

// Ends the writing of the body: the lock is dropped, the length becomes what really arrived
// instead of what was announced, and the block is cut to the bytes still in it.
void CloseBody(TContentSpec* spec)
{
    TContentCoreSpec* core = spec->fCore;
    if (spec->fBodyLocked) {
        tova_std_vhandle_unlock(core->fBody);
        spec->fBodyLocked = tova_false;
    }
    core->fContentLength = core->fCurrentLength;
    if (core->fBody) {
        // The block holds just what the reader has not consumed. With 1000 bytes received, 300
        // consumed and no window (-1) it is cut to 700; with a window of 2048 it stays at 2048. An
        // empty body keeps one byte, so the handle remains.
        int32_t unconsumed = core->fCurrentLength - spec->fConsumed;
        int32_t size = spec->fWindow > unconsumed ? spec->fWindow : unconsumed;
        if (size < 1)
            size = 1;
        // Shrinking cannot fail; a failed growth keeps the larger block.
        (void)tova_std_vhandle_realloc(core->fBody, size);
        spec->fFlags |= TOVA_SPEC_HAS_DATA;
    }
    spec->fFlags &= ~TOVA_SPEC_WRITE_OPEN;
}

// Stops the load but leaves its channel attached and its core in place, so holders can still read
// what came in. ResetSpec closes the channel later.
void AbortLoad(TContentSpec* spec)
{
    if (spec->fFlags & TOVA_SPEC_DONE)
        return;
    // DONE is set before the channel hears of the abort: an abort that comes back from there
    // returns at the test above.
    spec->fFlags |= TOVA_SPEC_DONE | TOVA_SPEC_ABORTED;
    if (spec->fChannel && spec->fChannelState && spec->fChannel->fAbort)
        spec->fChannel->fAbort(spec->fChannelState);
    if (spec->fFlags & TOVA_SPEC_WRITE_OPEN)
        CloseBody(spec);
}

void ResetSpec(TContentSpec* spec)
{
    // The channel goes first, because its fClose is handed the spec and may still look at the URLs
    // and the core released below.
    TContentSpec_CloseChannel(spec);
    ContentReleaseURL(&spec->fURL);
    ContentReleaseURL(&spec->fReferer);
    ContentReleaseURL(&spec->fRedirectURL);
    ContentReleaseURL(&spec->fStartURL);
    ContentFreeString(&spec->fBody);
    ContentFreeString(&spec->fExtraHeaders);
    if (spec->fCore)
        TContentCoreSpec_Unref(spec->fCore);
    spec->fCore = nullptr;
}

// The key of a load in the hub: URL, method and request body. The URL is compared by handle, not
// by its text, which keeps the walk through a bucket cheap.
tova_bool SameKey(const TContentSpec* spec, TURLString url, int32_t method, TString body, int32_t body_length)
{
    return spec->fURL == url && spec->fMethod == method &&
           ContentBody_Equal(spec->fBody, spec->fBodyLength, body, body_length);
}

TURLString NewReference(TURLString url) { return url ? FixedString_NewFS(url) : tova_handle_nil; }

int32_t SchemeOfURL(const TContentHub* hub, TURLString url)
{
    TURLStringText text(url);
    const char* colon = static_cast<const char*>(std::memchr(text.Text(), ':', size_t(text.Length())));
    if (!colon)
        return -1;
    return URLSchemeInfo_IDByName(hub->fSchemes, text.Text(), int32_t(colon - text.Text()) + 1);
}

// The last path segment of the URL, percent-escapes kept.
int32_t LastSegment(TURLString url, TString* out_name)
{
    if (!url)
        return TOVA_E_NOTFOUND;
    TURLStringText text(url);
    URLStringSpans spans;
    URLString_SplitParts(text.Text(), text.Length(), &spans);
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH];
    // Walks back from the end of the path to the last slash. "/a/b.txt" stops at 3 and gives
    // "b.txt"; "/a/" stops at once, which counts as no name at all.
    int32_t start = path.fLength;
    while (start > 0 && path.fText[start - 1] != '/')
        --start;
    if (start == path.fLength)
        return TOVA_E_NOTFOUND;
    *out_name = String_NewSS(path.fText + start, path.fLength - start);
    return *out_name ? TOVA_E_OK : TOVA_E_NOMEM;
}

}  // namespace

// Two nil bodies are equal, while a nil body and an empty one are not. A negative length means the
// string's own length is measured.
tova_bool ContentBody_Equal(TString a, int32_t a_length, TString b, int32_t b_length)
{
    if (!a || !b)
        return !a && !b;
    int32_t n = a_length >= 0 ? a_length : TString_Length(a);
    if (n != (b_length >= 0 ? b_length : TString_Length(b)))
        return tova_false;
    auto* pa = static_cast<const char*>(tova_std_vhandle_lock(a));
    auto* pb = static_cast<const char*>(tova_std_vhandle_lock(b));
    tova_bool same = std::memcmp(pa, pb, size_t(n)) == 0;
    tova_std_vhandle_unlock(b);
    tova_std_vhandle_unlock(a);
    return same;
}

// ---- Load cores ---------------------------------------------------------------------------

TContentCoreSpec* ContentCoreSpec_Create()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTCORESPEC);
    auto* core = static_cast<TContentCoreSpec*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContentCoreSpec))));
    if (!core)
        return nullptr;
    // The creator holds the one reference. The lengths start at -1 for unknown, and
    // TContentSpec_OpenWrite takes fContentLength == -1 as the sign of a body that has not been
    // started.
    core->fRefCount = 1;
    core->fContentLength = -1;
    core->fExpectedLength = -1;
    core->fMIMEType = TOVA_MIME_UNDECIDED;
    return core;
}

void TContentCoreSpec_Ref(TContentCoreSpec* core) { ++core->fRefCount; }

// Accepts nil. The last reference frees what the core owns: body, header, both validators and the
// certificate list.
void TContentCoreSpec_Unref(TContentCoreSpec* core)
{
    if (!core || --core->fRefCount > 0)
        return;
    if (core->fBody)
        tova_std_vhandle_free(core->fBody);
    ContentFreeString(&core->fHeader);
    ContentFreeString(&core->fValidator[0]);
    ContentFreeString(&core->fValidator[1]);
    if (core->fCertList)
        TCertList_Delete(core->fCertList);
    tova_std_memory_free(core);
}

void TContentCoreSpec_ChangeFlag(TContentCoreSpec* core, uint32_t bits, tova_bool set)
{
    core->fFlags = set ? core->fFlags | bits : core->fFlags & ~bits;
}

void TContentCoreSpec_StoreTime(TContentCoreSpec* core, const TTimeStamp* time) { core->fTime = *time; }
void TContentCoreSpec_GetTime(const TContentCoreSpec* core, TTimeStamp* out_time) { *out_time = core->fTime; }

// The core takes the string over. The old one is freed first, so the header already stored must
// not be passed in again.
void TContentCoreSpec_StoreHeader(TContentCoreSpec* core, TString header)
{
    ContentFreeString(&core->fHeader);
    core->fHeader = header;
}

// The core becomes the owner of the handle. Passing the handle it already holds just changes the
// length, without freeing the block.
void TContentCoreSpec_StoreBody(TContentCoreSpec* core, tova_vhandle body, int32_t length)
{
    if (core->fBody && core->fBody != body)
        tova_std_vhandle_free(core->fBody);
    core->fBody = body;
    core->fCurrentLength = length;
}

void TContentCoreSpec_StoreMIMEType(TContentCoreSpec* core, int32_t type) { core->fMIMEType = type; }

// Both strings pass to the core, and nil clears a slot. The old pair is freed before the new one
// is stored, so the strings must not be those the core holds.
void TContentCoreSpec_StoreValidators(TContentCoreSpec* core, TString first, TString second)
{
    ContentFreeString(&core->fValidator[0]);
    ContentFreeString(&core->fValidator[1]);
    core->fValidator[0] = first;
    core->fValidator[1] = second;
}

// A time is kept for the kind TOVA_CONTENT_EXPIRE_TIME alone. For other kinds, or without a time,
// fExpires is zeroed so that no old date survives next to a new kind.
void TContentCoreSpec_StoreExpires(TContentCoreSpec* core, int32_t kind, const TTimeStamp* time)
{
    core->fExpireKind = kind;
    core->fExpires = kind == TOVA_CONTENT_EXPIRE_TIME && time ? *time : TTimeStamp{};
}

int32_t TContentCoreSpec_GetExpires(const TContentCoreSpec* core, TTimeStamp* out_time)
{
    *out_time = core->fExpires;
    return core->fExpireKind;
}

void TContentCoreSpec_SetCertList(TContentCoreSpec* core, TCertList* list, int32_t size)
{
    if (core->fCertList && core->fCertList != list)
        TCertList_Delete(core->fCertList);
    core->fCertList = list;
    core->fCertListSize = list ? size : 0;
}

// Unlock is due after a true answer. The length reported is fCurrentLength, which counts consumed
// bytes as well; a caller that reads a partly consumed body has to subtract them, as
// TContentSpec_SniffType does.
tova_bool TContentCoreSpec_LockBody(TContentCoreSpec* core, const char** out_bytes, int32_t* out_length)
{
    if (!core->fBody) {
        *out_bytes = nullptr;
        *out_length = 0;
        return tova_false;
    }
    *out_bytes = static_cast<const char*>(tova_std_vhandle_lock(core->fBody));
    *out_length = core->fCurrentLength;
    return tova_true;
}

void TContentCoreSpec_UnlockBody(TContentCoreSpec* core)
{
    if (core->fBody)
        tova_std_vhandle_unlock(core->fBody);
}

void ContentCacheInfo_Init(ContentCacheInfo* info)
{
    *info = ContentCacheInfo{};
    info->fContentLength = -1;
    info->fExpectedLength = -1;
}

void ContentCacheInfo_Clear(ContentCacheInfo* info)
{
    ContentFreeString(&info->fValidator[0]);
    ContentFreeString(&info->fValidator[1]);
}

// The validators are copied, so the info owns its own pair and is emptied with
// ContentCacheInfo_Clear. It must come in freshly set up or cleared: strings still in it are
// overwritten, and a failed first copy clears the second slot before this loop has reached it.
tova_bool TContentCoreSpec_FillCacheInfo(const TContentCoreSpec* core, ContentCacheInfo* info)
{
    info->fFlags = core->fFlags;
    info->fTime = core->fTime;
    info->fContentLength = core->fContentLength;
    info->fExpectedLength = core->fExpectedLength;
    info->fExpires = core->fExpires;
    info->fExpireKind = core->fExpireKind;
    for (int i = 0; i < 2; ++i) {
        info->fValidator[i] = tova_vhandle_nil;
        if (core->fValidator[i] && !(info->fValidator[i] = String_NewTS(core->fValidator[i]))) {
            ContentCacheInfo_Clear(info);
            return tova_false;
        }
    }
    return tova_true;
}

// ---- Loads --------------------------------------------------------------------------------

TContentSpec* ContentSpec_Create(TContentHub* hub, TContentRequest* request)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC);
    auto* spec = static_cast<TContentSpec*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContentSpec))));
    if (!spec)
        return nullptr;
    // A failure up to this point leaves the request untouched, with its body and headers still its
    // own.
    spec->fCore = ContentCoreSpec_Create();
    if (!spec->fCore) {
        tova_std_memory_free(spec);
        return nullptr;
    }
    spec->fHub = hub;
    spec->fRefCount = 1;
    spec->fMethod = TOVA_CONTENT_METHOD_GET;
    spec->fBodyEncoding = 4;
    spec->fBodyLength = -1;
    spec->fSource = -1;
    spec->fStatus = -1;
    spec->fWindow = -1;
    if (request) {
        // Bits that describe the progress of a load are masked out, so a request cannot start a
        // load that already counts as done or as having data.
        spec->fFlags = request->fFlags & ~TOVA_SPEC_STATE_BITS;
        spec->fMethod = request->fMethod;
        spec->fURL = NewReference(request->fURL);
        spec->fReferer = NewReference(request->fReferer);
        spec->fBodyEncoding = request->fBodyEncoding;
        // Body and extra headers move from the request into the load, and the request is left with
        // nil to avoid a double free. The URLs are shared by a new reference instead, so the
        // request keeps its own.
        spec->fBody = request->fBody;
        spec->fBodyLength = request->fBodyLength;
        spec->fExtraHeaders = request->fExtraHeaders;
        request->fBody = tova_vhandle_nil;
        request->fBodyLength = -1;
        request->fExtraHeaders = tova_vhandle_nil;
    }
    return spec;
}

// Builds a load that has already ended in an error, without a channel and in no list. It is given
// one zero byte with length 0, so that a reader can lock a body as with an ordinary load. On
// failure the request's body and headers are gone with the spec, which had taken them over.
TContentSpec* ContentSpec_CreateFailed(TContentHub* hub, TContentRequest* request)
{
    TContentSpec* spec = ContentSpec_Create(hub, request);
    if (!spec)
        return nullptr;
    TContentCoreSpec* core = spec->fCore;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
        core->fBody = tova_std_vhandle_zeroalloc(1);
    }
    if (!core->fBody) {
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return nullptr;
    }
    spec->fFlags |= TOVA_SPEC_DONE | TOVA_SPEC_ERROR;
    spec->fError = TOVA_E_GENERIC;
    spec->fSource = TOVA_SPEC_SOURCE_ENGINE;
    core->fCurrentLength = 0;
    core->fContentLength = -1;
    core->fExpectedLength = -1;
    core->fMIMEType = -1;
    return spec;
}

// Changes the count of holders and answers the new one; at 0 the spec is freed and must not be
// touched again. `with_abort` is for a holder that had asked for an abort through
// TContentSpec_AddAbort: its vote leaves together with its reference.
int32_t TContentSpec_ChangeRefCount(TContentSpec* spec, int32_t delta, tova_bool with_abort)
{
    spec->fRefCount = int16_t(spec->fRefCount + delta);
    TOVA_ASSERT(spec->fRefCount >= 0);
    if (with_abort) {
        TOVA_ASSERT(delta < 0);
        spec->fAbortCount = int16_t(spec->fAbortCount + delta);
    }
    // The load stops once the remaining holders all want it to. With two holders and one vote it
    // runs on; when the other holder lets go without a vote, 1 >= 1 holds and it is aborted.
    if (spec->fAbortCount >= spec->fRefCount)
        AbortLoad(spec);
    if (spec->fRefCount > 0)
        return spec->fRefCount;
    // The spec leaves list and bucket while its URL still exists, since HashRemove needs it to
    // find the chain.
    ListRemove(spec->fHub, spec);
    AbortLoad(spec);
    ResetSpec(spec);
    tova_std_memory_free(spec);
    return 0;
}

// One holder's vote to stop. Others who share the load keep it going until the votes reach the
// reference count; the count is then held at that value, so extra votes do not pile up.
void TContentSpec_AddAbort(TContentSpec* spec)
{
    ++spec->fAbortCount;
    if (spec->fAbortCount >= spec->fRefCount) {
        AbortLoad(spec);
        spec->fAbortCount = spec->fRefCount;
    }
}

// Stops the load for every holder, whatever they voted.
void TContentSpec_Abort(TContentSpec* spec)
{
    spec->fAbortCount = spec->fRefCount;
    AbortLoad(spec);
}

// With scheme -1 the channel is chosen by the load's URL. Channel and state are stored together
// after fOpen succeeded, so the other methods can take a missing one as "nothing open". Both
// failures also leave an error in the spec.
int32_t TContentSpec_OpenChannel(TContentSpec* spec, int32_t scheme_id)
{
    TContentChannel* channel = TContentHub_ChannelByScheme(spec->fHub, spec->fURL, scheme_id);
    if (!channel) {
        TContentSpec_StoreError(spec, TOVA_E_GENERIC);
        return TOVA_E_NOTFOUND;
    }
    intptr_t state = channel->fOpen(channel, spec, spec->fFlags);
    if (!state) {
        TContentSpec_StoreError(spec, TOVA_E_NOMEM);
        return TOVA_E_NOMEM;
    }
    spec->fChannel = channel;
    spec->fChannelState = state;
    return TOVA_E_OK;
}

// Both fields are cleared, which makes a repeated call harmless: ResetSpec may run after a
// redirect has already closed the channel.
void TContentSpec_CloseChannel(TContentSpec* spec)
{
    if (spec->fChannel && spec->fChannelState)
        spec->fChannel->fClose(spec->fChannelState, spec);
    spec->fChannel = nullptr;
    spec->fChannelState = 0;
}

int32_t TContentSpec_Progress(TContentSpec* spec, int32_t* out_sleep)
{
    *out_sleep = TOVA_CONTENT_NO_TIMER;
    // A finished load is not stepped again, and one without an open channel has nothing to wait
    // for, so it reports the end as well.
    if (spec->fFlags & TOVA_SPEC_DONE)
        return TOVA_CHANNEL_FINISHED;
    if (!spec->fChannel || !spec->fChannelState)
        return TOVA_CHANNEL_FINISHED;
    return spec->fChannel->fProgress(spec->fChannelState, spec, out_sleep);
}

void TContentSpec_DoNotCache(TContentSpec* spec)
{
    if (spec->fChannel && spec->fChannelState && spec->fChannel->fCacheHandOver)
        spec->fChannel->fCacheHandOver(spec->fChannelState, tova_false);
}

void TContentSpec_KeepCached(TContentSpec* spec)
{
    if (spec->fChannel && spec->fChannelState && spec->fChannel->fCacheHandOver)
        spec->fChannel->fCacheHandOver(spec->fChannelState, tova_true);
}

// Turns the load to its stored redirect URL: new key, new core, new channel, same spec, so holders
// keep their pointer. False means there was no URL or a step failed, and RunPass then aborts the
// load.
tova_bool TContentSpec_FollowRedirect(TContentSpec* spec)
{
    if (!spec->fRedirectURL)
        return tova_false;
    TURLString url = tova_handle_nil;
    int32_t result = TURLString_WithoutFragment(spec->fRedirectURL, &url);
    // Released at once, because TContentSpec_StoreRedirectURL keeps the first URL it gets. A
    // leftover would block the one of the next redirect.
    ContentReleaseURL(&spec->fRedirectURL);
    if (result != TOVA_E_OK) {
        TContentSpec_StoreError(spec, TOVA_E_NOMEM);
        return tova_false;
    }
    TContentHub* hub = spec->fHub;
    // A redirect to the same URL keeps the key, so the load stays in its bucket and just the extra
    // reference is dropped.
    if (url == spec->fURL) {
        TFixedString_Delete(url);
    } else {
        // The load has to leave its bucket under the old URL before fURL changes. ListAdd then
        // files it under the new one, at the end of the active part.
        tova_bool listed = spec->fListed;
        ListRemove(hub, spec);
        // The first URL's reference moves to fStartURL; those of later stops are given back. For A
        // to B to C, fStartURL stays A, B is deleted and fURL ends as C.
        if (!spec->fStartURL)
            spec->fStartURL = spec->fURL;
        else
            TFixedString_Delete(spec->fURL);
        spec->fURL = url;
        if (listed)
            ListAdd(hub, spec);
    }
    // The channel is closed while the old core is still attached, as fClose receives the spec.
    TContentSpec_CloseChannel(spec);
    TContentCoreSpec* core = ContentCoreSpec_Create();
    if (!core) {
        TContentSpec_StoreError(spec, TOVA_E_NOMEM);
        return tova_false;
    }
    core->fFlags = spec->fCore->fFlags & ~0x6u;
    TContentSpec_AttachCoreSpec(spec, core);
    // DONE must go, or TContentSpec_Progress would report the end before the new channel has run.
    // The other two bits described the old core's body and type.
    spec->fFlags &= ~(TOVA_SPEC_DONE | TOVA_SPEC_HAS_DATA | TOVA_SPEC_TYPE_KNOWN);
    return TContentSpec_OpenChannel(spec, -1) == TOVA_E_OK;
}

void TContentSpec_SniffType(TContentSpec* spec)
{
    if (spec->fFlags & TOVA_SPEC_TYPE_KNOWN)
        return;
    TContentCoreSpec* core = spec->fCore;
    int32_t type = TOVA_MIME_UNDECIDED;
    const char* bytes;
    int32_t length;
    if (TContentCoreSpec_LockBody(core, &bytes, &length)) {
        // What the reader consumed is gone from the front of the body.
        const int32_t unconsumed = core->fCurrentLength - spec->fConsumed;
        // The block begins with the first unconsumed byte, so the total length would read past the
        // data. With 1000 received and 600 consumed, 400 bytes are sniffed.
        if (unconsumed < length)
            length = unconsumed > 0 ? unconsumed : 0;
        type = MIMEInfo_SniffIDByData(bytes, length, spec->fFlags, TOVA_MIME_UNDECIDED);
        TContentCoreSpec_UnlockBody(core);
    }
    // While the load runs, a negative answer leaves the type open and the sniff is tried again
    // with more bytes. Once it is done no more will come, and -1 is stored as the final answer.
    if (type < 0) {
        if (!(spec->fFlags & TOVA_SPEC_DONE))
            return;
        type = -1;
    }
    core->fMIMEType = type;
    spec->fFlags |= TOVA_SPEC_TYPE_KNOWN;
}

// Counts first, then compares: with the default limit of 30 the 30th redirect passes and the 31st
// does not. A negative limit means none, while 0 forbids redirects.
tova_bool TContentSpec_CountRedirect(TContentSpec* spec)
{
    ++spec->fRedirectCount;
    int32_t limit = spec->fHub->fRedirectLimit;
    return limit < 0 || spec->fRedirectCount <= limit;
}

// Server and proxy attempts have counters of their own. Unlike the redirect limit, 0 also means no
// limit here.
tova_bool TContentSpec_CountAuth(TContentSpec* spec, int32_t target)
{
    TContentHub* hub = spec->fHub;
    int32_t count, limit;
    if (target == TOVA_HTTP_AUTH_TARGET_PROXY) {
        count = ++spec->fProxyAuthCount;
        limit = hub->fProxyAuthLimit;
    } else {
        count = ++spec->fServerAuthCount;
        limit = hub->fServerAuthLimit;
    }
    return limit <= 0 || count <= limit;
}

void TContentSpec_ChangeFlag(TContentSpec* spec, uint32_t bits, tova_bool set)
{
    if (set)
        spec->fFlags |= bits;
    else
        spec->fFlags &= ~bits;
}

void TContentSpec_StoreStatus(TContentSpec* spec, int32_t status) { spec->fStatus = status; }

// Storing 0 clears the code but leaves TOVA_SPEC_ERROR as it was.
void TContentSpec_StoreError(TContentSpec* spec, int32_t error)
{
    spec->fError = error;
    if (error)
        spec->fFlags |= TOVA_SPEC_ERROR;
}

void TContentSpec_StoreRedirectURL(TContentSpec* spec, TURLString url)
{
    if (!spec->fRedirectURL)
        spec->fRedirectURL = NewReference(url);
}

void TContentSpec_StoreURL(TContentSpec* spec, TURLString url)
{
    // The new reference is taken before the old one is released, so the load's own URL may be
    // passed in. The buckets are not touched: a hashed load has to leave its bucket first, or
    // HashRemove would search the wrong chain.
    TURLString copy = NewReference(url);
    ContentReleaseURL(&spec->fURL);
    spec->fURL = copy;
}

tova_bool TContentSpec_StorePostData(TContentSpec* spec, int32_t encoding, const char* bytes, int32_t length)
{
    // The copy is made before the old body is freed, so a failure leaves the load with its former
    // body, length and encoding.
    TString body = String_NewSS(bytes, length);
    if (!body)
        return tova_false;
    ContentFreeString(&spec->fBody);
    spec->fBody = body;
    spec->fBodyLength = length;
    spec->fBodyEncoding = encoding;
    return tova_true;
}

void TContentSpec_StoreCacheMode(TContentSpec* spec, uint32_t mode)
{
    spec->fFlags = (spec->fFlags & ~TOVA_CONTENT_CACHE_MASK) | (mode & TOVA_CONTENT_CACHE_MASK);
}

void TContentSpec_StoreSource(TContentSpec* spec, int32_t source) { spec->fSource = source; }
void TContentSpec_StoreWord(TContentSpec* spec, int32_t which, intptr_t value) { spec->fChannelWords[which] = value; }
intptr_t TContentSpec_Word(const TContentSpec* spec, int32_t which) { return spec->fChannelWords[which]; }

// The spec takes over the caller's reference to the core and gives back the one it held. The flags
// are set from what the new core already has, for example a body; bits left from the old core are
// not cleared here.
void TContentSpec_AttachCoreSpec(TContentSpec* spec, TContentCoreSpec* core)
{
    if (spec->fCore && spec->fCore != core)
        TContentCoreSpec_Unref(spec->fCore);
    spec->fCore = core;
    if (core->fBody)
        spec->fFlags |= TOVA_SPEC_HAS_DATA;
    if (core->fMIMEType != TOVA_MIME_UNDECIDED)
        spec->fFlags |= TOVA_SPEC_TYPE_KNOWN;
}

// Merges cache data into the core: lengths of -1, a zero time and other expiry kinds leave the
// core's values alone. The validators are the exception, they replace the old pair even when nil.
// They are moved, so a later ContentCacheInfo_Clear of the info frees nothing twice.
void TContentSpec_ApplyCacheInfo(TContentSpec* spec, ContentCacheInfo* info)
{
    TContentCoreSpec* core = spec->fCore;
    core->fFlags |= info->fFlags & 0xFF;
    if (info->fContentLength >= 0)
        core->fContentLength = info->fContentLength;
    if (info->fExpectedLength >= 0)
        core->fExpectedLength = info->fExpectedLength;
    if (info->fTime.day || info->fTime.msec)
        core->fTime = info->fTime;
    if (info->fExpireKind == TOVA_CONTENT_EXPIRE_TIME || info->fExpireKind == TOVA_CONTENT_EXPIRE_MUST_REVALIDATE)
        TContentCoreSpec_StoreExpires(core, info->fExpireKind, &info->fExpires);
    TContentCoreSpec_StoreValidators(core, info->fValidator[0], info->fValidator[1]);
    info->fValidator[0] = info->fValidator[1] = tova_vhandle_nil;
}

// Answers an offset instead of a pointer, as the header is unlocked again before the return. The
// caller locks it once more and adds the offset. Without a match the outputs are left unset.
tova_bool TContentSpec_LocateHeader(TContentSpec* spec, const char* name, int32_t length_or_index,
                                    int32_t* out_offset, int32_t* out_length)
{
    TString header = spec->fCore->fHeader;
    if (!header)
        return tova_false;
    auto* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    TInetHeaderCursor cursor{text, TString_Length(header), nullptr, 0, nullptr, 0};
    tova_bool found = tova_inet_find_http_headerX(&cursor, name, length_or_index);
    if (found) {
        *out_offset = int32_t(cursor.fValue - text);
        *out_length = cursor.fValueLength;
    }
    tova_std_vhandle_unlock(header);
    return found;
}

namespace {

// Reads "Content-Type:" of the header: 1 when present.
tova_bool HeaderContentType(TContentSpec* spec, int32_t* out_type, int32_t* out_charset)
{
    int32_t offset, length;
    // Without a name, the third argument is the index of a known header instead of a name length.
    if (!TContentSpec_LocateHeader(spec, nullptr, TOVA_HPHDR_CONTENT_TYPE, &offset, &length))
        return tova_false;
    auto* text = static_cast<const char*>(tova_std_vhandle_lock(spec->fCore->fHeader));
    tova_bool given =
        tova_inet_parse_content_type(spec->fHub->fMIMEInfo, text + offset, length, out_type, out_charset);
    tova_std_vhandle_unlock(spec->fCore->fHeader);
    return given;
}

}  // namespace

int32_t TContentSpec_HeaderMIMEType(TContentSpec* spec)
{
    int32_t type = -1, charset = -1;
    if (!HeaderContentType(spec, &type, &charset) || type < 0)
        return -1;
    return type;
}

int32_t TContentSpec_CharSetFromHeader(TContentSpec* spec)
{
    int32_t type = -1, charset = -1;
    if (!HeaderContentType(spec, &type, &charset))
        return -1;
    return charset;
}

// Searches back for a dot within the last path segment. "/a/b.tar.gz" gives "gz"; "/a.b/c" meets
// the slash first and gives -1.
int32_t TContentSpec_MIMETypeByExtension(TContentSpec* spec)
{
    TURLStringText text(spec->fURL);
    URLStringSpans spans;
    URLString_SplitParts(text.Text(), text.Length(), &spans);
    const URLStringSpan& path = spans.fSpan[TOVA_URLSPAN_PATH];
    int32_t dot = path.fLength;
    while (dot > 0 && path.fText[dot - 1] != '.' && path.fText[dot - 1] != '/')
        --dot;
    if (dot == 0 || path.fText[dot - 1] != '.')
        return -1;
    return MIMEInfo_IDFindByX(spec->fHub->fMIMEInfo, path.fText + dot, path.fLength - dot, TOVA_MIMEFIND_EXTENSION);
}

// Tries the sources in a fixed order, as far as `sources` allows them: the Content-Disposition
// header, the current URL, then the URL before the first redirect. The caller owns the name.
int32_t TContentSpec_BuildFileName(TContentSpec* spec, TString* out_name, int32_t sources)
{
    *out_name = tova_vhandle_nil;
    if (sources & TOVA_FILENAME_FROM_DISPOSITION) {
        int32_t offset, length;
        if (TContentSpec_LocateHeader(spec, "Content-Disposition", 19, &offset, &length)) {
            auto* text = static_cast<const char*>(tova_std_vhandle_lock(spec->fCore->fHeader));
            TInetHeaderCursor cursor{text + offset, length, nullptr, 0, nullptr, 0};
            tova_bool attachment = tova_false;
            TString name = tova_vhandle_nil;
            tova_bool nomem = tova_false;
            if (tova_inet_parse_disposition(&cursor, &attachment) && cursor.fValueLength > 0) {
                name = String_NewSS(cursor.fValue, cursor.fValueLength);
                // Memory failure is noted here and answered after the unlock, so the header is not
                // left locked.
                nomem = !name;
            }
            tova_std_vhandle_unlock(spec->fCore->fHeader);
            if (nomem)
                return TOVA_E_NOMEM;
            if (name) {
                *out_name = name;
                return TOVA_E_OK;
            }
        }
    }
    TURLString urls[2] = {(sources & TOVA_FILENAME_FROM_URL) ? spec->fURL : tova_handle_nil,
                          (sources & TOVA_FILENAME_FROM_START_URL) ? spec->fStartURL : tova_handle_nil};
    for (TURLString url : urls) {
        int32_t result = LastSegment(url, out_name);
        // Just a missing name moves on to the next URL; success and lack of memory both end the
        // search. A source that was not asked for is nil, which LastSegment answers as not found.
        if (result != TOVA_E_NOTFOUND)
            return result;
    }
    return TOVA_E_NOTFOUND;
}

void TContentSpec_OpenWrite(TContentSpec* spec, int32_t expected)
{
    TOVA_ASSERT(!TContentSpec_IsWriteOpen(spec));
    TContentCoreSpec* core = spec->fCore;
    // A time stored earlier, say by TContentSpec_ApplyCacheInfo, is kept.
    if (!core->fTime.day && !core->fTime.msec)
        tova_time_current(&core->fTime);
    if (core->fContentLength == -1) {
        core->fCurrentLength = 0;
        core->fContentLength = expected;
        core->fExpectedLength = expected;
    } else {
        TOVA_ASSERT((core->fFlags & TOVA_CORESPEC_FLAG_PARTIAL) && core->fCurrentLength == core->fContentLength);
        // Continuing a partial body adds what is still expected: 500 bytes present and 300 to come
        // make 800. If the rest is unknown, so is the total.
        core->fContentLength = expected < 0 ? -1 : core->fContentLength + expected;
    }
    spec->fFlags |= TOVA_SPEC_WRITE_OPEN;
}

// Lends the writer a locked piece behind the unread bytes. The pointer holds until the next call,
// TContentSpec_CommitWrite or the close, as each of them unlocks the block. Nil means no memory; a
// pointer with size 0 means the window is full and the reader has to consume first.
char* TContentSpec_WriteBuffer(TContentSpec* spec, int32_t wanted, int32_t* out_size)
{
    TOVA_ASSERT(TContentSpec_IsWriteOpen(spec));
    *out_size = 0;
    TContentCoreSpec* core = spec->fCore;
    // A piece lent before and not committed is given up here: the block may have to grow below,
    // which can move it.
    if (spec->fBodyLocked) {
        tova_std_vhandle_unlock(core->fBody);
        spec->fBodyLocked = tova_false;
    }
    const bool oldest = Kernel_Generation().fContentsOldest;
    if (!core->fBody) {
        // The first block follows the announced length up to a maximum, but is raised to what the
        // writer wants. An unknown length (-1) therefore gives a block of `wanted`, and at least
        // 1.
        int32_t size = core->fExpectedLength < TOVA_CONTENT_FIRST_BLOCK_MAX ? core->fExpectedLength
                                                                           : TOVA_CONTENT_FIRST_BLOCK_MAX;
        if (size < wanted)
            size = wanted;
        // The oldest handsets hold the first block to its limit whatever
        // the writer wants.
        if (oldest && size > TOVA_CONTENT_FIRST_BLOCK_MAX)
            size = TOVA_CONTENT_FIRST_BLOCK_MAX;
        if (size < 1)
            size = 1;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
            core->fBody = tova_std_vhandle_alloc(size);
        }
        if (!core->fBody)
            return nullptr;
        *out_size = size;
        if (oldest)
            spec->fFlags |= TOVA_SPEC_HAS_DATA;  // its load holds data once it has a buffer
        spec->fBodyLocked = tova_true;
        return static_cast<char*>(tova_std_vhandle_lock(core->fBody));
    }
    int32_t unconsumed = core->fCurrentLength - spec->fConsumed;
    int32_t block = tova_std_vhandle_size(core->fBody);
    if (spec->fWindow >= 0) {
        // With a window the block has a fixed size and `wanted` plays no part. For a window of
        // 4096 with 1000 unread bytes, 3096 are lent.
        if (spec->fWindow > 0 && unconsumed < spec->fWindow) {
            if (block != spec->fWindow && !tova_std_vhandle_realloc(core->fBody, spec->fWindow))
                return nullptr;
            *out_size = spec->fWindow - unconsumed;
        }
    } else {
        // Without a window the block grows on demand: in a block of 4096 with 4000 unread, 96
        // bytes are free, so a wish for 500 enlarges it to 4500. When growing fails, the received
        // bytes remain in the body.
        if (block - unconsumed < wanted && !tova_std_vhandle_realloc(core->fBody, unconsumed + wanted))
            return nullptr;
        *out_size = tova_std_vhandle_size(core->fBody) - unconsumed;
    }
    if (oldest)
        spec->fFlags |= TOVA_SPEC_HAS_DATA;
    spec->fBodyLocked = tova_true;
    return static_cast<char*>(tova_std_vhandle_lock(core->fBody)) + unconsumed;
}

// Ends the loan of TContentSpec_WriteBuffer and counts the bytes really written. With 0 it merely
// drops the lock, which is how TContentSpec_AppendData gives a piece back unused.
void TContentSpec_CommitWrite(TContentSpec* spec, int32_t written)
{
    TContentCoreSpec* core = spec->fCore;
    if (spec->fBodyLocked) {
        tova_std_vhandle_unlock(core->fBody);
        spec->fBodyLocked = tova_false;
    }
    if (written > 0) {
        core->fCurrentLength += written;
        spec->fFlags |= TOVA_SPEC_HAS_DATA;
    }
}

void TContentSpec_CloseWrite(TContentSpec* spec) { CloseBody(spec); }

// ---- Hub ----------------------------------------------------------------------------------

tova_bool ContentHub_Init(TContentHub* hub, TContentHubHostProc host_proc, void* host_argument, const MIMEInfo* mime,
                          const URLSchemeInfo* schemes)
{
    *hub = TContentHub{};
    // -1 marks a free slot. The zeroed hub would otherwise have each slot claim scheme 0.
    for (TContentHubSlot& slot : hub->fSlots)
        slot.fScheme = -1;
    hub->fBucketMask = TOVA_CONTENTHUB_BUCKETS - 1;
    hub->fDefaultCacheMode = TOVA_CONTENT_CACHE_DEFAULT;
    hub->fCachePolicy = 2;
    hub->fHostProc = host_proc;
    hub->fHostArgument = host_argument;
    hub->fMIMEInfo = mime;
    hub->fSchemes = schemes;
    hub->fRedirectLimit = 30;
    hub->fServerAuthLimit = -1;
    hub->fProxyAuthLimit = -1;
    hub->fRefererProc = ContentHub_DefaultReferer;
    hub->fSizeLimits = static_cast<TContentHubSizeLimit*>(
        tova_std_memory_alloc(int32_t(sizeof(TContentHubSizeLimit)) * TOVA_CONTENTHUB_SIZE_LIMITS));
    // Without the table the room is 0 and the answer is false, though the other fields are already
    // set.
    hub->fSizeLimitRoom = hub->fSizeLimits ? TOVA_CONTENTHUB_SIZE_LIMITS : 0;
    return hub->fSizeLimits != nullptr;
}

tova_bool TContentSpec_AppendData(TContentSpec* spec, const char* bytes, int32_t length)
{
    if (spec->fCore->fMIMEType != TOVA_MIME_UNDECIDED)
        spec->fFlags |= TOVA_SPEC_TYPE_KNOWN;
    // Opens the body for a writer that did not do so itself, with the length unknown. It stays
    // open afterwards, so the caller or the scheduler closes it.
    if (!TContentSpec_IsWriteOpen(spec))
        TContentSpec_OpenWrite(spec, -1);
    int32_t room = 0;
    char* buffer = TContentSpec_WriteBuffer(spec, length, &room);
    // A first block held to its limit takes the bytes in more than one go.
    while (buffer && room > 0 && room < length && Kernel_Generation().fContentsOldest) {
        std::memcpy(buffer, bytes, size_t(room));
        TContentSpec_CommitWrite(spec, room);
        bytes += room;
        length -= room;
        buffer = TContentSpec_WriteBuffer(spec, length, &room);
    }
    // Too little room happens when a window is nearly full. The piece is unlocked by an empty
    // commit, and the load gets an error rather than a body with a gap.
    if (!buffer || room < length) {
        TContentSpec_CommitWrite(spec, 0);
        TContentSpec_StoreError(spec, TOVA_E_NOMEM);
        return tova_false;
    }
    std::memcpy(buffer, bytes, size_t(length));
    TContentSpec_CommitWrite(spec, length);
    return tova_true;
}

void ContentHub_Finalize(TContentHub* hub)
{
    while (hub->fFirst) {
        TContentSpec* spec = hub->fFirst;
        // The loads are taken off the list but not freed, as their holders still have references.
        // Once unlisted, a later last release passes ListRemove without touching the hub's list.
        ListRemove(hub, spec);
    }
    if (hub->fSizeLimits)
        tova_std_memory_free(hub->fSizeLimits);
    hub->fSizeLimits = nullptr;
    hub->fSizeLimitCount = hub->fSizeLimitRoom = 0;
}

tova_bool TContentHub_RegisterChannel(TContentHubSlot* slots, int32_t scheme_id, TContentChannel* channel)
{
    // The first search looks for the scheme itself, so a second registration replaces the channel.
    // A free slot is sought after that; otherwise one scheme could sit in two slots. With no slot
    // left the answer is false.
    TContentHubSlot* slot = nullptr;
    for (int32_t i = 0; i < TOVA_CONTENTHUB_CHANNELS && !slot; ++i) {
        if (slots[i].fScheme == scheme_id)
            slot = &slots[i];
    }
    for (int32_t i = 0; i < TOVA_CONTENTHUB_CHANNELS && !slot; ++i) {
        if (slots[i].fScheme == -1)
            slot = &slots[i];
    }
    if (!slot)
        return tova_false;
    slot->fScheme = scheme_id;
    slot->fChannel = channel;
    return tova_true;
}

void TContentHub_UnregisterChannel(TContentHubSlot* slots, int32_t scheme_id)
{
    for (int32_t i = 0; i < TOVA_CONTENTHUB_CHANNELS; ++i) {
        if (slots[i].fScheme == scheme_id) {
            slots[i].fScheme = -1;
            slots[i].fChannel = nullptr;
        }
    }
}

TContentChannel* TContentHub_ChannelByScheme(TContentHub* hub, TURLString url, int32_t scheme_id)
{
    if (scheme_id == -1 && url)
        scheme_id = SchemeOfURL(hub, url);
    // Has to come before the search: free slots carry -1 and would match an unknown scheme.
    if (scheme_id < 0)
        return nullptr;
    for (const TContentHubSlot& slot : hub->fSlots) {
        if (slot.fScheme == scheme_id)
            return slot.fChannel;
    }
    return nullptr;
}

// One entry per type: a known type gets the new limit in place, a new one is appended. If the
// table cannot grow, the old one stays valid and unchanged.
tova_bool TContentHub_SetSizeLimit(TContentHub* hub, int32_t mime_type, int32_t length)
{
    tova_bool found = tova_false;
    for (int32_t i = 0; i < hub->fSizeLimitCount; ++i) {
        if (hub->fSizeLimits[i].fMIMEType == mime_type) {
            hub->fSizeLimits[i].fLength = length;
            found = tova_true;
        }
    }
    if (found)
        return tova_true;
    if (hub->fSizeLimitCount == hub->fSizeLimitRoom) {
        const int32_t room = hub->fSizeLimitRoom + TOVA_CONTENTHUB_SIZE_LIMITS;
        const auto size = int32_t(sizeof(TContentHubSizeLimit)) * room;
        auto* limits = static_cast<TContentHubSizeLimit*>(
            hub->fSizeLimits ? tova_std_memory_realloc(hub->fSizeLimits, size) : tova_std_memory_alloc(size));
        if (!limits)
            return tova_false;
        hub->fSizeLimits = limits;
        hub->fSizeLimitRoom = room;
    }
    hub->fSizeLimits[hub->fSizeLimitCount++] = {mime_type, length};
    return tova_true;
}

// Finds a load with the same key and answers it even when it may not be shared; `out_shareable`
// tells the two apart. Sharing needs a GET that is still running, is not barred by its flag, and a
// request that does not ask for a reload. A request without URL matches nothing.
TContentSpec* TContentHub_FindSpec(TContentHub* hub, const TContentRequest* request, tova_bool* out_shareable,
                                   uint32_t* out_cache_mode)
{
    uint32_t mode = TContentRequest_CacheMode(request);
    if (out_cache_mode)
        *out_cache_mode = mode;
    *out_shareable = tova_false;
    if (!request->fURL)
        return nullptr;
    for (TContentSpec* spec = *BucketOf(hub, request->fURL); spec; spec = spec->fBucketNext) {
        if (!SameKey(spec, request->fURL, request->fMethod, request->fBody, request->fBodyLength))
            continue;
        *out_shareable = mode != TOVA_CONTENT_CACHE_RELOAD && !(spec->fFlags & TOVA_SPEC_NOT_SHAREABLE) &&
                         spec->fMethod == TOVA_CONTENT_METHOD_GET && !(spec->fFlags & TOVA_SPEC_DONE);
        return spec;
    }
    return nullptr;
}

int32_t TContentHub_OpenSpec(TContentHub* hub, TContentRequest* request, TContentSpec** out_spec)
{
    tova_bool shareable;
    TContentSpec* spec = TContentHub_FindSpec(hub, request, &shareable, nullptr);
    // On sharing, the caller gets a reference of its own and the request keeps its body and
    // headers. With a new load they move into the load, and are gone from the request even if
    // opening the channel then fails.
    if (spec && shareable) {
        TContentSpec_ChangeRefCount(spec, 1, tova_false);
        *out_spec = spec;
        return TOVA_E_OK;
    }
    return TContentHub_NewSpec(hub, request, out_spec);
}

int32_t TContentHub_NewSpec(TContentHub* hub, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TContentSpec* spec = ContentSpec_Create(hub, request);
    if (!spec)
        return TOVA_E_NOMEM;
    spec->fSource = TOVA_SPEC_SOURCE_CHANNEL;
    int32_t result = TContentSpec_OpenChannel(spec, request->fScheme);
    if (result != TOVA_E_OK) {
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return result;
    }
    // Listed after the channel is open, so a load that could not start is not seen by the
    // scheduler or by TContentHub_FindSpec. Its only reference is given back above.
    ListAdd(hub, spec);
    *out_spec = spec;
    return TOVA_E_OK;
}

void TContentHub_AddSpec(TContentHub* hub, TContentSpec* spec) { ListAdd(hub, spec); }

void TContentHub_UnhashSpec(TContentHub* hub, TContentSpec* spec) { HashRemove(hub, spec); }

// An http referer goes to targets of any scheme. An https one is passed on to https targets alone,
// so it does not leak into plain connections, and other schemes send none. The result is a new
// reference of the caller's.
TURLString ContentHub_DefaultReferer(TContentHub* hub, TURLString target, TURLString referer, uint32_t)
{
    if (!referer)
        return tova_handle_nil;
    int32_t scheme = SchemeOfURL(hub, referer);
    if (scheme == TOVA_URLSCHEME_HTTP)
        return FixedString_NewFS(referer);
    if (scheme == TOVA_URLSCHEME_HTTPS && target && SchemeOfURL(hub, target) == TOVA_URLSCHEME_HTTPS)
        return FixedString_NewFS(referer);
    return tova_handle_nil;
}

// ---- Scheduler ----------------------------------------------------------------------------

namespace {

void HoldSizeLimit(TContentHub* hub, TContentSpec* spec, int32_t* io_result)
{
    TContentCoreSpec* core = spec->fCore;
    for (int32_t i = 0; i < hub->fSizeLimitCount; ++i) {
        const TContentHubSizeLimit& limit = hub->fSizeLimits[i];
        // A body of exactly the limit passes; one byte more ends the load. The count includes
        // consumed bytes, so a windowed load cannot slip below the limit by being read. The
        // changed result is what RunPass acts on next.
        if (limit.fMIMEType == core->fMIMEType && limit.fLength < core->fCurrentLength) {
            TContentSpec_Abort(spec);
            TContentSpec_StoreError(spec, TOVA_CONTENT_E_TOO_LARGE);
            *io_result = TOVA_CHANNEL_FAILED;
            return;
        }
    }
}

void FinishSpec(TContentHub* hub, TContentSpec* spec)
{
    MoveToFinished(hub, spec);
    // Policy 1 hands the load to the cache at once. Policy 2 marks it, and TContentHub_Progress
    // hands it over when no active load is left.
    if (hub->fCachePolicy == 1) {
        TContentSpec_KeepCached(spec);
    } else if (hub->fCachePolicy == 2) {
        ++hub->fCachePending;
        spec->fCore->fFlags |= TOVA_CORESPEC_FLAG_CACHE_PENDING;
    }
    // A reply such as 404 with an empty body gets an error of its own, unless one is stored
    // already. A status of -1, no reply status at all, is left alone. The length is reliable here
    // because RunPass has closed the body before.
    if (!(spec->fFlags & TOVA_SPEC_ERROR) && spec->fStatus != -1 && spec->fStatus != 200 &&
        spec->fCore->fContentLength == 0 && spec->fError == 0)
        TContentSpec_StoreError(spec, TOVA_CONTENT_E_EMPTY_REPLY);
}

// One pass over the active loads of one priority (kAllPriorities: of both,
// in list order): the number finished.
constexpr int32_t kAllPriorities = -1;
int32_t RunPass(TContentHub* hub, int32_t high, int32_t* out_sleep, int32_t* io_network)
{
    int32_t finished = 0;
    int32_t sleep = TOVA_CONTENT_NO_TIMER;
    // The pass number is stamped on each load that is stepped. A redirect files its load anew at
    // the end of the active part, and without the stamp this walk would meet it there and step it
    // twice.
    uint32_t pass = ++hub->fPass;
    TContentSpec* next = nullptr;
    for (TContentSpec* spec = hub->fFirst; spec && spec != hub->fCursor; spec = next) {
        // Taken before the step, since the load may move into the finished part and its fNext
        // would then lead out of the active loads.
        next = spec->fNext;
        if ((high >= 0 && ((spec->fFlags & TOVA_SPEC_HIGH_PRIORITY) != 0) != (high != 0)) || spec->fPass == pass)
            continue;
        spec->fPass = pass;
        // Repeats only after a redirect was followed, so that the new channel gets its first step
        // in the same pass.
        for (;;) {
            int32_t spec_sleep;
            int32_t result = TContentSpec_Progress(spec, &spec_sleep);
            if (result & 1)
                spec->fFlags |= TOVA_SPEC_DONE;
            if ((result & 3) == 3)
                spec->fFlags |= TOVA_SPEC_ERROR;
            if (result == 0 || result == TOVA_CHANNEL_WAITING) {
                if (spec->fChannelWords[TOVA_SPEC_WORD_NETWORK])
                    ++*io_network;
                if (spec_sleep < sleep)
                    sleep = spec_sleep;
            }
            // The body is closed before the type is looked at: with DONE set and the length final,
            // TContentSpec_SniffType settles on an answer instead of waiting for more bytes.
            if ((result & 1) && TContentSpec_IsWriteOpen(spec))
                TContentSpec_CloseWrite(spec);
            if (spec->fFlags & TOVA_SPEC_TYPE_KNOWN) {
                // Applies to loads whose type was known before this step. A type sniffed just now
                // is held to its limit from the next step on.
                HoldSizeLimit(hub, spec, &result);
            } else if (spec->fFlags & TOVA_SPEC_HAS_DATA) {
                TContentSpec_SniffType(spec);
                if (hub->fImageHook && (spec->fFlags & TOVA_SPEC_TYPE_KNOWN) &&
                    MIMEInfo_IDFlags(hub->fMIMEInfo, spec->fCore->fMIMEType, TOVA_MIMEFLAG_IMAGE))
                    spec->fCore->fFlags |= TOVA_CORESPEC_FLAG_IMAGE_SEEN;
            }
            if ((result & 3) == TOVA_CHANNEL_REDIRECT) {
                if (TContentSpec_FollowRedirect(spec))
                    continue;
                // The redirect could not be followed. The load still counts as finished, so
                // TContentHub_Progress runs another round.
                TContentSpec_Abort(spec);
                MoveToFinished(hub, spec);
                ++finished;
            } else if (result & 1) {
                FinishSpec(hub, spec);
                ++finished;
            }
            break;
        }
    }
    *out_sleep = sleep;
    return finished;
}

}  // namespace

// Steps the active loads until a whole round finishes none of them, then answers how long the
// caller may sleep. Another round follows each finish, as the end of one load can let others go
// on. With no active load left it does the deferred cache work and the channels' idle calls.
int32_t TContentHub_Progress(TContentHub* hub, int32_t* out_network_count)
{
    int32_t network = 0;
    while (hub->fFirst && hub->fFirst != hub->fCursor) {
        int32_t high_sleep = TOVA_CONTENT_NO_TIMER, low_sleep;
        int32_t finished = 0;
        // The oldest handsets step every load in one pass, in list order.
        if (Kernel_Generation().fContentsOldest) {
            finished = RunPass(hub, kAllPriorities, &low_sleep, &network);
        } else {
            // High-priority loads are stepped first. Without any, high_sleep keeps its start value
            // and does not shorten the wait below.
            if (hub->fHighPriority > 0)
                finished += RunPass(hub, tova_true, &high_sleep, &network);
            finished += RunPass(hub, tova_false, &low_sleep, &network);
        }
        if (!finished) {
            if (out_network_count)
                *out_network_count = network;
            return high_sleep < low_sleep ? high_sleep : low_sleep;
        }
        // The waiting loads are counted again in the next round, so the old number must not be
        // added to.
        network = 0;
    }
    if (hub->fCachePolicy == 2) {
        // The finished part starts at the cursor, and the walk ends early once the pending count
        // is 0. The mark is cleared so that a load is handed over once.
        for (TContentSpec* spec = hub->fCursor; spec && hub->fCachePending > 0; spec = spec->fNext) {
            if (spec->fCore->fFlags & TOVA_CORESPEC_FLAG_CACHE_PENDING) {
                TContentSpec_KeepCached(spec);
                spec->fCore->fFlags &= ~TOVA_CORESPEC_FLAG_CACHE_PENDING;
                --hub->fCachePending;
            }
        }
    }
    for (const TContentHubSlot& slot : hub->fSlots) {
        if (slot.fScheme != -1 && slot.fChannel && slot.fChannel->fIdle)
            slot.fChannel->fIdle(slot.fChannel);
    }
    if (out_network_count)
        *out_network_count = network;
    return TOVA_CONTENT_NO_TIMER;
}

}  // namespace tova2
